/*
 * Draws the box shape chosen for the Rectangle tool when its band is released. Finish collects
 * colours, ends and intensity, then picks a routine by variant; several routines also read
 * settings placed on the canvas beforehand, so those assignments must stay ahead of the calls. The
 * bordered variant has its own helper, which lays a filled body under brushed sides.
 */
#include "editor/tools/rectangle_tool.h"

#include "editor/tools/shape_routines.h"
#include "editor/tools/shape_steps.h"
#include "paint/colors.h"

namespace {

void BorderRectangle(TToolContext& ctx, const TReleaseColors& c, int alpha) {
  TShapeRoutines& r = ShapeRoutines();
  const TBandEnds e = EndsOf(ctx.State);
  // The first corner is repeated at the end so that side i can run from corner i to i + 1 for all
  // four sides.
  const TPoint corners[5] = {{e.X1, e.Y1}, {e.X2, e.Y1}, {e.X2, e.Y2}, {e.X1, e.Y2}, {e.X1, e.Y1}};
  if (ctx.Tools.LineWidth > 1 || ctx.Tools.BrushEdge == 255) {
    if (!ctx.Tools.Hollow) {
      // The body uses the back colour for both colour arguments and is drawn before the sides,
      // which then lie over its edge. A hollow box skips it.
      SetBevelFields(ctx.Canvas(), ctx.Tools, 1);
      DrawToolBevel(ctx, c.Back, c.Back, alpha);
    }
    TBrushEngine engine = ctx.Engine();
    r.BrushStrokeLine(engine, e.X1, e.Y1, e.X2, e.Y1, c.Fore);
    r.BrushStrokeLine(engine, e.X2, e.Y1, e.X2, e.Y2, c.Fore);
    r.BrushStrokeLine(engine, e.X2, e.Y2, e.X1, e.Y2, c.Fore);
    r.BrushStrokeLine(engine, e.X1, e.Y1, e.X1, e.Y2, c.Fore);
    return;
  }
  // A one-pixel soft border is drawn as four smooth sides, each with its last point.
  for (int i = 0; i < 4; ++i)
    r.DrawBlendedLine(ctx.Canvas(), corners[i].X, corners[i].Y, corners[i + 1].X, corners[i + 1].Y, c.Fore, true);
}

}  // namespace

void TRectangleTool::Finish(TToolContext& ctx) {
  TBitmap32& canvas = ctx.Canvas();
  const ToolBoxState& tools = ctx.Tools;
  TShapeRoutines& r = ShapeRoutines();
  const TReleaseColors c = ReleaseColors(ctx.State);
  const TBandEnds e = EndsOf(ctx.State);
  const int alpha = ctx.StrokeAlpha();
  // Brush strokes are given no intensity argument, so it is also left in the drawing context.
  ctx.State.Context().Alpha = alpha;
  switch (tools.Variant) {
    case rvRectangle:
      SetBevelFields(canvas, tools, 1);
      DrawToolBevel(ctx, c.Back, c.Fore, alpha);
      break;
    case rvRoundedRectangle:
      canvas.CornerRadius = tools.RoundRect;
      // The far edges are passed one pixel further, so ends 10 and 20 go in as 10 and 21; the
      // other shapes here get the ends unchanged.
      r.DrawRoundRectShape(canvas, e.X1, e.Y1, e.X2 + 1, e.Y2 + 1, tools.LineWidth, Color32ToWinColor(c.Back),
                           Color32ToWinColor(c.Fore), alpha);
      ctx.View.ViewChanged();
      break;
    case rv3DShapes: {
      const int style = tools.Style3D;
      canvas.ButtonStyle = style;
      canvas.ShadeAmount = tools.ShadeValue;
      // Styles above 8 are bevels numbered from 1, so style 10 is bevel 2. Lower styles draw a
      // button, or at intensity 0 just bevel the area, a call that takes no colours.
      if (style > 8) {
        SetBevelFields(canvas, tools, style - 8);
        DrawToolBevel(ctx, c.Back, c.Fore, alpha);
      } else if (alpha != 0) {
        r.Draw3DButton(canvas, e.X1, e.Y1, e.X2, e.Y2, c.Back, c.Fore, alpha);
      } else {
        r.BevelArea(canvas, e.X1, e.Y1, e.X2, e.Y2);
      }
      break;
    }
    case rvFuzzyRectangle:
      r.DrawFuzzyRectangle(canvas, e.X1, e.Y1, e.X2, e.Y2, c.Fore, c.Back, tools.FadeStyle, alpha);
      break;
    case rvBorderRectangle:
      BorderRectangle(ctx, c, alpha);
      break;
    case rvGradientRectangle:
      FillStyledOutline(ctx, [&](TBitmap32& mask) {
        // The mask is drawn at the full 255, not at the stroke's intensity.
        r.DrawRectangleShape(mask, e.X1, e.Y1, e.X2, e.Y2, tools.LineWidth, clBlack, 0xFFFFFF, 255);
      });
      break;
    default:
      break;
  }
}
