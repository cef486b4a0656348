// Painting the clip-art library window's grid of 500 icons (layout, pictures and the frames
// of the selected ones) against plain blits of the same pictures at the same places in the
// same run. Read the figures as a ratio: BM_LibraryGridPaint / BM_LibraryGridReferenceBlit.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "browse/library_grid.h"
#include "common/bitmap32_qt.h"

namespace {

constexpr int kIcons = 500;

struct GridScene {
  std::vector<TBitmap32> bitmaps;
  std::vector<const TBitmap32*> pictures;
  std::vector<uint8_t> selected;
  LibraryGrid grid;
  QSize area;
  GridScene() : bitmaps(kIcons), selected(kIcons, 0) {
    for (int i = 0; i < kIcons; ++i) {
      const int size = i % 5 == 0 ? 48 : 32;
      bitmaps[i].SetSize(size, size);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          bitmaps[i].ScanLine(y)[x] = (x + y) % 7 == 0 ? 0 : 0xFF000000u | uint32_t(i * 2654435761u + x * 97 + y);
      pictures.push_back(&bitmaps[i]);
      selected[i] = i % 10 == 0;
    }
    grid.MaxWidth = grid.MaxHeight = 48;
    grid.AreaWidth = 700;
    // Tall enough to show every row, so both cases draw all 500 icons.
    area = QSize(700, grid.RowsFor(kIcons) * grid.CellHeight() + 20);
  }
};

const GridScene& Scene() {
  static const GridScene scene;
  return scene;
}

void BM_LibraryGridPaint(benchmark::State& state) {
  const GridScene& s = Scene();
  QImage target(s.area, QImage::Format_ARGB32);
  for (auto _ : state) {
    target.fill(0xFF808080);
    QPainter painter(&target);
    const GridPaintResult r = PaintLibraryGrid(painter, s.grid, s.area, s.pictures, s.selected);
    benchmark::DoNotOptimize(r.Rows);
  }
  state.counters["icons"] = kIcons;
}
BENCHMARK(BM_LibraryGridPaint)->Unit(benchmark::kMillisecond);

void BM_LibraryGridReferenceBlit(benchmark::State& state) {
  const GridScene& s = Scene();
  QImage target(s.area, QImage::Format_ARGB32);
  for (auto _ : state) {
    target.fill(0xFF808080);
    QPainter painter(&target);
    for (int i = 0; i < kIcons; ++i) painter.drawImage(s.grid.IconOrigin(i), ConstImageOf(*s.pictures[i]));
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["icons"] = kIcons;
}
BENCHMARK(BM_LibraryGridReferenceBlit)->Unit(benchmark::kMillisecond);

}  // namespace
