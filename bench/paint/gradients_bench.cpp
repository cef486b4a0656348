// The gradient region fill in each family of styles, and the bevelled shape with a gradient
// face, at 32, 256 and 1024 pixels, against ImageMagick's `gradient:` of the same size at the
// same angle; the main styles against numpy building a picture from a ramp, and styles,
// bevels and the ellipse button against a plain fill of the same surface. The runs alternate
// (see peer_ratio.h); a ratio above 1 means we are slower.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/peer_ratio.h"
#include "bench/support/pil_timing.h"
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

// Seconds of one plain fill of the surface (the cheapest way to write every pixel), timed over
// enough fills to last a few milliseconds.
double PlainFillSeconds(TBitmap32& b) {
  const int runs = std::max(1, (1 << 22) / std::max(1, b.Width() * b.Height()));
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    b.Clear(0xFF000000u | uint32_t(i));
    benchmark::DoNotOptimize(b.Bits());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
}

// numpy building the same kind of picture from a ramp: 32-bit pixels of a side, a linear ramp
// at 30 degrees, rings round the centre or a pattern looked up from a 256 x 256 table.
double NumpySeconds(int side, int style) {
  const std::string n = std::to_string(side);
  std::string setup =
      "import numpy as np\nh = w = " + n +
      "\ny, x = np.mgrid[0:h, 0:w].astype(np.float32)\nramp = np.arange(256, dtype=np.uint32) * 0x010101 "
      "| 0xFF000000\ntable = (np.add.outer(np.arange(256), np.arange(256)) // 2).astype(np.uint8)\n";
  std::string statement;
  if (style == 1 || style == 8)
    statement =
        "t = x * 0.5 + y * 0.866; ramp[((t - t.min()) * (255 / max(1e-6, float(t.max() - t.min())))).astype(np.uint8)]";
  else if (style >= 14)
    statement = "ramp[table[(y * 256 // h).astype(np.intp), (x * 256 // w).astype(np.intp)]]";
  else
    statement = "d = np.hypot(x - w / 2, y - h / 2); ramp[np.minimum(d * (255 / (w / 2)), 255).astype(np.uint8)]";
  return PilSecondsPerCall(setup, statement);
}

// Against numpy and against a plain fill of the same surface: linear (1), rings (6), patterns
// (14 radial, 23 linear). vs_numpy and vs_plain_fill above 1 mean we are slower.
void GradientStyleRow(benchmark::State& state, bool againstNumpy) {
  const int style = int(state.range(0)), side = int(state.range(1));
  TBitmap32 b(side, side);
  b.GradientStyle = style;
  b.GradientAngle = 30;
  auto work = [&] {
    b.FillGradient(b, clBlack, clWhite, side / 2, side / 2);
    benchmark::DoNotOptimize(b.Bits());
  };
  for (auto _ : state) work();
  TBitmap32 plain(side, side);
  if (againstNumpy)
    ReportPeerRatio(state, "numpy", AlternatePeer(work, [&] { return NumpySeconds(side, style); }));
  else
    ReportPeerRatio(state, "plain_fill", AlternatePeer(work, [&] { return PlainFillSeconds(plain); }));
}
void BM_GradientVsNumpy(benchmark::State& state) { GradientStyleRow(state, true); }
BENCHMARK(BM_GradientVsNumpy)
    ->ArgsProduct({{1, 6, 14, 23}, {32, 1024}})
    ->ArgNames({"style", "side"})
    ->Unit(benchmark::kMillisecond);
void BM_GradientVsPlainFill(benchmark::State& state) { GradientStyleRow(state, false); }
BENCHMARK(BM_GradientVsPlainFill)
    ->ArgsProduct({{1, 8, 4, 5, 6, 9, 14}, {32, 1024}})
    ->ArgNames({"style", "side"})
    ->Unit(benchmark::kMillisecond);

// Bevel 10 (shaded ellipse), bevel 19 (shaded star) and the ellipse button (button 4) over a
// whole 1024 surface, against a plain fill of it.
void BM_ShapeVsPlainFill(benchmark::State& state) {
  const int kind = int(state.range(0)), side = 1024;
  TBitmap32 b(side, side);
  b.Clear(0xFFFFFFFF);
  b.linewidth = 12;
  b.PolygonSides = 6;
  auto work = [&] {
    if (kind == 4) {
      b.ButtonStyle = 4;
      b.Draw3DButton(0, 0, side - 1, side - 1, 0xFF808080, 0xFF204060, 255);
    } else {
      b.BevelStyle = uint8_t(kind);
      b.DrawBevelShape(0, 0, side - 1, side - 1, 0xFFF0E0D0, 0xFF2040C0, "", 200, 50, false, 0);
    }
    benchmark::DoNotOptimize(b.Bits());
  };
  for (auto _ : state) work();
  TBitmap32 plain(side, side);
  ReportPeerRatio(state, "plain_fill", AlternatePeer(work, [&] { return PlainFillSeconds(plain); }));
}
// 10 and 19: bevel styles; 4: the ellipse button.
BENCHMARK(BM_ShapeVsPlainFill)->Arg(10)->Arg(19)->Arg(4)->ArgName("kind")->Unit(benchmark::kMillisecond);

}  // namespace
