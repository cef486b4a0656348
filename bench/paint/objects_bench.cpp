// A translucent, textured region object painted into a 512 x 512 view, beside a plain polygon
// fill of the same points in the same run; read the figures as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "paint/bitmap_layer.h"
#include "paint/canvas.h"
#include "paint/colors.h"

namespace {

constexpr int kSide = 512;

// A 40-pointed star across the view.
std::vector<TPoint> StarPoints() {
  std::vector<TPoint> pts;
  for (int i = 0; i < 80; ++i) {
    const double a = i * std::numbers::pi / 40, r = i % 2 ? 120 : 250;
    pts.push_back({int(256 + r * std::cos(a)), int(256 + r * std::sin(a))});
  }
  return pts;
}

void TexturedRegionObject(benchmark::State& state) {
  TLayerCollection layers;
  auto& l = layers.Add<TBitmapLayer>();
  l.SetVisible(true);
  l.Editing = false;
  l.Kind = 12;
  const std::vector<TPoint> pts = StarPoints();
  l.PointCount = int(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) l.Points[i] = pts[i];
  l.SetLocation({6, 6, 506, 506});
  l.LineColor = 0xFF203040;
  l.FillColor = 0xFFC08040;
  l.SetIntensity(160);
  l.Bitmap->TextureFill = true;
  l.Bitmap->Texture = std::make_unique<TBitmap32>(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) l.Bitmap->Texture->SetPixel(x, y, MakeColor32(uint8_t(x * 16), uint8_t(y * 16), 128));
  TBitmap32 view(kSide, kSide);
  for (auto _ : state) {
    view.Clear(0xFFFFFFFF);
    l.Paint(view);
    benchmark::DoNotOptimize(view.Bits());
  }
}

// Reference: the same points filled once through the device canvas, opaque.
void PlainPolygonFill(benchmark::State& state) {
  const std::vector<TPoint> pts = StarPoints();
  TBitmap32 view(kSide, kSide);
  for (auto _ : state) {
    view.Clear(0xFFFFFFFF);
    TCanvas& c = view.Canvas();
    c.Brush.Color = Color32ToWinColor(0xFFC08040);
    c.Pen.Color = Color32ToWinColor(0xFF203040);
    c.Polygon(pts);
    benchmark::DoNotOptimize(view.Bits());
  }
}

BENCHMARK(TexturedRegionObject)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPolygonFill)->Unit(benchmark::kMillisecond);

}  // namespace
