/*
 * Lays brush paint along the pointer's path. TBrushTool fixes the order: a press sets up the
 * stroke and paints one dab, a move paints a line from the previous point, and both paint inside
 * ctx.PaintStep. TPaintBrushTool fills in the steps, sending Oil and Water Color to the routines
 * that blend with the source and the rest to plain stamping.
 */
#include "editor/tools/brush_tool.h"

namespace {

bool BlendsWithSource(int variant) { return variant == bvOil || variant == bvWaterColor; }

}  // namespace

void TBrushTool::MouseDown(TToolContext& ctx) {
  ctx.Doc.Modified = true;
  // The variant's drawn tip, when the brush was made before the variant was chosen.
  if (ctx.State.ToolBrushChanged(ctx.Tools)) ctx.State.MakeToolBrush(ctx.Tools);
  // Has to come before the first dab, or the source copy would already contain this stroke's
  // paint.
  Prepare(ctx);
  ctx.State.Context().Alpha = ctx.StrokeAlpha();
  TBrushEngine engine = ctx.Engine();
  ctx.PaintStep([&] { Dab(ctx, engine); });
}

void TBrushTool::MouseMove(TToolContext& ctx) {
  TBrushEngine engine = ctx.Engine();
  ctx.PaintStep([&] { Line(ctx, engine); });
}

void TPaintBrushTool::Prepare(TToolContext& ctx) {
  TDrawContext& dab = ctx.State.Context();
  const int variant = ctx.Tools.Variant;
  if (BlendsWithSource(variant)) ctx.State.CopyCanvasToSource();
  if (variant == bvOil) {
    dab.Mode = bmOil;
    ctx.Canvas().RandomRotate = true;
  } else {
    // Set on each press, so a mode left by an earlier stroke does not carry over.
    dab.Mode = variant == bvWaterColor ? bmWaterColor : bmPlain;
  }
}

void TPaintBrushTool::Dab(TToolContext& ctx, TBrushEngine& engine) {
  const TToolEvent& e = ctx.Event;
  TDabRect none;
  if (BlendsWithSource(ctx.Tools.Variant))
    engine.ApplyBrushDab(nullptr, e.X, e.Y, none, ctx.State.DrawColor);
  else
    engine.StampBrush(e.X, e.Y, ctx.State.DrawColor);
}

void TPaintBrushTool::Line(TToolContext& ctx, TBrushEngine& engine) {
  const TToolState& s = ctx.State;
  const TToolEvent& e = ctx.Event;
  TDabRect none;
  if (BlendsWithSource(ctx.Tools.Variant))
    engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, e.X, e.Y, none, s.DrawColor);
  else
    engine.StampBrushLine(s.BandEndX, s.BandEndY, e.X, e.Y, s.DrawColor);
}
