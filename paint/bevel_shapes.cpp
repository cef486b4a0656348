// Bevelled shapes: rectangles with bevelled bands, and ellipses, rounded rectangles, regular
// polygons and stars shaded by a diagonal gradient. Each is drawn on a scratch bitmap the size
// of the box, given its alpha from a mask, and stretched onto the surface with its shadow.

#include <algorithm>
#include <string>

#include "paint/bitmap32.h"
#include "paint/colors.h"
#include "paint/scratch_surface.h"
#include "paint/shade_helpers.h"

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// The fill settings a scratch bitmap takes from the surface, so shapes drawn on it are filled
// as they would be on the surface; the texture is a private copy the scratch may overwrite.
void TakeFillSettings(TBitmap32& scratch, const TBitmap32& surface) {
  scratch.GradientFill = surface.GradientFill;
  scratch.GradientStyle = 0;
  if (!(surface.TextureFill || surface.GradientFill)) return;
  scratch.TextureFill = surface.TextureFill;
  if (!surface.Texture) return;
  const TBitmap32& t = *surface.Texture;
  scratch.Texture = std::make_unique<TBitmap32>(t);
  scratch.Texture->GradientFill = t.GradientFill;
  scratch.Texture->GradientStyle = t.GradientStyle;
  scratch.Texture->GradientAngle = t.GradientAngle;
  scratch.Texture->GradientCenterX = t.GradientCenterX;
  scratch.Texture->GradientCenterY = t.GradientCenterY;
}

// A one-pixel frame with device lines (which leave out their end points): bottom and right
// first in the bottom-right colour, then left and top over them.
void Frame(TBitmap32& s, int l, int t, int r, int b, TColor32 topLeft, TColor32 bottomRight) {
  const TColor br = Color32ToWinColor(bottomRight), tl = Color32ToWinColor(topLeft);
  s.DrawGdiLine({l, b - 1, r, b - 1}, br, 1);
  s.DrawGdiLine({r - 1, t, r - 1, b - 1}, br, 1);
  s.DrawGdiLine({l, t, l, b}, tl, 1);
  s.DrawGdiLine({l, t, r, t}, tl, 1);
}

struct Shades {
  TColor32 light, dark;
};

void RaisedFrame(TBitmap32& s, int inset, const Shades& c, bool raised) {
  Frame(s, inset, inset, s.Width() - inset, s.Height() - inset, raised ? c.light : c.dark, raised ? c.dark : c.light);
}

// The rectangle styles 1 to 8: bands of frames.
void RectangleBands(TBitmap32& s, int style, int w, TColor32 shapeColor, const Shades& c) {
  switch (style) {
    case 1:
    case 2:
    case 8:
      for (int i = 0; i < w; ++i) {
        if (style == 1)
          Frame(s, i, i, s.Width() - i, s.Height() - i, shapeColor, shapeColor);
        else
          RaisedFrame(s, i, c, style == 2);
      }
      break;
    case 3:
    case 4:
    case 5: {
      // Two half-bands with a gap: the inset jumps after the frame that ends the first half.
      int inset = 0;
      for (int k = 1; k <= w; ++k) {
        const bool firstHalf = k <= w / 2;
        const bool raised = style == 3 || (style == 4 ? firstHalf : !firstHalf);
        RaisedFrame(s, inset, c, raised);
        inset += k == w / 2 ? w / 2 + 1 : 1;
      }
      break;
    }
    case 6:
    case 7:
      for (int i = 0; i < w; ++i) RaisedFrame(s, 2 + i, c, style == 7);
      for (int i = 0; i < w; ++i) RaisedFrame(s, w + 2 + i, c, style == 6);
      break;
    default:
      break;
  }
}

// The diagonal shading of styles 10 to 20 over the whole scratch.
void DiagonalShade(TBitmap32& s, TColor32 begin, TColor32 end) {
  s.GradientStyle = 1;
  s.GradientAngle = 45;
  s.FillGradient(s, Color32ToWinColor(begin), Color32ToWinColor(end), s.Width() / 2, 1);
  s.GradientFill = false;
  s.GradientStyle = 0;
}

// The mask that gives the scratch its alpha (intensity = alpha). With a transparency-mask alpha
// (0 or 1) the plain ellipse and the stars are drawn into the mask inverted, and the scratch
// becomes the mask itself.
void BuildMask(TBitmap32& m, TBitmap32& s, const TBitmap32& surface, int style, int alpha, int radiusPercent) {
  const int w = m.Width(), h = m.Height();
  const bool maskMode = alpha == 0 || alpha == 1;
  const TColor32 grey1 = MakeColor32(1, 1, 1, 255);
  if (style <= 8) {
    m.Clear(alpha == 0 ? kBlack : alpha == 1 ? grey1 : kWhite);
    return;
  }
  const bool inverts = style == 9 || style >= 18;
  m.Clear(inverts && maskMode ? kWhite : kBlack);
  if (style == 9) {
    const TColor32 c = alpha == 0 ? kBlack : alpha == 1 ? grey1 : kWhite;
    m.DrawCircleShape(0, 0, w - 1, h - 1, 0, Color32ToWinColor(c), Color32ToWinColor(c), 255);
  } else if (style <= 11) {
    m.DrawCircleShape(0, 0, w, h, 0, Color32ToWinColor(kWhite), Color32ToWinColor(kWhite), 255);
  } else if (style <= 14) {
    m.CornerRadius = surface.CornerRadius;
    m.DrawRoundRectShape(0, 0, w, h, 0, Color32ToWinColor(kWhite), Color32ToWinColor(kWhite), 255);
  } else if (style <= 17) {
    m.DrawPolygonShape(0, 0, w, h, kWhite, kWhite, surface.PolygonSides, 255, surface.LightAngle);
  } else {
    const TColor32 c = maskMode ? kBlack : kWhite;
    m.DrawStarShape(0, 0, w, h, c, c, surface.PolygonSides, radiusPercent, 255);
  }
  if (inverts && maskMode) std::copy(m.Bits(), m.Bits() + size_t(w) * h, s.Bits());
}

}  // namespace

void TBitmap32::DrawBevelShape(int x1, int y1, int x2, int y2, TColor32 faceColor, TColor32 shapeColor,
                               const std::string& /*pictureFile: only the plain face exists*/, int alpha,
                               int radiusPercent, bool clearFace, int gradientShade) {
  shade::OrderCorners(x1, y1, x2, y2);
  const int style = BevelStyle;
  const int w = linewidth;
  TScratchSurface scratch(x2 + 1 - x1, y2 + 1 - y1);
  TBitmap32& s = *scratch;
  if (s.Empty() || style < 1 || style > 20) {
    NotifyChange();
    return;
  }
  TakeFillSettings(s, *this);
  const int brushAlpha = Context ? Context->Alpha : alpha;
  if (style <= 8) {
    const bool grey = brushAlpha == 0 || brushAlpha == 1;
    const TColor fill = grey ? 0x808080 : Color32ToWinColor(faceColor);
    const TColor pen = grey ? 0x808080 : Color32ToWinColor(shapeColor);
    s.DrawRectangleShape(0, 0, s.Width() - 1, s.Height() - 1, 0, fill, pen, 255);
  }
  const Shades c{shade::Lighten(shapeColor, ShadeAmount), shade::Lighten(shapeColor, -ShadeAmount)};
  if (style <= 8) {
    RectangleBands(s, style, w, shapeColor, c);
  } else if (style == 9) {
    s.Clear(shapeColor);
  } else {
    // Every three styles from 10 on: shaded dark to light, light to dark, then plain.
    const int group = (style - 10) % 3;
    if (group == 2)
      DiagonalShade(s, shapeColor, shapeColor);
    else if (group == 0)
      DiagonalShade(s, c.dark, c.light);
    else
      DiagonalShade(s, c.light, c.dark);
    if (style <= 11)
      s.DrawCircleShape(w, w, s.Width() - w, s.Height() - w, 0, Color32ToWinColor(faceColor),
                        Color32ToWinColor(shapeColor), 255);
  }

  // BuildMask clears the whole mask first.
  TScratchSurface mask(s.Width(), s.Height(), TScratchSurface::TPixels::Unset);
  TBitmap32& m = *mask;
  BuildMask(m, s, *this, style, alpha, radiusPercent);
  shade::AlphaFromIntensity(s, m, uint32_t(std::clamp(alpha, 0, 255)));

  if (clearFace)
    for (TColor32* p = s.Bits(); p != s.Bits() + size_t(s.Width()) * s.Height(); ++p)
      if (*p == faceColor) *p &= 0x00FFFFFFu;

  if (gradientShade > 0 && GradientFill) {
    TScratchSurface gradient(s.Width(), s.Height());
    TBitmap32& g = *gradient;
    TakeFillSettings(g, *this);
    g.DrawRectangleShape(0, 0, g.Width() - 1, g.Height() - 1, 0, Color32ToWinColor(kBlack), Color32ToWinColor(kWhite),
                         255);
    for (size_t i = 0, n = size_t(s.Width()) * s.Height(); i < n; ++i) {
      TColor32& p = s.Bits()[i];
      if (AlphaOf(p) != 0) p = Color32WithAlpha(p, RedOf(g.Bits()[i]) - gradientShade + 50);
    }
  }

  s.ShadowDirection = ShadowDirection;
  s.ShadowOffset = ShadowOffset;
  s.ShadowAlpha = ShadowAlpha;
  s.ShadowColor = ShadowColor;
  if (alpha > 1) {
    DrawStretched({x1, y1, x2 + 1, y2 + 1}, s.BoundsRect(), &s);
  } else {
    const TColor32 edge = Color32WithAlpha(EdgeColor, alpha);
    for (int j = 0; j < s.Height(); ++j)
      for (int i = 0; i < s.Width(); ++i)
        if (int(AlphaOf(s.Pixel(i, j))) == alpha) SetPixelS(x1 + i, y1 + j, edge);
    NotifyChange();
  }
}
