#include "editor/tools/color_extractor_tool.h"

#include "editor/tools/tool_table.h"

void TColorExtractorTool::MouseDown(TToolContext& ctx) {
  if (ctx.Tools.Variant != nvHotSpot) {
    ColorPickTool().MouseDown(ctx);
    return;
  }
  const int x = ctx.Event.X, y = ctx.Event.Y;
  // Only the image shown takes the hot spot; the others of a multi-image cursor keep theirs.
  if (tMultiRec* image = ctx.Doc.Current()) {
    image->HotSpotX = x;
    image->HotSpotY = y;
  }
  ctx.Doc.HotSpotX = x;
  ctx.Doc.HotSpotY = y;
  ctx.View.FlashPixel(x, y);
  ctx.Doc.Modified = true;
}
