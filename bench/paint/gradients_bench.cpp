// The gradient region fill in each family of styles, and the bevelled shape with a gradient
// face, at 32, 256 and 1024 pixels, against ImageMagick's `gradient:` of the same size at the
// same angle. The runs alternate (see peer_ratio.h); vs_magick above 1 means we are slower.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/peer_ratio.h"
#include "paint/bitmap32.h"
#include "paint/colors.h"

namespace {

// ImageMagick's gradient of a side at 30 degrees, less an empty canvas of the same size; the
// small sizes are repeated so that start-up does not drown them.
double MagickGradient(int side) {
  const int repeats = std::max(1, (1 << 20) / (side * side));
  std::string with = "-size " + std::to_string(side) + "x" + std::to_string(side) + " -define gradient:angle=30",
              without = with;
  for (int i = 0; i < repeats; ++i) with += " gradient:black-white", without += " xc:black";
  return MagickSeconds(with + " null:", without + " null:", repeats);
}

void BM_FillGradient(benchmark::State& state) {
  const int side = int(state.range(1));
  TBitmap32 b(side, side);
  b.GradientStyle = int(state.range(0));
  b.GradientAngle = 30;
  auto work = [&] {
    b.FillGradient(b, clBlack, clWhite, side / 2, side / 2);
    benchmark::DoNotOptimize(b.Bits());
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "magick", AlternatePeer(work, [&] { return MagickGradient(side); }));
}
// Linear (1), linear there and back (8), rings (4), rectangles (5), sweep (9), a component
// pattern (14).
BENCHMARK(BM_FillGradient)
    ->ArgsProduct({{1, 8, 4, 5, 9, 14}, {32, 256, 1024}})
    ->ArgNames({"style", "side"})
    ->Unit(benchmark::kMillisecond);

// The bevelled rectangle with its face shaded by a linear gradient, as the 3D shape tool
// draws it.
void BM_BevelGradientShape(benchmark::State& state) {
  const int side = int(state.range(0));
  TBitmap32 b(side, side);
  b.Clear(0xFFFFFFFF);
  b.GradientFill = true;
  b.Texture = std::make_unique<TBitmap32>(5, 5);
  b.Texture->Clear(0xFF0000FF);
  b.Texture->GradientStyle = 1;
  b.Texture->GradientAngle = 30;
  b.BevelStyle = 1;
  b.linewidth = std::max(1, side / 20);
  auto work = [&] {
    b.DrawBevelShape(0, 0, side - 1, side - 1, 0xFFF0E0D0, 0xFF2040C0, "", 255, 50, false, 50);
    benchmark::DoNotOptimize(b.Bits());
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "magick", AlternatePeer(work, [&] { return MagickGradient(side); }));
}
BENCHMARK(BM_BevelGradientShape)->Arg(32)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
