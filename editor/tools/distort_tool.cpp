/*
 * The press turns the variant into a dab mode and sets the stroke's alpha, the moves draw lines
 * with both, and the release restores the intensity. A move sets neither, so it depends on the
 * press before it.
 */
#include "editor/tools/distort_tool.h"

#include "paint/distort_dab_modes.h"

// The variant numbers have gaps: 2 and 4 reach the default and give -1.
int DistortDabMode(int variant) {
  switch (variant) {
    case dvPutty:
      return bmPutty;
    case dvFishEye:
      return bmFishEye;
    case dvSwirl:
      return bmSwirl;
    case dvBulge:
      return bmBulge;
    case dvDeform:
      return bmDeform;
    default:
      return -1;
  }
}

void TDistortTool::MouseDown(TToolContext& ctx) {
  ctx.Doc.Modified = true;
  const int mode = DistortDabMode(ctx.Tools.Variant);
  // -1 is no dab mode, so an unknown variant paints plain dabs.
  ctx.State.Context().Mode = mode < 0 ? bmPlain : mode;
  ctx.State.Context().Alpha = ctx.StrokeAlpha();  // a transparent or inverted button, as every press
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  engine.ApplyBrushDab(nullptr, ctx.Event.X, ctx.Event.Y, none, ctx.State.PrimaryColor);
}

void TDistortTool::MouseMove(TToolContext& ctx) {
  const TToolState& s = ctx.State;
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  ctx.PaintStepWithSource(
      [&] { engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, ctx.Event.X, ctx.Event.Y, none, s.PrimaryColor); });
}

void TDistortTool::MouseUp(TToolContext& ctx) { ctx.State.Context().Alpha = ctx.Tools.Intensity; }
