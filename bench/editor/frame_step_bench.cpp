// One hundred frame steps through a ten-frame 256 x 256 animation with the next-frame button
// (what playback does on each tick: the canvas stored, the next frame loaded, the undo chain
// started again, the strip and preview asked to repaint) beside one hundred plain copies of a
// frame into the canvas. Read the figures as a ratio: the step's cost in frame copies.
#include <benchmark/benchmark.h>

#include "bench/support/widget_bench_main.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"

namespace {

constexpr int kSide = 256;
constexpr int kFrames = 10;
constexpr int kSteps = 100;

void BM_FrameSteps(benchmark::State& state) {
  EditorHost host;
  SetEditorHost(&host);
  auto* form = new TChildForm();
  form->doc.DocKind = dkAnimation;
  for (int i = 0; i < kFrames; ++i) form->doc.AddImage(kSide, kSide, 32).Image.Clear(0xFF000000u | uint32_t(i * 4099));
  form->ShowDocument(0);
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) form->RightBtnClick();
    benchmark::DoNotOptimize(form->doc.Canvas.Bits());
  }
  delete form;
  SetEditorHost(nullptr);
}
BENCHMARK(BM_FrameSteps)->Unit(benchmark::kMillisecond);

// Reference: the frames copied into a canvas, nothing else.
void BM_FrameCopies(benchmark::State& state) {
  std::vector<TBitmap32> frames(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    frames[size_t(i)].SetSize(kSide, kSide);
    frames[size_t(i)].Clear(0xFF000000u | uint32_t(i * 4099));
  }
  TBitmap32 canvas(kSide, kSide);
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) canvas.Assign(frames[size_t(i % kFrames)]);
    benchmark::DoNotOptimize(canvas.Bits());
  }
}
BENCHMARK(BM_FrameCopies)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
