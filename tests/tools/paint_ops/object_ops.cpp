// Drawing objects: a curve or region object built as the document window builds it at zoom 1
// and committed into the image.

#include <algorithm>
#include <string>

#include "paint/bitmap_layer.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

// Turns a step's points into one bitmap layer and flattens it onto the canvas. The layer belongs
// to a local collection that ends with the call, so only the drawn pixels and the canvas's line
// width remain. The point count is checked before the layer's arrays are filled, and the location
// is set from the points' bounding box before flattening.
void Object(Sheet& s, const StepArgs& a) {
  TBitmap32& c = s.doc.Canvas;
  const Points pts = a.PointList("points");
  if (int(pts.size()) > kMaxObjectPoints) a.Bad("points");
  TLayerCollection layers;
  auto& l = layers.Add<TBitmapLayer>();
  l.Kind = a.Int("kind", 0, 255);
  l.LineColor = a.Color("color");
  l.FillColor = a.Color("color2");
  l.PenWidth = a.Int("width", 1, 300);
  c.Setlinewidth(l.PenWidth);
  l.SetIntensity(a.Int("amount", 1, 255));
  l.Bitmap->Hollow = a.Flag("hollow");
  l.EditMode = a.Int("mode", 0, 8);
  l.PointCount = int(pts.size());
  l.PolyCount = 1;
  l.PolyCounts[0] = l.PointCount;
  // The box starts inside out at the coordinate limits, so the first point replaces all four
  // sides: (10,20) and (40,5) give 10, 5, 40, 20.
  int x1 = 32000, y1 = 32000, x2 = -32000, y2 = -32000;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto [x, y] = pts[i];
    if (std::abs(x) > 32000 || std::abs(y) > 32000) a.Bad("points");
    l.Points[i] = l.SavedPoints[i] = {x, y};
    l.PrecisePoints[i] = {double(x), double(y)};
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  l.SetLocation({float(x1), float(y1), float(x2), float(y2)});
  l.FlattenInto(c, c.ShadowColor, c.ShadowAlpha, c.ShadowOffset, c.ShadowDirection);
  Commit(s);
}

const OpFamily kOps({{"object",
                      {{"kind", "12"},
                       {"points", ""},
                       {"color", "#000000ff"},
                       {"color2", "#ffffffff"},
                       {"width", "1"},
                       {"amount", "255"},
                       {"hollow", "0"},
                       {"mode", "0"}},
                      Object}});

}  // namespace
