// 3D buttons: framed, bevelled and elliptic buttons built from rings of blended lines whose
// alpha falls off towards the inside, over a plain, texture or gradient face.

#include <algorithm>
#include <cmath>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/colors.h"
#include "paint/polygon32.h"
#include "paint/region.h"
#include "paint/scratch_surface.h"
#include "paint/shade_helpers.h"
#include "paint/transfer.h"

namespace {

// The elliptic shadow under an Ellipse Button: n points round the box, moved by the shadow
// step. A hollow button casts only a thin ring.
void EllipseButtonShadow(TBitmap32& b, int x1, int y1, int x2, int y2) {
  const int l = b.Hollow ? x1 : x1 - 1, t = b.Hollow ? y1 : y1 - 1;
  const int w = b.Hollow ? x2 - x1 : x2 - x1 + 2, h = b.Hollow ? y2 - y1 : y2 - y1 + 2;
  const int n = std::max(w, h) / 2 + 2;
  const TPoint step = ShadowStep(b.ShadowDirection, b.ShadowOffset);
  TPolygon32 poly;
  poly.FillMode = TPolyFillMode::pfWinding;
  for (int k = 0; k < n + 2; ++k) {
    const double theta = (360.0 / n * (k % n)) * M_PI / 180;
    poly.Add(FixedPoint(int(std::lround(std::cos(theta) * (w / 2))) + w / 2 + l + step.X,
                        int(std::lround(std::sin(theta) * (h / 2))) + h / 2 + t + step.Y));
  }
  const TColor32 paint = Color32WithAlpha(b.ShadowColor, b.ShadowAlpha);
  if (b.Hollow)
    poly.Outline().Grow(Fixed(1.0f), 0.1f).Draw(b, paint);
  else
    poly.Draw(b, paint);
}

// The two-gradient face of the Ellipse Button: a dark-to-light diagonal sweep over the whole
// ellipse, then a light-to-dark one over the ellipse shrunk by the band.
void EllipseButtonFace(TBitmap32& b, int x1, int y1, int x2, int y2, TColor32 buttonColor, int alpha) {
  const TColor32 dark = shade::Lighten(buttonColor, -40), light = shade::Lighten(buttonColor, 40);
  TScratchSurface surface(x2 - x1, y2 - y1);
  TBitmap32& scratch = *surface;
  scratch.GradientStyle = 9;
  scratch.GradientAngle = 133;
  scratch.GradientCenterX = 55;
  scratch.GradientCenterY = 50;
  const int w = scratch.Width(), h = scratch.Height();
  scratch.FillGradient(scratch, Color32ToWinColor(dark), Color32ToWinColor(light), 55 * w / 100, 50 * h / 100);
  const TRegion outer = TRegion::Ellipse({x1, y1, x2, y2});
  // The scratch's pixels inside the clip, walked along the clip's spans.
  auto copyInto = [&](int left, int top, const TRegion& clip) {
    for (int y = std::max({top, clip.Top(), 0}); y < std::min({top + h, clip.Bottom(), b.Height()}); ++y)
      for (const TSpan& span : clip.Row(y)) {
        const int from = std::max({span.Left, left, 0}), to = std::min({span.Right, left + w, b.Width()});
        if (from < to) std::copy(scratch.ScanLine(y - top) + (from - left), scratch.ScanLine(y - top) + (to - left),
                                 b.ScanLine(y) + from);
      }
  };
  copyInto(x1, y1, outer);
  const int d = std::max(int(b.linewidth), 2);
  const int ix1 = x1 + d, iy1 = y1 + d, ix2 = x2 - d, iy2 = y2 - d;
  scratch.GradientStyle = 1;
  scratch.GradientAngle = 50;
  scratch.FillGradient(scratch, Color32ToWinColor(light), Color32ToWinColor(dark), 55 * (ix2 - ix1) / 100,
                       50 * (iy2 - iy1) / 100);
  copyInto(ix1, iy1, TRegion::Ellipse({ix1, iy1, ix2, iy2}));
  shade::StampAlpha(b, x1, y1, x2, y2, &outer, alpha);
}

}  // namespace

void TBitmap32::Draw3DButton(int x1, int y1, int x2, int y2, TColor32 faceColor, TColor32 buttonColor, int alpha) {
  shade::OrderCorners(x1, y1, x2, y2);
  const int style = ButtonStyle, w = linewidth;
  const int h = std::max(2, w);
  const double fade = 255.0 / h;
  double p = alpha;
  int inset = style == 3 ? std::max(2, w) : std::max(2, w + 6);
  const bool gradient = shade::GradientActive(*this);
  const bool ellipseFace = style == 4 && x2 - x1 > 2 && y2 - y1 > 2;
  shade::HeldDraw(*this, [&] {
    if (!gradient) {
      if (style != 4) {
        // The face is laid also under a hollow button: Hollow leaves out only the texture's
        // base and the alpha repair.
        const bool hollow = Hollow;
        Hollow = false;
        DrawRectangleShape(x1, y1, x2, y2, 0, Color32ToWinColor(faceColor), Color32ToWinColor(buttonColor), 255);
        Hollow = hollow;
      } else if (ShadowDirection > 0 && ShadowDirection <= 8)
        EllipseButtonShadow(*this, x1, y1, x2, y2);
    }
    if (style != 4) {
      if (TextureFill && Texture) {
        if (!Hollow)
          DrawRectangleShape(x1, y1, x2, y2, 0, Color32ToWinColor(buttonColor), Color32ToWinColor(buttonColor), 255);
        FillRegionWithTexture(x1, y1, 255, nullptr, faceColor, {x1, y1, x2, y2});
      } else if (gradient && x2 - x1 > 2 && y2 - y1 > 2) {
        if (shade::RenderTextureGradient(*this, x2 - x1, y2 - y1, buttonColor, faceColor))
          shade::CopyTextureAt(*this, x1, y1, nullptr);
      }
    }
    if (ellipseFace) {
      EllipseButtonFace(*this, x1, y1, x2, y2, buttonColor, alpha);
    } else {
      const bool buttonShades = style >= 5;
      const TColor32 light = shade::Lighten(buttonShades ? buttonColor : faceColor, ShadeAmount);
      const TColor32 dark = buttonShades ? shade::Lighten(buttonColor, -ShadeAmount) : buttonColor;
      for (int ring = 0; ring < w; ++ring) {
        const int a = int(std::trunc(p));
        const TColor32 L = Color32WithAlpha(light, a), D = Color32WithAlpha(dark, a);
        shade::BlendedRing(*this, x1, y1, x2, y2, L, D);
        const int l = inset;
        // The bevel styles step their inner frame outwards ring by ring, towards the rim.
        if (style == 3 || style == 8) inset -= 2;
        // On a button too small for its inner frame the frame's lines would swap their ends
        // and run outside the button: such a frame is left out.
        if (x1 + l < x2 - l && y1 + l < y2 - l) {
          if (style == 1 || style == 6)
            shade::BlendedRing(*this, x1 + l, y1 + l, x2 - l, y2 - l, L, D);
          else if (style == 2 || style == 3 || style == 7 || style == 8)
            shade::BlendedRing(*this, x1 + l, y1 + l, x2 - l, y2 - l, D, L);
        }
        ++x1, ++y1, --x2, --y2;
        p -= fade;
      }
    }
    if (!Hollow)
      for (int y = std::max(y1, 0); y <= std::min(y2, Height() - 1); ++y) {
        TColor32* row = ScanLine(y);
        for (int x = std::max(x1, 0); x <= std::min(x2, Width() - 1); ++x)
          if (AlphaOf(row[x]) == 0) row[x] |= 0xFF000000u;
      }
  });
}
