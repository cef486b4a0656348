// The OK answer of the import window on a large scan: a 4000 x 3000 page scaled to a 256 x 256
// icon. The hand-over's own build (frame, record, palettes, alpha) against the resampling it
// is built around, in the same run; counter handover_over_resample is their time ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "commands/import_build.h"
#include "formats/image_list.h"
#include "paint/resample.h"

namespace {

TImportPicture Page() {
  TImportPicture p;
  p.Bitmap.SetSize(4000, 3000);
  for (int y = 0; y < 3000; ++y)
    for (int x = 0; x < 4000; ++x)
      p.Bitmap.Bits()[int64_t(y) * 4000 + x] = MakeColor32(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y));
  return p;
}

TImportChoice ScaledTo256() {
  TImportChoice c;
  c.Result = irOk;
  c.ColorIndex = 3;
  c.Stretch = true;
  c.FrameWidth = c.FrameHeight = 256;
  return c;
}

double ResampleSeconds(TImportPicture& page) {
  TBitmap32 icon;
  icon.SetSize(256, 256);
  const auto start = std::chrono::steady_clock::now();
  ResampleBitmap32(icon.View(), 256, 256, page.Bitmap.View(), 4000, 3000, Lanczos3Filter, 3.0f);
  benchmark::DoNotOptimize(icon.Bits());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ResampleAlone(benchmark::State& state) {
  TImportPicture page = Page();
  for (auto _ : state) ResampleSeconds(page);
}
BENCHMARK(BM_ResampleAlone)->Unit(benchmark::kMillisecond);

void BM_OkHandOverScaled(benchmark::State& state) {
  TImportPicture page = Page();
  double handover = 0, resample = 0;
  for (auto _ : state) {
    TImageDocument doc;
    LogPalette app;
    const auto start = std::chrono::steady_clock::now();
    BuildImportedImage(doc, page, ScaledTo256(), TImportCaller::ScannerDialog, app);
    benchmark::DoNotOptimize(doc.Canvas.Bits());
    handover += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    resample += ResampleSeconds(page);
    state.ResumeTiming();
  }
  state.counters["handover_over_resample"] = resample > 0 ? handover / resample : 0;
}
BENCHMARK(BM_OkHandOverScaled)->Unit(benchmark::kMillisecond);

}  // namespace
