// Tone and colour operations over whole pictures, the colour count and the edge filter.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "paint/colors.h"
#include "paint/picture_ops.h"
#include "platform/numeric.h"
#include "platform/quantize/quantize.h"

namespace {

uint8_t Clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Replaces red, green and blue and keeps the alpha of c. Each channel is limited to 0..255 first,
// so a result out of range saturates instead of spilling into its neighbour's bits.
TColor32 WithRgb(TColor32 c, int r, int g, int b) {
  return (c & 0xFF000000u) | (TColor32(Clamp255(r)) << 16) | (TColor32(Clamp255(g)) << 8) | Clamp255(b);
}

// Runs f over the pixels in storage order without telling it their place, so it suits only changes
// that depend on the colour alone. An empty picture gives zero rounds.
template <typename F>
void ForEachPixel(TBitmap32& b, F f) {
  TColor32* p = b.Bits();
  const size_t n = static_cast<size_t>(b.Width()) * b.Height();
  for (size_t i = 0; i < n; ++i) p[i] = f(p[i]);
}

}  // namespace

void AutoContrast(TBitmap32& picture, int clip) {
  if (picture.Empty()) return;
  std::array<int64_t, 256> hist{};
  const size_t n = static_cast<size_t>(picture.Width()) * picture.Height();
  for (size_t i = 0; i < n; ++i) ++hist[Intensity(picture.Bits()[i])];
  // Pixels that may be given up at each end: a clip of 5 on 1,000,000 pixels allows 5,000. The
  // limit of 499 keeps each end below half of the picture.
  const int64_t cut = static_cast<int64_t>(n) * std::clamp(clip, 0, 499) / 1000;
  int low = 0, high = 255;
  // A level is passed only while the count up to and including it stays within the cut. With 3
  // pixels at level 0, 4 at level 1 and a cut of 5, low stops at 1. A cut of 0 passes empty levels
  // only.
  for (int64_t sum = 0; low < 255 && (sum += hist[low]) <= cut;) ++low;
  for (int64_t sum = 0; high > 0 && (sum += hist[high]) <= cut;) --high;
  // Equal ends would divide by zero in the map below.
  if (high <= low) return;
  std::array<uint8_t, 256> map{};
  // With low 50 and high 200, level 100 becomes 50 * 255 / 150 = 85. Levels outside low..high
  // overshoot and are clamped to black or white.
  for (int v = 0; v < 256; ++v) map[v] = Clamp255(int(Round((v - low) * 255.0 / (high - low))));
  ForEachPixel(picture, [&](TColor32 c) { return WithRgb(c, map[RedOf(c)], map[GreenOf(c)], map[BlueOf(c)]); });
}

void ChangeHueSaturationLightness(TBitmap32& picture, int hue, int saturation, int lightness) {
  const float dh = float(hue) / 360.0f;
  const float ds = std::clamp(saturation, -100, 100) / 100.0f;
  const float dl = std::clamp(lightness, -100, 100) / 100.0f;
  // Moves v by a share of the distance left, so it stays within 0..1: 0.4 moved by 0.5 gives 0.7,
  // and by -0.5 gives 0.2.
  auto move = [](float v, float by) { return by >= 0 ? v + (1 - v) * by : v * (1 + by); };
  ForEachPixel(picture, [&](TColor32 c) {
    float h, s, l;
    RGBtoHSL(c, h, s, l);
    h += dh;
    // Wraps in both directions: 1.15 becomes 0.15 and -0.1 becomes 0.9.
    h -= std::floor(h);
    const TColor32 out = HSLtoRGB(h, std::clamp(move(s, ds), 0.0f, 1.0f), std::clamp(move(l, dl), 0.0f, 1.0f));
    return (c & 0xFF000000u) | (out & 0x00FFFFFFu);
  });
}

void ReduceToColors(TBitmap32& picture, int colors) {
  if (picture.Empty()) return;
  PixelView view = picture.View();
  const IndexedPixels indexed = ReduceColors(view, std::clamp(colors, 2, 256), DitherMethod::None);
  DrawIndexed(indexed, view);
}

void ThresholdPicture(TBitmap32& picture, int level) {
  ForEachPixel(picture, [&](TColor32 c) {
    const int v = Intensity(c) > level ? 255 : 0;
    return WithRgb(c, v, v, v);
  });
}

void HalftonePicture(TBitmap32& picture) {
  // A clustered-dot screen: dots grow from the middle of each 4 x 4 cell.
  static const int kScreen[4][4] = {{12, 5, 6, 13}, {4, 0, 1, 7}, {11, 3, 2, 8}, {15, 10, 9, 14}};
  for (int y = 0; y < picture.Height(); ++y) {
    TColor32* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      // Thresholds run from 8 to 248 in steps of 16, so intensity 0 is black and 255 white at
      // every place. Intensity 100 exceeds the six lowest (8 to 88), giving 6 white pixels in 16.
      const int threshold = kScreen[y & 3][x & 3] * 16 + 8;
      const int v = Intensity(row[x]) > threshold ? 255 : 0;
      row[x] = WithRgb(row[x], v, v, v);
    }
  }
}

void EqualizePicture(TBitmap32& picture) {
  if (picture.Empty()) return;
  const int64_t n = int64_t(picture.Width()) * picture.Height();
  // One histogram of the pixels' luma at 16-bit precision; its running sum at each channel
  // level maps all three channels alike.
  std::vector<int64_t> hist(65536, 0);
  for (int64_t i = 0; i < n; ++i) {
    const TColor32 c = picture.Bits()[i];
    // The weights add up to 1, and 257 takes 255 to 65535, the last bin.
    const double luma = (0.212656 * RedOf(c) + 0.715158 * GreenOf(c) + 0.072186 * BlueOf(c)) * 257.0;
    ++hist[size_t(std::clamp<int64_t>(Round(luma), 0, 65535))];
  }
  const int64_t black = hist[0];
  std::array<uint8_t, 256> map{};
  int64_t cdf = 0;
  for (int v = 0, bin = 0; v < 256; ++v) {
    // The bin index carries on from level to level, so each bin is added once; level 255 ends at
    // bin 65535, where cdf equals n.
    for (; bin <= v * 257; ++bin) cdf += hist[size_t(bin)];
    // With 100 pixels, 20 of them black, a cdf of 52 gives 255 * 32 / 80 = 102. When every pixel
    // is black the divisor would be 0, so the map leaves levels unchanged.
    map[v] = n == black ? uint8_t(v) : Clamp255(int(Round(255.0 * double(cdf - black) / double(n - black))));
  }
  ForEachPixel(picture, [&](TColor32 c) { return WithRgb(c, map[RedOf(c)], map[GreenOf(c)], map[BlueOf(c)]); });
}

std::array<int, 256> PictureHistogram(const TBitmap32& picture, int kind) {
  std::array<int, 256> hist{};
  const size_t n = static_cast<size_t>(picture.Width()) * picture.Height();
  for (size_t i = 0; i < n; ++i) {
    const TColor32 c = picture.Bits()[i];
    const int v = kind == 1 ? RedOf(c) : kind == 2 ? GreenOf(c) : kind == 4 ? BlueOf(c) : Intensity(c);
    ++hist[v];
  }
  return hist;
}

size_t CountDistinctColors(const TBitmap32& picture) {
  std::vector<uint8_t> seen(size_t(1) << 21, 0);  // one bit per 24-bit colour
  size_t count = 0;
  const size_t n = static_cast<size_t>(picture.Width()) * picture.Height();
  for (size_t i = 0; i < n; ++i) {
    // Dropping alpha makes pixels that differ only in it count as one colour, and keeps the index
    // below within the table.
    const TColor32 c = picture.Bits()[i] & 0xFFFFFFu;
    uint8_t& byte = seen[c >> 3];
    const uint8_t bit = uint8_t(1u << (c & 7));
    if (!(byte & bit)) {
      byte |= bit;
      ++count;
    }
  }
  return count;
}

// If both arguments are one bitmap their sizes agree, so the resize is skipped and the pixels are
// still intact when the copy is taken.
void DetectEdgesPicture(const TBitmap32& src, TBitmap32& target) {
  const int w = src.Width(), h = src.Height();
  if (target.Width() != w || target.Height() != h) target.SetSize(w, h);
  if (src.Empty()) return;
  const TBitmap32 in(src);  // src and target may be one bitmap
  auto at = [&](int x, int y, int shift) {
    return int((in.Pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)) >> shift) & 0xFF);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int rgb[3];
      for (int ch = 0; ch < 3; ++ch) {
        const int s = 16 - 8 * ch;
        // Right column minus left, the middle row counting double. Flat areas give 0; a sharp step
        // from 0 to 255 gives 1020, which WithRgb later cuts to 255.
        const int gx = at(x + 1, y - 1, s) + 2 * at(x + 1, y, s) + at(x + 1, y + 1, s) - at(x - 1, y - 1, s) -
                       2 * at(x - 1, y, s) - at(x - 1, y + 1, s);
        const int gy = at(x - 1, y + 1, s) + 2 * at(x, y + 1, s) + at(x + 1, y + 1, s) - at(x - 1, y - 1, s) -
                       2 * at(x, y - 1, s) - at(x + 1, y - 1, s);
        rgb[ch] = int(Round(std::sqrt(double(gx * gx + gy * gy))));
      }
      target.SetPixel(x, y, WithRgb(target.Pixel(x, y), rgb[0], rgb[1], rgb[2]));
    }
}

void WriteEffectResult(TBitmap32& canvas, const TBitmap32& result, const TBitmap32& before, bool keepTransparency,
                       TColor32 paper) {
  // Without a matching size there is no alpha to take back pixel for pixel, so the result stays
  // opaque.
  const bool sameSize = before.Width() == result.Width() && before.Height() == result.Height();
  canvas.SetSize(result.Width(), result.Height());
  for (int y = 0; y < result.Height(); ++y)
    for (int x = 0; x < result.Width(); ++x) {
      TColor32 c = result.Pixel(x, y) | 0xFF000000u;
      if (keepTransparency && sameSize) c = Color32WithAlpha(c, AlphaOf(before.Pixel(x, y)));
      // Must follow the alpha step, since c is opaque until then. The pixel stays fully
      // transparent; only its hidden colour becomes the paper's.
      if (AlphaOf(c) == 0) c = paper & 0x00FFFFFFu;
      canvas.SetPixel(x, y, c);
    }
}
