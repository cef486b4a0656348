// Extract and Place of a 1024 x 1024 elliptical selection (the lift with its mask and hole,
// then the pre-pass and the blend back) beside a plain masked copy of the same ellipse out of
// the same canvas, the least work a lift cannot do without. Read the figures as ratios:
// BM_ExtractEllipse / BM_MaskedCopyReference and BM_PlaceEllipse / BM_MaskedCopyReference.
#include <benchmark/benchmark.h>

#include "editor/tools/band_tool.h"
#include "editor/tools/floating_layer.h"
#include "editor/tools/selection_edit.h"
#include "paint/bitmap_layer.h"
#include "paint/region.h"
#include "paint/rubberband_layer.h"
#include "tests/tools/plain_tool_view.h"

namespace {

constexpr int kSide = 1024;

struct Scene {
  Document doc;
  TToolState state{doc.Canvas};
  TPlainToolView view{doc};
  Scene() {
    doc.AddImage(kSide + 32, kSide + 32, 32);
    doc.LoadImageIntoCanvas(0);
    doc.UndoOn = false;
    Paint();
  }
  void Paint() {
    for (int y = 0; y < doc.Canvas.Height(); ++y)
      for (int x = 0; x < doc.Canvas.Width(); ++x) doc.Canvas.SetPixel(x, y, 0xFF000000u | uint32_t(x * 131 + y * 7));
  }
  void Select() {
    TRubberbandLayer& band = view.NewBand();
    band.Kind = bkEllipse;
    band.SetLocation({16, 16, 16 + kSide, 16 + kSide});
  }
};

void BM_ExtractEllipse(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    state.PauseTiming();
    FreeFloatLayer(s.view, s.state);
    s.Select();
    state.ResumeTiming();
    LiftSelection(s.view, s.state, s.doc, 0xFF808080u, true);
    benchmark::DoNotOptimize(s.state.FloatLayer->Bitmap->Bits());
  }
}
BENCHMARK(BM_ExtractEllipse)->Unit(benchmark::kMillisecond);

void BM_PlaceEllipse(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    state.PauseTiming();
    s.Select();
    LiftSelection(s.view, s.state, s.doc, 0xFF808080u, true);
    state.ResumeTiming();
    PlaceFloatLayer(s.view, s.state, s.doc, 200, true, false);
    benchmark::DoNotOptimize(s.doc.Canvas.Bits());
  }
}
BENCHMARK(BM_PlaceEllipse)->Unit(benchmark::kMillisecond);

// Reference: the ellipse's pixels copied out span by span, nothing else.
void BM_MaskedCopyReference(benchmark::State& state) {
  Scene s;
  const TRegion ellipse = TRegion::Ellipse({0, 0, kSide, kSide});
  TBitmap32 out(kSide, kSide);
  for (auto _ : state) {
    out.Clear(0);
    for (int y = 0; y < kSide; ++y) {
      const TColor32* from = s.doc.Canvas.ScanLine(y + 16) + 16;
      TColor32* to = out.ScanLine(y);
      for (const TSpan& span : ellipse.Row(y)) std::copy(from + span.Left, from + span.Right, to + span.Left);
    }
    benchmark::DoNotOptimize(out.Bits());
  }
}
BENCHMARK(BM_MaskedCopyReference)->Unit(benchmark::kMillisecond);

}  // namespace
