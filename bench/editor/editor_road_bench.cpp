// The drawing road's hot paths on a 256 x 256 image: a 1,000-segment pencil stroke, a soft
// brush stroke, and 100 undo/redo steps, each read against a plain copy of the image's pixels
// made in the same run (BM_PlainPixelCopy).

#include <benchmark/benchmark.h>

#include <cstring>

#include "editor/document.h"
#include "paint/brush_dabs.h"
#include "paint/brush_tips.h"

namespace {

constexpr int kSide = 256;

// A zigzag of 1,000 segments across the image.
template <typename F>
void ZigZag(F segment) {
  // Segments join end to end, starting from the corner. Both factors below are odd, so with a side
  // of 256 the end points run through 256 different columns and rows before repeating: (0, 13),
  // (37, 104), (74, 195), (111, 30) and so on.
  int x = 0, y = 0;
  for (int i = 0; i < 1000; ++i) {
    int nx = (i * 37) % kSide, ny = (i * 91 + 13) % kSide;
    segment(x, y, nx, ny);
    x = nx;
    y = ny;
  }
}

void BM_PlainPixelCopy(benchmark::State& state) {
  TBitmap32 a(kSide, kSide), b(kSide, kSide);
  a.Clear(0xFF336699);
  for (auto _ : state) {
    std::memcpy(b.Bits(), a.Bits(), size_t(kSide) * kSide * 4);
    benchmark::DoNotOptimize(b.Bits());
  }
}
BENCHMARK(BM_PlainPixelCopy);

void BM_PencilStroke1000Segments(benchmark::State& state) {
  TBitmap32 image(kSide, kSide);
  TBrushEngine engine(image);
  TDrawContext& ctx = engine.Context();
  ctx.Tip->SetSize(1, 1);
  ctx.Tip->Clear(0xFFFFFFFF);
  ctx.Dab->SetSize(1, 1);
  for (auto _ : state) {
    // The clear is timed too, so the figure holds one full fill of the image besides the stroke.
    image.Clear(0x00FFFFFF);
    ZigZag([&](int x1, int y1, int x2, int y2) { engine.StampBrushLine(x1, y1, x2, y2, 0xFF000000); });
    benchmark::DoNotOptimize(image.Bits());
  }
}
BENCHMARK(BM_PencilStroke1000Segments)->Unit(benchmark::kMillisecond);

void BM_SoftBrushStroke(benchmark::State& state) {
  TBitmap32 image(kSide, kSide);
  TBrushEngine engine(image);
  TDrawContext& ctx = engine.Context();
  RenderBrushTip(*ctx.Tip, 0xFFFFFFFF, 0xFF000000, tkRound, 0, 0, 16, 16);
  ctx.Dab->SetSize(16, 16);
  ctx.Alpha = 128;
  image.linewidth = 16;
  for (auto _ : state) {
    image.Clear(0xFFFFFFFF);
    // Both ends lie at least 8 pixels, half the tip's width, from the image's edges.
    engine.StampBrushLine(8, 8, 247, 200, 0xFF0000FF);
    benchmark::DoNotOptimize(image.Bits());
  }
}
BENCHMARK(BM_SoftBrushStroke)->Unit(benchmark::kMicrosecond);

void BM_UndoRedo100Steps(benchmark::State& state) {
  Document doc;
  // The limit equals the number of steps pushed below. Each push follows a change to a different
  // pixel on the diagonal, so no two neighbouring steps hold the same picture.
  doc.UndoLevels = 100;
  doc.AddImage(kSide, kSide, 32);
  doc.LoadImageIntoCanvas(0);
  for (int i = 0; i < 100; ++i) {
    doc.Canvas.SetPixel(i, i, 0xFF000000);
    doc.PushUndo();
  }
  for (auto _ : state) {
    // Undoing 100 steps and redoing the same 100 brings the document back to its newest state, so
    // the next iteration starts where this one did. One iteration is thus 200 steps, the number
    // the counter reports.
    for (int i = 0; i < 100; ++i) doc.UndoStep();
    for (int i = 0; i < 100; ++i) doc.RedoStep();
  }
  state.counters["steps"] = 200;
}
BENCHMARK(BM_UndoRedo100Steps)->Unit(benchmark::kMillisecond);

}  // namespace
