// Point operations of the effects dialog and the effect brushes: each output pixel comes from
// the pixel at the same place alone.

#include <algorithm>
#include <cstdlib>

#include "paint/bitmap32.h"
#include "platform/numeric.h"
#include "platform/pixels.h"
#include "platform/random.h"

namespace {

// Runs op(pixel) -> new pixel over every pixel of src into dst (same size), row by row.
template <typename Op>
void MapPixels(TBitmap32& dst, const TBitmap32& src, Op op) {
  // A size mismatch leaves dst as it was, with no change notification and no error, so a caller
  // cannot tell from here that nothing happened.
  if (dst.Width() != src.Width() || dst.Height() != src.Height()) return;
  const size_t n = size_t(dst.Width()) * size_t(dst.Height());
  const TColor32* s = src.Bits();
  TColor32* d = dst.Bits();
  // Each pixel is read before its own slot is written, so dst and src may be the same bitmap, as
  // Posterize, Solarize, AddNoise and Tint rely on.
  for (size_t i = 0; i < n; ++i) d[i] = op(s[i]);
  dst.NotifyChange();
}

// Clamps each channel before narrowing, so callers can pass raw sums: 250 + 20 becomes 255 instead
// of wrapping to 14.
TColor32 Opaque(int r, int g, int b) {
  return MakeColor32(uint8_t(ClampByte(r)), uint8_t(ClampByte(g)), uint8_t(ClampByte(b)));
}

struct Hsl {
  double h, s, l;
};

// Gives hue as a fraction of a full turn, not in degrees. Pure blue has l = 0.5, s = 1 and h = 4 /
// 6, about 0.667.
Hsl RgbToHsl(TColor32 c) {
  const double r = RedOf(c) / 255.0, g = GreenOf(c) / 255.0, b = BlueOf(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl o{0, 0, (mx + mn) / 2};
  // Greys leave here with hue and saturation 0; both divisions below would otherwise divide by
  // zero.
  if (mx == mn) return o;
  const double d = mx - mn;
  o.s = o.l >= 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r)
    o.h = (g - b) / d;
  else if (mx == g)
    o.h = (b - r) / d + 2;
  else
    o.h = (r - g) / d + 4;
  o.h /= 6;
  // Only the red branch can go negative, when blue exceeds green: (255, 0, 128) gives about
  // -0.084, which becomes 0.916.
  if (o.h < 0) o.h += 1;
  return o;
}

// Rises from m1 to m2 over the first sixth of the turn, holds m2 up to one half, falls back by two
// thirds and then stays at m1. One wrap is enough because callers shift a hue in 0..1 by at most a
// third.
double HueToRgb(double m1, double m2, double h) {
  if (h < 0)
    h += 1;
  else if (h > 1)
    h -= 1;
  if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

}  // namespace

void TBitmap32::AdjustBrightness(const TBitmap32& src, int amount, bool doRed, bool doGreen, bool doBlue) {
  MapPixels(*this, src, [&](TColor32 c) {
    const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    return Opaque(doRed ? r + amount : r, doGreen ? g + amount : g, doBlue ? b + amount : b);
  });
}

void TBitmap32::AdjustHueSaturation(const TBitmap32& src, int hue, int saturation, int lightness, int channel) {
  MapPixels(*this, src, [&](TColor32 c) {
    const Hsl in = RgbToHsl(c);
    // The hue is deliberately not wrapped: a shift past red stays red.
    const double h = std::clamp(hue / 360.0 + in.h, 0.0, 1.0);
    // Saturation and lightness are percentage points added to the pixel's own value: 20 turns 0.5
    // into 0.7.
    const double s = std::clamp(saturation / 100.0 + in.s, 0.0, 1.0);
    const double l = std::clamp(lightness / 100.0 + in.l, 0.0, 1.0);
    double rgb[3] = {l, l, l};
    if (s != 0) {
      const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
      const double m1 = 2 * l - m2;
      rgb[0] = HueToRgb(m1, m2, h + 1.0 / 3);
      rgb[1] = HueToRgb(m1, m2, h);
      rgb[2] = HueToRgb(m1, m2, h - 1.0 / 3);
    }
    int out[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
    // One call changes a single channel and the other two keep their source values; an index
    // outside 0..2 changes none.
    if (channel >= 0 && channel <= 2) out[channel] = ClampByte(int(Trunc(rgb[channel] * 255)));
    return Opaque(out[0], out[1], out[2]);
  });
}

void TBitmap32::GammaCorrect(const TBitmap32& src, int red, int green, int blue, int contrast, int brightness) {
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) {
    // Contrast moves a level away from the middle by contrast / 256 of its distance to 128: with
    // 128, level 64 becomes 32 and 192 becomes 224. Negative values pull levels inwards.
    const int64_t t =
        v < 127 ? v - (int64_t(contrast) * (128 - v)) / 256 : v + (int64_t(std::abs(128 - v)) * contrast) / 256;
    table[v] = uint8_t(std::clamp<int64_t>(t, 0, 255));
  }
  // The order matters: the offset picks the table entry and brightness is added to the result.
  // With contrast 128, level 36 with offset 28 reads entry 64, gets 32, and brightness 10 makes it
  // 42. The 64-bit sums keep extreme arguments from overflowing.
  auto channel = [&](int v, int offset) {
    return ClampByte(int(std::clamp<int64_t>(
        table[ClampByte(int(std::clamp<int64_t>(int64_t(v) + offset, 0, 255)))] + int64_t(brightness), 0, 255)));
  };
  MapPixels(*this, src, [&](TColor32 c) {
    return Opaque(channel(RedOf(c), red), channel(GreenOf(c), green), channel(BlueOf(c), blue));
  });
}

void TBitmap32::Posterize(uint8_t mask) {
  // The same mask cuts all three channels: 0xC0 turns 200 into 192.
  const TColor32 keep = 0xFF000000u | (TColor32(mask) << 16) | (TColor32(mask) << 8) | mask;
  MapPixels(*this, *this, [&](TColor32 c) { return (c & keep) | 0xFF000000u; });
}

void TBitmap32::Solarize(int threshold) {
  // With threshold 128, 200 becomes 55 and 100 stays; a threshold above 255 flips nothing.
  auto flip = [&](int v) { return v >= threshold ? 255 - v : v; };
  MapPixels(*this, *this, [&](TColor32 c) { return Opaque(flip(RedOf(c)), flip(GreenOf(c)), flip(BlueOf(c))); });
}

void TBitmap32::AddNoise(TColor32 amounts, bool grayOnly) {
  const int ar = RedOf(amounts), ag = GreenOf(amounts), ab = BlueOf(amounts);
  RandomGenerator& rng = ProgramRandom();
  auto centered = [&](int n) { return n == 0 ? 0 : rng.Next(n) - n / 2; };
  MapPixels(*this, *this, [&](TColor32 c) {
    if (grayOnly) {
      // One draw shared by all channels, sized by the largest amount, shifts the brightness
      // without adding a colour cast until a channel clamps.
      const int n = centered(std::max({ar, ag, ab}));
      return Opaque(RedOf(c) + n, GreenOf(c) + n, BlueOf(c) + n);
    }
    // Separate statements fix the order of the draws; C++ leaves the evaluation order of function
    // arguments open.
    const int nr = centered(ar);
    const int ng = centered(ag);
    const int nb = centered(ab);
    return Opaque(RedOf(c) + nr, GreenOf(c) + ng, BlueOf(c) + nb);
  });
}

void TBitmap32::Tint(TColor32 color) {
  const int cr = RedOf(color), cg = GreenOf(color), cb = BlueOf(color);
  MapPixels(*this, *this, [&](TColor32 c) {
    // The largest channel scales the tint: pixel (51, 102, 30) gives 0.4, so colour (200, 100, 0)
    // becomes (80, 40, 0). As k never exceeds 1, no clamping is needed.
    const double k = std::max({RedOf(c), GreenOf(c), BlueOf(c)}) / 255.0;
    return MakeColor32(uint8_t(Round(cr * k)), uint8_t(Round(cg * k)), uint8_t(Round(cb * k)), AlphaOf(c));
  });
}
