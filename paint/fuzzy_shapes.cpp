// The Fuzzy Circle and Fuzzy Rectangle: shapes whose edge is a band of graded alpha instead of
// a hard outline, over an optional plain, gradient or texture ground.

#include <algorithm>
#include <cmath>
#include <exception>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/brush_tips.h"
#include "paint/colors.h"
#include "paint/region.h"
#include "paint/shade_helpers.h"

namespace {

struct FadeKind {
  TColor32 color1, color2;
  int softnessBands;  // the softness in band widths
  int kind, whiteKind;
};

// Rim colour in color2, ramping inward to color1: white rim means an opaque edge.
FadeKind FadeOf(int fadeStyle) {
  constexpr TColor32 black = 0xFF000000u, white = 0xFFFFFFFFu;
  switch (fadeStyle) {
    case 1:
      return {white, black, 1, tkHalo, tkHaloWhite};
    case 2:
      return {white, black, 2, tkRound, tkRoundWhite};
    case 3:
      return {black, white, 1, tkHalo, tkHaloWhite};
    default:
      return {black, white, 2, tkRound, tkRoundWhite};
  }
}

// The fade mask over the whole colour layer. The tip covers Width x Height = the box's spans,
// one pixel short of the layer in each direction; the layer's last column and row take the
// tip's own ground (white for the white-ground single fade, black otherwise) instead of being
// left out of the mask, so the layer never ends in an unmasked opaque seam.
void RenderFadeMask(TBitmap32& mask, const FadeKind& f, int kind, int band, int w, int h) {
  mask.Clear(kind == tkRoundWhite ? 0xFFFFFFFFu : 0xFF000000u);
  TBitmap32 tip;
  RenderBrushTip(tip, f.color1, f.color2, kind, 1, f.softnessBands * band, w, h);
  for (int y = 0; y < std::min(tip.Height(), mask.Height()); ++y)
    std::copy(tip.ScanLine(y), tip.ScanLine(y) + std::min(tip.Width(), mask.Width()), mask.ScanLine(y));
}

// Runs `draw` on the surface and puts back every pixel outside the region, the way a device
// clip region limits what a drawing routine may touch.
template <typename Draw>
void DrawClipped(TBitmap32& b, const TRegion& region, Draw draw) {
  const TBitmap32 before(b);
  draw();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (!region.Contains(x, y)) b.SetPixel(x, y, before.Pixel(x, y));
}

}  // namespace

void TBitmap32::DrawFuzzyEllipse(int x1, int y1, int x2, int y2, TColor32 fillColor, TColor32 bandColor, int fadeStyle,
                                 bool whiteGround, int alpha) {
  shade::OrderCorners(x1, y1, x2, y2);
  const int band = std::max(3, int(linewidth));
  const int w = std::max(2, x2 - x1 + 1), h = std::max(2, y2 - y1 + 1);
  TBitmap32 layer(w, h), mask(w, h);
  layer.Clear(bandColor);
  const FadeKind fade = FadeOf(fadeStyle);
  std::exception_ptr failure;
  try {
    RenderFadeMask(mask, fade, whiteGround ? fade.whiteKind : fade.kind, band, x2 - x1, y2 - y1);
  } catch (...) {
    failure = std::current_exception();
  }
  shade::AlphaFromIntensity(layer, mask, 255);
  mask.SetDrawMode(dmBlend);

  const TRegion ellipse = TRegion::Ellipse({x1, y1, x2, y2});
  shade::HeldDraw(*this, [&] {
    if (TextureFill && Texture) {
      DrawClipped(*this, ellipse, [&] {
        if (!Hollow && alpha == 255)
          DrawCircleShape(x1 + 1, y1 + 1, x2, y2, 0, Color32ToWinColor(bandColor), Color32ToWinColor(bandColor), 255);
      });
      FillRegionWithTexture(x1, y1, alpha + 300, &ellipse, fillColor, {x1, y1, x2, y2});
    } else if (!Hollow) {
      if (shade::GradientActive(*this)) {
        // The gradient lands inside the ellipse whatever the alpha: the pixels' alpha is set
        // below, so a translucent copy would give the same result.
        if (shade::RenderTextureGradient(*this, x2 - x1 + 1, y2 - y1 + 1, bandColor, fillColor))
          shade::CopyTextureAt(*this, x1, y1, &ellipse);
      } else if (fadeStyle == 0 || fadeStyle == 1) {
        DrawCircleShape(x1 + 1, y1 + 1, x2 - 2, y2 - 2, 0, Color32ToWinColor(fillColor), Color32ToWinColor(fillColor),
                        alpha);
      }
    }
    layer.DrawToAt(*this, x1, y1);
    if (!Hollow) shade::StampAlpha(*this, x1, y1, x1 + w - 1, y1 + h - 1, &ellipse, alpha);
  });
  if (failure) std::rethrow_exception(failure);
}

void TBitmap32::DrawFuzzyRectangle(int x1, int y1, int x2, int y2, TColor32 bandColor, TColor32 fillColor,
                                   int fadeStyle, int alpha) {
  shade::OrderCorners(x1, y1, x2, y2);
  const int band = std::max(3, int(linewidth));
  const double s = 255.0 / band;
  double a = 255, step = s;
  bool rising = false;
  switch (fadeStyle) {
    case 1:
      step = 2 * s;
      a = std::nearbyint(step);
      rising = true;
      break;
    case 2:
      a = std::nearbyint(s);
      rising = true;
      break;
    case 3:
      step = 2 * s;
      break;
    default:
      break;
  }
  const int bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
  shade::HeldDraw(*this, [&] {
    if (TextureFill && Texture) {
      TextureMixColor = bandColor;
      if (!Hollow && alpha == 255)
        DrawRectangleShape(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 0, Color32ToWinColor(bandColor),
                           Color32ToWinColor(bandColor), alpha);
      FillRegionWithTexture(x1, y1, alpha + 300, nullptr, fillColor, {x1, y1, x2, y2});
    } else if (!Hollow) {
      if (shade::GradientActive(*this)) {
        if (shade::RenderTextureGradient(*this, x2 - x1 + 1, y2 - y1 + 1, fillColor, bandColor)) {
          if (alpha == 255) {
            shade::CopyTextureAt(*this, x1, y1, nullptr);
          } else {
            // The translucent ground follows the brush's opacity, not the shape's alpha.
            const int weight = Context ? Context->Alpha : 255;
            for (int j = 0; j < Texture->Height(); ++j)
              for (int i = 0; i < Texture->Width(); ++i) {
                const int px = x1 + i, py = y1 + j;
                if (px < 0 || py < 0 || px >= Width() || py >= Height()) continue;
                const TColor32 g = Texture->Pixel(i, j);
                TColor32& d = *PixelAddress(px, py);
                d = weight == 0 ? shade::Lighten(d, Intensity(g) - 128) : BlendReg(Color32WithAlpha(g, weight), d);
              }
          }
        }
      } else if (fadeStyle == 0 || fadeStyle == 1) {
        DrawRectangleShape(x1 + 1, y1 + 1, x2, y2, 0, Color32ToWinColor(fillColor), Color32ToWinColor(fillColor),
                           alpha);
      }
    }
    const int rings = std::min(band, std::max((x2 - x1) / 2, (y2 - y1) / 2));
    for (int r = 0; r < rings; ++r) {
      const TColor32 c = Color32WithAlpha(bandColor, int(std::trunc(a)));
      shade::BlendedRing(*this, x1, y1, x2, y2, c, c);
      ++x1, ++y1, --x2, --y2;
      if (rising) {
        a += step;
        if (a > 255) rising = false;
      } else {
        a -= step;
        if (a < 0) rising = true;
      }
    }
    if (!Hollow) shade::StampAlpha(*this, bx1, by1, bx2, by2, nullptr, alpha);
  });
}
