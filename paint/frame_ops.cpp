/*
 * Changes whole 0xAARRGGBB bitmaps pixel by pixel, in place except for AlphaToGrayscale, which
 * returns a new picture. That function and IntensityToAlpha form a pair: alpha is set aside as
 * grey, and later written back from it. The others stand alone and keep no state.
 */
#include "paint/frame_ops.h"

#include <algorithm>

#include "paint/colors.h"

TBitmap32 AlphaToGrayscale(const TBitmap32& src) {
  TBitmap32 grey(src.Width(), src.Height());
  const TColor32* s = src.Bits();
  TColor32* d = grey.Bits();
  // The count is formed in 64 bits, since width times height may not fit an int.
  for (int64_t i = 0, n = int64_t(src.Width()) * src.Height(); i < n; ++i) {
    const TColor32 a = AlphaOf(s[i]);
    // Alpha 0x80 becomes 0xFF808080.
    d[i] = 0xFF000000u | (a << 16) | (a << 8) | a;
  }
  return grey;
}

void IntensityToAlpha(TBitmap32& dst, const TBitmap32& grey) {
  const int w = std::min(dst.Width(), grey.Width()), h = std::min(dst.Height(), grey.Height());
  for (int y = 0; y < h; ++y) {
    TColor32* d = dst.ScanLine(y);
    const TColor32* g = grey.ScanLine(y);
    for (int x = 0; x < w; ++x) d[x] = (d[x] & 0x00FFFFFFu) | (TColor32(Intensity(g[x])) << 24);
  }
}

void PaperFillTransparent(TBitmap32& bitmap, TColor32 paper) {
  // With its top byte cleared, the value can be stored whole and alpha stays 0.
  const TColor32 rgb = paper & 0x00FFFFFFu;
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = int64_t(bitmap.Width()) * bitmap.Height(); i < n; ++i)
    if (AlphaOf(p[i]) == 0) p[i] = rgb;
}

void SetAlphaEverywhere(TBitmap32& bitmap, uint8_t alpha) {
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = int64_t(bitmap.Width()) * bitmap.Height(); i < n; ++i)
    p[i] = (p[i] & 0x00FFFFFFu) | (TColor32(alpha) << 24);
}

void InvertAll(TBitmap32& bitmap) {
  TColor32* p = bitmap.Bits();
  // Alpha flips too: opaque white becomes 0x00000000.
  for (int64_t i = 0, n = int64_t(bitmap.Width()) * bitmap.Height(); i < n; ++i) p[i] = ~p[i];
}

void DissolvePixels(TBitmap32& canvas, const TBitmap32& target, int count, RandomGenerator& random) {
  const int w = canvas.Width(), h = canvas.Height();
  if (w <= 0 || h <= 0 || target.Width() != w || target.Height() != h) return;
  for (int i = 0; i < count; ++i) {
    // Column before row fixes how the random sequence is used; places may repeat, so fewer than
    // count pixels may change.
    const int x = random.Next(w);
    const int y = random.Next(h);
    canvas.SetPixel(x, y, target.Pixel(x, y));
  }
}

void ReplaceColor(TBitmap32& bitmap, TColor32 key, TColor32 replacement) {
  TColor32* p = bitmap.Bits();
  for (int64_t i = 0, n = int64_t(bitmap.Width()) * bitmap.Height(); i < n; ++i)
    if (p[i] == key) p[i] = replacement;
}
