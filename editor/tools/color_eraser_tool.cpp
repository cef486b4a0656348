/*
 * The press sets up the erase mode, similarity, transparency switch and drawing colour, and the
 * moves reuse them for lines from the band end to the pointer.
 */
#include "editor/tools/color_eraser_tool.h"

void TColorEraserTool::MouseDown(TToolContext& ctx) {
  ToolBoxState& tools = ctx.Tools;
  TToolState& s = ctx.State;
  ctx.Doc.Modified = true;
  if (s.Context().Alpha == 0 && (tools.LeftTransparent || tools.RightTransparent)) s.Context().Alpha = 255;
  ctx.Canvas().ToolStrength = tools.ColorSimilarity;
  ctx.Canvas().EraseToTransparent = false;
  // LeftTransparent wins when both flags are set; with neither, DrawColor stays as it was before
  // the press.
  if (tools.LeftTransparent) {
    s.DrawColor = s.SecondaryColor;
    ctx.Canvas().EraseToTransparent = true;
  } else if (tools.RightTransparent) {
    s.DrawColor = s.PrimaryColor;
    ctx.Canvas().EraseToTransparent = true;
  }
  s.Context().Mode = tools.Variant == evColorToColor ? bmColorErase : bmChannelErase;
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  ctx.PaintStep([&] { engine.ApplyBrushDab(nullptr, ctx.Event.X, ctx.Event.Y, none, s.DrawColor); });
}

void TColorEraserTool::MouseMove(TToolContext& ctx) {
  TToolState& s = ctx.State;
  // The gradient is off only while the line is drawn; it and the alpha are put back so the stroke
  // leaves both settings unchanged.
  const bool gradient = ctx.Canvas().GradientFill;
  const int alpha = s.Context().Alpha;
  ctx.Canvas().GradientFill = false;
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  ctx.PaintStep(
      [&] { engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, ctx.Event.X, ctx.Event.Y, none, s.DrawColor); });
  s.Context().Alpha = alpha;
  ctx.Canvas().GradientFill = gradient;
}
