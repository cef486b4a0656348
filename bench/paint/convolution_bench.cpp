// The 5 x 5 convolution on the 1024 x 1024 filter picture with the program's own kernels,
// each against outside programs given the same kernel, divisor and picture: the sharpen
// kernel of the effects (divisor 8) against python3-pil's ImageFilter.Kernel, and a dense
// 5 x 5 kernel against ImageMagick's -morphology Convolve and PIL. The runs alternate (see
// peer_ratio.h); vs_<peer> above 1 means we are slower.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/paint/filter_timing.h"
#include "bench/support/peer_ratio.h"
#include "bench/support/pil_timing.h"
#include "paint/bitmap32.h"

namespace {

using filter_timing::kSide;
using filter_timing::Source;

// The effects' sharpen kernel and a dense one with every cell set.
const ConvolutionKernel kSharpen = {0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 12, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};
const ConvolutionKernel kDense = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};

int Sum(const ConvolutionKernel& k) {
  int s = 0;
  for (int v : k) s += v;
  return s;
}

std::string Cells(const ConvolutionKernel& k, const char* separator) {
  std::string s;
  for (size_t i = 0; i < k.size(); ++i) s += (i ? separator : "") + std::to_string(k[i]);
  return s;
}

// The picture as raw RGB (for PIL) and PPM (for ImageMagick), removed when the run ends.
struct Files {
  std::string rgb = Write(true), ppm = Write(false);
  static std::string Write(bool raw) {
    const std::string path = "/tmp/tess_convolution_bench_" + std::to_string(getpid()) + (raw ? ".rgb" : ".ppm");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    if (!raw) std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const TColor32 c = Source().Pixel(x, y);
        const unsigned char px[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
        std::fwrite(px, 1, 3, f);
      }
    return std::fclose(f) == 0 ? path : std::string();
  }
  ~Files() {
    for (const std::string& p : {rgb, ppm})
      if (!p.empty()) std::remove(p.c_str());
  }
};

const Files& Pictures() {
  static const Files files;
  return files;
}

double Pil(const ConvolutionKernel& k, int divisor) {
  const std::string setup = "from PIL import Image, ImageFilter\nim = Image.frombytes('RGB', (" +
                            std::to_string(kSide) + ", " + std::to_string(kSide) + "), open('" + Pictures().rgb +
                            "', 'rb').read())\nf = ImageFilter.Kernel((5, 5), [" + Cells(k, ", ") +
                            "], scale=" + std::to_string(divisor) + ", offset=0)\n";
  return PilSecondsPerCall(setup, "im.filter(f)");
}

double Magick(const ConvolutionKernel& k, int divisor) {
  const std::string file = "'" + Pictures().ppm + "'";
  // The kernel scaled by 1 / divisor, as ours divides the sums.
  const std::string op =
      "-define convolve:scale=" + std::to_string(1.0 / divisor) + " -morphology Convolve '5x5: " + Cells(k, ",") + "'";
  return MagickSeconds(file + " " + op + " null:", file + " null:", 1);
}

void Convolution(benchmark::State& state, const ConvolutionKernel& k, int divisor, bool magick) {
  TBitmap32 dst(kSide, kSide);
  auto work = [&] {
    dst.Convolve(Source(), k, divisor, 0);
    benchmark::DoNotOptimize(dst.Bits());
  };
  for (auto _ : state) work();
  if (magick)
    ReportPeerRatio(state, "magick", AlternatePeer(work, [&] { return Magick(k, divisor); }));
  else
    ReportPeerRatio(state, "pil",
                    AlternatePeer(
                        work, [&] { return Pil(k, divisor); }, 3));
}

void BM_SharpenVsPil(benchmark::State& state) { Convolution(state, kSharpen, 8, false); }
BENCHMARK(BM_SharpenVsPil)->Unit(benchmark::kMillisecond);
void BM_Dense5x5VsPil(benchmark::State& state) { Convolution(state, kDense, Sum(kDense), false); }
BENCHMARK(BM_Dense5x5VsPil)->Unit(benchmark::kMillisecond);
void BM_Dense5x5VsMagick(benchmark::State& state) { Convolution(state, kDense, Sum(kDense), true); }
BENCHMARK(BM_Dense5x5VsMagick)->Unit(benchmark::kMillisecond);

}  // namespace
