#pragma once
// Small pieces shared by the soft-edged shapes, the 3D buttons and the bevelled shapes: corner
// ordering, shading, the ring of blended lines and the alpha stamping inside a region.

#include <algorithm>
#include <utility>

#include "paint/bitmap32.h"
#include "paint/colors.h"
#include "paint/region.h"

namespace shade {

inline void OrderCorners(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

// Red, green and blue moved by k and clamped; alpha kept.
inline TColor32 Lighten(TColor32 c, int k) {
  auto ch = [k](int v) { return static_cast<uint8_t>(std::clamp(v + k, 0, 255)); };
  return MakeColor32(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)), AlphaOf(c));
}

inline bool GradientActive(const TBitmap32& b) { return b.GradientFill && b.Texture && b.Texture->GradientStyle > 0; }

// One ring of blended one-pixel lines around (x1, y1)-(x2, y2), both corners inside the ring:
// top and left in `topLeft`, right and bottom in `bottomRight`. Crossed corners (a ring past
// the middle of a narrow box) still draw, as the lines swap their ends.
inline void BlendedRing(TBitmap32& b, int x1, int y1, int x2, int y2, TColor32 topLeft, TColor32 bottomRight) {
  b.HorzLineTS(x1, y1, x2 - 1, topLeft);
  b.VertLineTS(x2, y1, y2, bottomRight);
  b.HorzLineTS(x1, y2, x2 - 1, bottomRight);
  b.VertLineTS(x1, y1 + 1, y2 - 1, topLeft);
}

// Every surface pixel of the box (inclusive) that the region holds (all of them without a
// region) gets the alpha.
inline void StampAlpha(TBitmap32& b, int x1, int y1, int x2, int y2, const TRegion* region, int alpha) {
  const TColor32 a = static_cast<TColor32>(std::clamp(alpha, 0, 255)) << 24;
  const int left = std::max(x1, 0), right = std::min(x2, b.Width() - 1);  // inclusive
  auto stamp = [&](TColor32* row, int from, int to) {
    for (int x = from; x <= to; ++x) row[x] = (row[x] & 0x00FFFFFFu) | a;
  };
  for (int y = std::max(y1, 0); y <= std::min(y2, b.Height() - 1); ++y) {
    if (!region) {
      stamp(b.ScanLine(y), left, right);
      continue;
    }
    for (const TSpan& s : region->Row(y)) stamp(b.ScanLine(y), std::max(left, s.Left), std::min(right, s.Right - 1));
  }
}

// Renders the gradient of Texture's settings from `begin` to `end` into Texture at w x h, the
// centre at Texture's centre percentages; false when there is nothing to render into.
inline bool RenderTextureGradient(TBitmap32& b, int w, int h, TColor32 begin, TColor32 end) {
  TBitmap32& t = *b.Texture;
  if (t.Width() != w || t.Height() != h) t.SetSize(w, h);
  if (t.Empty()) return false;
  t.FillGradient(t, Color32ToWinColor(begin), Color32ToWinColor(end), t.GradientCenterX * w / 100,
                 t.GradientCenterY * h / 100);
  return true;
}

// Texture's pixels onto the surface at (x, y), inside the region when there is one.
inline void CopyTextureAt(TBitmap32& b, int x, int y, const TRegion* region) {
  const TBitmap32& t = *b.Texture;
  for (int j = 0; j < t.Height(); ++j)
    for (int i = 0; i < t.Width(); ++i)
      if (!region || region->Contains(x + i, y + j)) b.SetPixelS(x + i, y + j, t.Pixel(i, j));
}

// The alpha channel of `layer` becomes the intensity of `mask` (same size), and the layer is
// set up to be blended by it.
inline void AlphaFromIntensity(TBitmap32& layer, const TBitmap32& mask, uint32_t masterAlpha) {
  layer.SetDrawMode(dmBlend);
  layer.SetMasterAlpha(masterAlpha);
  const int w = std::min(layer.Width(), mask.Width()), h = std::min(layer.Height(), mask.Height());
  for (int y = 0; y < h; ++y) {
    TColor32* d = layer.ScanLine(y);
    const TColor32* s = mask.ScanLine(y);
    for (int x = 0; x < w; ++x) d[x] = Color32WithAlpha(d[x], Intensity(s[x]));
  }
}

// Runs the drawing with the surface's changes held and notifies once at the end, also when the
// drawing fails (the failure then propagates).
template <typename Draw>
void HeldDraw(TBitmap32& b, Draw draw) {
  b.HoldChanges();
  try {
    draw();
  } catch (...) {
    b.ReleaseChanges();
    b.NotifyChange();
    throw;
  }
  b.ReleaseChanges();
  b.NotifyChange();
}

}  // namespace shade
