// Reading a 2000 x 2000 run-length Silicon Graphics picture, against PIL reading the
// same file in the same run (PIL is the reference: compare the ratio).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/support/pil_timing.h"
#include "platform/imageio/image_codecs.h"
#include "tests/support/test_support.h"

namespace {

// ImageMagick writes the file once per run; empty when it cannot.
const std::string& SgiFile() {
  static const std::string file = [] {
    std::string path = "/tmp/tess-sgi-bench-" + std::to_string(::getpid()) + ".sgi";
    const int rc = RunCommand("convert -size 2000x2000 plasma:fractal -seed 7 -blur 0x2 -depth 8 -compress RLE '" +
                              path + "' 2>/dev/null");
    return rc == 0 ? path : std::string();
  }();
  return file;
}

void OurSgiRead(benchmark::State& state) {
  if (SgiFile().empty()) {
    state.SkipWithError("ImageMagick cannot write the file here");
    return;
  }
  const std::vector<uint8_t> bytes = ReadBytes(SgiFile());
  for (auto _ : state) benchmark::DoNotOptimize(ReadSgi(bytes.data(), bytes.size()).Width());
}

void PilSgiRead(benchmark::State& state) {
  const double seconds =
      SgiFile().empty()
          ? -1
          : PilSecondsPerCall("import io\nfrom PIL import Image\ndata = open('" + SgiFile() + "', 'rb').read()\n",
                              "Image.open(io.BytesIO(data)).load()");
  if (seconds <= 0) {
    state.SkipWithError("python3 with PIL cannot run this here");
    return;
  }
  for (auto _ : state) state.SetIterationTime(seconds);
}

}  // namespace

BENCHMARK(OurSgiRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PilSgiRead)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (!SgiFile().empty()) std::remove(SgiFile().c_str());
  benchmark::Shutdown();
  return 0;
}
