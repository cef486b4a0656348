// Filtered resampling against two references in the same run: a plain separable filter that
// evaluates the kernel for every pixel instead of reusing per-column weight lists, and PIL's
// Lanczos resize of the same sizes, the runs alternating (vs_pil: the median of our time over
// PIL's, with its lowest and highest; below 1 is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/peer_ratio.h"
#include "bench/support/pil_timing.h"
#include "paint/resample.h"

namespace {

std::vector<TColor32> Pattern(int w, int h) {
  std::vector<TColor32> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = MakeColor32(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y));
  return px;
}

// The same arithmetic without weight lists: every output pixel evaluates the kernel afresh.
void PlainResample(const std::vector<TColor32>& src, int sw, int sh, std::vector<TColor32>& dst, int dw, int dh,
                   ResampleKernel k, float support) {
  auto pass = [&](const std::vector<TColor32>& in, int inW, int inH, std::vector<TColor32>& out, int outW, int outH,
                  bool horizontal) {
    int n = horizontal ? inW : inH, m = horizontal ? outW : outH;
    float scale = m > 1 && n > 1 ? float(m - 1) / float(n - 1) : float(m) / float(n);
    bool reduce = scale < 1.0f;
    float width = reduce ? support / scale : support, fscale = reduce ? 1.0f / scale : 1.0f;
    for (int y = 0; y < outH; ++y)
      for (int x = 0; x < outW; ++x) {
        int i = horizontal ? x : y;
        float c = float(i) / scale, r = 0, g = 0, b = 0;
        for (int j = int(std::floor(c - width)); j <= int(std::ceil(c + width)); ++j) {
          float w = reduce ? k((c - float(j)) / fscale) / fscale : k(c - float(j));
          if (w == 0.0f) continue;
          int p = j < 0 ? -j : (j >= n ? 2 * n - j - 1 : j);
          if (p < 0 || p >= n) p = 0;
          TColor32 s = horizontal ? in[size_t(y) * inW + p] : in[size_t(p) * inW + x];
          r += w * RedOf(s), g += w * GreenOf(s), b += w * BlueOf(s);
        }
        auto cl = [](float v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : std::nearbyint(v)); };
        out[size_t(y) * outW + x] = MakeColor32(cl(r), cl(g), cl(b));
      }
  };
  std::vector<TColor32> mid(size_t(dw) * sh);
  pass(src, sw, sh, mid, dw, sh, true);
  pass(mid, dw, sh, dst, dw, dh, false);
}

const int kFilter = 5;  // Lanczos3, the filter of previews and layout cells

// PIL's time for an s x s RGB picture of the same pattern resized to d x d.
double PilLanczosSeconds(int s, int d) {
  const std::string size = std::to_string(s);
  const std::string setup =
      "from PIL import Image\n"
      "s = " +
      size +
      "\n"
      "data = bytes(v for y in range(s) for x in range(s)"
      " for v in ((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255))\n"
      "im = Image.frombytes('RGB', (s, s), data)\n";
  const std::string statement = "im.resize((" + std::to_string(d) + ", " + std::to_string(d) + "), Image.LANCZOS)";
  return PilSecondsPerCall(setup, statement);
}

void BM_ResampleBitmap(benchmark::State& state) {
  int s = int(state.range(0)), d = int(state.range(1));
  auto src = Pattern(s, s);
  std::vector<TColor32> dst(size_t(d) * d);
  const auto& f = ResampleFilters[kFilter];
  auto work = [&] {
    ResampleBitmap(PixelView{d, d, dst.data()}, d, d, PixelView{s, s, src.data()}, s, s, f.filter, f.support);
    benchmark::DoNotOptimize(dst.data());
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "pil",
                  AlternatePeer(
                      work, [&] { return PilLanczosSeconds(s, d); }, 5));
}

void BM_PlainReference(benchmark::State& state) {
  int s = int(state.range(0)), d = int(state.range(1));
  auto src = Pattern(s, s);
  std::vector<TColor32> dst(size_t(d) * d);
  const auto& f = ResampleFilters[kFilter];
  for (auto _ : state) {
    PlainResample(src, s, s, dst, d, d, f.filter, f.support);
    benchmark::DoNotOptimize(dst.data());
  }
}

#define SIZES ->Args({32, 64})->Args({64, 32})->Args({256, 48})->Args({48, 256})->Args({1024, 768})
BENCHMARK(BM_ResampleBitmap) SIZES;
BENCHMARK(BM_PlainReference) SIZES;

}  // namespace
