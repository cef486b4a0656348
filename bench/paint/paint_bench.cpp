// Hot paths of the paint surface, each beside a plain reference loop doing the same work in
// the same run; read the figures as ratios (ours / reference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/canvas.h"
#include "paint/transfer.h"
#include <algorithm>

namespace {

// Times blending, stretching and polygon filling, and pairs each with a hand-written loop over the
// same input. Both sides of a pair build their pictures with the same helper and seeds, so they
// differ only in the drawing code. Setup stays outside the timed loop, and destinations are not
// reset between iterations, so each pass draws over the previous result.
constexpr int kSide = 1024;

// The generator wraps modulo 2^32 and fills all four bytes, so alpha varies from pixel to pixel
// too. A fixed seed gives the same picture on every run. The low byte depends only on earlier low
// bytes and repeats every 256 pixels.
TBitmap32 Noise(int w, int h, uint32_t seed) {
  TBitmap32 b(w, h);
  uint32_t x = seed;
  for (int i = 0; i < w * h; ++i) {
    x = x * 1664525u + 1013904223u;
    b.Bits()[i] = x;
  }
  return b;
}

// A 400-point star over most of the surface.
std::vector<TPoint> Star() {
  std::vector<TPoint> pts;
  for (int i = 0; i < 400; ++i) {
    // Even points sit at radius 220 and odd ones at 500; around the centre 512 both stay inside
    // the 1024 surface.
    double a = i * 2 * 3.14159265358979 / 400, r = (i % 2) ? 500 : 220;
    pts.push_back({512 + static_cast<int>(r * std::cos(a)), 512 + static_cast<int>(r * std::sin(a))});
  }
  return pts;
}

}  // namespace

static void BM_Blend1024(benchmark::State& state) {
  TBitmap32 src = Noise(kSide, kSide, 1), dst = Noise(kSide, kSide, 2);
  src.DrawMode = dmBlend;
  for (auto _ : state) {
    src.DrawToAt(dst, 0, 0);
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Blend1024);

// Reference: the textbook per-channel blend in floating point.
static void BM_Blend1024_Reference(benchmark::State& state) {
  TBitmap32 src = Noise(kSide, kSide, 1), dst = Noise(kSide, kSide, 2);
  for (auto _ : state) {
    const TColor32* s = src.Bits();
    TColor32* d = dst.Bits();
    for (int i = 0; i < kSide * kSide; ++i) {
      double a = (s[i] >> 24) / 255.0;
      TColor32 out = 0xFF000000;
      for (int sh = 0; sh < 24; sh += 8) {
        // A weighted mean of two bytes stays within 0 to 255, so the shifted result cannot spill
        // into the next channel. Source 200 over 100 at alpha 128 gives about 150.2, stored as
        // 150.
        double v = ((s[i] >> sh) & 0xFF) * a + ((d[i] >> sh) & 0xFF) * (1 - a);
        out |= static_cast<TColor32>(std::lround(v)) << sh;
      }
      d[i] = out;
    }
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Blend1024_Reference);

// Stretch a 256 x 256 picture up to 1024 x 1024 and a 1024 x 1024 one down to 300 x 300.
static void BM_Stretch(benchmark::State& state) {
  auto filter = static_cast<TStretchFilter>(state.range(0));
  bool up = state.range(1) != 0;
  TBitmap32 src = up ? Noise(256, 256, 3) : Noise(kSide, kSide, 3);
  TBitmap32 dst(up ? kSide : 300, up ? kSide : 300);
  for (auto _ : state) {
    StretchTransfer(dst, dst.BoundsRect(), src, src.BoundsRect(), filter, dmOpaque, 255, nullptr);
    benchmark::DoNotOptimize(dst.Bits());
  }
  // Counts destination pixels: 1,048,576 per pass going up, 90,000 going down.
  state.SetItemsProcessed(state.iterations() * dst.Width() * dst.Height());
}
BENCHMARK(BM_Stretch)->ArgsProduct({{sfNearest, sfLinear, sfLinear2, sfSpline}, {1, 0}})->ArgNames({"filter", "up"});

// Reference: plain nearest-pixel sampling with a division per pixel.
static void BM_Stretch_Reference(benchmark::State& state) {
  bool up = state.range(0) != 0;
  TBitmap32 src = up ? Noise(256, 256, 3) : Noise(kSide, kSide, 3);
  TBitmap32 dst(up ? kSide : 300, up ? kSide : 300);
  for (auto _ : state) {
    // Multiplying before dividing keeps the integer position: going up, x = 5 reads column 5 * 256
    // / 1024 = 1; going down, x = 299 reads 1020, still inside the source.
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x)
        dst.SetPixel(x, y, src.Pixel(x * src.Width() / dst.Width(), y * src.Height() / dst.Height()));
    benchmark::DoNotOptimize(dst.Bits());
  }
  state.SetItemsProcessed(state.iterations() * dst.Width() * dst.Height());
}
BENCHMARK(BM_Stretch_Reference)->Arg(1)->Arg(0)->ArgName("up");

static void BM_PolygonFill(benchmark::State& state) {
  TBitmap32 b(kSide, kSide);
  std::vector<TPoint> star = Star();
  TCanvas& c = b.Canvas();
  // No outline is drawn, since the reference fills the interior only.
  c.Pen.Style = psClear;
  c.Brush.Color = 0x123456;
  for (auto _ : state) {
    c.Polygon(star);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_PolygonFill);

// Reference: the even-odd point test at every pixel centre of the polygon's bounding box.
static void BM_PolygonFill_Reference(benchmark::State& state) {
  TBitmap32 b(kSide, kSide);
  std::vector<TPoint> star = Star();
  int minX = kSide, minY = kSide, maxX = 0, maxY = 0;
  for (const TPoint& p : star)
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X), minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
  for (auto _ : state) {
    // Stopping short of maxX and maxY loses nothing, as no edge crossing can lie beyond them.
    for (int y = minY; y < maxY; ++y)
      for (int x = minX; x < maxX; ++x) {
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge is tested too.
        for (size_t i = 0, j = star.size() - 1; i < star.size(); j = i++) {
          const TPoint &a = star[i], &p = star[j];
          // The two Y comparisons differ only if the edge spans this row, which skips horizontal
          // edges and so avoids a zero divisor. For an edge from (10, 0) to (20, 10), row 5
          // crosses at 15, so x = 12 toggles and x = 15 does not.
          if ((a.Y > y) != (p.Y > y) && x < (p.X - a.X) * double(y - a.Y) / (p.Y - a.Y) + a.X) inside = !inside;
        }
        // The canvas brush's 0x123456 with its red and blue bytes swapped, as the pixel format
        // keeps red in the higher byte.
        if (inside) b.SetPixel(x, y, 0x00563412);
      }
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_PolygonFill_Reference)->Unit(benchmark::kMillisecond);
