// Painting the grid view of a 500-icon library document (layout, pictures, the red frames of
// the selected icons and the blue frames of their groups) against plain blits of the same
// pictures at the same places in the same run. Read the figures as a ratio:
// BM_DocumentGridPaint / BM_DocumentGridReferenceBlit.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "bench/support/widget_bench_main.h"
#include "common/bitmap32_qt.h"
#include "editor/child_form.h"
#include "editor/document_grid_view.h"
#include "editor/editor_host.h"

namespace {

constexpr int kIcons = 500;

// A library window of 500 icons (every fifth 48 pixels, the rest 32) in groups of three, one
// in ten selected, its grid tall enough to show every row.
struct GridScene {
  EditorHost host;
  std::unique_ptr<TChildForm> form;
  QSize area;
  GridScene() {
    SetEditorHost(&host);
    form = std::make_unique<TChildForm>();
    Document& doc = form->doc;
    doc.DocKind = dkLibrary;
    for (int i = 0; i < kIcons; ++i) {
      const int size = i % 5 == 0 ? 48 : 32;
      tMultiRec& r = doc.AddImage(size, size, 32);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          r.Image.ScanLine(y)[x] = (x + y) % 7 == 0 ? 0 : 0xFF000000u | uint32_t(i * 2654435761u + x * 97 + y);
      r.UniqueId = i / 3 + 1;
      r.Selected = i % 10 == 0;
    }
    form->ShowDocument(0);
    form->Image1Click();
    LibraryGrid grid = form->ViewerPanel->Layout();
    grid.MaxWidth = grid.MaxHeight = 48;
    grid.AreaWidth = 700;
    area = QSize(700, grid.RowsFor(kIcons) * grid.CellHeight() + 20);
    form->ViewerPanel->PaintBox5->setFixedSize(area);
  }
};

GridScene& Scene() {
  static GridScene scene;
  return scene;
}

void BM_DocumentGridPaint(benchmark::State& state) {
  GridScene& s = Scene();
  QImage target(s.area, QImage::Format_ARGB32);
  for (auto _ : state) {
    target.fill(0xFF808080);
    QPainter painter(&target);
    s.form->ViewerPanel->PaintBox5Paint(painter);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["icons"] = kIcons;
}
BENCHMARK(BM_DocumentGridPaint)->Unit(benchmark::kMillisecond);

void BM_DocumentGridReferenceBlit(benchmark::State& state) {
  GridScene& s = Scene();
  const LibraryGrid grid = s.form->ViewerPanel->Layout();
  QImage target(s.area, QImage::Format_ARGB32);
  for (auto _ : state) {
    target.fill(0xFF808080);
    QPainter painter(&target);
    for (int i = 0; i < kIcons; ++i)
      painter.drawImage(grid.IconOrigin(i), ConstImageOf(s.form->doc.Images.At(i)->Image));
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["icons"] = kIcons;
}
BENCHMARK(BM_DocumentGridReferenceBlit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
