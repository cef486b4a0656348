// Rendering a Letter page at 300 DPI with 20 documents on it, enlarged with grid lines, against
// a plain fill of the same output bitmap timed in the same run: the ratio is the figure to
// compare between runs, not the absolute time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "editor/document.h"
#include "publish/page_layout.h"

namespace {

void BM_RenderLetterAt300WithGrid(benchmark::State& state) {
  TLayerCollection layers;
  TPageLayout page(layers);
  std::vector<std::unique_ptr<Document>> docs;
  for (int i = 0; i < 20; ++i) {
    auto doc = std::make_unique<Document>();
    doc->AddImage(32, 32, 32).Image.Clear(0xFF000000u | uint32_t(i * 0x0A0B0C));
    doc->AddImage(16, 16, 32).Image.Clear(0xFF808080u);
    doc->LoadImageIntoCanvas(0);
    TLayoutDocument source;
    source.Doc = doc.get();
    source.DpiX = source.DpiY = 96;
    source.Active = i == 19;
    page.AddDocument(source);
    docs.push_back(std::move(doc));
  }
  page.ChangeDpi(300, 300);
  page.SetAllWindows(true);
  page.SetGridSize(4);
  // Spread the objects over the page so they do not all land on one corner.
  for (size_t i = 0; i < page.Records.size(); ++i) {
    TBitmapLayer& l = *page.Records[i]->ImageLayer;
    const TRect r = TPageLayout::RectOf(l);
    const int x = int(i % 5) * 34, y = int(i / 5) * 54;
    TPageLayout::SetRect(l, {x, y, x + r.Width(), y + r.Height()});
  }
  TBitmap32 out;
  page.RenderPage(out);
  using Clock = std::chrono::steady_clock;
  Clock::duration fill{}, render{};
  int64_t rounds = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    out.Clear(0xFFFFFFFF);
    benchmark::DoNotOptimize(out.Bits());
    const auto b = Clock::now();
    page.RenderPage(out);
    benchmark::DoNotOptimize(out.Bits());
    const auto c = Clock::now();
    fill += b - a;
    render += c - b;
    ++rounds;
  }
  state.counters["width"] = out.Width();
  state.counters["height"] = out.Height();
  state.counters["render_to_fill"] = fill.count() > 0 ? double(render.count()) / double(fill.count()) : 0.0;
  state.SetItemsProcessed(rounds);
}
BENCHMARK(BM_RenderLetterAt300WithGrid)->Unit(benchmark::kMillisecond);

}  // namespace
