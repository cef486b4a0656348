/*
 * Turns a finished line drag into its picture according to the chosen variant. Finish reads the
 * band's two ends and the release colours, puts the stroke's intensity into the shared drawing
 * context, and then draws a brush line, an arrow or a gradient line. The curve is the exception:
 * it puts nothing on the canvas but reshapes the rubber band, which KeepsBand leaves alive for
 * later bending.
 */
#include "editor/tools/line_tool.h"

#include <QtCore/qnamespace.h>

#include "editor/tools/shape_routines.h"
#include "editor/tools/shape_steps.h"
#include "paint/colors.h"
#include "paint/rubberband_layer.h"

TPoint ShadowOffset(int direction, int d) {
  // Entry 0 is a filler so that directions 1 to 8 index the table directly: direction 5 at depth 3
  // gives (3, 3), direction 1 gives (-3, 0).
  static const TPoint kSteps[9] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  if (direction < 1 || direction > 8) return {0, 0};
  return {kSteps[direction].X * d, kSteps[direction].Y * d};
}

int ArrowDirectionOf(int choice, int x1, int y1, int x2, int y2) {
  // With choice 3, a drag to the left, or straight up, gives 0 and the rest give 1: (10, 5) to (4,
  // 9) is 0. A click without a drag has equal ends and gives 1.
  if (choice != 3) return choice;
  return (x2 < x1 || (x2 == x1 && y2 < y1)) ? 0 : 1;
}

namespace {

// The curve's colour: the paper shows through a transparent or inverted button's curve.
TColor CurveColor(const TToolContext& ctx, TColor32 fore) {
  // The flags are looked up for the button that began the stroke, as each button has its own
  // transparent and inverted choice.
  const bool right = ctx.State.PressButton == Qt::RightButton;
  const ToolBoxState& t = ctx.Tools;
  const bool special = right ? (t.RightTransparent || t.RightInverted) : (t.LeftTransparent || t.LeftInverted);
  return Color32ToWinColor(special ? t.PaperColor : fore);
}

}  // namespace

void TLineTool::Finish(TToolContext& ctx) {
  TBitmap32& canvas = ctx.Canvas();
  const ToolBoxState& tools = ctx.Tools;
  TShapeRoutines& r = ShapeRoutines();
  const TReleaseColors c = ReleaseColors(ctx.State);
  const TBandEnds e = EndsOf(ctx.State);
  TDrawContext& dab = ctx.State.Context();
  dab.Alpha = ctx.StrokeAlpha();
  switch (tools.Variant) {
    case lvLine: {
      TBrushEngine engine = ctx.Engine();
      const TPoint d = ShadowOffset(canvas.ShadowDirection, canvas.ShadowOffset);
      // The shadow goes down first so that the line covers it. It borrows the shared context's
      // Alpha at 50, which must be put back before the line itself is drawn.
      if (canvas.ShadowDirection >= 1 && canvas.ShadowDirection <= 8) {
        const int alpha = dab.Alpha;
        dab.Alpha = 50;
        r.BrushStrokeLine(engine, e.X1 + d.X, e.Y1 + d.Y, e.X2 + d.X, e.Y2 + d.Y, 0xFF000000);
        dab.Alpha = alpha;
      }
      r.BrushStrokeLine(engine, e.X1, e.Y1, e.X2, e.Y2, c.Fore);
      break;
    }
    case lvArrow: {
      // DrawArrowLine is given the ends, colour and width; the arrowhead choices travel through
      // these canvas fields, so they are set before the call.
      canvas.JustArrowhead = tools.JustArrowhead;
      canvas.ButtonStyle = 0;
      canvas.SetArrowDirection(uint8_t(ArrowDirectionOf(tools.ArrowDirection, e.X1, e.Y1, e.X2, e.Y2)));
      TBrushEngine engine = ctx.Engine();
      r.DrawArrowLine(engine, {e.X1, e.Y1}, {e.X2, e.Y2}, c.Fore, tools.LineWidth);
      break;
    }
    case lvCurvedLine:
      if (TRubberbandLayer* band = ctx.View.Band()) {
        band->Kind = bkCurve;
        band->SetDrawColor(CurveColor(ctx, c.Fore));
        band->PenWidth = tools.LineWidth;
        band->ScrollX = ctx.View.ViewScrollX();
        band->ScrollY = ctx.View.ViewScrollY();
        band->Zoom = band->PrevZoom = float(ctx.View.ViewMagnification());
        band->PointCount = 4;
        // The ends are the first and last points, and the box's other two corners are the middle
        // ones: (0, 0) to (10, 6) gives (0, 0), (0, 6), (10, 0), (10, 6). The three point arrays
        // start out equal.
        const TPoint points[4] = {{e.X1, e.Y1}, {e.X1, e.Y2}, {e.X2, e.Y1}, {e.X2, e.Y2}};
        for (size_t i = 0; i < 4; ++i) {
          band->Points[i] = band->SavedPoints[i] = points[i];
          band->PrecisePoints[i] = {double(points[i].X), double(points[i].Y)};
        }
      }
      break;
    case lvGradientLine:
      FillStyledOutline(ctx, [&](TBitmap32& mask) {
        // The line is drawn white into the mask that FillStyledOutline supplies, not into the
        // canvas.
        r.DrawGdiLine(mask, {e.X1, e.Y1, e.X2, e.Y2}, clWhite, tools.LineWidth);
      });
      break;
    default:
      break;
  }
}
