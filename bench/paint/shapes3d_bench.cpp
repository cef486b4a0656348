// The fuzzy ellipse and the bevelled shape on 256 x 256, each beside a plain reference loop
// doing comparable work in the same run (read the figures as ratios).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/colors.h"

namespace {

constexpr int kSide = 256;
constexpr TColor32 kBand = 0xFF2040C0, kFill = 0xFFF0E0D0;

TBitmap32 Paper() {
  TBitmap32 b(kSide, kSide);
  b.Clear(0xFFFFFFFF);
  b.linewidth = 12;
  return b;
}

void BM_DrawFuzzyEllipse(benchmark::State& state) {
  TBitmap32 b = Paper();
  const int fade = int(state.range(0));
  for (auto _ : state) {
    b.DrawFuzzyEllipse(0, 0, kSide - 1, kSide - 1, kFill, kBand, fade, false, 255);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_DrawFuzzyEllipse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Reference: the textbook soft ellipse, one pass over the box: the normalised distance from
// the rim decides the band's alpha, blended over a plain fill inside.
void BM_DrawFuzzyEllipse_Reference(benchmark::State& state) {
  TBitmap32 b = Paper();
  const double r = kSide / 2.0, band = 24;
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const double dx = (x + 0.5 - r) / r, dy = (y + 0.5 - r) / r;
        const double d = (1 - std::sqrt(dx * dx + dy * dy)) * r;
        if (d < 0) continue;
        const int a = int(255 * std::max(0.0, 1 - d / band));
        b.SetPixel(x, y, BlendReg(Color32WithAlpha(kBand, a), kFill));
      }
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_DrawFuzzyEllipse_Reference)->Unit(benchmark::kMicrosecond);

void BM_DrawBevelShape(benchmark::State& state) {
  TBitmap32 b = Paper();
  b.BevelStyle = uint8_t(state.range(0));
  b.PolygonSides = 6;
  for (auto _ : state) {
    b.DrawBevelShape(0, 0, kSide - 1, kSide - 1, kFill, kBand, "", 200, 50, false, 0);
    benchmark::DoNotOptimize(b.Bits());
  }
}
// Style 2 (rectangle bands), 10 (shaded ellipse with a face), 19 (shaded star).
BENCHMARK(BM_DrawBevelShape)->Arg(2)->Arg(10)->Arg(19)->Unit(benchmark::kMicrosecond);

// Reference: a plain bevel in one pass: light and dark bands on two sides each, the face
// inside, every pixel blended over the surface at the same master alpha.
void BM_DrawBevelShape_Reference(benchmark::State& state) {
  TBitmap32 b = Paper();
  const int w = 12;
  const TColor32 light = 0xFF7090FF, dark = 0xFF000070;
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int edge = std::min({x, y, kSide - 1 - x, kSide - 1 - y});
        TColor32 c = kFill;
        if (edge < w) c = (x + y < kSide) ? light : dark;
        TColor32& d = *b.PixelAddress(x, y);
        d = BlendRegEx(c, d, 200);
      }
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_DrawBevelShape_Reference)->Unit(benchmark::kMicrosecond);

}  // namespace
