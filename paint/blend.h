#pragma once
// Colour blending: a colour over a pixel by the colour's alpha (the background taken as
// opaque, so the result is opaque), with an extra master alpha, and the weighted mix of two
// colours. Channel products are rounded to the nearest of x * y / 255.

#include <cstdint>

#include "platform/pixels.h"

// Exact round(a * b / 255) for a, b in 0..255.
constexpr uint32_t MulDiv255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// F over B by F's alpha: alpha 0 gives B, 255 gives F, otherwise an opaque mix.
constexpr TColor32 BlendReg(TColor32 f, TColor32 b) {
  uint32_t fa = f >> 24;
  if (fa == 0) return b;
  if (fa == 255) return f;
  uint32_t ba = 255 - fa;
  uint32_t r = MulDiv255(fa, (f >> 16) & 0xFF) + MulDiv255(ba, (b >> 16) & 0xFF);
  uint32_t g = MulDiv255(fa, (f >> 8) & 0xFF) + MulDiv255(ba, (b >> 8) & 0xFF);
  uint32_t bl = MulDiv255(fa, f & 0xFF) + MulDiv255(ba, b & 0xFF);
  return 0xFF000000u | (r << 16) | (g << 8) | bl;
}

// As BlendReg with F's alpha scaled by the master alpha m (0..255).
constexpr TColor32 BlendRegEx(TColor32 f, TColor32 b, uint32_t m) {
  if (m >= 255) return BlendReg(f, b);
  uint32_t fa = MulDiv255(f >> 24, m);
  return BlendReg((f & 0x00FFFFFF) | (fa << 24), b);
}

inline void BlendMem(TColor32 f, TColor32& b) { b = BlendReg(f, b); }
inline void BlendMemEx(TColor32 f, TColor32& b, uint32_t m) { b = BlendRegEx(f, b, m); }

// w * X + (255 - w) * Y on all four channels: w 255 gives X, 0 gives Y.
constexpr TColor32 CombineReg(TColor32 x, TColor32 y, uint32_t w) {
  if (w >= 255) return x;
  if (w == 0) return y;
  uint32_t v = 255 - w, result = 0;
  for (int shift = 0; shift < 32; shift += 8)
    result |= (MulDiv255(w, (x >> shift) & 0xFF) + MulDiv255(v, (y >> shift) & 0xFF)) << shift;
  return result;
}

// Rows of n pixels: src blended over dst, with or without a master alpha.
void BlendLine(const TColor32* src, TColor32* dst, int n);
void BlendLineEx(const TColor32* src, TColor32* dst, int n, uint32_t masterAlpha);
