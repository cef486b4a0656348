// What opening each small hostile file costs a user: the whole run of tess-roundtrip --list
// on it (start-up included), with the run's peak resident memory beside the memory its
// declared picture takes. A file the data cannot fill is refused up front, at the cost of a
// tiny picture's run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/formats/hostile_files.h"
#include "tests/support/test_support.h"

namespace {

const std::vector<HostileFile>& Files() {
  static const std::vector<HostileFile> files = HostileFiles(HaveProgram("gs"));
  return files;
}

void BM_ListHostileFile(benchmark::State& state) {
  const size_t index = static_cast<size_t>(state.range(0));
  if (index >= Files().size()) {
    state.SkipWithError("no such file here (Ghostscript missing)");
    return;
  }
  const HostileFile& file = Files()[index];
  const std::string base = "/tmp/tess_bench_hostile_" + std::to_string(::getpid()) + "_";
  const std::string path = base + file.name, output = base + "out.txt";
  WriteBytes(path, file.bytes);
  int64_t peak = 0;
  for (auto _ : state) {
    const MeasuredRun run = ListMeasured(TESS_ROUNDTRIP, path, output);
    if (run.status != (file.refusal.empty() ? 0 : 1)) state.SkipWithError(run.output.c_str());
    peak = std::max(peak, run.peakBytes);
  }
  state.SetLabel(file.name + (file.refusal.empty() ? "" : " (refused)"));
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["picture_MiB"] = static_cast<double>(file.pictureBytes) / (1 << 20);
  std::remove(path.c_str());
  std::remove(output.c_str());
}
BENCHMARK(BM_ListHostileFile)->DenseRange(0, 7)->ArgName("file")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
