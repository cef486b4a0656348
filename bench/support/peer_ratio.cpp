/*
 * Times outside programs and sets our own work against them. AlternatePeer measures our side in
 * batches and takes the peer's figure from a callback, which CommandSeconds or MagickSeconds can
 * supply; ReportPeerRatio then turns the finished TPeerRatio into benchmark counters. RunProgram
 * stands apart and measures a single child process. Failure travels as a negative figure or a
 * default result, so callers test for it before using the numbers.
 */
#include "bench/support/peer_ratio.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// The copy is sorted, so the caller's figures keep their order. {3, 1, 2} gives 2, and {1, 2, 3,
// 10} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double LoadAverage() {
  double load = -1;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

TProgramRun RunProgram(const std::vector<std::string>& argv) {
  // The kernel counts the memory of the process that forked towards the peak of its child, so
  // a program started straight from this one would show this program's size as well; started
  // through /usr/bin/time, it shows that small program's instead, and time writes its peak.
  const bool timed = ::access("/usr/bin/time", X_OK) == 0;
  const std::string peakFile = "/tmp/tess_bench_peak_" + std::to_string(::getpid());
  std::vector<std::string> run;
  // The -o file keeps the peak apart from the standard error, which the child sends to /dev/null.
  if (timed) run = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
  run.insert(run.end(), argv.begin(), argv.end());
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> args;
    for (const std::string& a : run) args.push_back(const_cast<char*>(a.c_str()));
    // execvp needs the closing null. Should it return, exit code 127 makes the parent report a
    // failure.
    args.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  const double wall = Seconds(t0);
  // Linux gives ru_maxrss in kilobytes, so 2048 becomes 2097152 bytes.
  double peak = double(usage.ru_maxrss) * 1024;
  if (timed) {
    long kb = -1;
    if (FILE* f = std::fopen(peakFile.c_str(), "r")) {
      if (std::fscanf(f, "%ld", &kb) != 1) kb = -1;
      std::fclose(f);
    }
    std::remove(peakFile.c_str());
    if (kb < 0) return {};
    peak = double(kb) * 1024;
  }
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return {wall, peak, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

TPeerRatio AlternatePeer(const std::function<void()>& ours, const std::function<double()>& peer, int rounds) {
  TPeerRatio out;
  // One untimed run warms caches and settles how many runs make a round.
  auto t0 = std::chrono::steady_clock::now();
  ours();
  const double once = std::max(Seconds(t0), 1e-7);
  // Aims at 0.2 s a round: 0.01 s for one run gives 20 runs, 1 s gives 1, and a microsecond is
  // held to 10000.
  const int runs = int(std::clamp(0.2 / once, 1.0, 10000.0));
  std::vector<double> ratios, ourTimes, peerTimes;
  for (int round = 0; round < rounds; ++round) {
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) ours();
    const double mine = Seconds(t0) / runs;
    const double theirs = peer();
    // One failed peer run drops the finished rounds too; ReportPeerRatio takes the default median
    // of -1 as "could not run".
    if (theirs <= 0) return TPeerRatio{};
    ratios.push_back(mine / theirs);
    ourTimes.push_back(mine);
    peerTimes.push_back(theirs);
  }
  out.median = Median(ratios);
  // Needs at least one round, since min_element of an empty list has nothing to point at.
  out.low = *std::min_element(ratios.begin(), ratios.end());
  out.high = *std::max_element(ratios.begin(), ratios.end());
  out.oursSeconds = Median(ourTimes);
  out.peerSeconds = Median(peerTimes);
  return out;
}

void ReportPeerRatio(benchmark::State& state, const std::string& peer, const TPeerRatio& ratio) {
  if (ratio.median <= 0) {
    state.SkipWithError((peer + " could not run").c_str());
    return;
  }
  state.counters["vs_" + peer] = ratio.median;
  state.counters["vs_" + peer + "_low"] = ratio.low;
  state.counters["vs_" + peer + "_high"] = ratio.high;
  state.counters["ours_ms"] = ratio.oursSeconds * 1000;
  state.counters["peer_ms"] = ratio.peerSeconds * 1000;
  state.counters["load"] = LoadAverage();
}

double CommandSeconds(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return Seconds(t0);
}

double MagickSeconds(const std::string& withOperation, const std::string& baseline, int repeats) {
  const std::string convert = "convert -limit thread 1 ";
  const double with = CommandSeconds(convert + withOperation);
  const double without = CommandSeconds(convert + baseline);
  if (with < 0 || without < 0) return -1;
  // With 1.1 s against 0.3 s and 8 repeats this is 0.8 / 8 = 0.1 s. The floor keeps the result
  // above zero when noise makes the baseline slower, as AlternatePeer reads zero or less as a
  // failure.
  return std::max(with - without, 1e-6) / std::max(repeats, 1);
}
