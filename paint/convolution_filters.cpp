// Neighbourhood filters: convolution, box blur, oil paint (a closing by luminance), melt,
// motion blur, rotation and the grey emboss of the emboss brush.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paint/affine.h"
#include "paint/bitmap32.h"
#include "paint/region.h"
#include "paint/transfer.h"
#include "platform/numeric.h"
#include "platform/pixels.h"
#include "platform/random.h"

namespace {

// Column indexes x - 2 .. x + 2 clamped to the source, for every target column.
std::vector<int> ClampedColumns(int targetWidth, int sourceWidth, int reach) {
  const int span = 2 * reach + 1;
  std::vector<int> cols(size_t(targetWidth) * span);
  for (int x = 0; x < targetWidth; ++x)
    for (int k = 0; k < span; ++k) cols[size_t(x) * span + k] = std::clamp(x + k - reach, 0, sourceWidth - 1);
  return cols;
}

}  // namespace

void TBitmap32::Convolve(const TBitmap32& src, const ConvolutionKernel& kernel, int divisor, int bias) {
  if (Empty() || src.Empty()) return;
  const ConvolutionKernel k = kernel;  // the caller's kernel may change while we run
  const int64_t div = divisor == 0 ? 1 : divisor;
  const std::vector<int> cols = ClampedColumns(Width(), src.Width(), 2);
  for (int y = 0; y < Height(); ++y) {
    const TColor32* rows[5];
    for (int j = 0; j < 5; ++j) rows[j] = src.ScanLine(std::clamp(y + j - 2, 0, src.Height() - 1));
    TColor32* out = ScanLine(y);
    const TColor32* own = src.ScanLine(std::min(y, src.Height() - 1));
    for (int x = 0; x < Width(); ++x) {
      const int* cx = &cols[size_t(x) * 5];
      int64_t r = 0, g = 0, b = 0;
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
          const int64_t w = k[size_t(j * 5 + i)];
          const TColor32 c = rows[j][cx[i]];
          r += w * RedOf(c);
          g += w * GreenOf(c);
          b += w * BlueOf(c);
        }
      auto ch = [&](int64_t sum) { return uint8_t(std::clamp<int64_t>(bias + sum / div, 0, 255)); };
      out[x] = MakeColor32(ch(r), ch(g), ch(b), AlphaOf(own[std::min(x, src.Width() - 1)]));
    }
  }
  NotifyChange();
}

void TBitmap32::Blur(TBitmap32& src, int passes, int region, int inset) {
  if (Empty() || src.Empty() || region < 0 || region > 4) return;
  TRegion area;
  if (region != 0) {
    const TRect box{inset, inset, src.Width() - 2 * inset, src.Height() - 2 * inset};
    area = region <= 2 ? TRegion::FromRect(box) : TRegion::Ellipse(box);
  }
  const bool inside = region == 1 || region == 3;
  const std::vector<int> cols = ClampedColumns(Width(), src.Width(), 2);
  // Per column, the sums of the five rows of each channel; the box sum is the sum of five
  // column sums, which is the same integer as adding the 25 pixels one by one.
  std::vector<uint32_t> colSum(size_t(src.Width()) * 4);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < Height(); ++y) {
      std::fill(colSum.begin(), colSum.end(), 0u);
      for (int j = -2; j <= 2; ++j) {
        const TColor32* row = src.ScanLine(std::clamp(y + j, 0, src.Height() - 1));
        for (int x = 0; x < src.Width(); ++x) {
          const TColor32 c = row[x];
          uint32_t* s = &colSum[size_t(x) * 4];
          s[0] += c & 0xFF;
          s[1] += (c >> 8) & 0xFF;
          s[2] += (c >> 16) & 0xFF;
          s[3] += c >> 24;
        }
      }
      TColor32* out = ScanLine(y);
      for (int x = 0; x < Width(); ++x) {
        if (region != 0 && area.Contains(x, y) != inside) continue;
        const int* cx = &cols[size_t(x) * 5];
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < 5; ++i) {
          const uint32_t* s = &colSum[size_t(cx[i]) * 4];
          for (int k = 0; k < 4; ++k) sum[k] += s[k];
        }
        out[x] = (sum[0] / 25) | ((sum[1] / 25) << 8) | ((sum[2] / 25) << 16) | ((sum[3] / 25) << 24);
      }
    }
    src.Assign(*this);
  }
  NotifyChange();
}

void TBitmap32::OilPaint(const TBitmap32& src, int radius) {
  if (src.Width() != Width() || src.Height() != Height()) return;
  std::copy(src.Bits(), src.Bits() + size_t(Width()) * Height(), Bits());
  MorphologyPass(radius);
}

// Each pass picks, for every pixel, the cell of its clamped neighbourhood with the extreme
// luminance, the first such cell in reading order winning ties. Because clamped cells repeat
// the edge, "first in reading order" is the topmost, then leftmost cell of the window cut to
// the image, so a key of (luminance, reversed reading position) makes the choice a plain
// maximum that splits into a horizontal and a vertical sliding pass.
void TBitmap32::MorphologyPass(int radius) {
  if (Empty()) return;
  const int w = Width(), h = Height(), r = std::max(radius, 0);
  const size_t n = size_t(w) * h;
  std::vector<uint32_t> rgb(n);
  std::vector<uint8_t> lum(n);
  std::vector<uint64_t> key(n), rowBest(n);
  for (int pass = 0; pass < 2; ++pass) {
    const bool brightest = pass == 0;
    for (size_t i = 0; i < n; ++i) {
      const TColor32 c = Bits()[i];
      rgb[i] = c & 0xFFFFFF;
      lum[i] = uint8_t((21 * RedOf(c) + 71 * GreenOf(c) + 7 * BlueOf(c)) / 100);
      // Larger key wins: the brighter (or darker) luminance, then the earlier position.
      const uint64_t level = brightest ? lum[i] : 255u - lum[i];
      key[i] = (level << 40) | (uint64_t(n - 1 - i));
    }
    for (int y = 0; y < h; ++y) {
      const uint64_t* k = &key[size_t(y) * w];
      uint64_t* o = &rowBest[size_t(y) * w];
      for (int x = 0; x < w; ++x) {
        uint64_t best = 0;
        for (int i = std::max(0, x - r), e = std::min(w - 1, x + r); i <= e; ++i) best = std::max(best, k[i]);
        o[x] = best;
      }
    }
    for (int y = 0; y < h; ++y) {
      TColor32* out = ScanLine(y);
      for (int x = 0; x < w; ++x) {
        uint64_t best = 0;
        for (int j = std::max(0, y - r), e = std::min(h - 1, y + r); j <= e; ++j)
          best = std::max(best, rowBest[size_t(j) * w + x]);
        // A neighbourhood entirely at the start value (0 brightest, 255 darkest) keeps the pixel.
        if ((best >> 40) == 0) continue;
        const size_t at = n - 1 - size_t(best & ((uint64_t(1) << 40) - 1));
        out[x] = (out[x] & 0xFF000000u) | rgb[at];
      }
    }
  }
  NotifyChange();
}

void TBitmap32::Melt(TBitmap32& work, int passes, const std::function<void(int, int)>& progress) {
  if (Empty()) return;
  const int w = Width(), h = Height();
  const int maximum = int(std::min<int64_t>(int64_t(std::max(passes, 0)) * h, INT32_MAX));
  int position = 0;
  if (progress) progress(0, maximum);
  RandomGenerator& rng = ProgramRandom();
  auto lum = [&](int x, int y) {
    const TColor32 c = work.Pixel(x, y);
    return int(Trunc(0.299f * float(RedOf(c)) + 0.587f * float(GreenOf(c)) + 0.114f * float(BlueOf(c))));
  };
  for (int pass = 0; pass < passes; ++pass) {
    work.Assign(*this);
    for (int y = h - 1; y >= 0; --y) {
      for (int c = 0; c < w; c += rng.Next(2)) {
        const TColor32 here = work.Pixel(c, y);
        // The neighbours left, right, up, down; past an edge a fixed stand-in level takes the place.
        const int v[4] = {c == 0 ? 0 : lum(c - 1, y), c == w - 1 ? 1 : lum(c + 1, y), y == 0 ? 2 : lum(c, y - 1),
                          y == h - 1 ? 3 : lum(c, y + 1)};
        const int nx[4] = {c - 1, c + 1, c, c}, ny[4] = {y, y, y - 1, y + 1};
        static const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
        for (const auto& p : pairs) {
          if (v[p[0]] != v[p[1]]) continue;
          for (int e : p) SetPixelS(nx[e], ny[e], here);
        }
      }
      ++position;
      if (progress) progress(position, maximum);
    }
  }
  NotifyChange();
}

void TBitmap32::MotionBlur(TBitmap32& src, TBitmap32& work, int amount, int angle, int kind) {
  if (Empty() || src.Empty()) return;
  if (kind == 0) {
    const int a = ((angle % 360) + 360) % 360;
    int sx = 0, sy = 0;  // the step per copy
    if (a < 30 || a >= 330)
      sx = 1;
    else if (a < 60)
      sx = 1, sy = -1;
    else if (a < 120)
      sy = -1;
    else if (a < 150)
      sx = -1, sy = -1;
    else if (a < 210)
      sx = -1;
    else if (a < 240)
      sx = -1, sy = 1;
    else if (a < 300)
      sy = 1;
    else
      sx = 1, sy = 1;
    for (int s = 1; s <= 2 * amount; ++s) src.DrawToAt(*this, sx * s, sy * s);
  } else if (kind == 1) {
    const TRect from{0, 0, src.Width() - 1, src.Height() - 1};
    for (int s = 1; s <= amount; ++s) {
      const TRect to{2 * s, 2 * s, src.Width() - 2 * s, src.Height() - 2 * s};
      if (to.Right <= to.Left || to.Bottom <= to.Top || from.Right <= 0 || from.Bottom <= 0) break;
      StretchTransfer(*this, to, src, from, src.StretchFilter, src.DrawMode, src.MasterAlpha, src.OnPixelCombine);
    }
  } else if (kind == 2) {
    for (int s = 0; s < amount; ++s) {
      RotateInto(src, work, angle);
      src.Assign(*this);
      work.Assign(*this);
    }
  }
  NotifyChange();
}

void TBitmap32::RotateInto(const TBitmap32& src, TBitmap32& work, int angle) {
  if (Empty() || src.Empty() || work.Empty()) return;
  const double cx = (Width() - 1) / 2.0, cy = (Height() - 1) / 2.0;
  TAffineTransformation t;
  t.Translate(-cx, -cy);
  t.Rotate(angle % 360);
  t.Translate(cx, cy);
  AffineTransformInto(work, src, t);
  for (int y = 0; y < work.Height(); ++y) {
    TColor32* row = work.ScanLine(y);
    for (int x = 0; x < work.Width(); ++x) row[x] |= 0xFF000000u;
  }
  if (&work != this) work.DrawToAt(*this, 0, 0);
  NotifyChange();
}

void TBitmap32::EmbossGray(const TBitmap32& src, bool copyOnly) {
  if (Empty() || src.Empty()) return;
  auto blue = [&](int x, int y) {
    return int(BlueOf(src.Pixel(std::clamp(x, 0, src.Width() - 1), std::clamp(y, 0, src.Height() - 1))));
  };
  for (int y = 0; y < Height(); ++y) {
    TColor32* out = ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      const int level = copyOnly ? blue(x, y) : ClampByte(198 + blue(x + 1, y + 1) - blue(x - 1, y - 1));
      out[x] = MakeColor32(uint8_t(level), uint8_t(level), uint8_t(level));
    }
  }
  NotifyChange();
}
