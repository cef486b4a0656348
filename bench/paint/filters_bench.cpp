// Blur, sharpen, the oil-paint core and linear motion on 1024 x 1024, each after a plain
// reference loop doing the same job in the same run. Each filter reports "x_reference": how
// many times faster than its reference it ran (above 1 is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include "bench/paint/filter_timing.h"
#include "paint/bitmap32.h"
#include "platform/pixels.h"

namespace {

using namespace filter_timing;

// Coordinates outside the picture read the nearest edge pixel, so x = -2 gives column 0 and the
// neighbourhood loops need no border case. The bitmap must hold at least one pixel, or the clamp
// range is inverted.
TColor32 At(const TBitmap32& b, int x, int y) {
  return b.Pixel(std::clamp(x, 0, b.Width() - 1), std::clamp(y, 0, b.Height() - 1));
}

// The textbook 5 x 5 kernel loop through the clamped getter.
void ReferenceConvolve(TBitmap32& dst, const TBitmap32& src, const ConvolutionKernel& k, int div, bool alphaToo) {
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
          // The kernel is stored row by row with its centre at i = j = 2, which is cell 12.
          const TColor32 c = At(src, x + i - 2, y + j - 2);
          for (int ch = 0; ch < 4; ++ch) sum[ch] += k[size_t(j * 5 + i)] * int((c >> (8 * ch)) & 0xFF);
        }
      // Without alphaToo the source's alpha is kept and the loop below fills three channels; with
      // it, out starts at 0 because the fourth round supplies alpha.
      TColor32 out = alphaToo ? 0 : (src.Pixel(x, y) & 0xFF000000u);
      // The clamp must come before the shift: a negative or oversized quotient would spill into
      // the neighbouring channels' bits.
      for (int ch = 0; ch < (alphaToo ? 4 : 3); ++ch) out |= TColor32(std::clamp(sum[ch] / div, 0, 255)) << (8 * ch);
      dst.SetPixel(x, y, out);
    }
}

ConvolutionKernel Sharpen() {
  ConvolutionKernel k{};
  for (int i : {6, 7, 8, 11, 13, 16, 17, 18}) k[size_t(i)] = -1;
  // The centre 16 less the eight neighbours leaves 8, the divisor the callers pass, so flat areas
  // keep their value: 100 gives (1600 - 800) / 8 = 100.
  k[12] = 16;
  return k;
}

void BM_Blur_Reference(benchmark::State& state) {
  TBitmap32 dst(Source());
  ConvolutionKernel ones;
  ones.fill(1);
  // Twenty-five ones over 25 give the plain mean. The name "blur" is the key BM_Blur looks up, so
  // the two must match and this one must run first.
  Measure(state, "blur", true, [&] { ReferenceConvolve(dst, Source(), ones, 25, true); });
}
BENCHMARK(BM_Blur_Reference)->Unit(benchmark::kMillisecond);

void BM_Blur(benchmark::State& state) {
  TBitmap32 dst(Source()), src(Source());
  Measure(state, "blur", false, [&] { dst.Blur(src, 1, 0, 1); });
}
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond);

void BM_ConvolveSharpen_Reference(benchmark::State& state) {
  TBitmap32 dst(Source());
  Measure(state, "sharpen", true, [&] { ReferenceConvolve(dst, Source(), Sharpen(), 8, false); });
}
BENCHMARK(BM_ConvolveSharpen_Reference)->Unit(benchmark::kMillisecond);

void BM_ConvolveSharpen(benchmark::State& state) {
  TBitmap32 dst(Source());
  Measure(state, "sharpen", false, [&] { dst.Convolve(Source(), Sharpen(), 8, 0); });
}
BENCHMARK(BM_ConvolveSharpen)->Unit(benchmark::kMillisecond);

// Both passes of the closing as the neighbourhood scan reads: start at the pixel, move on a
// strictly brighter (then darker) cell.
void ReferenceMorphology(TBitmap32& b, int r) {
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass reads a snapshot, so pixels already written don't feed later neighbourhoods; the
    // second pass starts from the first one's result.
    const TBitmap32 store(b);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        // In the first pass a neighbourhood whose brightness is all 0 leaves the pixel's own
        // colour. The weights sum to 99, so white scores 252 and the second pass always finds a
        // cell below 255.
        int best = pass == 0 ? 0 : 255;
        TColor32 chosen = store.Pixel(x, y);
        for (int j = -r; j <= r; ++j)
          for (int i = -r; i <= r; ++i) {
            const TColor32 c = At(store, x + i, y + j);
            const int l = (21 * RedOf(c) + 71 * GreenOf(c) + 7 * BlueOf(c)) / 100;
            // The strict comparison keeps the first of equally bright cells in row order.
            if (pass == 0 ? l > best : l < best) best = l, chosen = c;
          }
        b.SetPixel(x, y, (b.Pixel(x, y) & 0xFF000000u) | (chosen & 0xFFFFFF));
      }
  }
}

void BM_MorphologyPass_Reference(benchmark::State& state) {
  TBitmap32 b(Source());
  // The radius is part of the key, so "morphology2" and "morphology5" each keep their own
  // reference time.
  Measure(state, "morphology" + std::to_string(state.range(0)), true,
          [&] { ReferenceMorphology(b, int(state.range(0))); });
}
BENCHMARK(BM_MorphologyPass_Reference)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_MorphologyPass(benchmark::State& state) {
  TBitmap32 b(Source());
  Measure(state, "morphology" + std::to_string(state.range(0)), false, [&] { b.MorphologyPass(int(state.range(0))); });
}
BENCHMARK(BM_MorphologyPass)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

// Four shifted copies, pixel by pixel.
void BM_MotionBlur_Reference(benchmark::State& state) {
  TBitmap32 dst(Source());
  Measure(state, "motion", true, [&] {
    // Later copies overwrite earlier ones, so from column 4 on a pixel ends as the source pixel
    // four to its left; column 0 is never written.
    for (int s = 1; s <= 4; ++s)
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x + s < kSide; ++x) dst.SetPixel(x + s, y, Source().Pixel(x, y));
  });
}
BENCHMARK(BM_MotionBlur_Reference)->Unit(benchmark::kMillisecond);

void BM_MotionBlur(benchmark::State& state) {
  TBitmap32 dst(Source()), src(Source()), work(Source());
  Measure(state, "motion", false, [&] { dst.MotionBlur(src, work, 2, 0, 0); });
}
BENCHMARK(BM_MotionBlur)->Unit(benchmark::kMillisecond);

}  // namespace
