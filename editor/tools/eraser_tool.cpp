/*
 * Press and move both erase through EraseStep, which wraps a dab or a line in temporary brush
 * settings.
 */
#include "editor/tools/eraser_tool.h"

namespace {

// Runs an erasing step with a zero alpha and without the gradient, both restored afterwards.
template <typename Step>
void EraseStep(TToolContext& ctx, Step&& step) {
  TToolState& s = ctx.State;
  const bool gradient = ctx.Canvas().GradientFill;
  const int alpha = s.Context().Alpha;
  ctx.Canvas().GradientFill = false;
  ctx.PaintStep([&] {
    // Set inside the step, so the zero alpha is in force right when the dab is drawn, whatever
    // PaintStep does before calling it.
    s.Context().Alpha = 0;
    step();
  });
  s.Context().Alpha = alpha;
  ctx.Canvas().GradientFill = gradient;
}

}  // namespace

void TEraserTool::MouseDown(TToolContext& ctx) {
  ctx.Doc.Modified = true;
  ctx.State.Context().Mode = bmPlain;
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  // The mask clears the alpha byte and keeps the RGB: 0xFFAABBCC becomes 0x00AABBCC.
  EraseStep(ctx,
            [&] { engine.ApplyBrushDab(nullptr, ctx.Event.X, ctx.Event.Y, none, ctx.Tools.PaperColor & 0x00FFFFFFu); });
}

void TEraserTool::MouseMove(TToolContext& ctx) {
  const TToolState& s = ctx.State;
  TBrushEngine engine = ctx.Engine();
  TDabRect none;
  EraseStep(ctx, [&] {
    engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, ctx.Event.X, ctx.Event.Y, none,
                           ctx.Tools.PaperColor & 0x00FFFFFFu);
  });
}
