#pragma once
// Ratios to an outside program doing the same work on the same input: our run and the peer's
// alternate several times, so a burst of load on the machine falls on both sides, and the
// figure is the median of the rounds' ratios with its lowest and highest beside it.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

struct TPeerRatio {
  double median = -1, low = -1, high = -1;    // our seconds over the peer's, per round
  double oursSeconds = -1, peerSeconds = -1;  // medians of one operation
};

// Alternates `rounds` times: our work (repeated to last about a fifth of a second, timed per
// run) then the peer's, a function giving the peer's seconds for one operation (negative when
// it cannot run, which stops the comparison).
TPeerRatio AlternatePeer(const std::function<void()>& ours, const std::function<double()>& peer, int rounds = 5);

// Counters vs_<peer> (the median ratio; above 1 we are slower), vs_<peer>_low and _high,
// ours_ms, peer_ms and load (the machine's one-minute load average when the run ended); an
// error when the peer could not run.
void ReportPeerRatio(benchmark::State& state, const std::string& peer, const TPeerRatio& ratio);

// Wall seconds of one run of a shell command; negative when it fails.
double CommandSeconds(const std::string& command);

// ImageMagick's seconds for one operation: `convert -limit thread 1 <args>` run with the
// operation's arguments less the same run with the baseline's (start-up, reading, writing),
// where both hold `repeats` copies of the work so that start-up does not drown it.
double MagickSeconds(const std::string& withOperation, const std::string& baseline, int repeats);

// The median of some figures (the mean of the middle two for an even count); -1 when none.
double Median(std::vector<double> v);

// The machine's one-minute load average; -1 when it cannot be read.
double LoadAverage();

// One run of a program, its output thrown away: wall seconds, processor seconds (user and
// system) and largest resident set in bytes; all -1 when it cannot start or does not end with
// exit 0.
struct TProgramRun {
  double seconds = -1;
  double peakBytes = -1;
  double cpuSeconds = -1;
};
TProgramRun RunProgram(const std::vector<std::string>& argv);
