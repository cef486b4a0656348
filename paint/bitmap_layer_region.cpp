// Region objects (polygons, letter outlines, freehand areas) of TBitmapLayer: painting into the
// view and committing into the image, plain, soft-edged, translucent, textured or graded.

#include <algorithm>

#include "paint/bitmap_layer.h"
#include "paint/blend.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "paint/layer_geometry.h"
#include "paint/region.h"

namespace {

using Polys = std::vector<std::vector<TPoint>>;

// Gives every pixel of s inside the region alpha 255; with clearOutside every other pixel
// becomes transparent black.
void AlphaByRegion(TBitmap32& s, const TRegion& region, bool clearOutside) {
  for (int y = 0; y < s.Height(); ++y) {
    TColor32* row = s.ScanLine(y);
    if (clearOutside) {
      // The spans name just the inside pixels, but here the outside ones must be written too, so
      // the row's spans are first gathered into a mask.
      std::vector<bool> inside(size_t(s.Width()), false);
      for (const TSpan& sp : region.Row(y))
        for (int x = std::max(sp.Left, 0); x < std::min(sp.Right, s.Width()); ++x) inside[size_t(x)] = true;
      for (int x = 0; x < s.Width(); ++x) row[x] = inside[size_t(x)] ? (row[x] | 0xFF000000u) : 0;
    } else {
      // Pixels outside the spans keep the alpha they had.
      for (const TSpan& sp : region.Row(y))
        for (int x = std::max(sp.Left, 0); x < std::min(sp.Right, s.Width()); ++x) row[x] |= 0xFF000000u;
    }
  }
  s.NotifyChange();
}

// Draws s onto dst with its top-left at (x, y): copied where `opaque`, else blended by its
// alpha and the master alpha. Only pixels inside dst (and inside clip, in dst coordinates,
// when given) are written.
void CompositeScratch(TBitmap32& dst, const TBitmap32& s, int x, int y, uint32_t master, const TRegion* clip,
                      bool opaque) {
  // The ranges are in scratch coordinates. With x = -3, a scratch width of 10 and a target width
  // of 5, columns 3..7 are drawn, landing on 0..4. If the two do not overlap, the loops do not
  // run.
  const int y0 = std::max(0, -y), y1 = std::min(s.Height(), dst.Height() - y);
  const int x0 = std::max(0, -x), x1 = std::min(s.Width(), dst.Width() - x);
  for (int sy = y0; sy < y1; ++sy) {
    const TColor32* src = s.ScanLine(sy);
    TColor32* out = dst.ScanLine(sy + y) + x;
    for (int sx = x0; sx < x1; ++sx) {
      if (clip && !clip->Contains(sx + x, sy + y)) continue;
      // Copying takes the alpha of s along and ignores the master alpha.
      if (opaque)
        out[sx] = src[sx];
      else
        BlendMemEx(src[sx], out[sx], master);
    }
  }
  dst.NotifyChange();
}

// The fill and outline of a region object drawn on a scratch bitmap: polygons with the brush
// (the outline colour under a texture, clear when hollow), the texture or gradient over them,
// then the outline. The gradient is rendered into gradientBox of s.
void DrawRegionScratch(TBitmap32& s, const Polys& polys, const TRegion& region, const TBitmap32& style, TColor32 line,
                       TColor32 fill, int penWidth, int firstPenWidth, const TRect& gradientBox) {
  TCanvas& c = s.Canvas();
  c.Pen.Color = Color32ToWinColor(line);
  c.Pen.Style = psSolid;
  c.Pen.Width = std::max(1, firstPenWidth);
  // A texture overrides Hollow: the polygons are then filled solid as a ground for it.
  c.Brush.Style = style.Hollow && !style.TextureFill ? bsClear : bsSolid;
  c.Brush.Color = Color32ToWinColor(style.TextureFill ? line : fill);
  c.PolyPolygon(polys);
  if (style.TextureFill) {
    if (style.Texture) {
      // The fill below is called on s, so the texture settings are first moved there from the
      // style; a texture file is used just when the style has no bitmap of its own.
      s.Texture = std::make_unique<TBitmap32>();
      s.Texture->Assign(*style.Texture);
    } else {
      s.SetTextureFile(style.TextureFile);
    }
    s.TileTexture = style.TileTexture;
    // A texture takes precedence over a gradient when both are set.
    s.FillRegionWithTexture(0, 0, 255, &region, fill, s.BoundsRect());
  } else if (style.GradientFill && !IsRectEmpty(gradientBox)) {
    TBitmap32 g(gradientBox.Width(), gradientBox.Height());
    g.GradientStyle = style.GradientStyle;
    g.GradientAngle = style.GradientAngle;
    g.FillGradient(g, Color32ToWinColor(line), Color32ToWinColor(fill), 10, 10);
    g.DrawToAt(s, gradientBox.Left, gradientBox.Top);
  }
  // The texture or gradient has covered the part of the first outline that lies inside the
  // polygons, so the outline is drawn again, with a clear brush to keep the fill.
  c.Pen.Width = std::max(1, penWidth);
  c.Brush.Style = bsClear;
  c.PolyPolygon(polys);
  c.Pen.Width = 1;
  c.Brush.Style = bsSolid;
}

// Polygons drawn straight on the surface through its canvas, clipped to their own region.
void DrawRegionDirect(TBitmap32& t, const Polys& polys, const TRegion& region, TColor32 line, TColor32 fill,
                      int penWidth, bool hollow) {
  TCanvas& c = t.Canvas();
  // The pen straddles the polygon edge, so this clip leaves just the inner part of a wide outline
  // visible. It has to be removed afterwards, or it would confine later drawing on this canvas.
  c.SetClipRegion(&region);
  c.Pen.Color = Color32ToWinColor(line);
  c.Pen.Style = psSolid;
  c.Pen.Width = std::max(1, penWidth);
  c.Brush.Style = hollow ? bsClear : bsSolid;
  c.Brush.Color = Color32ToWinColor(fill);
  c.PolyPolygon(polys);
  c.SetClipRegion(nullptr);
  c.Pen.Width = 1;
  c.Brush.Style = bsSolid;
  t.NotifyChange();
}

// With the alternate rule a point enclosed by two contours is outside, so the inner contour of a
// letter O becomes a hole.
TRegion RegionOf(const Polys& polys) { return TRegion::PolyPolygon(polys, TFillMode::fmAlternate); }

// Signs of the drop-shadow directions 1..8.
void ShadowStep(int direction, int& dx, int& dy) {
  // Directions 1 to 4 are left, right, up and down; 5 to 8 are down-right, down-left, up-right and
  // up-left. The caller must check the range, since the value indexes the tables directly.
  static const int kx[9] = {0, -1, 1, 0, 0, 1, -1, 1, -1}, ky[9] = {0, 0, 0, -1, 1, 1, 1, -1, -1};
  dx = kx[direction];
  dy = ky[direction];
}

}  // namespace

void TBitmapLayer::PaintSoftRegion(TBitmap32& buffer, const TRect& r) {
  if (IsRectEmpty(r)) return;
  const double z = Zoom;
  const Polys polys = Polygons([&](TPoint p) {
    // Points go from image pixels to the scratch, whose origin is the corner of r: at zoom 2, X 50
    // with ScrollX 30 and r.Left 20 lands at 100 - 30 - 20 = 50.
    return TPoint{TruncI(p.X * z) - ScrollX - r.Left, TruncI(p.Y * z) - ScrollY - r.Top};
  });
  if (polys.empty()) return;
  TBitmap32 s(r.Width() + 1, r.Height() + 1);
  // The ground is the line colour, so the blur mixes the outline with its own colour at the edges
  // instead of with an empty background.
  s.Clear(LineColor);
  const TRegion region = RegionOf(polys);
  DrawRegionScratch(s, polys, region, *Bitmap, LineColor, FillColor, PenWidth, 3, s.BoundsRect());
  s.Blur(s, 2, 0, 1);
  // Below full intensity the pixels are blended by their alpha, so it is set after the drawing and
  // the blur.
  if (Intensity < 255) AlphaByRegion(s, region, true);
  // The region is in scratch coordinates while CompositeScratch expects its clip in those of the
  // target, hence the shifted copy. It cuts off what the blur spread beyond the shape.
  TRegion clip = region;
  clip.Offset(r.Left, r.Top);
  CompositeScratch(buffer, s, r.Left, r.Top, uint32_t(Intensity), &clip, Intensity >= 255);
}

void TBitmapLayer::PaintRegion(TBitmap32& buffer, const TRect& r) {
  const double z = Zoom;
  const TBitmap32& style = *Bitmap;
  if (Intensity < 255 || style.TextureFill || style.GradientFill) {
    if (IsRectEmpty(r)) return;
    const Polys polys = Polygons([&](TPoint p) {
      return TPoint{TruncI(p.X * z) - ScrollX - r.Left, TruncI(p.Y * z) - ScrollY - r.Top};
    });
    if (polys.empty()) return;
    TBitmap32 s(r.Width() + 1, r.Height() + 1);
    const TRegion region = RegionOf(polys);
    DrawRegionScratch(s, polys, region, style, LineColor, FillColor, PenWidth, PenWidth, s.BoundsRect());
    // Device drawing leaves alpha 0, and blending skips such pixels, so the shape must be made
    // opaque before it is composited.
    AlphaByRegion(s, region, false);
    CompositeScratch(buffer, s, r.Left, r.Top, uint32_t(Intensity), nullptr, false);
    return;
  }
  // This path draws straight on the buffer, so the corner of r is not subtracted.
  const Polys polys = Polygons([&](TPoint p) { return TPoint{TruncI(p.X * z) - ScrollX, TruncI(p.Y * z) - ScrollY}; });
  if (polys.empty()) return;
  DrawRegionDirect(buffer, polys, RegionOf(polys), LineColor, FillColor, PenWidth, style.Hollow);
}

void TBitmapLayer::FlattenInto(TBitmap32& target, TColor32 shadowColor, int shadowAlpha, int shadowOffset,
                               int shadowDirection) {
  if (target.Empty()) return;
  if (Kind == 11) {
    TCanvas& c = target.Canvas();
    c.Pen.Color = Color32ToWinColor(LineColor);
    c.Pen.Style = psSolid;
    // The width comes from the target's linewidth, not from PenWidth as for regions.
    const int width = std::max(1, int(target.linewidth));
    c.Pen.Width = width;
    TFloatRect box = PointBounds(Points.data(), 4, 32000, -32000);
    // A bezier stays within the hull of its four points, so their box grown by the pen width holds
    // the whole stroke; the extra 1 is there because right and bottom are exclusive.
    const TRect area{int(box.Left) - width, int(box.Top) - width, int(box.Right) + width + 1,
                     int(box.Bottom) + width + 1};
    // DrawObjectBezier can raise, so the pen is reset and the change reported on both ways out.
    try {
      KeepDeviceDrawingOpaque(target, area, [&] { DrawObjectBezier(c, Points.data(), 3); });
    } catch (...) {
      c.Pen.Width = 1;
      target.NotifyChange();
      throw;
    }
    c.Pen.Width = 1;
    target.NotifyChange();
  } else if (Kind == 12 && Zoom != 0) {
    // FlattenRegion divides by the zoom, which the condition above has shown to be nonzero.
    FlattenRegion(target, shadowColor, shadowAlpha, shadowOffset, shadowDirection);
  }
}

void TBitmapLayer::FlattenRegion(TBitmap32& target, TColor32 shadowColor, int shadowAlpha, int shadowOffset,
                                 int shadowDirection) {
  const double z = Zoom;
  const TRect view = PaintRect();
  // r is the painted box in image-sized pixels but still without the scroll; adding sx and sy
  // gives image coordinates. At zoom 2, a view.Left of 40 and ScrollX 30 give 20 + 15 = 35.
  const TRect r{TruncI(view.Left / z), TruncI(view.Top / z), TruncI(view.Right / z), TruncI(view.Bottom / z)};
  const int sx = TruncI(ScrollX / z), sy = TruncI(ScrollY / z);
  const TBitmap32& style = *Bitmap;
  const Polys image = Polygons([](TPoint p) { return p; });
  if (image.empty()) return;
  const TRegion region = RegionOf(image);

  if (EditMode == 8) {
    if (IsRectEmpty(r)) return;
    const int ox = r.Left + sx, oy = r.Top + sy;
    const Polys local = Polygons([&](TPoint p) { return TPoint{p.X - ox, p.Y - oy}; });
    TBitmap32 s(r.Width() + 1, r.Height() + 1);
    s.Clear(LineColor);
    const TRegion localRegion = RegionOf(local);
    DrawRegionScratch(s, local, localRegion, style, LineColor, FillColor, PenWidth, 3, s.BoundsRect());
    s.Blur(s, 2, 0, 1);
    // The alpha is set even at full intensity, because pixels are then copied into the image
    // together with their alpha.
    AlphaByRegion(s, localRegion, true);
    // The clip needs no shift here, since region is already in image coordinates.
    CompositeScratch(target, s, ox, oy, uint32_t(Intensity), &region, Intensity >= 255);
    return;
  }

  if (Intensity < 255 || style.TextureFill || style.GradientFill) {
    TBitmap32 s(target.Width(), target.Height());
    // Any other direction means no shadow, and the check keeps ShadowStep within its tables.
    if (shadowDirection >= 1 && shadowDirection <= 8) {
      int dx = 0, dy = 0;
      ShadowStep(shadowDirection, dx, dy);
      dx *= shadowOffset;
      dy *= shadowOffset;
      const TColor32 shade = (shadowColor & 0x00FFFFFFu) | (TColor32(std::clamp(shadowAlpha, 0, 255)) << 24);
      // Only the part of the object's box that lies on the image is walked: a shadow hanging
      // over the edge is cut there.
      TRect box{r.Left + sx, r.Top + sy, r.Right + sx, r.Bottom + sy}, onImage;
      // The target rectangle is shifted back by the offset: with dx 4 and a width of 100, x runs
      // within -4..95, so x + dx stays within 0..99.
      if (IntersectRect(onImage, box, TRect{-dx, -dy, target.Width() - dx, target.Height() - dy}))
        for (int y = onImage.Top; y < onImage.Bottom; ++y)
          for (int x = onImage.Left; x < onImage.Right; ++x)
            if (region.Contains(x, y)) s.SetPixelS(x + dx, y + dy, shade);
      // The shadow goes onto the image first so that the object covers it; s is then cleared, or
      // the shadow would be blended a second time with the object.
      CompositeScratch(target, s, 0, 0, uint32_t(Intensity), nullptr, false);
      s.Clear(0);
    }
    const TRect gradientBox{r.Left + sx, r.Top + sy, r.Right + sx, r.Bottom + sy};
    DrawRegionScratch(s, image, region, style, LineColor, FillColor, PenWidth, PenWidth, gradientBox);
    AlphaByRegion(s, region, false);
    CompositeScratch(target, s, 0, 0, uint32_t(Intensity), nullptr, false);
    return;
  }
  // The drawing is clipped to the region, so its bounds cover each pixel that can change.
  KeepDeviceDrawingOpaque(target, region.Bounds(), [&] {
    DrawRegionDirect(target, image, region, LineColor, FillColor, PenWidth, style.Hollow);
  });
}
