// Fill to border, the antialiased polygon and the gradient region fill, each beside a plain
// reference doing the same job in the same run; read the figures as ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/colors.h"
#include "paint/polygon32.h"

namespace {

constexpr int kFillSide = 2048;
constexpr TColor32 kWall = 0xFF000000, kOpen = 0xFFFFFFFF;

// A maze of one-pixel corridors (every other row and column, joined at random) or an open
// field with a frame.
TBitmap32 Field(bool maze) {
  TBitmap32 b(kFillSide, kFillSide);
  b.Clear(maze ? kWall : kOpen);
  if (!maze) return b;
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int y = 1; y < kFillSide - 1; y += 2)
    for (int x = 1; x < kFillSide - 1; x += 2) {
      b.SetPixel(x, y, kOpen);
      // Carve right or down (a binary-tree maze: every cell is reachable).
      if (next() & 0x10000) {
        if (x + 2 < kFillSide - 1)
          b.SetPixel(x + 1, y, kOpen);
        else if (y + 2 < kFillSide - 1)
          b.SetPixel(x, y + 1, kOpen);
      } else {
        if (y + 2 < kFillSide - 1)
          b.SetPixel(x, y + 1, kOpen);
        else if (x + 2 < kFillSide - 1)
          b.SetPixel(x + 1, y, kOpen);
      }
    }
  return b;
}

// Reference: the textbook queue fill, one pixel at a time, 4-connected.
void QueueFill(TBitmap32& b, int x, int y, TColor32 border, TColor32 paint) {
  const int w = b.Width(), h = b.Height();
  std::vector<uint8_t> seen(size_t(w) * h, 0);
  std::deque<TPoint> queue{{x, y}};
  while (!queue.empty()) {
    const TPoint p = queue.front();
    queue.pop_front();
    if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h) continue;
    uint8_t& s = seen[size_t(p.Y) * w + p.X];
    if (s || (b.Pixel(p.X, p.Y) & 0xFFFFFF) == (border & 0xFFFFFF)) continue;
    s = 1;
    b.SetPixel(p.X, p.Y, paint);
    queue.push_back({p.X + 1, p.Y});
    queue.push_back({p.X - 1, p.Y});
    queue.push_back({p.X, p.Y + 1});
    queue.push_back({p.X, p.Y - 1});
  }
}

void BorderFill(benchmark::State& state, bool maze) {
  const TBitmap32 field = Field(maze);
  for (auto _ : state) {
    state.PauseTiming();
    TBitmap32 b = field;
    state.ResumeTiming();
    b.GdiFloodFill(1, 1, Color32ToWinColor(kWall));
    benchmark::DoNotOptimize(b.Bits());
  }
}

void BorderFillReference(benchmark::State& state, bool maze) {
  const TBitmap32 field = Field(maze);
  for (auto _ : state) {
    state.PauseTiming();
    TBitmap32 b = field;
    state.ResumeTiming();
    QueueFill(b, 1, 1, kWall, kWall & 0x00FFFFFF);
    benchmark::DoNotOptimize(b.Bits());
  }
}

// A 1,000-corner star over most of a 1024 x 1024 surface.
TPolygon32 Star(bool antialiased) {
  TPolygon32 p;
  p.FillMode = TPolyFillMode::pfWinding;
  p.Antialiased = antialiased;
  for (int i = 0; i < 1000; ++i) {
    const double a = i * 2 * M_PI / 1000, r = (i % 2) ? 500 : 230;
    p.Add(Fixed(float(512 + r * std::cos(a))), Fixed(float(512 + r * std::sin(a))));
  }
  return p;
}

}  // namespace

static void BM_BorderFillMaze(benchmark::State& state) { BorderFill(state, true); }
BENCHMARK(BM_BorderFillMaze)->Unit(benchmark::kMillisecond);
static void BM_BorderFillMaze_Reference(benchmark::State& state) { BorderFillReference(state, true); }
BENCHMARK(BM_BorderFillMaze_Reference)->Unit(benchmark::kMillisecond);
static void BM_BorderFillOpen(benchmark::State& state) { BorderFill(state, false); }
BENCHMARK(BM_BorderFillOpen)->Unit(benchmark::kMillisecond);
static void BM_BorderFillOpen_Reference(benchmark::State& state) { BorderFillReference(state, false); }
BENCHMARK(BM_BorderFillOpen_Reference)->Unit(benchmark::kMillisecond);

static void BM_Polygon1000Antialiased(benchmark::State& state) {
  TBitmap32 b(1024, 1024);
  const TPolygon32 star = Star(true);
  for (auto _ : state) {
    star.Draw(b, 0x80FF0000);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_Polygon1000Antialiased)->Unit(benchmark::kMillisecond);

// Reference: the same rasteriser taking one sample per pixel (a plain scanline fill).
static void BM_Polygon1000Antialiased_Reference(benchmark::State& state) {
  TBitmap32 b(1024, 1024);
  const TPolygon32 star = Star(false);
  for (auto _ : state) {
    star.Draw(b, 0x80FF0000);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_Polygon1000Antialiased_Reference)->Unit(benchmark::kMillisecond);

// The gradient region fill on 512 x 512 in the styles the fill settings offer most.
static void BM_FillGradient(benchmark::State& state) {
  TBitmap32 b(512, 512);
  b.GradientStyle = int(state.range(0));
  b.GradientAngle = 30;
  for (auto _ : state) {
    b.FillGradient(b, clBlack, clWhite, 256, 256);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_FillGradient)->Arg(1)->Arg(6)->Arg(9)->Arg(14)->Unit(benchmark::kMillisecond);

// Reference: a per-pixel radial gradient in floating point over the same surface.
static void BM_FillGradient_Reference(benchmark::State& state) {
  TBitmap32 b(512, 512);
  for (auto _ : state) {
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) {
        const double d = std::min(1.0, std::hypot(x - 256.0, y - 256.0) / 362);
        const uint8_t v = uint8_t(d * 255);
        b.SetPixel(x, y, MakeColor32(v, v, v));
      }
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_FillGradient_Reference)->Unit(benchmark::kMillisecond);
