// Opening a 600 x 400 EPS picture (Ghostscript in its safe mode into a temporary bitmap, read
// and deleted), against running bare `gs` on the same file into a bitmap in the same run: the
// ratio is what our limits, temporary files and bitmap reading add.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/imageio/image_codecs.h"
#include "tests/support/test_support.h"

namespace {

const std::string& EpsFile() {
  static const std::string file = [] {
    ImageFrame frame(600, 400);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 600; ++x)
        frame.At(x, y) = 0xFF000000u | TColor32(x % 256) << 16 | TColor32(y % 256) << 8 | 77;
    const std::vector<uint8_t> bytes = WriteEps(RasterImage(frame, 24), ".EPS");
    const std::string path = "/tmp/tess-eps-bench-" + std::to_string(::getpid()) + ".eps";
    WriteBytes(path, bytes);
    return path;
  }();
  return file;
}

void OurEpsOpen(benchmark::State& state) {
  if (!HaveProgram("gs")) {
    state.SkipWithError("gs is not installed");
    return;
  }
  const std::vector<uint8_t> bytes = ReadBytes(EpsFile());
  for (auto _ : state) benchmark::DoNotOptimize(ReadEps(bytes.data(), bytes.size()).Width());
}

void BareGs(benchmark::State& state) {
  if (!HaveProgram("gs")) {
    state.SkipWithError("gs is not installed");
    return;
  }
  const std::string out = EpsFile() + ".bmp";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RunCommand("gs -q -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=bmp16m -sOutputFile='" + out + "' '" + EpsFile() +
               "' >/dev/null 2>&1");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::remove(out.c_str());
}

}  // namespace

BENCHMARK(OurEpsOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareGs)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::remove(EpsFile().c_str());
  benchmark::Shutdown();
  return 0;
}
