// A 512 x 512 floating layer merged into a 32-bit canvas by a tool change (the alpha pre-pass
// and the blend at "Intensity:") beside a plain blended draw of the same picture, the work the
// merge cannot do without. Read the figures as a ratio.
#include <benchmark/benchmark.h>

#include "editor/tools/floating_layer.h"
#include "paint/bitmap32.h"

namespace {

constexpr int kSide = 512;

TBitmap32 Picture() {
  TBitmap32 p(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) p.SetPixel(x, y, ((x ^ y) & 8) ? 0xFF2040C0u : 0x00000000u);
  return p;
}

void BM_ToolChangeMerge(benchmark::State& state) {
  TBitmap32 canvas(kSide + 16, kSide + 16);
  const TBitmap32 layer = Picture();
  TMergeSettings settings;
  settings.Intensity = 160;
  settings.ChannelTabs = true;
  for (auto _ : state) {
    state.PauseTiming();
    canvas.Clear(0x80F0E0D0);
    TBitmap32 picture = layer;
    state.ResumeTiming();
    MergeLayerPicture(picture, canvas, {8, 8, 8 + kSide, 8 + kSide}, settings, TMergeForm::mTool);
    benchmark::DoNotOptimize(canvas.Bits());
  }
}
BENCHMARK(BM_ToolChangeMerge)->Unit(benchmark::kMillisecond);

// Reference: the blended draw alone.
void BM_PlainBlend(benchmark::State& state) {
  TBitmap32 canvas(kSide + 16, kSide + 16);
  TBitmap32 picture = Picture();
  picture.SetDrawMode(dmBlend);
  picture.SetMasterAlpha(160);
  for (auto _ : state) {
    state.PauseTiming();
    canvas.Clear(0x80F0E0D0);
    state.ResumeTiming();
    picture.StretchDrawTo(canvas, {8, 8, 8 + kSide, 8 + kSide}, picture.BoundsRect());
    benchmark::DoNotOptimize(canvas.Bits());
  }
}
BENCHMARK(BM_PlainBlend)->Unit(benchmark::kMillisecond);

}  // namespace
