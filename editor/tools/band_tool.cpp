/*
 * Turns a press, a drag and a release into a rubber band and then into a shape. BandPress anchors
 * the band, BandDrag stretches it, and TBandTool::MouseUp lets the tool draw through Finish before
 * the band is freed or left to the pointer tool; CommitKeptCurve stamps a curve that was left that
 * way. The view owns the band while the tool state holds the stroke's corners. Kinds up to bkLine
 * keep their location in image pixels and the others in magnified pixels, so a new band and its
 * drag must apply the same scale.
 */
#include "editor/tools/band_tool.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

#include "paint/colors.h"
#include "paint/rubberband_layer.h"
#include "paint/strokes.h"
#include "platform/numeric.h"

// The + 1 makes the right and bottom edges exclusive: an anchor at 5 and a pointer at 8 give 5 to
// 9, four pixels.
TRect BandSpan(int anchorX, int anchorY, int x, int y) {
  return {std::min(anchorX, x + 1), std::min(anchorY, y + 1), std::max(anchorX, x + 1), std::max(anchorY, y + 1)};
}

// The step is 16 image pixels, so 64 view pixels at magnification 4. In a view 300 wide, positions
// from 286 up scroll forward and those up to 2 scroll back; a pointer beyond the view counts as
// well. The far edge is tested first and wins in a very small view.
TPoint AutoScrollStep(int vx, int vy, int viewWidth, int viewHeight, double m) {
  const int step = int(Trunc(m * 16));
  auto along = [step](int v, int size) { return v > size - 15 ? step : v <= 2 ? -step : 0; };
  return {along(vx, viewWidth), along(vy, viewHeight)};
}

// DrawColor tells which button started the stroke. If both colours are equal, either branch gives
// the same pair.
TReleaseColors ReleaseColors(const TToolState& s) {
  if (s.PrimaryColor == s.DrawColor) return {s.PrimaryColor, s.SecondaryColor};
  return {s.SecondaryColor, s.PrimaryColor};
}

void BandPress(TToolContext& ctx, const TBandPress& how) {
  TToolState& s = ctx.State;
  ctx.Doc.Modified = true;
  // The mirror centre moves to the corner together with both ends of the band, so none of them
  // keeps the pressed point.
  if (how.FromHome && ctx.Tools.HomePosition) {
    s.BandStartX = s.BandStartY = s.BandEndX = s.BandEndY = 0;
    s.MirrorCenterX = s.MirrorCenterY = 0;
  }
  const int x = s.BandStartX, y = s.BandStartY;
  const int m = std::max(1, ctx.View.ViewMagnification());
  TRubberbandLayer* band = ctx.View.Band();
  if (band && !how.Reuse) {
    // Only moved: the first drag gives it its new span.
    band->SetLocation({float(x * m), float(y * m), float(x * m), float(y * m)});
    return;
  }
  if (!band) band = &ctx.View.NewBand();
  band->Zoom = band->PrevZoom = float(m);
  band->MinWidth = band->MinHeight = 1;
  band->Editing = false;
  band->Kind = how.Kind;
  if (how.Kind <= bkLine) {
    // Line bands are scaled by the view: their points and location are image pixels.
    band->Points[0] = band->Points[1] = {x, y};
    band->PointCount = 2;
    if (ctx.Canvas().Texture) s.CursorTip.DrawAt(0, 0, ctx.Canvas().Texture.get());
  } else if (how.Kind == bkRegion) {
    // A region starts with no points; BandDrag collects them, and its n == 0 test lets the first
    // one in.
    band->Points[0] = band->Points[1] = {x, y};
    band->PointCount = 0;
  }
  band->ScrollX = ctx.View.ViewScrollX();
  band->ScrollY = ctx.View.ViewScrollY();
  const float scale = how.Kind <= bkLine ? 1.0f : float(m);
  band->SetLocation({x * scale, y * scale, x * scale, y * scale});
  ctx.View.HookLayer(*band);
}

void BandDrag(TToolContext& ctx) {
  TToolState& s = ctx.State;
  TRubberbandLayer* band = ctx.View.Band();
  if (!band) return;
  int x = ctx.Event.X, y = ctx.Event.Y;
  if (ctx.Tools.DrawSquare) {
    // The larger signed distance serves both axes. From (10, 10) to (30, 18) the side is 20 and
    // the end (30, 30); to (0, 4) it is -6 and the end (4, 4).
    const int side = std::max(x - s.BandStartX, y - s.BandStartY);
    x = s.BandStartX + side;
    y = s.BandStartY + side;
  }
  const TRect span = BandSpan(s.BandStartX, s.BandStartY, x, y);
  const int m = std::max(1, ctx.View.ViewMagnification());
  // An event without a view position gets one from its image pixel: magnified, less the scroll
  // offset.
  const int vx = ctx.Event.FromView ? ctx.Event.ViewX : ctx.Event.X * m - ctx.View.ViewScrollX();
  const int vy = ctx.Event.FromView ? ctx.Event.ViewY : ctx.Event.Y * m - ctx.View.ViewScrollY();
  const TPoint step = AutoScrollStep(vx, vy, ctx.View.ViewportWidth(), ctx.View.ViewportHeight(), m);
  // Scrolling comes before the offsets are copied into the band, which would otherwise keep the
  // old ones.
  if (step.X != 0 || step.Y != 0) ctx.View.ScrollViewBy(step.X, step.Y);
  band->ScrollX = ctx.View.ViewScrollX();
  band->ScrollY = ctx.View.ViewScrollY();
  if (band->Kind <= bkLine) {
    if (ctx.Tools.DrawFromCenter) band->Points[0] = {s.BandStartX, s.BandStartY};
    band->Points[1] = {x, y};
    band->PointCount = 2;
  } else if (band->Kind == bkRegion) {
    // The grid is 2 image pixels from magnification 4 up, else 4, so x = 13 at magnification 2
    // snaps to 12. A point equal to the last one is not added, so a resting pointer uses up no
    // room.
    const int grid = m >= 4 ? 2 : 4;
    const TPoint p{int(Div(x, grid) * grid), int(Div(y, grid) * grid)};
    const int n = band->PointCount;
    // A region keeps at most kMaxObjectPoints points; later ones are dropped.
    if (n < kMaxObjectPoints && (n == 0 || !(band->Points[size_t(n - 1)] == p))) {
      band->Points[size_t(n)] = p;
      band->PrecisePoints[size_t(n)] = {double(p.X), double(p.Y)};
      band->PointCount = n + 1;
    }
  }
  const float scale = band->Kind <= bkLine ? 1.0f : float(m);
  band->SetLocation({float(Trunc(span.Left * scale)), float(Trunc(span.Top * scale)), float(Trunc(span.Right * scale)),
                     float(Trunc(span.Bottom * scale))});
  band->SetVisible(true);
}

bool CommitKeptCurve(TToolView& view, TToolState& state, Document& doc) {
  TRubberbandLayer* band = view.Band();
  if (!band) return false;
  // Read before FreeBand, after which the band must not be touched. Bands of other kinds are freed
  // without drawing.
  const bool curve = band->Kind == bkCurve;
  if (curve) {
    TPoint points[4];
    for (size_t i = 0; i < 4; ++i) points[i] = band->Points[i];
    state.Context().Mode = bmPlain;
    TBrushEngine engine(doc.Canvas);
    StampBrushCurve(engine, points, WinColorToColor32(band->DrawColor));
    doc.Canvas.NotifyChange();
    doc.StoreCurrentImage();
    doc.PushUndo();
    doc.Modified = true;
  }
  view.FreeBand();
  return curve;
}

void TBandTool::MouseDown(TToolContext& ctx) {
  // The stroke's alpha is kept for the release, where TCircleTool::Finish takes a FillAlpha of 0
  // as the sign to cut its star or fuzzy circle out.
  ctx.Tools.FillAlpha = ctx.StrokeAlpha();
  ctx.Canvas().Hollow = ctx.Tools.Hollow;
  ctx.State.Context().Mode = bmPlain;
  BandPress(ctx, PressOf(ctx));
}

void TBandTool::MouseUp(TToolContext& ctx) {
  Finish(ctx);
  TRubberbandLayer* band = ctx.View.Band();
  if (band && KeepsBand(ctx)) {
    // A kept band goes to the pointer tool for editing, so it must escape the FreeBand below.
    // StrokeLaidNothing marks the stroke as having painted nothing yet.
    band->SetEditing(true);
    Host().HandBackTool(PointerTool, PointerTool);
    ctx.View.HandToPointerTool();
    ctx.State.StrokeLaidNothing = true;
    return;
  }
  ctx.View.FreeBand();
}
