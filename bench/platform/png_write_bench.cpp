// PNG writing at the program's compression level 9 against python3-pil saving the same pixels
// at its default level (vs_pil, alternating runs: above 1 we are slower), with our file's size
// against PIL's level-9 file of the same pixels (size_vs_pil9: above 1 ours is larger).
// Pictures: a posterized 1024 x 1024 photo-like ramp (4 levels a channel, where zlib's
// level 9 is slowest), a smooth 1024 x 1024 ramp with noise, and a 256 x 256 icon image with
// alpha as an icon's PNG entry holds it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/peer_ratio.h"
#include "bench/support/pil_timing.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/raster_image.h"

namespace {

RasterImage Picture(int kind) {
  const int side = kind == 2 ? 256 : 1024;
  ImageFrame frame(side, side);
  uint32_t seed = 3;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28);
      int r = x * 255 / side, g = y * 255 / side, b = ((x + y) * 255 / (2 * side) + noise) & 0xFF;
      if (kind == 0) r = r / 64 * 85, g = g / 64 * 85, b = b / 64 * 85;  // posterized
      const int d2 = (x - side / 2) * (x - side / 2) + (y - side / 2) * (y - side / 2);
      const uint8_t a = kind == 2 ? uint8_t(d2 < side * side / 5 ? 255 : d2 < side * side / 4 ? 128 : 0) : 255;
      frame.At(x, y) = MakeColor32(uint8_t(r), uint8_t(g), uint8_t(b), a);
    }
  return RasterImage(std::move(frame), kind == 2 ? 32 : 24);
}

// The picture's bytes for PIL (RGB or RGBA), removed when the run ends.
struct RawFile {
  std::string path;
  explicit RawFile(int kind) : path("/tmp/tess_png_bench_" + std::to_string(getpid()) + "_" + std::to_string(kind)) {
    const RasterImage image = Picture(kind);
    const ImageFrame& f = image.First();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
      path.clear();
      return;
    }
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const TColor32 c = f.At(x, y);
        const unsigned char px[4] = {RedOf(c), GreenOf(c), BlueOf(c), AlphaOf(c)};
        std::fwrite(px, 1, kind == 2 ? 4 : 3, out);
      }
    if (std::fclose(out) != 0) path.clear();
  }
  ~RawFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

const RawFile& Raw(int kind) {
  static const RawFile files[3] = {RawFile(0), RawFile(1), RawFile(2)};
  return files[kind];
}

std::string PilSetup(int kind) {
  const int side = kind == 2 ? 256 : 1024;
  return "import io\nfrom PIL import Image\nim = Image.frombytes('" + std::string(kind == 2 ? "RGBA" : "RGB") + "', (" +
         std::to_string(side) + ", " + std::to_string(side) + "), open('" + Raw(kind).path + "', 'rb').read())\n";
}

// The size of PIL's level-9 file of the picture; negative when PIL cannot run.
double PilLevel9Size(int kind) {
  const std::string script = "/tmp/tess_png_bench_size_" + std::to_string(getpid()) + ".py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return -1;
  std::fprintf(f, "%sb = io.BytesIO()\nim.save(b, 'PNG', compress_level=9)\nprint(len(b.getvalue()))\n",
               PilSetup(kind).c_str());
  std::fclose(f);
  double size = -1;
  if (FILE* p = ::popen(("/usr/bin/python3 " + script + " 2>/dev/null").c_str(), "r")) {
    char line[64] = {};
    if (std::fgets(line, sizeof line, p)) size = std::strtod(line, nullptr);
    ::pclose(p);
  }
  std::remove(script.c_str());
  return size;
}

void BM_WritePng(benchmark::State& state) {
  const int kind = int(state.range(0));
  const RasterImage image = Picture(kind);  // options: compression level 9, the program's
  size_t size = 0;
  auto work = [&] {
    const std::vector<uint8_t> bytes = WritePng(image, ".png");
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  };
  for (auto _ : state) work();
  const std::string setup = PilSetup(kind);
  ReportPeerRatio(state, "pil",
                  AlternatePeer(
                      work, [&] { return PilSecondsPerCall(setup, "im.save(io.BytesIO(), 'PNG')"); }, 3));
  const double pil9 = PilLevel9Size(kind);
  if (pil9 > 0) state.counters["size_vs_pil9"] = double(size) / pil9;
  state.counters["bytes"] = double(size);
}
// 0 posterized, 1 smooth with noise, 2 the icon image.
BENCHMARK(BM_WritePng)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
