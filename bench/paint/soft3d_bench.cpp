// The software renderer's 96-face sphere in solid shade on a 400 x 400 buffer against a plain
// clear and fill of every row of the same buffer; the ratio of the two is reported by the
// render's run as "vs_clear_fill".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "paint/soft3d.h"
#include "paint/soft3d_shapes.h"

namespace {

constexpr int kSide = 400;

// Seconds per call of a plain clear and row fill of the whole buffer.
double ClearAndFillSeconds(TDIB16bit& dib) {
  constexpr int kRuns = 200;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) {
    dib.Fill(uint16_t(i));
    for (int row = 0; row < dib.Height(); ++row) dib.FillRow(row, 0, dib.Width() - 1, uint16_t(0x1234 + i));
    benchmark::DoNotOptimize(dib.Row(0));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kRuns;
}

void BM_SphereSolidShade(benchmark::State& state) {
  TGMP gmp;
  gmp.SetBounds(kSide, kSide);
  gmp.RenderMode = rmSolidShade;
  gmp.LightStrength = 0.5f;
  tGMPObject sphere;
  FillShapeObject(sphere, svSphere, kSide / 2, kSide / 2);
  gmp.SetObjectColors(sphere, RGB(60, 120, 200), 0);
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    gmp.Clear();
    gmp.RenderObject(sphere);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    benchmark::DoNotOptimize(gmp.BackBuffer().Row(0));
  }
  TDIB16bit plain(kSide, kSide);
  const double reference = ClearAndFillSeconds(plain);
  state.counters["vs_clear_fill"] = (total / double(std::max<int64_t>(runs, 1))) / reference;
}
BENCHMARK(BM_SphereSolidShade)->Unit(benchmark::kMicrosecond);

void BM_ClearAndFill(benchmark::State& state) {
  TDIB16bit dib(kSide, kSide);
  for (auto _ : state) {
    dib.Fill(0);
    for (int row = 0; row < dib.Height(); ++row) dib.FillRow(row, 0, dib.Width() - 1, 0x1234);
    benchmark::DoNotOptimize(dib.Row(0));
  }
}
BENCHMARK(BM_ClearAndFill)->Unit(benchmark::kMicrosecond);

}  // namespace
