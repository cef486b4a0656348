// The Edit menu's work on the selection: a selection made outright (a rectangle, an ellipse or
// a region in image pixels), Select All, Extract/Place, Replicate, Place at a point and the
// nudge of the whole image, through the same steps the document window's commands run.

#include <algorithm>
#include <string>
#include <vector>

#include "editor/tools/band_tool.h"
#include "editor/tools/selection_edit.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "tests/tools/tess_paint_ops.h"

namespace tess_paint {
namespace {

TColor32 PaperOf(const StepArgs& a) { return a.Text("paper").empty() ? Tools().PaperColor : a.Color("paper"); }

bool ChannelTabs(const Sheet& s) { return s.doc.DepthIndex == 4; }

// The band a selection tool leaves: the rectangle at display scale, a region's points in
// image pixels with their rectangle their bounds.
void Select(Sheet& s, const StepArgs& a) {
  EndPendingWorkOf(s, PointerTool);
  const int shape = a.Choice("shape", {"rectangle", "ellipse", "region"});
  const int m = std::max(1, s.view.ViewMagnification());
  TRubberbandLayer& band = s.view.NewBand();
  band.Kind = shape == 0 ? bkRectangle : shape == 1 ? bkEllipse : bkRegion;
  band.Zoom = band.PrevZoom = float(m);
  band.Editing = false;
  TRect r;
  if (shape == 2) {
    const Points pts = a.PointList("points");
    if (int(pts.size()) > kMaxObjectPoints) a.Bad("points");
    r = {pts[0].first, pts[0].second, pts[0].first, pts[0].second};
    for (size_t i = 0; i < pts.size(); ++i) {
      band.Points[i] = {pts[i].first, pts[i].second};
      band.PrecisePoints[i] = {double(pts[i].first), double(pts[i].second)};
      r = {std::min(r.Left, pts[i].first), std::min(r.Top, pts[i].second), std::max(r.Right, pts[i].first),
           std::max(r.Bottom, pts[i].second)};
    }
    band.PointCount = int(pts.size());
  } else {
    r = {a.Int("x1", -32768, 32767), a.Int("y1", -32768, 32767), a.Int("x2", -32768, 32767),
         a.Int("y2", -32768, 32767)};
    if (r.Right <= r.Left || r.Bottom <= r.Top) a.Bad("x2");
    band.Points[0] = {r.Left, r.Top};
    band.Points[1] = {r.Right, r.Top};
    band.Points[2] = {r.Right, r.Bottom};
    band.Points[3] = {r.Left, r.Bottom};
    band.PointCount = 4;
  }
  band.SetLocation({float(r.Left * m), float(r.Top * m), float(r.Right * m), float(r.Bottom * m)});
  band.SetVisible(true);
}

void SelectAll(Sheet& s, const StepArgs&) {
  EndPendingWorkOf(s, PointerTool);
  SelectWholeImage(s.view, s.doc);
}

// Extract/Place: lifts the selection, or places what floats.
void Extract(Sheet& s, const StepArgs& a) {
  if (s.state.FloatLayer)
    PlaceFloatLayer(s.view, s.state, s.doc, a.Int("opacity", 0, 255), ChannelTabs(s), false);
  else
    LiftSelection(s.view, s.state, s.doc, PaperOf(a), true);
  s.doc.Modified = true;
}

// Replicate: stamps what floats and keeps it, or copies the selection without a hole.
void Replicate(Sheet& s, const StepArgs& a) {
  if (s.state.FloatLayer)
    PlaceFloatLayer(s.view, s.state, s.doc, a.Int("opacity", 0, 255), ChannelTabs(s), true);
  else
    LiftSelection(s.view, s.state, s.doc, Tools().PaperColor, false);
  s.doc.Modified = true;
}

// The floating picture moves to (x, y) first (as a drag would), then is placed.
void Place(Sheet& s, const StepArgs& a) {
  TBitmapLayer* layer = s.state.FloatLayer;
  if (!layer) throw Exception("place: nothing floats (extract or replicate first)");
  if (!a.Text("x").empty() || !a.Text("y").empty()) {
    const TFloatRect l = layer->Location();
    const float x = a.Text("x").empty() ? l.Left : float(a.Int("x", -32768, 32767));
    const float y = a.Text("y").empty() ? l.Top : float(a.Int("y", -32768, 32767));
    layer->SetLocation({x, y, x + (l.Right - l.Left), y + (l.Bottom - l.Top)});
  }
  PlaceFloatLayer(s.view, s.state, s.doc, a.Int("opacity", 0, 255), ChannelTabs(s), false);
}

void Nudge(Sheet& s, const StepArgs& a) {
  EndPendingWorkOf(s, PointerTool);
  static const int dx[] = {0, 0, -1, 1, 0}, dy[] = {-1, 1, 0, 0, 0};
  const int d = a.Choice("direction", {"up", "down", "left", "right", "centre"});
  NudgeImage(s.doc, PaperOf(a), dx[d], dy[d]);
}

const OpFamily kOps({
    {"select", {{"shape", "rectangle"}, {"x1", "0"}, {"y1", "0"}, {"x2", "1"}, {"y2", "1"}, {"points", "0,0"}}, Select},
    {"select-all", {}, SelectAll},
    {"extract", {{"paper", ""}, {"opacity", "255"}}, Extract},
    {"replicate", {{"opacity", "255"}}, Replicate},
    {"place", {{"x", ""}, {"y", ""}, {"opacity", "255"}}, Place},
    {"nudge", {{"direction", "up"}, {"paper", ""}}, Nudge},
});

}  // namespace
}  // namespace tess_paint
