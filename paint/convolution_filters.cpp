// Neighbourhood filters: convolution, box blur, oil paint (a closing by luminance), melt,
// motion blur, rotation and the grey emboss of the emboss brush.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

namespace {

// out[x] += weight * in[x] over a row: the convolution's inner loop, worth the vector code the
// default optimisation leaves out for loops of unknown length.
template <typename Sum>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#endif
void AddScaled(Sum* __restrict out, const Sum* __restrict in, Sum weight, int n) {
  for (int x = 0; x < n; ++x) out[x] += weight * in[x];
}

// Sum is the integer type of the channel sums: 32 bits whenever the kernel cannot overflow
// them, which keeps the per-pixel division cheap. Each source row is split once into three
// channel rows padded by its edge pixels; every output row then adds each tap's row of one
// channel times its weight across the whole width, loops the compiler turns into vector
// code. The sums are the same integers as adding tap by tap pixel by pixel.
template <typename Sum>
void ConvolveInto(TBitmap32& dst, const TBitmap32& src, const ConvolutionKernel& k, Sum div, Sum bias) {
  const int w = dst.Width(), sw = src.Width(), sh = src.Height();
  const size_t padded = size_t(w) + 4;
  // Most kernels of the dialog are sparse; zero cells add nothing to the sums.
  int taps[25], tapCount = 0;
  for (int i = 0; i < 25; ++i)
    if (k[size_t(i)] != 0) taps[tapCount++] = i;
  // Channel rows of source rows, kept for the five output rows that read each.
  struct ChannelRow {
    int source = -1;
    std::vector<Sum> c[3];
  };
  ChannelRow cache[5];
  for (ChannelRow& r : cache)
    for (auto& c : r.c) c.resize(padded);
  auto channels = [&](int sy) -> const ChannelRow& {
    ChannelRow& r = cache[size_t(sy) % 5];
    if (r.source != sy) {
      r.source = sy;
      const TColor32* row = src.ScanLine(sy);
      for (size_t i = 0; i < padded; ++i) {
        const TColor32 c = row[std::clamp(int(i) - 2, 0, sw - 1)];
        r.c[0][i] = Sum(RedOf(c));
        r.c[1][i] = Sum(GreenOf(c));
        r.c[2][i] = Sum(BlueOf(c));
      }
    }
    return r;
  };
  std::vector<Sum> sums[3];
  for (auto& v : sums) v.resize(size_t(w));
  for (int y = 0; y < dst.Height(); ++y) {
    for (auto& v : sums) std::fill(v.begin(), v.end(), Sum(0));
    for (int t = 0; t < tapCount; ++t) {
      const int cell = taps[t];
      const Sum weight = k[size_t(cell)];
      const ChannelRow& r = channels(std::clamp(y + cell / 5 - 2, 0, sh - 1));
      const size_t dx = size_t(cell % 5);
      for (int ch = 0; ch < 3; ++ch) AddScaled(sums[ch].data(), r.c[ch].data() + dx, weight, w);
    }
    TColor32* out = dst.ScanLine(y);
    const TColor32* own = src.ScanLine(std::min(y, sh - 1));
    auto ch = [&](Sum sum) { return uint8_t(std::clamp<Sum>(bias + sum / div, 0, 255)); };
    for (int x = 0; x < w; ++x)
      out[x] = MakeColor32(ch(sums[0][size_t(x)]), ch(sums[1][size_t(x)]), ch(sums[2][size_t(x)]),
                           AlphaOf(own[std::min(x, sw - 1)]));
  }
}

}  // namespace

void TBitmap32::Convolve(const TBitmap32& src, const ConvolutionKernel& kernel, int divisor, int bias) {
  if (Empty() || src.Empty()) return;
  const ConvolutionKernel k = kernel;  // the caller's kernel may change while we run
  int64_t reach = std::abs(int64_t(bias));
  for (int32_t w : k) reach += std::abs(int64_t(w)) * 255;
  if (reach < (int64_t(1) << 30))
    ConvolveInto<int32_t>(*this, src, k, divisor == 0 ? 1 : divisor, bias);
  else
    ConvolveInto<int64_t>(*this, src, k, divisor == 0 ? 1 : divisor, bias);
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
// the image, so the choice splits into a pass along each row (the leftmost best column of
// every row window) and a pass down the columns (the topmost best of those).
void TBitmap32::MorphologyPass(int radius) {
  if (Empty()) return;
  const int w = Width(), h = Height(), r = std::max(radius, 0);
  const size_t n = size_t(w) * h;
  std::vector<uint32_t> rgb(n);
  // How far each cell is from the pass's start value: its luminance on the brightest pass,
  // 255 minus it on the darkest; the larger wins and 0 never moves the choice.
  std::vector<uint8_t> level(n);
  std::vector<uint16_t> bestColumn(n);  // widths stay below 65536
  for (int pass = 0; pass < 2; ++pass) {
    const bool brightest = pass == 0;
    for (size_t i = 0; i < n; ++i) {
      const TColor32 c = Bits()[i];
      rgb[i] = c & 0xFFFFFF;
      const int lum = (21 * RedOf(c) + 71 * GreenOf(c) + 7 * BlueOf(c)) / 100;
      level[i] = uint8_t(brightest ? lum : 255 - lum);
    }
    for (int y = 0; y < h; ++y) {
      const uint8_t* l = &level[size_t(y) * w];
      uint16_t* o = &bestColumn[size_t(y) * w];
      for (int x = 0; x < w; ++x) {
        int best = std::max(0, x - r);
        for (int i = best + 1, e = std::min(w - 1, x + r); i <= e; ++i)
          if (l[i] > l[best]) best = i;
        o[x] = uint16_t(best);
      }
    }
    for (int y = 0; y < h; ++y) {
      TColor32* out = ScanLine(y);
      const int top = std::max(0, y - r), bottom = std::min(h - 1, y + r);
      for (int x = 0; x < w; ++x) {
        size_t chosen = 0;
        int bestLevel = 0;
        for (int j = top; j <= bottom; ++j) {
          const size_t at = size_t(j) * w + bestColumn[size_t(j) * w + x];
          if (level[at] > bestLevel) bestLevel = level[at], chosen = at;
        }
        // A neighbourhood entirely at the start value (0 brightest, 255 darkest) keeps the pixel.
        if (bestLevel != 0) out[x] = (out[x] & 0xFF000000u) | rgb[chosen];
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
