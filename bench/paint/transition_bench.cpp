// One transition frame on 512 x 512 (a band style, the cross-fade, a rotation) against the
// floor every frame pays: a plain copy of the old image. Counter copy_ratio is the frame's
// time over the copy's, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "paint/transition_frames.h"
#include "platform/random.h"

namespace {

constexpr int kSide = 512;

TBitmap32 Pattern(uint32_t salt) {
  TBitmap32 b(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      b.SetPixel(x, y, 0xFF000000u | ((x * 7 + salt) & 0xFF) << 16 | (y & 0xFF) << 8 | (x ^ y) & 0xFF);
  return b;
}

void Copy(const TBitmap32& from, TBitmap32& to) {
  for (int y = 0; y < kSide; ++y) std::copy_n(from.ScanLine(y), kSide, to.ScanLine(y));
}

// Seconds for one plain copy, taken as the best of many so one slow pass does not skew it.
double CopySeconds() {
  static const double seconds = [] {
    const TBitmap32 from = Pattern(1);
    TBitmap32 to(kSide, kSide);
    double best = 1e9;
    for (int i = 0; i < 200; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      Copy(from, to);
      benchmark::DoNotOptimize(to.Bits());
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
  }();
  return seconds;
}

void PlainCopy(benchmark::State& state) {
  const TBitmap32 from = Pattern(1);
  TBitmap32 to(kSide, kSide);
  for (auto _ : state) {
    Copy(from, to);
    benchmark::DoNotOptimize(to.Bits());
  }
}

void Frame(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  const TBitmap32 old = Pattern(1);
  TBitmap32 picture = Pattern(99);
  TBitmap32 screen(kSide, kSide);
  RandomGenerator random(5);
  TTransitionFrame f;
  f.Snapshot = &old, f.Picture = &picture, f.Screen = &screen, f.Style = style, f.Random = &random;
  int p = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    f.Progress = p = (p + 7) % 100;
    RenderFrame(f);
    benchmark::DoNotOptimize(screen.Bits());
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(state.iterations());
  state.counters["copy_ratio"] = perFrame / CopySeconds();
}

BENCHMARK(PlainCopy)->Unit(benchmark::kMicrosecond);
// 86: row and column bands; 118: the cross-fade; 121: a rotation.
BENCHMARK(Frame)->Arg(86)->Arg(118)->Arg(121)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
