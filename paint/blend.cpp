#include "paint/blend.h"

#include <cstring>

namespace {

// round(a * b / 255) as MulDiv255, in 16 bits: a * b + 128 and the correction stay below 65536,
// which lets the compiler work on eight channels at once.
inline uint16_t MulDiv255Short(uint16_t a, uint16_t b) {
  const uint16_t t = static_cast<uint16_t>(a * b + 128);
  return static_cast<uint16_t>((t + (t >> 8)) >> 8);
}

// BlendRegEx over a row without its branches: the alpha scaled by the master alpha (255 keeps
// it) weighs the two colours, and weights 0 and 255 give the background's or the colour's
// channels exactly; only the result's alpha depends on whether anything was drawn (none:
// the background's; some: opaque, which is also the colour's own alpha at 255).
inline TColor32 BlendBranchless(TColor32 f, TColor32 b, uint16_t master) {
  const uint16_t fa = MulDiv255Short(static_cast<uint16_t>(f >> 24), master), ba = static_cast<uint16_t>(255 - fa);
  auto ch = [&](int shift) {
    return static_cast<uint32_t>(MulDiv255Short(fa, static_cast<uint16_t>((f >> shift) & 0xFF)) +
                                 MulDiv255Short(ba, static_cast<uint16_t>((b >> shift) & 0xFF)));
  };
  const uint32_t a = fa == 0 ? b >> 24 : 0xFFu;
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

void BlendRow(const TColor32* src, TColor32* dst, int n, uint16_t master) {
  constexpr int kChunk = 8;
  int i = 0;
  // Whole chunks through local copies, so the compiler needs no overlap checks to vectorise.
  for (; i + kChunk <= n; i += kChunk) {
    TColor32 f[kChunk], b[kChunk], out[kChunk];
    std::memcpy(f, src + i, sizeof f);
    std::memcpy(b, dst + i, sizeof b);
    for (int k = 0; k < kChunk; ++k) out[k] = BlendBranchless(f[k], b[k], master);
    std::memcpy(dst + i, out, sizeof out);
  }
  for (; i < n; ++i) dst[i] = BlendBranchless(src[i], dst[i], master);
}

}  // namespace

void BlendLine(const TColor32* src, TColor32* dst, int n) { BlendRow(src, dst, n, 255); }

void BlendLineEx(const TColor32* src, TColor32* dst, int n, uint32_t masterAlpha) {
  if (masterAlpha == 0) return;
  BlendRow(src, dst, n, static_cast<uint16_t>(masterAlpha >= 255 ? 255 : masterAlpha));
}
