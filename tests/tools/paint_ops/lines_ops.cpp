// Lines, arrows and curves: the Line tool's strokes and the one-pixel line routines.

#include <string>
#include <utility>
#include <vector>

#include "paint/polygon32.h"
#include "tests/tools/tess_paint_ops.h"

namespace tess_paint {

// The brush the document window makes for the line width, in the plain paint mode, as the
// Line tool draws with it; the canvas carries the width too.
TBrushEngine LineBrush(Sheet& s, const StepArgs& a) {
  ToolBoxState& tools = Tools();
  tools.LineWidth = a.Int("width", 1, 300);
  s.state.PrimaryColor = a.Color("color");
  s.state.MakeDefaultBrush(tools);
  s.state.Context().Mode = bmPlain;
  s.state.Context().Alpha = a.Int("alpha", 0, 255);
  s.doc.Canvas.Setlinewidth(tools.LineWidth);
  return TBrushEngine(s.doc.Canvas);
}

// The end points x1 y1 x2 y2 of a line step; "right" and "bottom" as for boxes.
std::pair<TPoint, TPoint> LineEnds(const Sheet& s, const StepArgs& a) {
  const TRect r = Box(s, a);
  return {{r.Left, r.Top}, {r.Right, r.Bottom}};
}

// Keys of the line steps, then their own.
std::vector<KeyDef> LineKeys(std::vector<KeyDef> own) {
  std::vector<KeyDef> keys = {{"x1", "0"}, {"y1", "0"}, {"x2", "right"}, {"y2", "bottom"}, {"color", "#000000ff"}};
  keys.insert(keys.end(), own.begin(), own.end());
  return keys;
}

}  // namespace tess_paint

namespace {

using namespace tess_paint;

void Line(Sheet& s, const StepArgs& a) {
  TBrushEngine engine = LineBrush(s, a);
  const auto [p, q] = LineEnds(s, a);
  TDabRect none;
  engine.BrushStrokeLine(nullptr, p.X, p.Y, q.X, q.Y, none, a.Color("color"));
  Commit(s);
}

void Arrow(Sheet& s, const StepArgs& a) {
  TBitmap32& c = s.doc.Canvas;
  TBrushEngine engine = LineBrush(s, a);
  const auto [p, q] = LineEnds(s, a);
  c.SetArrowDirection(uint8_t(a.Int("direction", 0, 2)));
  c.SetArrowThickness(float(a.Real("thickness", 0.1, 50)));
  c.SetArrowLength(float(a.Real("length", 0.1, 50)));
  c.JustArrowhead = a.Flag("just-head");
  c.ShadowDirection = a.Int("shadow", 0, 8);
  c.ShadowOffset = a.Int("shadow-offset", 0, 100);
  c.ShadowColor = a.Color("shadow-color");
  c.ShadowAlpha = a.Int("shadow-alpha", 0, 255);
  c.ButtonStyle = a.Int("button-style", 0, 6);
  DrawArrowLine(engine, nullptr, p, a.Int("width", 1, 300), a.Color("color"), q);
  c.ShadowDirection = 0;
  c.JustArrowhead = false;
  Commit(s);
}

void CurvedLine(Sheet& s, const StepArgs& a) {
  const Points pts = a.PointList("points");
  if (pts.size() != 4) a.Bad("points");
  TPoint control[4];
  for (size_t i = 0; i < 4; ++i) {
    if (std::abs(pts[i].first) > 65535 || std::abs(pts[i].second) > 65535) a.Bad("points");
    control[i] = {pts[i].first, pts[i].second};
  }
  TBrushEngine engine = LineBrush(s, a);
  StampBrushCurve(engine, control, a.Color("color"));
  Commit(s);
}

// The one-pixel lines; the plain Bresenham line does not clip, so its ends must lie inside.
void BlendedLine(Sheet& s, const StepArgs& a) {
  TBitmap32& c = s.doc.Canvas;
  const auto [p, q] = LineEnds(s, a);
  const bool last = a.Flag("include-last");
  if (a.Flag("antialias")) {
    c.DrawBlendedLine(p.X, p.Y, q.X, q.Y, a.Color("color"), last);
  } else {
    auto inside = [&](int v, int size, const char* key) {
      if (v < 0 || v >= size) a.Bad(key);
    };
    inside(p.X, c.Width(), "x1");
    inside(p.Y, c.Height(), "y1");
    inside(q.X, c.Width(), "x2");
    inside(q.Y, c.Height(), "y2");
    c.LineT(p.X, p.Y, q.X, q.Y, a.Color("color"), last);
  }
  Commit(s);
}

void FixedLine(Sheet& s, const StepArgs& a) {
  TBitmap32& c = s.doc.Canvas;
  c.PenColor = a.Color("color");
  for (const auto& contour : a.FixedContours("points")) {
    c.MoveToF(contour.front().X, contour.front().Y);
    for (size_t i = 1; i < contour.size(); ++i) c.LineToFS(contour[i].X, contour[i].Y);
  }
  Commit(s);
}

// The device pen leaves alpha 0 where it draws; the pixels are made opaque as the Line tool
// does after device drawing.
void GdiLine(Sheet& s, const StepArgs& a) {
  TBitmap32& c = s.doc.Canvas;
  const auto [p, q] = LineEnds(s, a);
  const TBitmap32 before(c);
  c.DrawGdiLine({p.X, p.Y, q.X, q.Y}, Color32ToWinColor(a.Color("color")), a.Int("width", 1, 300));
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.Pixel(x, y) != before.Pixel(x, y)) c.SetPixel(x, y, c.Pixel(x, y) | 0xFF000000u);
  c.NotifyChange();
  Commit(s);
}

const OpFamily kLineOps({
    {"line", LineKeys({{"width", "1"}, {"alpha", "255"}}), Line},
    {"arrow",
     LineKeys({{"width", "1"},
               {"alpha", "255"},
               {"direction", "0"},
               {"thickness", "2"},
               {"length", "2"},
               {"just-head", "0"},
               {"shadow", "0"},
               {"shadow-offset", "2"},
               {"shadow-color", "#000000ff"},
               {"shadow-alpha", "96"},
               {"button-style", "0"}}),
     Arrow},
    {"curved-line", {{"points", ""}, {"color", "#000000ff"}, {"width", "1"}, {"alpha", "255"}}, CurvedLine},
    {"blended-line", LineKeys({{"antialias", "1"}, {"include-last", "0"}}), BlendedLine},
    {"fixed-line", {{"points", ""}, {"color", "#000000ff"}}, FixedLine},
    {"gdi-line", LineKeys({{"width", "1"}}), GdiLine},
});

}  // namespace
