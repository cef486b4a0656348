/*
 * Turns a picture grey pixel by pixel; target and source may be the same bitmap, since each pixel
 * is read before it is written.
 */
#include "effects/effect_engine.h"

#include "paint/colors.h"

void EffectEngine::ColorToGray(TBitmap32& t, const TBitmap32& src) {
  if (t.Width() != src.Width() || t.Height() != src.Height()) t.SetSize(src.Width(), src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const TColor32 c = src.Pixel(x, y);
      t.SetPixel(x, y, GrayColor32(uint8_t(Intensity(c)), AlphaOf(c)));
    }
}
