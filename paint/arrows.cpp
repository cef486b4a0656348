// The Line tool's arrows: heads drawn as antialiased polygons, shafts as brush strokes, and
// their drop shadows.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "paint/polygon32.h"
#include "paint/strokes.h"

namespace {

// The head's corners as a polygon. The fill samples pixel areas, so its corners sit on pixel
// centres; the fixed-point pen already puts a whole-pixel point on its pixel.
TPolygon32 HeadPolygon(const TPoint (&pts)[3], TPoint offset, bool pixelCentres) {
  TPolygon32 poly;
  poly.Antialiased = true;
  poly.FillMode = TPolyFillMode::pfAlternate;
  const TFixed half = pixelCentres ? 0x8000 : 0;
  for (const TPoint& p : pts) poly.Add(IntToFixed(p.X + offset.X) + half, IntToFixed(p.Y + offset.Y) + half);
  return poly;
}

TPoint ShadowStep(int direction, int d) {
  switch (direction) {
    case 1:
      return {-d, 0};
    case 2:
      return {d, 0};
    case 3:
      return {0, -d};
    case 4:
      return {0, d};
    case 5:
      return {d, d};
    case 6:
      return {-d, d};
    case 7:
      return {d, -d};
    case 8:
      return {-d, -d};
    default:
      return {0, 0};
  }
}

TColor32 WithAlpha(TColor32 c, int alpha) { return (c & 0x00FFFFFFu) | (TColor32(alpha & 255) << 24); }

}  // namespace

int ArrowLineOctant(TPoint start, TPoint end) {
  if (start.Y == end.Y && end.X > start.X) return 0;
  if (start.Y == end.Y && end.X < start.X) return 3;
  if (start.X == end.X) return end.Y > start.Y ? 4 : 5;
  const bool sameWay = (end.X > start.X) == (end.Y > start.Y);
  return sameWay ? 1 : 2;
}

void DrawArrowLine(TBrushEngine& engine, TBitmap32* dst, TPoint start, int width, TColor32 color, TPoint end) {
  TBitmap32& image = engine.Image();
  if (width == 0) width = 1;
  const int xmin = std::min(start.X, end.X), xmax = std::max(start.X, end.X);
  const int ymin = std::min(start.Y, end.Y), ymax = std::max(start.Y, end.Y);
  int octant = ArrowLineOctant(start, end);
  // The line tool's styles force a direction whichever way the user dragged.
  static const int kForced[] = {0, 3, 4, 5, 1, 2};
  if (image.ButtonStyle >= 1 && image.ButtonStyle <= 6) octant = kForced[image.ButtonStyle - 1];
  image.LineOctant = uint8_t(octant);
  // The two ends of the line by class: the head end of the first head and the far end.
  static const TPoint kNone{};
  TPoint a = kNone, b = kNone;
  switch (octant) {
    case 0:
      a = {xmin, ymin}, b = {xmax, ymin};
      break;
    case 1:
      a = {xmin, ymin}, b = {xmax, ymax};
      break;
    case 2:
      a = {xmin, ymax}, b = {xmax, ymin};
      break;
    case 3:
      a = {xmin, ymax}, b = {xmax, ymax};
      break;
    case 4:
      a = {xmin, ymin}, b = {xmin, ymax};
      break;
    default:
      a = {xmax, ymin}, b = {xmax, ymax};
      break;
  }
  if (image.ArrowDirection == 0 || image.ArrowDirection == 2) DrawArrowHead(engine, dst, a, width, color, false, a, b);
  if (image.ArrowDirection == 1 || image.ArrowDirection == 2) DrawArrowHead(engine, dst, a, width, color, true, b, b);
}

void DrawArrowHead(TBrushEngine& engine, TBitmap32* dst, TPoint p0, int width, TColor32 color, bool reverse, TPoint tip,
                   TPoint p1) {
  TBitmap32& image = engine.Image();
  TBitmap32& target = dst ? *dst : image;
  if (width == 0) width = 1;
  // Lines along the right or bottom edge of the drag box sit one pixel inside it.
  if (image.LineOctant == 5) {
    --p0.X;
    --tip.X;
    --p1.X;
  } else if (image.LineOctant == 3) {
    --p0.Y;
    --tip.Y;
    --p1.Y;
  }
  const double hw = double(width) * image.ArrowThickness;
  const double hl = hw * image.ArrowLength;
  const double r = std::sqrt(hw * hw / 4 + hl * hl);
  double theta = p1.X != p0.X ? std::atan(double(p1.Y - p0.Y) / double(p1.X - p0.X)) : std::numbers::pi / 2;
  const double phi = std::atan(hw / hl / 2);
  if (reverse) theta -= std::numbers::pi;

  image.ArrowBase = tip;
  image.ArrowWings[0] = {tip.X + int(std::lround(r * std::cos(theta + phi))),
                         tip.Y + int(std::lround(r * std::sin(theta + phi)))};
  image.ArrowWings[1] = {tip.X + int(std::lround(r * std::cos(theta - phi))),
                         tip.Y + int(std::lround(r * std::sin(theta - phi)))};
  const TPoint mid{(image.ArrowWings[0].X + image.ArrowWings[1].X) / 2,
                   (image.ArrowWings[0].Y + image.ArrowWings[1].Y) / 2};
  // The shaft ends at the head's base; a two-headed shaft runs from base to base.
  if (image.ArrowDirection == 0) {
    p0 = mid;
  } else {
    p1 = mid;
    if (image.ArrowDirection == 2) {
      if (reverse) {
        p0 = {image.MarkX, image.MarkY};
      } else {
        image.MarkX = mid.X;
        image.MarkY = mid.Y;
      }
    }
  }
  const TPoint head[3] = {image.ArrowBase, image.ArrowWings[0], image.ArrowWings[1]};
  TDrawContext& ctx = engine.Context();

  if (image.ShadowDirection > 0) {
    const TPoint s = ShadowStep(image.ShadowDirection, image.ShadowOffset);
    if (!image.JustArrowhead) {
      const int savedAlpha = ctx.Alpha;
      ctx.Alpha = 50;
      // The second head of a two-headed arrow lays its shaft in a near-black that the first
      // shadow's dabs do not darken twice.
      const TColor32 shade = image.ArrowDirection == 2 && reverse ? 0x00000006u : 0xFF000000u;
      TDabRect none;
      TBrushEngine onTarget(target, engine);
      try {
        onTarget.BrushStrokeLine(dst, p0.X + s.X, p0.Y + s.Y, p1.X + s.X, p1.Y + s.Y, none, shade);
      } catch (...) {
        ctx.Alpha = savedAlpha;
        throw;
      }
      ctx.Alpha = savedAlpha;
    }
    if (image.ShadowDirection <= 8) {
      HeadPolygon(head, s, true).Draw(target, WithAlpha(image.ShadowColor, image.ShadowAlpha));
      target.NotifyChange();
    }
  }
  if (!image.JustArrowhead) {
    TDabRect none;
    engine.BrushStrokeLine(dst, p0.X, p0.Y, p1.X, p1.Y, none, color);
  }
  const TColor32 headColor = WithAlpha(color, ctx.Alpha);
  if (AlphaOf(headColor) > 0) HeadPolygon(head, {}, true).Draw(target, headColor);
  HeadPolygon(head, {}, false).DrawOutline(target, headColor);
  target.NotifyChange();
}
