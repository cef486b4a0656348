// Reading 2000 x 2000 run-length pictures of the formats PIL also reads (a Silicon Graphics
// picture, the merged picture of a PackBits Photoshop file), against PIL reading the same file
// in the same run (PIL is the reference: compare the ratio).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/support/pil_timing.h"
#include "platform/imageio/image_codecs.h"
#include "tests/support/test_support.h"

namespace {

// The files written so far, by extension.
std::map<std::string, std::string>& Files() {
  static std::map<std::string, std::string> files;
  return files;
}

// ImageMagick writes each format's file once per run; empty when it cannot.
const std::string& File(const std::string& extension) {
  std::map<std::string, std::string>& files = Files();
  auto it = files.find(extension);
  if (it == files.end()) {
    std::string path = "/tmp/tess-" + extension + "-bench-" + std::to_string(::getpid()) + "." + extension;
    const int rc = RunCommand("convert -size 2000x2000 plasma:fractal -seed 7 -blur 0x2 -depth 8 -compress RLE '" +
                              path + "' 2>/dev/null");
    it = files.emplace(extension, rc == 0 ? path : std::string()).first;
  }
  return it->second;
}

template <class Reader>
void OurRead(benchmark::State& state, const std::string& extension, Reader read) {
  if (File(extension).empty()) {
    state.SkipWithError("ImageMagick cannot write the file here");
    return;
  }
  const std::vector<uint8_t> bytes = ReadBytes(File(extension));
  for (auto _ : state) benchmark::DoNotOptimize(read(bytes.data(), bytes.size()).Width());
}

void PilRead(benchmark::State& state, const std::string& extension) {
  const std::string& file = File(extension);
  const double seconds =
      file.empty() ? -1
                   : PilSecondsPerCall("import io\nfrom PIL import Image\ndata = open('" + file + "', 'rb').read()\n",
                                       "Image.open(io.BytesIO(data)).load()");
  if (seconds <= 0) {
    state.SkipWithError("python3 with PIL cannot run this here");
    return;
  }
  for (auto _ : state) state.SetIterationTime(seconds);
}

void OurSgiRead(benchmark::State& state) {
  OurRead(state, "sgi", [](const uint8_t* data, size_t size) { return ReadSgi(data, size); });
}
void PilSgiRead(benchmark::State& state) { PilRead(state, "sgi"); }
void OurPsdRead(benchmark::State& state) {
  OurRead(state, "psd", [](const uint8_t* data, size_t size) { return ReadPsd(data, size); });
}
void PilPsdRead(benchmark::State& state) { PilRead(state, "psd"); }

}  // namespace

BENCHMARK(OurSgiRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PilSgiRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OurPsdRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PilPsdRead)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const auto& [extension, path] : Files())
    if (!path.empty()) std::remove(path.c_str());
  benchmark::Shutdown();
  return 0;
}
