/*
 * Makes selections, either by dragging a band or by filling from a point. The band variants run
 * through the shared band steps, and Finish then gives the band its final points; filling skips
 * the band and does its work at the release. Neither way paints, so StrokeLaidNothing is set in
 * both.
 */
#include "editor/tools/scissor_tool.h"

#include <algorithm>

#include "editor/tools/floating_layer.h"
#include "paint/rubberband_layer.h"

TBandPress TScissorTool::PressOf(const TToolContext& ctx) const {
  // A variant other than circle or region gets a rectangle.
  const int kind = ctx.Tools.Variant == svCircle ? bkEllipse : ctx.Tools.Variant == svRegion ? bkRegion : bkRectangle;
  return TBandPress{kind, true, false};
}

void TScissorTool::MouseDown(TToolContext& ctx) {
  // Select by Filling works at the release and has no band.
  if (ctx.Tools.Variant == svByFilling) return;
  ctx.State.Context().Mode = bmPlain;
  BandPress(ctx, PressOf(ctx));
}

void TScissorTool::MouseMove(TToolContext& ctx) {
  if (ctx.Tools.Variant != svByFilling) BandDrag(ctx);
}

void TScissorTool::MouseUp(TToolContext& ctx) {
  ctx.State.StrokeLaidNothing = true;
  if (ctx.Tools.Variant != svByFilling) {
    TBandTool::MouseUp(ctx);
    // Set again because the base release runs in between and may change it.
    ctx.State.StrokeLaidNothing = true;
    return;
  }
  // The pointer tool takes over when a layer was made; otherwise the scissor stays chosen for
  // another try.
  if (SelectAreaByFilling(ctx.View, ctx.State, ctx.Doc, ctx.Tools, ctx.Event.X, ctx.Event.Y)) {
    Host().HandBackTool(PointerTool, PointerTool);
    ctx.View.HandToPointerTool();
  }
}

void TScissorTool::Finish(TToolContext& ctx) {
  TRubberbandLayer* band = ctx.View.Band();
  if (!band) return;
  const int m = std::max(1, ctx.View.ViewMagnification());
  if (band->Kind == bkRegion) {
    // The region's extent is the bounds of its points, at the view's scale.
    int minX = 32000, minY = 32000, maxX = 0, maxY = 0;
    // The count is limited so the loop cannot index past the point arrays.
    const int n = std::clamp(band->PointCount, 0, kMaxObjectPoints);
    for (int i = 0; i < n; ++i) {
      const TPoint p = band->Points[size_t(i)];
      band->PrecisePoints[size_t(i)] = {double(p.X), double(p.Y)};
      minX = std::min(minX, p.X);
      minY = std::min(minY, p.Y);
      maxX = std::max(maxX, p.X);
      maxY = std::max(maxY, p.Y);
    }
    // Without points the bounds would still be 32000 down to 0, so the location is left alone.
    // Points (3, 4) and (9, 12) at magnification 2 give (6, 8) to (18, 24).
    if (n > 0) band->SetLocation({float(minX * m), float(minY * m), float(maxX * m), float(maxY * m)});
  } else if (band->Kind == bkRectangle) {
    const TToolState& s = ctx.State;
    const int H = ctx.View.ViewScrollX(), V = ctx.View.ViewScrollY();
    // Corners run round the box from the start point, less the scroll: (10, 10) to (30, 20) with
    // scroll (5, 0) gives (5, 10), (25, 10), (25, 20), (5, 20). An ellipse keeps its points as
    // they are.
    band->Points[0] = {s.BandStartX - H, s.BandStartY - V};
    band->Points[1] = {s.BandEndX - H, s.BandStartY - V};
    band->Points[2] = {s.BandEndX - H, s.BandEndY - V};
    band->Points[3] = {s.BandStartX - H, s.BandEndY - V};
    band->PointCount = 4;
  }
}
