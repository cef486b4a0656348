#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "paint/bitmap32.h"

namespace {

// The convolution pixel by pixel: the 25 cells over the source clamped at its edges, each
// channel's sum divided (truncating) by the divisor (0 taken as 1) plus the bias, clamped;
// alpha from the source pixel at the same place (clamped).
TBitmap32 Plain(const TBitmap32& src, int w, int h, const ConvolutionKernel& k, int divisor, int bias) {
  TBitmap32 out(w, h);
  const int64_t div = divisor == 0 ? 1 : divisor;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int64_t sum[3] = {0, 0, 0};
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
          const TColor32 c =
              src.Pixel(std::clamp(x + i - 2, 0, src.Width() - 1), std::clamp(y + j - 2, 0, src.Height() - 1));
          const int64_t wgt = k[size_t(j * 5 + i)];
          sum[0] += wgt * RedOf(c), sum[1] += wgt * GreenOf(c), sum[2] += wgt * BlueOf(c);
        }
      auto ch = [&](int64_t s) { return uint8_t(std::clamp<int64_t>(bias + s / div, 0, 255)); };
      const TColor32 own = src.Pixel(std::min(x, src.Width() - 1), std::min(y, src.Height() - 1));
      out.SetPixel(x, y, MakeColor32(ch(sum[0]), ch(sum[1]), ch(sum[2]), AlphaOf(own)));
    }
  return out;
}

// Random pictures and kernels: sparse and dense, small and huge weights (past 32-bit sums),
// divisors of both signs and zero, biases, targets smaller and larger than the source, and
// sides down to one pixel.
TEST(ConvolutionReference, MatchesThePixelByPixelSums) {
  std::mt19937 random(65);
  for (int round = 0; round < 120; ++round) {
    const int sw = 1 + int(random() % 40), sh = 1 + int(random() % 30);
    TBitmap32 src(sw, sh);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) src.SetPixel(x, y, random());
    ConvolutionKernel k{};
    const int scale = round % 4 == 0 ? 5000000 : round % 4 == 1 ? 3 : 40;
    for (int& cell : k)
      if (round % 3 != 0 || random() % 4 == 0) cell = int(random() % (2 * scale + 1)) - scale;
    const int divisor = round % 5 == 0 ? 0 : int(random() % 61) - 30;
    const int bias = int(random() % 101) - 50;
    const int w = round % 6 == 0 ? sw + 3 : std::max(1, sw - int(random() % 3)), h = round % 7 == 0 ? sh + 2 : sh;
    TBitmap32 fast(w, h);
    fast.Convolve(src, k, divisor, bias);
    const TBitmap32 plain = Plain(src, w, h, k, divisor, bias);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(fast.Pixel(x, y), plain.Pixel(x, y)) << "round " << round << " at " << x << "," << y;
  }
}

}  // namespace
