// The document editor's seed fill on a 1024 x 1024 open field and on a maze of one-pixel
// corridors, in the plain mode (the fill colour mixed in at the Intensity's weight) and in the
// mask mode the fill tool runs first, against ImageMagick's `-draw "color x,y floodfill"` on
// the same picture from the same start. The runs alternate (see peer_ratio.h); vs_magick above
// 1 means we are slower.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/support/peer_ratio.h"
#include "paint/flood_fill.h"

namespace {

constexpr int kSide = 1024;

// White corridors on black, every other row and column, joined at random (every cell is
// reachable), or an open white field.
TBitmap Field(bool maze) {
  TBitmap b(kSide, kSide, pf24bit);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) b.SetPixelValue(x, y, maze ? 0x000000 : 0xFFFFFF);
  if (!maze) return b;
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int y = 1; y < kSide - 1; y += 2)
    for (int x = 1; x < kSide - 1; x += 2) {
      b.SetPixelValue(x, y, 0xFFFFFF);
      const bool roomRight = x + 2 < kSide - 1, roomDown = y + 2 < kSide - 1;
      const bool right = (next() & 0x10000) ? roomRight : !roomDown;
      if (right && roomRight)
        b.SetPixelValue(x + 1, y, 0xFFFFFF);
      else if (roomDown)
        b.SetPixelValue(x, y + 1, 0xFFFFFF);
    }
  return b;
}

// The picture as a PPM for ImageMagick, removed when the run ends.
struct FieldFile {
  std::string path;
  explicit FieldFile(bool maze)
      : path("/tmp/tess_flood_bench_" + std::to_string(getpid()) + (maze ? "_maze" : "_open") + ".ppm") {
    const TBitmap b = Field(maze);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      path.clear();
      return;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint32_t v = b.PixelValue(x, y);
        const unsigned char rgb[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        std::fwrite(rgb, 1, 3, f);
      }
    if (std::fclose(f) != 0) path.clear();
  }
  ~FieldFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

const std::string& FieldPath(bool maze) {
  static const FieldFile open(false), corridors(true);
  return maze ? corridors.path : open.path;
}

double MagickFill(bool maze) {
  const std::string& file = FieldPath(maze);
  if (file.empty()) return -1;
  return MagickSeconds("'" + file + "' -fill red -draw 'color 1,1 floodfill' null:", "'" + file + "' null:", 1);
}

void BM_FloodFill(benchmark::State& state) {
  const bool maze = state.range(0) != 0;
  const int mode = int(state.range(1));
  const TBitmap field = Field(maze);
  TBitmap image;
  TBitmap32 layer(kSide, kSide);
  TFloodFillSettings settings;
  // Intensity 200 of 255, as a user mixing the colour in.
  auto work = [&] {
    image = field;
    FloodFill(layer, image, 1, 1, TColor(0x0000FF), TColor(0xFFFFFF), 0, mode, 0.1, 55 / 255.0, "", settings);
    benchmark::DoNotOptimize(image.ScanLine(0));
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "magick", AlternatePeer(work, [&] { return MagickFill(maze); }));
}
BENCHMARK(BM_FloodFill)
    ->ArgsProduct({{0, 1}, {fmNormal, fmMask}})
    ->ArgNames({"maze", "mode"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
