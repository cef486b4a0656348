/*
 * Sets up a textured, randomly turned tip at the press and stamps it along the drag. Prepare
 * copies the canvas to the source and adjusts the tip for thin widths; Dab and Line then use that
 * tip.
 */
#include "editor/tools/pencil_tool.h"

void TPencilTool::Prepare(TToolContext& ctx) {
  TToolState& s = ctx.State;
  const int variant = ctx.Tools.Variant;
  const int lw = ctx.Tools.LineWidth;
  s.CopyCanvasToSource();
  s.Context().Mode = bmPlain;
  ctx.Canvas().RandomRotate = true;
  // Marks both tip bitmaps alike, so they stay in step.
  auto mark = [&](int x, int y, TColor32 c) {
    s.CursorTip.SetPixelS(x, y, c);
    s.Tip().SetPixelS(x, y, c);
  };
  if ((variant == bvChalk && lw < 2) || (variant != bvChalk && lw < 3)) {
    ctx.Canvas().RandomRotate = false;
    mark(0, 0, 0xFFFFFFFF);
    // Chalk never gets here, since it enters this branch below width 2.
    if (lw > 1) {
      ctx.Canvas().RandomRotate = true;
      mark(1, 1, 0xFF808080);
    }
  } else if (variant == bvPencil && lw == 4) {
    mark(2, 2, 0xFF808080);
  }
}

void TPencilTool::Dab(TToolContext& ctx, TBrushEngine& engine) {
  engine.StampBrush(ctx.Event.X, ctx.Event.Y, ctx.State.DrawColor);
}

void TPencilTool::Line(TToolContext& ctx, TBrushEngine& engine) {
  const TToolState& s = ctx.State;
  engine.StampBrushLine(s.BandEndX, s.BandEndY, ctx.Event.X, ctx.Event.Y, s.DrawColor);
}
