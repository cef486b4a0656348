/*
 * Reads one canvas pixel and stores it as the paper, secondary or primary colour, telling the host
 * about the last two.
 */
#include "editor/tools/color_pick_tool.h"

#include <QtCore/qnamespace.h>

void TColorPickTool::MouseDown(TToolContext& ctx) {
  ToolBoxState& t = ctx.Tools;
  TToolState& s = ctx.State;
  const TColor32 pixel = ctx.Doc.Canvas.PixelS(ctx.Event.X, ctx.Event.Y);
  if (t.Tool == NeedleTool && t.Variant != 0) {
    t.PaperColor = pixel;
  } else if (ctx.Event.Button == Qt::RightButton) {
    // The alpha is forced to 255, so 0x80112233 is stored as 0xFF112233.
    s.SecondaryColor = pixel | 0xFF000000u;
    ctx.Host.SetCurrentColor(1, s.SecondaryColor);
  } else {
    s.PrimaryColor = pixel | 0xFF000000u;
    s.PrimaryColorIndex = ctx.Doc.DocPalette.NearestIndex(s.PrimaryColor);
    ctx.Host.SetCurrentColor(0, s.PrimaryColor);
  }
  if (ctx.Event.AlphaTabShown) t.Intensity = AlphaOf(pixel);
}
