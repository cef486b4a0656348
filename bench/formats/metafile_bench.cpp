// A metafile of 1000 drawing records played onto its picture, beside a plain reference that
// fills the same boxes of the same picture with a colour; read the figures as a ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "formats/metafile_player.h"
#include "paint/bitmap32.h"
#include "tests/formats/metafile_fixtures.h"

namespace {

constexpr int kSide = 512;
constexpr int kFigures = 996;  // with the brush records and the end, 1000 records

struct TBox {
  int Left, Top, Right, Bottom;
};

// The same pseudo-random boxes for both cases.
std::vector<TBox> Boxes() {
  std::vector<TBox> boxes;
  uint32_t seed = 11;
  auto next = [&](int range) { return static_cast<int>((seed = seed * 1664525u + 1013904223u) >> 8) % range; };
  for (int i = 0; i < kFigures; ++i) {
    const int w = 16 + next(112), h = 16 + next(112);
    const int x = next(kSide - w), y = next(kSide - h);
    boxes.push_back({x, y, x + w, y + h});
  }
  return boxes;
}

// Rectangles, ellipses and triangles in turn, filled with solid brushes and outlined.
std::vector<uint8_t> ThousandRecords() {
  TWmfBuilder wmf(0, 0, kSide, kSide, 96, 2);
  wmf.Brush(0, 0x3080C0).Select(0);
  int i = 0;
  for (const TBox& b : Boxes()) {
    switch (i++ % 3) {
      case 0: wmf.Box(0x041B, b.Left, b.Top, b.Right, b.Bottom); break;
      case 1: wmf.Box(0x0418, b.Left, b.Top, b.Right, b.Bottom); break;
      default: wmf.Poly(0x0324, {b.Left, b.Top, b.Right, b.Top, b.Left, b.Bottom}); break;
    }
  }
  return wmf.Finish();
}

void BM_PlayThousandRecordWmf(benchmark::State& state) {
  const std::vector<uint8_t> wmf = ThousandRecords();
  for (auto _ : state) {
    TMetafilePicture picture = PlayWmf(wmf.data(), wmf.size());
    benchmark::DoNotOptimize(picture.Image.Bits());
  }
}
BENCHMARK(BM_PlayThousandRecordWmf)->Unit(benchmark::kMillisecond);

void BM_ReferenceFillSameBoxes(benchmark::State& state) {
  const std::vector<TBox> boxes = Boxes();
  for (auto _ : state) {
    TBitmap32 picture(kSide, kSide);
    picture.Clear(0xFFFFFFFFu);
    for (const TBox& b : boxes) picture.FillRectRaw(b.Left, b.Top, b.Right, b.Bottom, 0xFFC08030u);
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_ReferenceFillSameBoxes)->Unit(benchmark::kMillisecond);

}  // namespace
