// Curl edges: one edge of the sheet drawn folded back over the image, shaded along the fold
// and casting a thin shadow onto the flat part.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "platform/numeric.h"

namespace {

constexpr TColor32 kShadow = 0xFF000000;
constexpr uint32_t kShadowWeight = 80;

// The fold of one curl: its sizes along the curl axis and how a fold pixel is made.
struct Fold {
  int d = 0, l = 0, o = 0, band = 0;
  double slope = 0;
  float step = 0;
  TColor32 color = 0;
  int transparency = 255;
  bool shade = true;

  int Weight(int k) const { return std::clamp(int(Trunc(slope * std::abs(o - k))), 0, 255); }
  // p: the folded-over source pixel, under: the source pixel where it lands.
  TColor32 Pixel(TColor32 p, TColor32 under, int weight) const {
    if (shade) p = CombineReg(color, p, uint32_t(weight));
    if (transparency <= 254) p = CombineReg(p, under, uint32_t(std::max(transparency, 0)));
    return p;
  }
  TColor32 Flat(TColor32 s, bool inBand) const { return shade && inBand ? CombineReg(kShadow, s, kShadowWeight) : s; }
};

}  // namespace

void TBitmap32::CurlEdges(const TBitmap32& src, int side, int size, int transparency, TColor32 color, bool keepImage,
                          bool shade) {
  if (Empty() || src.Width() != Width() || src.Height() != Height() || side < 0 || side > 3) return;
  const int w = Width(), h = Height();
  const int extent = side <= 1 ? w : h;
  Fold f;
  const int lim = int(Trunc((extent / 2) / 1.3));
  f.d = std::min(int(Trunc(std::max(2, size) / 1.3)), lim);
  // Edges shorter than four pixels leave no room for a fold (and its step would divide by 0).
  if (f.d <= 0) return;
  f.l = int(Trunc(f.d * 1.3));
  f.o = f.d / 2;
  f.band = f.d / 8;
  f.slope = 255 / (f.d / 1.5);
  f.step = float(f.d * 1.3 / f.l);
  f.color = color;
  f.transparency = transparency;
  f.shade = shade;
  const int d = f.d, l = f.l;

  if (side == 0) {
    const int foldEnd = int(Trunc(l / 1.3));
    for (int y = 0; y < h; ++y) {
      const TColor32* s = src.ScanLine(y);
      TColor32* out = ScanLine(y);
      float cursor = 0;
      for (int p = 0; p < w; ++p) {
        if (p <= l + 1) {
          if (p < foldEnd) {
            const int k = int(Trunc(cursor));
            const int at = d + l - k;
            if (at >= 0 && at < w) out[at] = f.Pixel(s[p], s[at], f.Weight(k));
            cursor += f.step;
          }
          if (!keepImage) out[p] = color;
        } else if (p > d + l) {
          out[p] = f.Flat(s[p], p < d + l + f.band);
        }
      }
    }
  } else if (side == 1) {
    const int base = w - l - 1;
    for (int y = 0; y < h; ++y) {
      const TColor32* s = src.ScanLine(y);
      TColor32* out = ScanLine(y);
      float cursor = 0;
      for (int x = 0; x < w; ++x) {
        if (x < base - d) {
          out[x] = f.Flat(s[x], x > base - d - f.band);
          continue;
        }
        if (!keepImage) out[x] = color;
        if (x < base) {
          const int k = int(Trunc(cursor));
          const int from = std::clamp(w - 1 - k, 0, w - 1);
          out[x] = f.Pixel(s[from], s[x], f.Weight(k));
          cursor += f.step;
        }
      }
    }
  } else {
    // Top and bottom fold whole rows: one fold row and one weight per target row.
    const int base = h - l - 1;
    float cursor = 0;
    int foldRow = side == 2 ? l : h - 1, weight = f.Weight(0);
    auto takeFoldRow = [&] {
      const int k = int(Trunc(cursor));
      foldRow = std::clamp(side == 2 ? l - k : h - 1 - k, 0, h - 1);
      weight = f.Weight(k);
      cursor += f.step;
    };
    for (int y = 0; y < h; ++y) {
      const TColor32* s = src.ScanLine(y);
      const TColor32* fold = src.ScanLine(foldRow);
      TColor32* out = ScanLine(y);
      enum { kColor, kFold, kFlat } what;
      bool inBand = false;
      if (side == 2) {
        what = y <= l + 1 ? kColor : (y <= d + l ? kFold : kFlat);
        inBand = y < d + l + f.band;
      } else {
        what = y < base - d ? kFlat : (y < h - l ? kFold : kColor);
        inBand = y > base - d - f.band;
      }
      for (int x = 0; x < w; ++x) {
        if (what == kColor) {
          if (!keepImage) out[x] = color;
        } else if (what == kFold) {
          out[x] = f.Pixel(fold[x], s[x], weight);
        } else {
          out[x] = f.Flat(s[x], inBand);
        }
      }
      if (side == 2 ? y > l : y >= base - d - 1) takeFoldRow();
    }
  }
  NotifyChange();
}
