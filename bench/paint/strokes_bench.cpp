// The stroke routines beside plain loops doing the same drawing in the same run: a curve of
// 1,000 stamp segments and a long line of 20-pixel dabs. Read the figures as ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "paint/blend.h"
#include "paint/brush_tips.h"
#include "paint/strokes.h"

namespace {

constexpr TColor32 kInk = 0xFF3060A0;
// A curve sampled at every other step of the longer side: 2,000 pixels give 1,000 segments.
constexpr int kCurveSide = 2000;
const TPoint kCurve[4] = {{10, 190}, {600, -150}, {1400, 350}, {1990, 10}};
constexpr int kLineLength = 4000;
constexpr int kTip = 20;

struct Brush {
  TBitmap32 image;
  TBrushEngine engine{image};
  TDrawContext& ctx = engine.Context();
  Brush(int w, int h, int tip) : image(w, h) {
    image.Clear(0xFFFFFFFF);
    image.linewidth = uint16_t(tip);
    if (tip > 1) {
      RenderBrushTip(*ctx.Tip, 0xFFFFFFFF, 0xFF000000, tkRound, 0, 0, tip, tip);
    } else {
      ctx.Tip->SetSize(1, 1);
      ctx.Tip->Clear(0xFFFFFFFF);
    }
    ctx.Dab->SetSize(tip, tip);
    ctx.Work->SetSize(tip, tip);
  }
};

// The curve with a one-pixel pen, stamps and all.
void BM_StampBrushCurve(benchmark::State& state) {
  Brush b(kCurveSide, 200, 1);
  for (auto _ : state) {
    StampBrushCurve(b.engine, kCurve, kInk);
    benchmark::DoNotOptimize(b.image.Bits());
  }
}
BENCHMARK(BM_StampBrushCurve)->Unit(benchmark::kMicrosecond);

// Reference: the same samples joined by a plain Bresenham walk writing pixels directly.
void BM_CurveReference(benchmark::State& state) {
  TBitmap32 image(kCurveSide, 200);
  image.Clear(0xFFFFFFFF);
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < image.Width() && y < image.Height()) image.SetPixel(x, y, kInk);
  };
  for (auto _ : state) {
    int px = kCurve[0].X, py = kCurve[0].Y;
    for (int i = 1; i <= kCurveSide; i += 2) {
      const double t = double(i) / kCurveSide, u = 1 - t;
      const int cx = int(u * u * u * kCurve[0].X + 3 * t * u * u * kCurve[1].X + 3 * t * t * u * kCurve[2].X +
                         t * t * t * kCurve[3].X);
      const int cy = int(u * u * u * kCurve[0].Y + 3 * t * u * u * kCurve[1].Y + 3 * t * t * u * kCurve[2].Y +
                         t * t * t * kCurve[3].Y);
      int dx = std::abs(cx - px), dy = -std::abs(cy - py), sx = cx > px ? 1 : -1, sy = cy > py ? 1 : -1;
      int err = dx + dy;
      for (int x = px, y = py;;) {
        put(x, y);
        if (x == cx && y == cy) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
      }
      px = cx;
      py = cy;
    }
    benchmark::DoNotOptimize(image.Bits());
  }
}
BENCHMARK(BM_CurveReference)->Unit(benchmark::kMicrosecond);

// A long diagonal stroke of 20-pixel round dabs.
void BM_BrushStrokeLine20(benchmark::State& state) {
  Brush b(kLineLength + 40, 120, kTip);
  for (auto _ : state) {
    TDabRect none;
    b.engine.BrushStrokeLine(nullptr, 20, 20, kLineLength + 20, 100, none, kInk);
    benchmark::DoNotOptimize(b.image.Bits());
  }
}
BENCHMARK(BM_BrushStrokeLine20)->Unit(benchmark::kMicrosecond);

// Reference: the tip's intensity blended straight onto the image at every point of the line.
void BM_StrokeReference20(benchmark::State& state) {
  TBitmap32 image(kLineLength + 40, 120);
  image.Clear(0xFFFFFFFF);
  TBitmap32 tip;
  RenderBrushTip(tip, 0xFFFFFFFF, 0xFF000000, tkRound, 0, 0, kTip, kTip);
  for (auto _ : state) {
    const int steps = kLineLength;
    for (int i = 0; i <= steps; ++i) {
      const int x = 20 + i - kTip / 2, y = 20 + (i * 80 + steps / 2) / steps - kTip / 2;
      for (int j = 0; j < kTip; ++j)
        for (int k = 0; k < kTip; ++k) {
          const uint32_t a = tip.Pixel(k, j) & 0xFF;
          BlendMem((kInk & 0x00FFFFFFu) | (a << 24), *image.PixelAddress(x + k, y + j));
        }
    }
    benchmark::DoNotOptimize(image.Bits());
  }
}
BENCHMARK(BM_StrokeReference20)->Unit(benchmark::kMicrosecond);

}  // namespace
