// Decoding and encoding of the image I/O layer against PIL's readers and writers on the same
// 1024 x 768 picture in the same run (PIL is the reference: compare the ratios).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/support/pil_timing.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

// Times decoding and encoding of one synthetic picture in six formats, once through the image I/O
// layer and once through PIL in a Python process. The benchmark argument picks the format. Our
// side is timed by the loop itself, while PIL's side is measured once up front and that figure is
// handed to the library as manual time. Both decoders get bytes made by our own encoder.
RasterImage Picture(int bits) {
  // The size fits the ramps below: x / 4 and y / 3 both run from 0 to 255 without wrapping, while
  // blue can reach 63 * 8 = 504 and wraps to 248 in the cast.
  const int w = 1024, h = 768;
  ImageFrame frame(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      frame.At(x, y) = MakeColor32(static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 3),
                                   static_cast<uint8_t>(((x / 16) ^ (y / 16)) * 8));
  return RasterImage(std::move(frame), bits);
}

// Both tables share one index, so their order must match, and the ranges registered below must
// stay within 0 to 5.
const char* kFormats[] = {".BMP", ".PNG", ".JPG", ".TGA", ".PCX", ".PPM"};
const char* kPilFormats[] = {"BMP", "PNG", "JPEG", "TGA", "PCX", "PPM"};

std::string SavedTo(const std::vector<uint8_t>& bytes, const char* ext) {
  std::string file = "/tmp/tess-imageio-bench-" + std::to_string(::getpid()) + ext;
  WriteBytes(file, bytes);
  return file;
}

// Zero or negative seconds count as failure. Otherwise every iteration reports the same time,
// which shows only if the benchmark is registered with UseManualTime.
void ReportPilTime(benchmark::State& state, double seconds, const char* ext) {
  if (seconds <= 0) {
    state.SkipWithError("python3 with PIL cannot run this here");
    return;
  }
  for (auto _ : state) state.SetIterationTime(seconds);
  state.SetLabel(ext);
}

void OurDecode(benchmark::State& state) {
  const char* ext = kFormats[state.range(0)];
  std::vector<uint8_t> bytes = EncodeImage(Picture(24), ext);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeImage(bytes.data(), bytes.size(), ext).Width());
  state.SetLabel(ext);
}

// PIL's time for the same bytes, reported as the manual time of every iteration.
void PilDecode(benchmark::State& state) {
  const char* ext = kFormats[state.range(0)];
  std::vector<uint8_t> bytes = EncodeImage(Picture(24), ext);
  const std::string file = SavedTo(bytes, ext);
  // The file is read in the setup, so only decoding from memory is timed; load() is needed because
  // Image.open puts off decoding the pixels.
  double seconds = PilSecondsPerCall("import io\nfrom PIL import Image\ndata = open('" + file + "', 'rb').read()\n",
                                     "Image.open(io.BytesIO(data)).load()");
  std::remove(file.c_str());
  ReportPilTime(state, seconds, ext);
}

void OurEncode(benchmark::State& state) {
  const char* ext = kFormats[state.range(0)];
  RasterImage image = Picture(24);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeImage(image, ext).size());
  state.SetLabel(ext);
}

void PilEncode(benchmark::State& state) {
  const char* ext = kFormats[state.range(0)];
  std::vector<uint8_t> bytes = EncodeImage(Picture(24), ext);
  const std::string file = SavedTo(bytes, ext);
  const std::string quality = std::string(ext) == ".JPG" ? ", quality=75" : "";
  // im.load() in the setup decodes the picture beforehand, so the timed save covers encoding
  // alone.
  double seconds = PilSecondsPerCall(
      "import io\nfrom PIL import Image\nim = Image.open('" + file + "')\nim.load()\n",
      "im.save(io.BytesIO(), format='" + std::string(kPilFormats[state.range(0)]) + "'" + quality + ")");
  std::remove(file.c_str());
  ReportPilTime(state, seconds, ext);
}

}  // namespace

BENCHMARK(OurDecode)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(PilDecode)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OurEncode)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(PilEncode)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);
