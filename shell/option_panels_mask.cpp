/*
 * Turns a canvas's alpha into a grey picture and back, and derives grey or single-plate pictures
 * from its colours. A mask from MakeTransparentMask can be kept while the canvas is edited and
 * later handed to RestoreTransparentMask, which brings it to the canvas's size through
 * StretchNearest when the two differ. ChannelSource stands apart and returns a new picture. Only
 * RestoreTransparentMask writes to the canvas it is given.
 */
#include "shell/option_panels_mask.h"

#include <memory>

#include "paint/color_separation.h"
#include "paint/colors.h"
#include "paint/form_bitmap.h"

TBitmap32 MakeTransparentMask(const TBitmap32& canvas) {
  TBitmap32 mask(canvas.Width(), canvas.Height());
  for (int y = 0; y < canvas.Height(); ++y) {
    const TColor32* src = canvas.ScanLine(y);
    TColor32* dst = mask.ScanLine(y);
    for (int x = 0; x < canvas.Width(); ++x) dst[x] = GrayColor32(uint8_t(src[x] >> 24));
  }
  return mask;
}

TBitmap32 StretchNearest(const TBitmap32& src, int width, int height) {
  TBitmap32 out(width, height);
  if (src.Width() <= 0 || src.Height() <= 0) return out;
  for (int y = 0; y < height; ++y) {
    // Whole-number form of the centre rule: from 4 rows to 2, y = 0 gives 1 * 4 / 4 = 1 and y = 1
    // gives 3 * 4 / 4 = 3. The result stays below src.Height(), and the product is formed in 64
    // bits so that large pictures cannot overflow it.
    const int sy = int((int64_t(2 * y + 1) * src.Height()) / (int64_t(2) * height));
    const TColor32* row = src.ScanLine(sy);
    TColor32* dst = out.ScanLine(y);
    for (int x = 0; x < width; ++x) dst[x] = row[(int64_t(2 * x + 1) * src.Width()) / (int64_t(2) * width)];
  }
  return out;
}

bool RestoreTransparentMask(TBitmap32& canvas, const TBitmap32& mask, TColor32 paper) {
  if (mask.Width() < 3 || canvas.Width() <= 0 || canvas.Height() <= 0) return false;
  // A mask taken from an image of another size still covers the whole canvas; a mask of the
  // same width but another height would otherwise be read past its last row.
  TBitmap32 stretched;
  const TBitmap32* m = &mask;
  if (mask.Width() != canvas.Width() || mask.Height() != canvas.Height()) {
    stretched = StretchNearest(mask, canvas.Width(), canvas.Height());
    m = &stretched;
  }
  const TColor32 paperClear = paper & 0x00FFFFFFu;
  for (int y = 0; y < canvas.Height(); ++y) {
    TColor32* row = canvas.ScanLine(y);
    const TColor32* alpha = m->ScanLine(y);
    for (int x = 0; x < canvas.Width(); ++x) {
      const TColor32 a = TColor32(Intensity(alpha[x]));
      // At mask value 0 the pixel's own colour is lost to the paper's; at 128 it keeps its colour
      // and only the top byte becomes 0x80.
      row[x] = a == 0 ? paperClear : (row[x] & 0x00FFFFFFu) | (a << 24);
    }
  }
  canvas.NotifyChange();
  return true;
}

TBitmap32 ChannelSource(const TBitmap32& canvas, int index) {
  if (index == 0) {
    TBitmap32 grey(canvas.Width(), canvas.Height());
    for (int y = 0; y < canvas.Height(); ++y) {
      const TColor32* src = canvas.ScanLine(y);
      TColor32* dst = grey.ScanLine(y);
      for (int x = 0; x < canvas.Width(); ++x) dst[x] = GrayColor32(uint8_t(Intensity(src[x])), uint8_t(src[x] >> 24));
    }
    return grey;
  }
  if (index < 1 || index > 10) return TBitmap32();
  TBitmap copy;
  copy.Assign(canvas);
  copy.SetPixelFormat(pf24bit);
  // Index 1 asks for plate 16 and index 10 for plate 25, so the list's order has to follow the
  // plate numbers.
  std::unique_ptr<TBitmap> plate = MakeColorSeparation(uint8_t(15 + index), true, false, copy);
  TBitmap32 out(canvas.Width(), canvas.Height());
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, plate->PixelColor(x, y));
  return out;
}
