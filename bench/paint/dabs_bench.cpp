// A long brush stroke in some of the retouch and effect modes, beside a plain reference loop
// that does the simplest version of the same job (read the area under each dab, change it,
// write it back through the tip) in the same run. Each mode's counter "vs_reference" is its
// stroke's time over the reference's, both measured in this process, so the figure compares
// across machines and runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "paint/bitmap32.h"
#include "paint/brush_dabs.h"
#include "paint/brush_tips.h"

namespace {

constexpr int kSide = 512;
constexpr int kWidth = 20;

TBitmap32 Picture() {
  TBitmap32 b(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) b.SetPixel(x, y, MakeColor32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255));
  return b;
}

// The brush lives on the painted surface: its drawing context and line width.
void Brush(TBitmap32& image) {
  TDrawContext& ctx = TBrushEngine(image).Context();
  RenderBrushTip(*ctx.Tip, 0xFFFFFFFF, 0xFF000000, tkRound, 0, 0, kWidth, kWidth);
  ctx.Dab->SetSize(kWidth, kWidth);
  ctx.Work->SetSize(kWidth, kWidth);
  image.linewidth = kWidth;
}

// Two diagonals across the picture: about a thousand dabs.
void Stroke(TBrushEngine& engine) {
  TDabRect clone{100, 100, 100 + kWidth, 100 + kWidth};
  engine.BrushStrokeLine(nullptr, 10, 10, kSide - 10, kSide - 10, clone, 0xFF204080);
  engine.BrushStrokeLine(nullptr, kSide - 10, 10, 10, kSide - 10, clone, 0xFF204080);
}

// Reference: the same walk, each dab darkening the area under the tip in one direct loop.
struct Reference {
  TBitmap32 picture = Picture();
  TBitmap32 image = picture;
  TBitmap32 tip;
  Reference() { RenderBrushTip(tip, 0xFFFFFFFF, 0xFF000000, tkRound, 0, 0, kWidth, kWidth); }
  void Dab(int cx, int cy) {
    const int x0 = cx - kWidth / 2, y0 = cy - kWidth / 2;
    for (int j = 0; j < kWidth; ++j) {
      const int y = y0 + j;
      if (y < 0 || y >= kSide) continue;
      TColor32* row = image.ScanLine(y);
      for (int i = 0; i < kWidth; ++i) {
        const int x = x0 + i;
        if (x < 0 || x >= kSide) continue;
        const int a = TipIntensity(tip.Pixel(i, j));
        const TColor32 c = row[x];
        auto ch = [a](int v) { return uint8_t(v + (std::min(v + 10, 255) - v) * a / 255); };
        row[x] = MakeColor32(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)), 255);
      }
    }
  }
  void Stroke() {
    for (int k = 10; k <= kSide - 10; ++k) Dab(k, k);
    for (int k = 10; k <= kSide - 10; ++k) Dab(kSide - k, k);
    benchmark::DoNotOptimize(image.Bits());
  }
};

using Clock = std::chrono::steady_clock;

// The reference stroke's time in this process: the best of a few runs, measured once.
double ReferenceSeconds() {
  static const double seconds = [] {
    Reference r;
    double best = 1e9;
    for (int run = 0; run < 7; ++run) {
      r.image = r.picture;
      const auto start = Clock::now();
      r.Stroke();
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
  }();
  return seconds;
}

void BM_DabStroke(benchmark::State& state) {
  const TBitmap32 picture = Picture();
  TBitmap32 image = picture;
  Brush(image);
  TDrawContext& ctx = *image.Context;
  ctx.Mode = int(state.range(0));
  const double reference = ReferenceSeconds();
  double spent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    image = picture;
    *ctx.Source = picture;
    ProgramRandom().SetSeed(1);
    state.ResumeTiming();
    const auto start = Clock::now();
    TBrushEngine engine(image);
    Stroke(engine);
    benchmark::DoNotOptimize(image.Bits());
    spent += std::chrono::duration<double>(Clock::now() - start).count();
  }
  if (state.iterations() > 0 && reference > 0)
    state.counters["vs_reference"] = spent / double(state.iterations()) / reference;
}
BENCHMARK(BM_DabStroke)
    ->Arg(bmPlain)
    ->Arg(bmPutty)
    ->Arg(bmGray)
    ->Arg(bmSmudge)
    ->Arg(bmLighten)
    ->Arg(bmClone)
    ->Unit(benchmark::kMillisecond);

void BM_DabStroke_Reference(benchmark::State& state) {
  Reference r;
  for (auto _ : state) {
    state.PauseTiming();
    r.image = r.picture;
    state.ResumeTiming();
    r.Stroke();
  }
}
BENCHMARK(BM_DabStroke_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
