// The shape tools: ellipse, regular polygon, star, rectangle, rounded rectangle and the point
// path of freehand objects. Each one orders its corners, casts the drop shadow, draws either
// through the device canvas (opaque, Alpha 255) or as antialiased polygons and mixed pixels
// (translucent), then lays the gradient or texture over the shape.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "paint/polygon32.h"
#include "paint/region.h"
#include "paint/transfer.h"

namespace {

// Corners given right to left or bottom to top draw the same shape.
void OrderCorners(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

// Point k of n on the ellipse of the box (left, top, w, h), from the right-hand middle,
// clockwise on screen, the first at `startAngle` degrees.
std::vector<TPoint> EllipseLayout(int n, int left, int top, int w, int h, double startAngle) {
  std::vector<TPoint> pts;
  pts.reserve(static_cast<size_t>(std::max(0, n)) + 2);
  for (int k = 0; k < n; ++k) {
    const double theta = (360.0 / n * k + startAngle) * M_PI / 180;
    pts.push_back({static_cast<int>(std::lround(std::cos(theta) * (w / 2))) + w / 2 + left,
                   static_cast<int>(std::lround(std::sin(theta) * (h / 2))) + h / 2 + top});
  }
  return pts;
}

// Copies of the first two points go on the end, so outlines close.
std::vector<TPoint> Closed(std::vector<TPoint> pts) {
  if (pts.size() >= 2) {
    const TPoint a = pts[0], b = pts[1];
    pts.push_back(a);
    pts.push_back(b);
  }
  return pts;
}

TPolygon32 PolygonOf(const std::vector<TPoint>& pts, TPolyFillMode mode, TPoint offset = {}) {
  TPolygon32 poly;
  poly.FillMode = mode;
  for (TPoint p : pts) poly.Add(FixedPoint(p.X + offset.X, p.Y + offset.Y));
  return poly;
}

void FillGrownOutline(TBitmap32& b, const TPolygon32& poly, double halfWidth, float sharpness, TColor32 color) {
  poly.Outline().Grow(Fixed(static_cast<float>(halfWidth)), sharpness).Draw(b, color);
}

// Mixing a into b with weight w (0..255) through the blending layer: the result is opaque.
TColor32 Mix(TColor32 a, TColor32 b, int w) { return BlendReg(Color32WithAlpha(a, w), b); }

TColor32 Lighten(TColor32 c, int k) {
  auto ch = [k](int v) { return static_cast<uint8_t>(std::clamp(v + k, 0, 255)); };
  return MakeColor32(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)), AlphaOf(c));
}

// The shadow colour and the step, or nothing when no shadow is cast (direction 0, or above
// 8, which casts an empty shadow).
std::optional<TPoint> ShadowShift(const TBitmap32& b) {
  if (b.ShadowDirection < 1 || b.ShadowDirection > 8) return std::nullopt;
  return ShadowStep(b.ShadowDirection, b.ShadowOffset);
}

TColor32 ShadowPaint(const TBitmap32& b) { return Color32WithAlpha(b.ShadowColor, b.ShadowAlpha); }

// A hollow shape casts the ring of its grown outline, a solid one its whole area.
void CastShadow(TBitmap32& b, const TPolygon32& shadow, bool ring, int halfWidth, float sharpness) {
  if (ring)
    FillGrownOutline(b, shadow, halfWidth, sharpness, ShadowPaint(b));
  else
    shadow.Draw(b, ShadowPaint(b));
}

bool GradientActive(const TBitmap32& b) { return b.GradientFill && b.Texture && b.Texture->GradientStyle > 0; }

// Renders the gradient into Texture, sized to the box.
void RenderGradient(TBitmap32& b, int w, int h, TColor outline, TColor fill) {
  TBitmap32& t = *b.Texture;
  if (t.Width() != w || t.Height() != h) t.SetSize(w, h);
  if (t.Empty()) return;
  t.FillGradient(t, outline, fill, t.GradientCenterX * w / 100, t.GradientCenterY * h / 100);
}

// Texture's pixels onto the surface at (x, y), inside the region when there is one.
void CopyTexture(TBitmap32& b, int x, int y, const TRegion* region) {
  const TBitmap32& t = *b.Texture;
  for (int j = 0; j < t.Height(); ++j)
    for (int i = 0; i < t.Width(); ++i)
      if (!region || region->Contains(x + i, y + j)) b.SetPixelS(x + i, y + j, t.Pixel(i, j));
}

// The gradient over the shape: Alpha 0 uses it as a light map, 255 copies it, any other value
// mixes it in. An empty region (a degenerate box) does not clip.
void GradientOverlay(TBitmap32& b, int x, int y, const TRegion* region, int alpha) {
  if (region && region->IsEmpty()) region = nullptr;
  const TBitmap32& t = *b.Texture;
  for (int j = 0; j < t.Height(); ++j)
    for (int i = 0; i < t.Width(); ++i) {
      const int px = x + i, py = y + j;
      if (px < 0 || py < 0 || px >= b.Width() || py >= b.Height()) continue;
      if (region && !region->Contains(px, py)) continue;
      const TColor32 g = t.Pixel(i, j);
      TColor32& d = *b.PixelAddress(px, py);
      if (alpha == 0)
        d = Lighten(d, Intensity(g) - 128);
      else if (alpha == 255)
        d = g;
      else
        d = Mix(g, d, alpha);
    }
}

// Mixes the colour into every pixel of the box (inclusive) inside the region, moved by the
// offset; only the part that lands on the surface is visited.
void MixRegion(TBitmap32& b, const TRegion& region, const TRect& box, TColor32 color, int alpha, TPoint offset = {}) {
  const int top = std::max(box.Top, -offset.Y), bottom = std::min(box.Bottom, b.Height() - 1 - offset.Y);
  const int left = std::max(box.Left, -offset.X), right = std::min(box.Right, b.Width() - 1 - offset.X);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (region.Contains(x, y)) {
        TColor32& d = *b.PixelAddress(x + offset.X, y + offset.Y);
        d = Mix(color, d, alpha);
      }
}

// The device canvas of the opaque path: pen in the outline colour and width, brush in the fill
// colour (clear for hollow shapes).
struct DeviceCanvas {
  TBitmap32Target target;
  TCanvas c;
  DeviceCanvas(TBitmap32& b, int width, TColor fill, TColor outline) : target(b), c(target) {
    c.Pen.Color = outline;
    c.Pen.Width = std::max(1, width);
    c.Pen.Style = psSolid;
    c.Brush.Color = fill;
    c.Brush.Style = b.Hollow ? bsClear : bsSolid;
  }
};

// The overlay shared by the polygon and the star.
void PolygonOverlay(TBitmap32& b, int x1, int y1, int x2, int y2, const TRegion& region, TColor32 fill,
                    TColor32 outline, int alpha) {
  const bool gradient = GradientActive(b);
  if (!(b.TextureFill || (gradient && alpha != 255)) || !b.Texture || x2 - x1 < 3 || y2 - y1 < 3) return;
  if (gradient) {
    RenderGradient(b, x2 - x1, y2 - y1, Color32ToWinColor(outline), Color32ToWinColor(fill));
    GradientOverlay(b, x1, y1, &region, alpha);
  } else {
    b.FillRegionWithTexture(x1, y1, 255, &region, fill, {x1, y1, x2, y2});
  }
}

// Steps 3 to 6 of the polygon and the star: gradient copy, fill, outline, overlay.
void DrawPolygonBody(TBitmap32& b, int x1, int y1, int x2, int y2, const std::vector<TPoint>& closed,
                     size_t regionPoints, TColor32 fill, TColor32 outline, int alpha) {
  const int w = b.linewidth;
  const TPolygon32 poly = PolygonOf(closed, TPolyFillMode::pfWinding);
  const TRegion region = TRegion::Polygon(
      std::vector<TPoint>(closed.begin(),
                          closed.begin() + static_cast<ptrdiff_t>(std::min(regionPoints, closed.size()))),
      TFillMode::fmWinding);
  const bool gradient = GradientActive(b);
  if (gradient && alpha == 255) {
    RenderGradient(b, x2 - x1, y2 - y1, Color32ToWinColor(outline), Color32ToWinColor(fill));
    if (x2 - x1 > 2 && y2 - y1 > 2) CopyTexture(b, x1, y1, &region);
  }
  if (!b.Hollow && !gradient) poly.Draw(b, Color32WithAlpha(b.TextureFill ? outline : fill, alpha));
  if (w > 0) FillGrownOutline(b, poly, w == 1 ? 1 : w / 2, 0.99f, Color32WithAlpha(outline, alpha));
  b.NotifyChange();
  PolygonOverlay(b, x1, y1, x2, y2, region, fill, outline, alpha);
}

}  // namespace

void TBitmap32::DrawCircleShape(int x1, int y1, int x2, int y2, int width, TColor fillColor, TColor outlineColor,
                                int alpha) {
  OrderCorners(x1, y1, x2, y2);
  width = std::max(0, width);
  const bool gradient = GradientActive(*this);
  if (auto step = ShadowShift(*this)) {
    const int l = Hollow ? x1 : x1 - width / 2, t = Hollow ? y1 : y1 - width / 2;
    const int w = Hollow ? x2 - x1 : x2 - x1 + width, h = Hollow ? y2 - y1 : y2 - y1 + width;
    const int n = std::max(w, h) / 2 + width;
    const TPolygon32 shadow = PolygonOf(Closed(EllipseLayout(n, l, t, w, h, 0)), TPolyFillMode::pfWinding, *step);
    CastShadow(*this, shadow, Hollow, std::max(1, (width - 1) / 2), 0.1f);
  }
  if (alpha == 255) {
    DeviceCanvas d(*this, width, fillColor, outlineColor);
    if (width == 0 && !TextureFill && !gradient) {
      d.c.Pen.Style = psClear;
      x2 += 2;
      y2 += 2;
      d.c.Ellipse(x1, y1, x2, y2);
    } else if (gradient) {
      if (width == 0) {
        ++x2;
        ++y2;
      }
      if (x2 - x1 > 2 && y2 - y1 > 2) {
        Texture->SetSize(x2 - x1, y2 - y1);
        const TRegion clip = TRegion::Ellipse({x1, y1, x2 + 1, y2 + 1});
        Texture->Clear(WinColorToColor32(fillColor) & 0x00FFFFFFu);
        RenderGradient(*this, x2 - x1, y2 - y1, outlineColor, fillColor);
        CopyTexture(*this, x1, y1, &clip);
      }
      if (width > 0) {
        d.c.Brush.Style = bsClear;
        d.c.Ellipse(x1, y1, x2, y2);
      }
    } else {
      ++x2;
      ++y2;
      if (TextureFill) d.c.Brush.Color = outlineColor;
      if (!(TextureFill && width == 0)) d.c.Ellipse(x1, y1, x2, y2);
    }
  } else {
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int n = std::max(w, h) / 2 + width + 50;
    const TPolygon32 poly = PolygonOf(Closed(EllipseLayout(n, x1, y1, w, h, 0)), TPolyFillMode::pfWinding);
    poly.Draw(*this, Color32WithAlpha(WinColorToColor32(TextureFill ? outlineColor : fillColor), alpha));
    if (width > 0)
      FillGrownOutline(*this, poly, width / 2.0, 0.1f, Color32WithAlpha(WinColorToColor32(outlineColor), alpha));
  }
  if ((TextureFill || (gradient && alpha != 255)) && Texture && x2 - x1 > 2 && y2 - y1 > 2) {
    if (gradient) {
      const TRegion region = TRegion::Ellipse({x1, y1, x2, y2});
      RenderGradient(*this, x2 - x1, y2 - y1, outlineColor, fillColor);
      GradientOverlay(*this, x1, y1, &region, alpha);
    } else {
      const TRegion region = TRegion::Ellipse({x1, y1, x2 + 1, y2 + 1});
      int mode = 255;
      if (width == 0) {
        TextureMixColor = WinColorToColor32(outlineColor);
        mode = 256;
      }
      FillRegionWithTexture(x1, y1, mode, &region, WinColorToColor32(fillColor), {x1, y1, x2, y2});
    }
  }
  NotifyChange();
}

void TBitmap32::DrawPolygonShape(int x1, int y1, int x2, int y2, TColor32 fillColor, TColor32 outlineColor, int sides,
                                 int alpha, int startAngle) {
  OrderCorners(x1, y1, x2, y2);
  if (sides < 1) return;
  const int w = linewidth;
  if (auto step = ShadowShift(*this)) {
    const int l = Hollow ? x1 : x1 - w / 2, t = Hollow ? y1 : y1 - w / 2;
    const int bw = Hollow ? x2 - x1 : x2 - x1 + w, bh = Hollow ? y2 - y1 : y2 - y1 + w;
    const TPolygon32 shadow =
        PolygonOf(Closed(EllipseLayout(sides, l, t, bw, bh, startAngle)), TPolyFillMode::pfAlternate, *step);
    CastShadow(*this, shadow, Hollow, std::max(1, (w - 1) / 2), 0.99f);
  }
  const std::vector<TPoint> pts = Closed(EllipseLayout(sides, x1, y1, x2 - x1, y2 - y1, startAngle));
  DrawPolygonBody(*this, x1, y1, x2, y2, pts, size_t(sides) + 1, Color32WithAlpha(fillColor, alpha),
                  Color32WithAlpha(outlineColor, alpha), alpha);
}

void TBitmap32::DrawStarShape(int x1, int y1, int x2, int y2, TColor32 fillColor, TColor32 outlineColor, int points,
                              int radiusPercent, int alpha) {
  OrderCorners(x1, y1, x2, y2);
  if (points < 1) return;
  // A radius of 0 or below would divide by zero: it is taken as the smallest one.
  if (radiusPercent <= 0) radiusPercent = 1;
  const int w = x2 - x1, h = y2 - y1, lw = linewidth;
  const double r = 200.0 / radiusPercent;
  // Outer and inner corners alternate; the inner ones sit half a step round, on the ellipse
  // shrunk by the radius percentage, around the same centre.
  auto starPoints = [&](int left, int top, int bw, int bh) {
    const std::vector<TPoint> outer = EllipseLayout(points, left, top, bw, bh, 0);
    const int cx = bw / 2 + left, cy = bh / 2 + top;
    const int rx = static_cast<int>(bw / r), ry = static_cast<int>(bh / r);
    std::vector<TPoint> pts;
    for (int k = 0; k < points; ++k) {
      const double theta = (360.0 / points * k + 180.0 / points) * M_PI / 180;
      pts.push_back(outer[size_t(k)]);
      pts.push_back({static_cast<int>(std::lround(std::cos(theta) * rx)) + cx,
                     static_cast<int>(std::lround(std::sin(theta) * ry)) + cy});
    }
    return Closed(std::move(pts));
  };
  if (auto step = ShadowShift(*this)) {
    const int l = Hollow ? x1 : x1 - lw / 2, t = Hollow ? y1 : y1 - lw / 2;
    const int bw = Hollow ? w : w + lw, bh = Hollow ? h : h + lw;
    const TPolygon32 shadow = PolygonOf(starPoints(l, t, bw, bh), TPolyFillMode::pfAlternate, *step);
    CastShadow(*this, shadow, Hollow || lw >= 2, std::max(1, (lw - 1) / 2), 0.99f);
  }
  DrawPolygonBody(*this, x1, y1, x2, y2, starPoints(x1, y1, w, h), size_t(2 * points),
                  Color32WithAlpha(fillColor, alpha), Color32WithAlpha(outlineColor, alpha), alpha);
}

void TBitmap32::DrawRectangleShape(int x1, int y1, int x2, int y2, int width, TColor fillColor, TColor outlineColor,
                                   int alpha) {
  OrderCorners(x1, y1, x2, y2);
  width = std::max(0, width);
  const bool gradient = GradientActive(*this);
  if (auto step = ShadowShift(*this)) {
    const int d = Hollow ? 0 : width / 2;
    const TPolygon32 shadow =
        PolygonOf(Closed({{x1 - d, y1 - d}, {x1 - d, y2 + d}, {x2 + d, y2 + d}, {x2 + d, y1 - d}}),
                  TPolyFillMode::pfWinding, *step);
    CastShadow(*this, shadow, Hollow, std::max(1, (width - 1) / 2), 0.1f);
  }
  int effective = width;
  if (alpha == 255) {
    DeviceCanvas d(*this, width, fillColor, outlineColor);
    if (width == 0 && !TextureFill && !gradient) {
      d.c.Pen.Style = psClear;
      d.c.Rectangle(x1, y1, x2 + 2, y2 + 2);
    } else if (gradient) {
      if (width == 0) {
        ++x2;
        ++y2;
      }
      RenderGradient(*this, x2 - x1, y2 - y1, outlineColor, fillColor);
      CopyTexture(*this, x1, y1, nullptr);
      if (width > 0) {
        d.c.Brush.Style = bsClear;
        d.c.Rectangle(x1, y1, x2 + 1, y2 + 1);
      }
    } else {
      if (TextureFill) d.c.Brush.Color = outlineColor;
      d.c.Rectangle(x1, y1, x2 + 1, y2 + 1);
    }
  } else {
    effective = std::max(width, 2);
    const TPolygon32 poly = PolygonOf(Closed({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}}), TPolyFillMode::pfWinding);
    if (!Hollow) poly.Draw(*this, Color32WithAlpha(WinColorToColor32(fillColor), alpha));
    if (width > 0)
      FillGrownOutline(*this, poly, effective / 2, 0.1f, Color32WithAlpha(WinColorToColor32(outlineColor), alpha));
  }
  if ((TextureFill || (gradient && alpha != 255)) && Texture) {
    if (effective == 0) {
      ++x2;
      ++y2;
    }
    if (gradient) {
      RenderGradient(*this, x2 - x1, y2 - y1, outlineColor, fillColor);
      GradientOverlay(*this, x1, y1, nullptr, alpha);
    } else {
      const int a = (effective + 1) / 2, b = effective / 2;
      FillRegionWithTexture(x1 + a, y1 + a, 255, nullptr, WinColorToColor32(fillColor),
                            {x1 + a, y1 + a, x2 - b, y2 - b});
    }
  }
  NotifyChange();
}

void TBitmap32::DrawRoundRectShape(int x1, int y1, int x2, int y2, int width, TColor fillColor, TColor outlineColor,
                                   int alpha) {
  OrderCorners(x1, y1, x2, y2);
  width = std::max(0, width);
  const int r = std::max(0, CornerRadius);
  const bool gradient = GradientActive(*this);
  const TRegion round = TRegion::RoundRect({x1, y1, x2, y2}, r, r);
  const TRect box{x1, y1, x2, y2};
  if (auto step = ShadowShift(*this)) {
    TRegion area = round;
    if (Hollow)
      area = TRegion::Combine(area, TRegion::RoundRect({x1 + width, y1 + width, x2 - width, y2 - width}, r, r),
                              TRegionCombine::rcDiff);
    MixRegion(*this, area, box, ShadowColor, ShadowAlpha, *step);
  }
  const TColor32 fill32 = WinColorToColor32(fillColor), outline32 = WinColorToColor32(outlineColor);
  if (alpha == 255) {
    DeviceCanvas d(*this, width, fillColor, outlineColor);
    if (gradient) {
      if (x2 - x1 > 2 && y2 - y1 > 2) {
        RenderGradient(*this, x2 - x1, y2 - y1, outlineColor, fillColor);
        CopyTexture(*this, x1, y1, &round);
      }
      if (width > 0) {
        d.c.Brush.Style = bsClear;
        d.c.RoundRect(x1, y1, x2, y2, r, r);
      }
    } else {
      d.c.SetClipRegion(&round);
      if (width == 0) d.c.Pen.Style = psClear;
      if (TextureFill) d.c.Brush.Color = outlineColor;
      if (!(TextureFill && width == 0)) d.c.Rectangle(x1, y1, x2, y2);
      if (!Hollow)
        for (int y = std::max(round.Top(), 0); y < std::min(round.Bottom(), Height()); ++y)
          for (const TSpan& s : round.Row(y))
            for (int x = std::max(s.Left, 0); x < std::min(s.Right, Width()); ++x)
              SetPixel(x, y, Pixel(x, y) | 0xFF000000u);
      d.c.SetClipRegion(nullptr);
    }
    NotifyChange();
  } else if (!gradient || x2 - x1 < 3 || y2 - y1 < 3) {
    MixRegion(*this, round, box, TextureFill ? outline32 : fill32, alpha);
  } else {
    const TRegion inner = TRegion::RoundRect({x1 + 5, y1 + 5, x2 - 5, y2 - 5}, r, r);
    RenderGradient(*this, x2 - x1, y2 - y1, outlineColor, fillColor);
    GradientOverlay(*this, x1, y1, &inner, alpha);
  }
  if (width > 0) {
    // The device's outline has alpha 0, so the outline seen is this ring; a pen of one pixel
    // gives none of its own (its half width is 0): its ring is the figure's edge, as the
    // device's thin pen draws it.
    const int g = width / 2;
    const TRegion ring =
        width == 1 ? round.Boundary()
                   : TRegion::Combine(
                         TRegion::RoundRect({x1 - g, y1 - g, x2 + g, y2 + g}, r + g, r + g),
                         TRegion::RoundRect({x1 + g, y1 + g, x2 - g, y2 - g}, std::max(0, r - g), std::max(0, r - g)),
                         TRegionCombine::rcXor);
    MixRegion(*this, ring, {x1 - g, y1 - g, x2 + g, y2 + g}, TextureFill ? fill32 : outline32, alpha);
  }
  if (TextureFill && Texture) {
    const TRegion region = TRegion::RoundRect({x1 + 1, y1 + 1, x2, y2}, r, r);
    int mode = 255;
    if (width == 0) {
      TextureMixColor = outline32;
      mode = 256;
    }
    FillRegionWithTexture(x1, y1, mode, &region, fill32, {x1, y1, x2, y2});
  }
  NotifyChange();
}

void TBitmap32::DrawPointPath(const std::vector<TPoint>& points, int count, int width, TColor color, bool filled) {
  // Only the points that exist are drawn, whatever count says.
  count = std::clamp(count, 0, static_cast<int>(points.size()));
  if (count == 0) return;
  TBitmap32Target target(*this);
  TCanvas c(target);
  c.Pen.Style = psSolid;
  c.Pen.Width = std::max(1, width);
  c.Pen.Color = color;
  const std::vector<TPoint> used(points.begin(), points.begin() + count);
  if (filled) {
    c.Brush.Style = bsSolid;
    c.Brush.Color = clWhite;
    c.Polygon(used);
  } else {
    c.Polyline(used);
  }
  NotifyChange();
}
