// Texture fill, texture emboss and the bevel tool: area operations that modulate pixels by a
// texture's intensity or shade bands along a rectangle's edges.

#include <algorithm>
#include <cstdint>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/colors.h"
#include "paint/region.h"

namespace {

TColor32 Lighten(TColor32 c, int k) {
  auto ch = [k](int v) { return uint8_t(std::clamp(v + k, 0, 255)); };
  return MakeColor32(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)), AlphaOf(c));
}

}  // namespace

void TBitmap32::FillRegionWithTexture(int x, int y, int mode, const TRegion* region, TColor32 color,
                                      const TRect& rect) {
  // A texture left without area (say by a failed load) counts as none: there is nothing to
  // tile and its size would divide the origin.
  if (!Texture || Texture->Empty()) return;
  const TBitmap32& tex = *Texture;
  const TBitmap32* inner = tex.Texture && !tex.Texture->Empty() ? tex.Texture.get() : nullptr;
  const int tw = tex.Width(), th = tex.Height();
  const int tx0 = TileTexture ? x % tw : 0;
  const int ty0 = TileTexture ? y % th : 0;
  // The texture position runs on from its start (a negative start reads outside the texture
  // until it reaches 0) and wraps at the texture's side; k steps on it is therefore known
  // directly, so only the part of the rectangle on the surface is visited.
  auto along = [](int start, int64_t k, int side) {
    const int64_t c = start + k;
    return static_cast<int>(c < side ? c : c % side);
  };
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, Height());
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, Width());
  for (int py = top; py < bottom; ++py) {
    const int ty = along(ty0, int64_t{py} - rect.Top, th);
    int tx = along(tx0, int64_t{left} - rect.Left, tw);
    for (int px = left; px < right; ++px) {
      if (!region || region->Contains(px, py)) {
        const int i = Intensity(tex.PixelS(tx, ty));
        TColor32 out;
        if (inner && mode == 0) {
          out = Lighten(inner->PixelS(px, py), i - 128);
        } else if (mode == 256) {
          out = i == 255 ? color : CombineReg(color, TextureMixColor, uint32_t(i));
        } else if (mode < 300) {
          out = i == 255 ? color : CombineReg(color, Pixel(px, py), uint32_t(i));
        } else if (mode == 300) {
          out = Lighten(Pixel(px, py), i - 128);
        } else {
          const TColor32 g = i == 255 ? color : CombineReg(color, TextureMixColor, uint32_t(i));
          out = CombineReg(g, Pixel(px, py), uint32_t(std::clamp(mode - 300, 0, 255)));
        }
        SetPixel(px, py, out);
      }
      if (++tx >= tw) tx = 0;
    }
  }
  NotifyChange();
}

void TBitmap32::ApplyTexture(const TBitmap32& texture) {
  if (texture.Empty() || Empty()) return;
  for (int y = 0; y < Height(); ++y) {
    TColor32* row = ScanLine(y);
    for (int x = 0; x < Width(); ++x)
      row[x] = Lighten(row[x], Intensity(texture.Pixel(x % texture.Width(), y % texture.Height())) - 128);
  }
  NotifyChange();
}

void TBitmap32::BevelArea(int x1, int y1, int x2, int y2) {
  const int w = x2 - x1, h = y2 - y1;
  if (w <= 0 || h <= 0) return;
  TBitmap32 band(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) band.SetPixel(i, j, PixelS(x1 + i, y1 + j));
  auto shade = [&](int i, int j, int k) { band.SetPixel(i, j, Lighten(band.Pixel(i, j), k)); };
  for (int i = 0; i <= std::min<int>(linewidth, h - 1); ++i)
    for (int c = i; c <= w - 1 - i; ++c) {
      shade(c, i, i + 5);
      shade(c, h - 1 - i, -(i + 5));
    }
  for (int c = 0; c <= std::min<int>(linewidth, w - 1); ++c)
    for (int r = c + 1; r <= h - 1 - c; ++r) {
      shade(c, r, c + 5);
      shade(w - 1 - c, r, -(c + 5));
    }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) SetPixelS(x1 + i, y1 + j, band.Pixel(i, j));
  NotifyChange();
}
