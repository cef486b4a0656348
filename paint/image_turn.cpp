#include "paint/image_turn.h"

#include <algorithm>

#include "paint/picture_ops.h"

void FlipPicture(TBitmap32& picture, int direction) {
  const int w = picture.Width(), h = picture.Height();
  if (picture.Empty()) return;
  if (direction == fdReverseRowOrder) {
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(picture.ScanLine(y), picture.ScanLine(y) + w, picture.ScanLine(h - 1 - y));
  } else {
    for (int y = 0; y < h; ++y) std::reverse(picture.ScanLine(y), picture.ScanLine(y) + w);
  }
  picture.NotifyChange();
}

TBitmap32 TurnPicture(const TBitmap32& picture, int degrees, bool antialias) {
  // Turning the colours over opaque black and the alpha as a grey picture over black, then
  // joining them, is the same as turning all four channels at once over transparent black:
  // every channel is sampled and mixed on its own.
  return RotateWholeDegrees(picture, degrees, antialias, 0x00000000u);
}

void InvertPictureColors(TBitmap32& picture) {
  TColor32* p = picture.Bits();
  for (int64_t i = 0, n = int64_t(picture.Width()) * picture.Height(); i < n; ++i) p[i] ^= 0x00FFFFFFu;
  picture.NotifyChange();
}
