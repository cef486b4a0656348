// The fill tool's press on a 1024 x 1024 image (the canvas copied to the fill's pictures and
// back, the undo step) read against the bare flood fill of the same region in the same run
// (BM_BareFloodFill): the ratio is what the tool adds around the fill.

#include <QtCore/qnamespace.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "editor/document.h"
#include "editor/editor_host.h"
#include "editor/tools/stroke_driver.h"
#include "paint/colors.h"
#include "paint/flood_fill.h"
#include "tests/tools/plain_tool_view.h"

namespace {

constexpr int kSide = 1024;

// A field of two near greys with a one-pixel grid every 64 pixels: the fill at tolerance 5
// takes the whole field but the grid.
std::vector<TColor32> Picture() {
  std::vector<TColor32> p(size_t(kSide) * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      p[size_t(y) * kSide + x] = (x % 64 == 0 || y % 64 == 0) ? 0xFF000000u : ((x + y) % 2 ? 0xFF808080u : 0xFF828282u);
  return p;
}

void BM_BareFloodFill(benchmark::State& state) {
  const std::vector<TColor32> picture = Picture();
  TBitmap image(kSide, kSide, pf24bit);
  TBitmap32 layer(kSide, kSide);
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) image.SetPixelValue(x, y, picture[size_t(y) * kSide + x] & 0x00FFFFFFu);
    TFloodFillSettings settings;
    FloodFill(layer, image, 5, 5, Color32ToWinColor(0xFF2080E0u), Color32ToWinColor(picture[5 * kSide + 5]), 0.05,
              fmNormal, 0.1, 0.5, "", settings);
    benchmark::DoNotOptimize(image.PixelValue(5, 5));
  }
}
BENCHMARK(BM_BareFloodFill)->Unit(benchmark::kMillisecond);

void BM_FillToolPress(benchmark::State& state) {
  const std::vector<TColor32> picture = Picture();
  EditorHost host;
  SetEditorHost(&host);
  host.Tools().Tool = filltool;
  host.Tools().Variant = 0;
  host.Tools().ColorSimilarity = 5;
  host.Tools().Intensity = 128;
  Document doc;
  doc.AddImage(kSide, kSide, 32);
  doc.LoadImageIntoCanvas(0);
  TToolState tools(doc.Canvas);
  TPlainToolView view(doc);
  TStrokeDriver strokes(doc, tools, view);
  tools.PrimaryColor = 0xFF2080E0u;
  TToolEvent e;
  e.Button = Qt::LeftButton;
  e.X = e.Y = 5;
  for (auto _ : state) {
    std::memcpy(doc.Canvas.Bits(), picture.data(), picture.size() * sizeof(TColor32));
    strokes.Press(e);
    strokes.Release(e);
    benchmark::DoNotOptimize(doc.Canvas.Pixel(5, 5));
  }
  SetEditorHost(nullptr);
}
BENCHMARK(BM_FillToolPress)->Unit(benchmark::kMillisecond);

}  // namespace
