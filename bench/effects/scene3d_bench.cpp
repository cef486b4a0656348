// One off-screen pass of the 3D scene at 384 x 384 as OK renders it (a new Mesa context of the
// picture's size, the lit sphere drawn, the picture read back top row first) against a plain
// clear and copy of a picture of the same size; the ratio is reported by the pass's run as
// "vs_clear_copy".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "effects/scene3d_engine.h"
#include "paint/bitmap32.h"

namespace {

constexpr int kSide = 384;

double ClearAndCopySeconds() {
  constexpr int kRuns = 200;
  TBitmap32 a, b;
  a.SetSize(kSide, kSide);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) {
    a.Clear(0xFF000000u | uint32_t(i));
    b.Assign(a);
    benchmark::DoNotOptimize(b.Bits());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kRuns;
}

void BM_OffscreenPass(benchmark::State& state) {
  T3DSphere sphere;
  sphere.SetPosition(0, 0, -5);
  sphere.SetColor(60, 120, 200);
  Tlight light(1);
  light.Kind = 2;
  light.MovePoint(-3, 2, 0);
  TsceneGL scene;
  scene.Entities = {&sphere};
  scene.Lights = {&light};
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    TOffscreenGL pass(kSide, kSide);
    scene.InitRC(&pass);
    scene.UpdateArea(kSide, kSide);
    scene.DrawPreview();
    const std::vector<uint32_t> pixels = pass.Pixels();
    scene.ReleaseRC();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["vs_clear_copy"] = (total / double(std::max<int64_t>(runs, 1))) / ClearAndCopySeconds();
}
BENCHMARK(BM_OffscreenPass)->Unit(benchmark::kMillisecond);

void BM_ClearAndCopy(benchmark::State& state) {
  TBitmap32 a, b;
  a.SetSize(kSide, kSide);
  for (auto _ : state) {
    a.Clear(0xFF102030u);
    b.Assign(a);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_ClearAndCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
