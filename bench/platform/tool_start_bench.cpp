// The whole run of the test tools on a picture, start-up included: tess-paint reading a PNG and
// writing it back with no drawing step, and tess-roundtrip doing the same, against
// ImageMagick's `convert` reading and writing the same file. A 2 x 2 picture shows the fixed
// cost of starting (the shared libraries loaded, the program's own set-up); a 256 x 256 one
// adds a little work. Both sides are started through the shell the same way; the runs
// alternate (see peer_ratio.h) and vs_magick above 1 means we are slower.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/peer_ratio.h"

namespace {

std::string Picture(int side) {
  const std::string path = "/tmp/tess_bench_start_" + std::to_string(::getpid()) + "_" + std::to_string(side) + ".png";
  if (CommandSeconds("convert -size " + std::to_string(side) + "x" + std::to_string(side) + " gradient:red-blue " +
                     path) < 0)
    return {};
  return path;
}

void ReadAndWrite(benchmark::State& state, const std::string& tool) {
  const std::string in = Picture(int(state.range(0)));
  if (in.empty()) {
    state.SkipWithError("convert could not make the picture");
    return;
  }
  const std::string ours = in + ".ours.png", theirs = in + ".magick.png";
  const std::string command = tool + " " + in + " " + ours;
  auto work = [&] {
    if (CommandSeconds(command) < 0) state.SkipWithError("the tool failed");
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "magick", AlternatePeer(work, [&] { return CommandSeconds("convert " + in + " " + theirs); }));
  std::remove(in.c_str());
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
}

void BM_TessPaintReadWrite(benchmark::State& state) { ReadAndWrite(state, TESS_PAINT); }
BENCHMARK(BM_TessPaintReadWrite)->Arg(2)->Arg(256)->ArgName("side")->Unit(benchmark::kMillisecond);

void BM_TessRoundtripReadWrite(benchmark::State& state) { ReadAndWrite(state, TESS_ROUNDTRIP); }
BENCHMARK(BM_TessRoundtripReadWrite)->Arg(2)->Arg(256)->ArgName("side")->Unit(benchmark::kMillisecond);

}  // namespace
