// The effect routines on a 1024 x 1024 picture, each against a plain copy of the same picture
// in the same run; read the times as ratios to BM_PlainCopy.
#include <benchmark/benchmark.h>

#include "paint/effect_routines.h"
#include "platform/random.h"

namespace {

constexpr int kSide = 1024;

// Built on the first call and shared by the benchmarks from then on; it is const, so a routine
// that changes pixels must be given a copy.
const TBitmap32& Source() {
  static const TBitmap32 picture = [] {
    TBitmap32 b(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) b.SetPixel(x, y, MakeColor32(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
    return b;
  }();
  return picture;
}

void BM_PlainCopy(benchmark::State& state) {
  TBitmap32 b(kSide, kSide);
  for (auto _ : state) {
    const TColor32* from = Source().Bits();
    TColor32* to = b.Bits();
    for (size_t i = 0; i < size_t(kSide) * kSide; ++i) to[i] = from[i];
    benchmark::DoNotOptimize(b.Bits());
  }
}

template <typename F>
void Run(benchmark::State& state, F routine) {
  TBitmap32 b;
  // Seeded once per call and not per iteration: a routine drawing on this generator gets a
  // repeatable sequence over the run, but the numbers move on from one iteration to the next.
  ProgramRandom().SetSeed(1);
  for (auto _ : state) {
    state.PauseTiming();
    // The routines change the bitmap in place, so without a fresh copy the second iteration would
    // work on the first one's output. The copy is kept out of the timing.
    b.Assign(Source());
    state.ResumeTiming();
    routine(b);
    benchmark::DoNotOptimize(b.Bits());
  }
}

void BM_FishEye(benchmark::State& state) {
  Run(state, [](TBitmap32& b) { FishEye(b, 0.7f); });
}
void BM_Marble(benchmark::State& state) {
  Run(state, [](TBitmap32& b) { Marble(40, 180, b, 4); });
}
void BM_DoPlasma(benchmark::State& state) {
  Run(state, [](TBitmap32& b) { DoPlasma(b, 50, 64); });
}
void BM_Pixelize(benchmark::State& state) {
  Run(state, [](TBitmap32& b) { Pixelize(8, b); });
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FishEye)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Marble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoPlasma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixelize)->Unit(benchmark::kMillisecond);
// Defines main, so this source cannot share a program with another that defines it.
BENCHMARK_MAIN();
