// The Circle tool's Shift-smoothed ellipse on a 400 x 400 box beside its own core: two plain
// Lanczos resamples from 800 x 800 down to the box's size, the work it cannot do without.
// Read the figures as a ratio.
#include <benchmark/benchmark.h>

#include "editor/tools/circle_tool.h"
#include "paint/bitmap32.h"
#include "paint/resample.h"

namespace {

constexpr int kBox = 400;

void BM_SmoothEllipse(benchmark::State& state) {
  TBitmap32 canvas(kBox + 20, kBox + 20);
  canvas.Clear(0xFFFFFFFF);
  for (auto _ : state) {
    DrawSmoothEllipse(canvas, 10, 10, 10 + kBox, 10 + kBox, 3, 0xFF2040C0, 0xFFF0E0D0);
    benchmark::DoNotOptimize(canvas.Bits());
  }
}
BENCHMARK(BM_SmoothEllipse)->Unit(benchmark::kMillisecond);

// Reference: the two resamples of the same sizes.
void BM_TwoLanczosResamples(benchmark::State& state) {
  TBitmap32 big(2 * kBox, 2 * kBox), small(kBox + 1, kBox + 1);
  big.Clear(0xFF808080);
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i)
      ResampleBitmap32(small.View(), small.Width(), small.Height(), big.View(), big.Width(), big.Height(),
                       Lanczos3Filter, 3);
    benchmark::DoNotOptimize(small.Bits());
  }
}
BENCHMARK(BM_TwoLanczosResamples)->Unit(benchmark::kMillisecond);

}  // namespace
