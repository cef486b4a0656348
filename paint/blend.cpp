#include "paint/blend.h"

void BlendLine(const TColor32* src, TColor32* dst, int n) {
  for (int i = 0; i < n; ++i) {
    TColor32 f = src[i];
    uint32_t a = f >> 24;
    if (a == 255)
      dst[i] = f;
    else if (a != 0)
      dst[i] = BlendReg(f, dst[i]);
  }
}

void BlendLineEx(const TColor32* src, TColor32* dst, int n, uint32_t masterAlpha) {
  if (masterAlpha >= 255) return BlendLine(src, dst, n);
  if (masterAlpha == 0) return;
  for (int i = 0; i < n; ++i) dst[i] = BlendRegEx(src[i], dst[i], masterAlpha);
}
