#include "editor/tools/pencil_tool.h"

void TPencilTool::Prepare(TToolContext& ctx) {
  TToolState& s = ctx.State;
  const int variant = ctx.Tools.Variant;
  const int lw = ctx.Tools.LineWidth;
  s.Context.Source = ctx.Doc.Canvas;
  s.Context.Source.OnChange = nullptr;
  s.Context.Mode = bmPlain;
  s.DabSettings.RandomRotate = true;
  auto mark = [&](int x, int y, TColor32 c) {
    s.CursorTip.SetPixelS(x, y, c);
    s.Context.Tip.SetPixelS(x, y, c);
  };
  if ((variant == bvChalk && lw < 2) || (variant != bvChalk && lw < 3)) {
    s.DabSettings.RandomRotate = false;
    mark(0, 0, 0xFFFFFFFF);
    if (lw > 1) {
      s.DabSettings.RandomRotate = true;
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
