// The distortions on 1024 x 1024, each after a plain reference loop doing the same mapping in
// the same run, and blur and sharpen against ImageMagick's -blur and the sharpen kernel on the same
// picture timed in the same run. Each distortion reports "x_reference": how many times faster
// than its reference it ran (above 1 is faster).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "bench/paint/filter_timing.h"
#include "bench/support/peer_ratio.h"
#include "paint/bitmap32.h"
#include "platform/numeric.h"
#include "platform/pixels.h"

namespace {

using namespace filter_timing;
constexpr double kPi = std::numbers::pi;

// Reference: the whirlpool mapping written plainly, through the checked getter and setter.
void ReferenceWhirlpool(TBitmap32& dst, const TBitmap32& src, int strength, int cx, int cy) {
  const double radius = std::max(cx, cy);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const double dx = x - cx, dy = y - cy, h = std::sqrt(dx * dx + dy * dy), t = h / radius;
      int sx = x, sy = y;
      if (t <= 1) {
        const double th = std::atan2(dx, dy) + t * kPi / 8 + (1 - t) * strength * kPi / 8;
        sx = std::clamp(cx + int(Round(h * std::sin(th))), 0, src.Width() - 1);
        sy = std::clamp(cy + int(Round(h * std::cos(th))), 0, src.Height() - 1);
      }
      dst.SetPixelS(x, y, src.PixelS(sx, sy));
    }
}

void BM_Whirlpool_Reference(benchmark::State& state) {
  TBitmap32 dst(kSide, kSide);
  Measure(state, "whirlpool", true, [&] {
    ReferenceWhirlpool(dst, Source(), 10, kSide / 2, kSide / 2);
    benchmark::DoNotOptimize(dst.Bits());
  });
}
BENCHMARK(BM_Whirlpool_Reference)->Unit(benchmark::kMillisecond);

void BM_Whirlpool(benchmark::State& state) {
  TBitmap32 dst(kSide, kSide);
  Measure(state, "whirlpool", false, [&] {
    dst.Whirlpool(Source(), 10, 0, kSide / 2, kSide / 2);
    benchmark::DoNotOptimize(dst.Bits());
  });
}
BENCHMARK(BM_Whirlpool)->Unit(benchmark::kMillisecond);

// The other mappings, without references: their cost beside the whirlpool's.
void BM_Ripple(benchmark::State& state) {
  TBitmap32 dst(Source());
  for (auto _ : state) {
    dst.Ripple(Source(), 6, 6, 2, false, {0, 0, kSide - 1, kSide - 1});
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_Ripple)->Unit(benchmark::kMillisecond);

void BM_Pinch(benchmark::State& state) {
  TBitmap32 dst(Source());
  for (auto _ : state) {
    dst.Pinch(Source(), kSide / 2, 45, 0.5, 0.8, kSide / 2);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_Pinch)->Unit(benchmark::kMillisecond);

void BM_Lighting(benchmark::State& state) {
  TBitmap32 dst(Source()), heights;
  for (auto _ : state) {
    dst.ApplyLighting(heights, kSide / 2, kSide / 2, kSide, kSide, 40, 0, 0, kSide - 1, kSide - 1, 0xFFFFFFFF, false);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_Lighting)->Unit(benchmark::kMillisecond);

void BM_Glare(benchmark::State& state) {
  TBitmap32 dst(kSide, kSide);
  for (auto _ : state) {
    dst.DrawGlare(Source(), 0xFFFFC040, kSide / 2, kSide / 2, kSide / 4, 64, 32);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
BENCHMARK(BM_Glare)->Unit(benchmark::kMillisecond);

// ImageMagick on the same picture: the seconds of `convert` with the operation less those of
// the same command without it (start-up and file reading), best of three. Negative when
// convert cannot run.
const std::string& PictureFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/tess_distort_bench_" + std::to_string(getpid()) + ".ppm";
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return std::string();
    std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const TColor32 c = Source().Pixel(x, y);
        const unsigned char rgb[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
        std::fwrite(rgb, 1, 3, f);
      }
    std::fclose(f);
    return p;
  }();
  // The picture is removed when the run ends.
  static const struct Remove {
    ~Remove() {
      if (!path.empty()) std::remove(path.c_str());
    }
  } remove;
  return path;
}

double CommandSeconds(const std::string& command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (best < 0 || s < best) best = s;
  }
  return best;
}

double ConvertSeconds(const std::string& operation) {
  const std::string& file = PictureFile();
  if (file.empty()) return -1;
  const std::string base = "convert -limit thread 1 '" + file + "'";
  const double with = CommandSeconds(base + " " + operation + " null:");
  const double without = CommandSeconds(base + " null:");
  if (with < 0 || without < 0) return -1;
  return std::max(with - without, 1e-6);
}

// A 5 x 5 box is close to a Gaussian of sigma 1.4 cut at radius 2 (the same amount of work
// per pixel); the sharpen runs the very kernel on both sides. Our runs and ImageMagick's
// alternate: vs_magick is the median of our time over its (above 1 we are slower).
void VsImageMagick(benchmark::State& state, const std::string& operation, const std::function<void(TBitmap32&)>& run) {
  TBitmap32 dst(Source());
  auto work = [&] {
    run(dst);
    benchmark::DoNotOptimize(dst.Bits());
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "magick", AlternatePeer(work, [&] { return ConvertSeconds(operation); }));
}

void BM_Blur_VsImageMagick(benchmark::State& state) {
  VsImageMagick(state, "-blur 2x1.4", [](TBitmap32& dst) {
    TBitmap32 src(Source());
    dst.Blur(src, 1, 0, 1);
  });
}
BENCHMARK(BM_Blur_VsImageMagick)->Unit(benchmark::kMillisecond);

// The same kernel on both sides (ImageMagick's -sharpen is a Gaussian unsharp, another
// operation).
void BM_Sharpen_VsImageMagick(benchmark::State& state) {
  ConvolutionKernel k{};
  for (int i : {7, 11, 13, 17}) k[size_t(i)] = -1;
  k[12] = 5;
  VsImageMagick(state, "-morphology Convolve '5x5: 0,0,0,0,0, 0,0,-1,0,0, 0,-1,5,-1,0, 0,0,-1,0,0, 0,0,0,0,0'",
                [k](TBitmap32& dst) { dst.Convolve(Source(), k, 1, 0); });
}
BENCHMARK(BM_Sharpen_VsImageMagick)->Unit(benchmark::kMillisecond);

}  // namespace
