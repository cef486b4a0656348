/*
 * Draws the chosen variant into the box of the finished band. Finish takes the colours, the
 * corners and the alpha from the state the press and drag left behind, then passes them to the
 * shape routines or the bevel. Star and fuzzy circle have a second path that cuts the shape out
 * instead of painting it. The two free functions each serve one case: the corners of the border
 * polygon and the circle drawn with Shift held.
 */
#include "editor/tools/circle_tool.h"

#include <QtCore/qnamespace.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "editor/tools/shape_routines.h"
#include "editor/tools/shape_steps.h"
#include "paint/brush_tips.h"
#include "paint/colors.h"
#include "platform/numeric.h"

// Adding 90 degrees starts at the bottom, because y grows downwards. A box from (0, 0) to (10, 10)
// with four corners gives (5, 10), (0, 5), (5, 0) and (10, 5). A count of zero or less gives an
// empty list.
std::vector<TPoint> BorderPolygonVertices(int x1, int y1, int x2, int y2, int count) {
  std::vector<TPoint> v;
  const int rx = int(Div(x2 - x1, 2)), ry = int(Div(y2 - y1, 2));
  for (int i = 0; i < count; ++i) {
    const double a = (360.0 / count * i + 90) * std::numbers::pi / 180;
    v.push_back({int(Round(std::cos(a) * rx)) + rx + x1, int(Round(std::sin(a) * ry)) + ry + y1});
  }
  return v;
}

void DrawSmoothEllipse(TBitmap32& canvas, int x1, int y1, int x2, int y2, int lineWidth, TColor32 fore, TColor32 back) {
  // A band may be dragged in any direction; ordering the corners keeps the bitmap sizes below from
  // going negative.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The double-size drawing is inset by half the line width to make room for the thick outline: a
  // width of 4 moves each side in by 2.
  const int w = 2 * (x2 - x1), h = 2 * (y2 - y1), g = lineWidth / 2;
  // A flat box has nothing to smooth (and nothing to scale down from).
  if (w < 1 || h < 1) return;
  TShapeRoutines& r = ShapeRoutines();
  TBitmap32 big(w, h);
  big.Clear(0xFF000000);
  big.Hollow = canvas.Hollow;
  r.DrawCircleShape(big, g, g, w - g, h - g, lineWidth + 1, clWhite, clWhite, 255);
  // The coverage mask at the box's size: faint ringing of the kernel is cut away.
  TBitmap32 mask(x2 - x1 + 1, y2 - y1 + 1);
  r.Resample(mask, big);
  for (int i = 0, n = mask.Width() * mask.Height(); i < n; ++i) {
    TColor32& p = mask.Bits()[i];
    // A red value of 7 becomes 0 while 128 stays. The alpha is then forced to opaque, so only the
    // colour carries the coverage.
    if (RedOf(p) < 10) p = 0;
    p |= 0xFF000000u;
  }
  // The canvas under the box, doubled in size, replaces the white ellipse. The second ellipse is
  // drawn over it, so scaling down mixes edge pixels with the real background and not with black.
  big.DrawStretched({0, 0, w, h}, {x1, y1, x2, y2}, &canvas);
  big.Hollow = canvas.Hollow;
  r.DrawCircleShape(big, g, g, w - g - 1, h - g - 1, lineWidth + 1, Color32ToWinColor(back), Color32ToWinColor(fore),
                    255);
  TBitmap32 result(mask.Width(), mask.Height());
  r.Resample(result, big);
  // The mask's intensity becomes the alpha of each result pixel, so the blend onto the canvas
  // follows the ellipse's coverage.
  for (int i = 0, n = result.Width() * result.Height(); i < n; ++i)
    result.Bits()[i] = (result.Bits()[i] & 0x00FFFFFFu) | (TColor32(TipIntensity(mask.Bits()[i])) << 24);
  result.DrawMode = dmBlend;
  canvas.DrawAt(x1, y1, &result);
}

void TCircleTool::Finish(TToolContext& ctx) {
  TBitmap32& canvas = ctx.Canvas();
  const ToolBoxState& tools = ctx.Tools;
  TShapeRoutines& r = ShapeRoutines();
  const TReleaseColors c = ReleaseColors(ctx.State);
  const TBandEnds e = EndsOf(ctx.State);
  const int alpha = ctx.StrokeAlpha();
  ctx.State.Context().Alpha = alpha;
  const bool cut = tools.FillAlpha == 0;
  switch (tools.Variant) {
    case cvCircle:
      if (ctx.Event.Shift & Qt::ShiftModifier) {
        DrawSmoothEllipse(canvas, e.X1, e.Y1, e.X2, e.Y2, tools.LineWidth, c.Fore, c.Back);
      } else {
        SetBevelFields(canvas, tools, 9);
        DrawToolBevel(ctx, c.Back, c.Fore, alpha);
      }
      break;
    case cvPolygon:
      r.DrawPolygonShape(canvas, e.X1, e.Y1, e.X2, e.Y2, c.Back, c.Fore, tools.Sides, tools.Intensity, 0);
      break;
    case cvStar:
      // For the cut the shape goes onto a copy in opaque black at 255, so the stroke's colours and
      // the tool's intensity play no part in it.
      if (cut)
        CutShape(ctx, [&](TBitmap32& copy) {
          r.DrawStarShape(copy, e.X1, e.Y1, e.X2, e.Y2, 0xFF000000, 0xFF000000, tools.Sides, tools.RadiusPercent, 255);
        });
      else
        r.DrawStarShape(canvas, e.X1, e.Y1, e.X2, e.Y2, c.Back, c.Fore, tools.Sides, tools.RadiusPercent,
                        tools.Intensity);
      break;
    case cvFuzzyCircle:
      if (cut)
        CutShape(ctx, [&](TBitmap32& copy) {
          r.DrawFuzzyEllipse(copy, e.X1, e.Y1, e.X2, e.Y2, 0xFF000000, 0xFF000000, tools.FadeStyle, false, 255);
        });
      else
        r.DrawFuzzyEllipse(canvas, e.X1, e.Y1, e.X2, e.Y2, c.Back, c.Fore, tools.FadeStyle, false, alpha);
      break;
    case cvBorderPolygon: {
      if (!tools.Hollow) {
        SetBevelFields(canvas, tools, 15);
        // With the line width at 0 and the back colour passed twice, the bevel lays just the
        // inside. The width belongs to the canvas, so it is put back before the border is drawn.
        const uint16_t width = canvas.linewidth;
        canvas.linewidth = 0;
        DrawToolBevel(ctx, c.Back, c.Back, alpha);
        canvas.linewidth = width;
      }
      const std::vector<TPoint> v = BorderPolygonVertices(e.X1, e.Y1, e.X2, e.Y2, tools.PolyCount);
      TBrushEngine engine = ctx.Engine();
      for (size_t i = 0; i < v.size(); ++i) {
        // The remainder closes the outline: with five corners the last edge runs from corner 4 to
        // corner 0.
        const TPoint a = v[i], b = v[(i + 1) % v.size()];
        r.BrushStrokeLine(engine, a.X, a.Y, b.X, b.Y, c.Fore);
      }
      break;
    }
    default:
      break;
  }
}
