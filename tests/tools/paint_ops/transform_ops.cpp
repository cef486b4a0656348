// The Image menu's transforms run on the document as the menu runs them: invert, the two flips,
// the quarter turn, Rotate by Degree with the dialog's answer, Crop, Skew and Perspective (the
// dialogs' OK road at full size). With a floating selection they act on it. ("clear" is the
// Clear button's family, with the colour-depth steps.)

#include <algorithm>

#include "commands/image_transforms.h"
#include "paint/bitmap_layer.h"
#include "paint/image_turn.h"
#include "paint/picture_ops.h"
#include "paint/picture_warp.h"
#include "paint/rubberband_layer.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

TransformTarget Target(Sheet& s) {
  TransformTarget t(s.doc);
  t.Floating = s.state.FloatLayer;
  // The scratch picture is the floating selection's unturned copy only when it is the layer's.
  const TBitmap32& scratch = Host().Image322;
  if (t.Floating != nullptr && t.Floating->Bitmap && Host().CloneSource == nullptr &&
      scratch.Width() == t.Floating->Bitmap->Width() && scratch.Height() == t.Floating->Bitmap->Height())
    t.Unrotated = &Host().Image322;
  t.ChannelCopy = &s.state.Source();
  t.Paper = Tools().PaperColor;
  t.ToolChange = [&s] { EndPendingWorkOf(s, Tools().Tool); };
  return t;
}

void Invert(Sheet& s, const StepArgs&) {
  TransformTarget t = Target(s);
  InvertImage(t);
}

void FlipHorizontal(Sheet& s, const StepArgs&) {
  TransformTarget t = Target(s);
  FlipImage(t, fdReverseRowOrder);
}

void FlipVertical(Sheet& s, const StepArgs&) {
  TransformTarget t = Target(s);
  FlipImage(t, fdReverseRows);
}

void Rotate(Sheet& s, const StepArgs&) {
  TransformTarget t = Target(s);
  RotateImage90(t);
}

// The dialog's picture: the source's colours, opaque, turned over the dialog's ground.
void RotateByDegree(Sheet& s, const StepArgs& a) {
  const int degrees = a.Int("angle", 0, 360);
  const bool antialias = a.Flag("antialias");
  TransformTarget t = Target(s);
  const bool floating = t.Floating != nullptr && t.Floating->Bitmap && !t.Floating->Bitmap->Empty();
  TBitmap32 opaque(floating ? *t.Floating->Bitmap : s.doc.Canvas);
  for (int y = 0; y < opaque.Height(); ++y)
    for (int x = 0; x < opaque.Width(); ++x) opaque.SetPixel(x, y, opaque.Pixel(x, y) | 0xFF000000u);
  const TBitmap32 turned = RotateWholeDegrees(opaque, degrees, antialias, a.Color("ground") | 0xFF000000u);
  RotateByDegreeResult(t, turned, degrees, antialias);
}

// The selection to crop to: the box given (right and bottom exclusive) or the points' bounds,
// else the selection band of the view; none leaves the floating selection to crop to.
void Crop(Sheet& s, const StepArgs& a) {
  const int shape = a.Choice("shape", {"rectangle", "ellipse", "region"});
  CropSelection sel;
  sel.Kind = shape == 1 ? 3 : shape == 2 ? 6 : 8;
  bool given = false;
  if (!a.Text("points").empty()) {
    for (auto [x, y] : a.PointList("points")) sel.Points.push_back({x, y});
    sel.PointCount = int(sel.Points.size());
    TRect bounds{sel.Points[0].X, sel.Points[0].Y, sel.Points[0].X + 1, sel.Points[0].Y + 1};
    for (const TPoint& p : sel.Points) {
      bounds.Left = std::min(bounds.Left, p.X);
      bounds.Top = std::min(bounds.Top, p.Y);
      bounds.Right = std::max(bounds.Right, p.X + 1);
      bounds.Bottom = std::max(bounds.Bottom, p.Y + 1);
    }
    sel.Rect = bounds;
    given = true;
  }
  if (!a.Text("x1").empty()) {
    sel.Rect = {a.Int("x1", -65535, 65535), a.Int("y1", -65535, 65535), a.Int("x2", -65535, 65535),
                a.Int("y2", -65535, 65535)};
    given = true;
  } else if (!a.Text("y1").empty() || !a.Text("x2").empty() || !a.Text("y2").empty()) {
    throw Exception("crop takes x1 y1 x2 y2 together");
  }
  if (shape == 2 && sel.Points.empty()) {
    if (given) throw Exception("a region crop needs points=");
    sel.PointCount = 0;
  }
  TRubberbandLayer* band = s.view.Band();
  if (!given && band != nullptr) {
    sel.Rect = CropRectOfView(band->Location(), float(s.view.ViewMagnification()));
    sel.Kind = band->Kind;
    sel.PointCount = band->PointCount;
    const int n = std::clamp(band->PointCount, 0, int(band->Points.size()));
    sel.Points.assign(band->Points.begin(), band->Points.begin() + n);
    given = true;
  }
  const CropResult result = CropImage(s.doc, given ? &sel : nullptr, s.state.FloatLayer, Tools().PaperColor);
  if (result == CropResult::Selection && band != nullptr) s.view.FreeBand();
  if (result == CropResult::Floating) FreeFloatLayer(s.view, s.state);
}

void Skew(Sheet& s, const StepArgs& a) {
  const bool horizontal = !a.Text("gaugebar1").empty(), vertical = !a.Text("gaugebar2").empty();
  if (horizontal == vertical) throw Exception("skew takes one of gaugebar1 (horizontal) and gaugebar2 (vertical)");
  const int amount = horizontal ? a.Int("gaugebar1", -100, 100) : a.Int("gaugebar2", -100, 100);
  const TBitmap32 sheared = ShearPicture(s.doc.Canvas, amount, vertical, a.Color("ground") & 0x00FFFFFFu);
  TakeSkewResult(s.doc, sheared, &s.state.Source());
}

void Perspective(Sheet& s, const StepArgs& a) {
  PerspectiveSettings p;
  p.Direction = a.Choice("combobox7", {"left-to-right", "top-to-bottom", "right-to-left", "bottom-to-top"});
  p.NearMargin = a.Int("gaugebar9", 1, 100);
  p.FarMargin = a.Int("gaugebar8", 1, 100);
  p.FocalPoint = a.Int("gaugebar7", 1, 100);
  p.RetainImage = a.Flag("srcheckbox1");
  TakePerspectiveResult(s.doc, PerspectivePicture(s.doc.Canvas, p, a.Color("ground") & 0x00FFFFFFu), &s.state.Source());
}

// The dialogs' panel colour where no window gives one.
constexpr const char* kGround = "#f0f0f0";

const OpFamily kOps({
    {"invert", {}, Invert},
    {"flip-horizontal", {}, FlipHorizontal},
    {"flip-vertical", {}, FlipVertical},
    {"rotate", {}, Rotate},
    {"rotate-by-degree", {{"angle", "45"}, {"antialias", "0"}, {"ground", kGround}}, RotateByDegree},
    {"crop", {{"x1", ""}, {"y1", ""}, {"x2", ""}, {"y2", ""}, {"shape", "rectangle"}, {"points", ""}}, Crop},
    {"skew", {{"gaugebar1", ""}, {"gaugebar2", ""}, {"ground", kGround}}, Skew},
    {"perspective",
     {{"combobox7", "left-to-right"},
      {"gaugebar9", "1"},
      {"gaugebar8", "1"},
      {"gaugebar7", "1"},
      {"srcheckbox1", "0"},
      {"ground", kGround}},
     Perspective},
});

}  // namespace
