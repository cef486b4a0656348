#include "paint/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/errors.h"
#include "platform/numeric.h"
#include "platform/parallel_bands.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

float SinC(float y) {
  if (y == 0.0f) return 1.0f;
  y *= kPi;
  return std::sin(y) / y;
}

// The taps of every destination column (or row), flattened: output i reads the source
// positions index[first[i] .. first[i + 1]) with the matching weights, in the order the sums
// run. A position outside the source after the one reflection (a kernel wider than the whole
// source) is the index one past the end, where the unpacked line holds white.
struct Taps {
  std::vector<size_t> first;
  std::vector<int> index;
  std::vector<float> weight;
};

// Scales the taps of the output being built (those after taps.first.back()) so that they sum
// to one. Unscaled, Lanczos3's lobes sum to about 0.99 and a reducing Box reads a varying
// count of pixels, so a flat colour would come out darker, and its alpha below 255, in rows
// and columns. Kernels that already sum to one (the spline, the triangle) move by rounding
// only.
void NormaliseLastOutput(Taps& taps) {
  const size_t begin = taps.first.back();
  float sum = 0.0f;
  for (size_t t = begin; t < taps.weight.size(); ++t) sum += taps.weight[t];
  if (!(std::fabs(sum) > 1e-6f)) return;
  for (size_t t = begin; t < taps.weight.size(); ++t) taps.weight[t] /= sum;
}

// dst and src are the sizes along the axis.
Taps BuildTaps(int dst, int src, ResampleKernel filter, float support) {
  Taps taps;
  taps.first.push_back(0);
  if (dst <= 0) return taps;
  float scale;
  float centreOffset = 0.0f;
  if (src == 1) {
    scale = static_cast<float>(dst) / static_cast<float>(src);
  } else if (dst == 1) {
    // A single destination pixel from a longer source has no first-to-last mapping (the
    // scale would be 0): it sits on the middle of the source with the kernel stretched so
    // that its support spans the whole source.
    scale = std::min(1.0f, 2.0f * support / static_cast<float>(src));
    centreOffset = static_cast<float>(src - 1) / 2.0f;
  } else {
    scale = static_cast<float>(dst - 1) / static_cast<float>(src - 1);
  }
  bool reduce = scale > 0.0f && scale < 1.0f;
  float width = reduce ? support / scale : support;
  float fscale = reduce ? 1.0f / scale : 1.0f;
  const size_t perOutput = static_cast<size_t>(Trunc(2.0 * width + 1.0)) + 2;
  taps.index.reserve(perOutput * static_cast<size_t>(dst));
  taps.weight.reserve(perOutput * static_cast<size_t>(dst));
  for (int i = 0; i < dst; ++i) {
    float centre = static_cast<float>(i) / scale + centreOffset;
    int left = static_cast<int>(std::floor(centre - width));
    int right = static_cast<int>(std::ceil(centre + width));
    for (int j = left; j <= right; ++j) {
      float weight;
      if (reduce) {
        float x = (centre - static_cast<float>(j)) / fscale;
        weight = filter(x) / fscale;
      } else {
        weight = filter(centre - static_cast<float>(j));
      }
      if (weight == 0.0f) continue;
      int n = j;
      if (n < 0)
        n = -n;
      else if (n >= src)
        n = 2 * src - n - 1;
      if (dst == 1 && src > 1) {
        // Keep folding until inside: the whole source lies within this pixel's reach.
        while (n < 0 || n >= src) n = n < 0 ? -n : 2 * src - n - 1;
      }
      if (n < 0 || n >= src) n = src;
      taps.index.push_back(n);
      taps.weight.push_back(weight);
    }
    NormaliseLastOutput(taps);
    taps.first.push_back(taps.index.size());
  }
  return taps;
}

// Clamped to 0..255 and rounded half to even: adding 1.5 * 2^23 leaves no fraction bits, so
// the addition itself rounds in the FPU's default mode, half to even.
inline uint8_t ToByte(float v) {
  if (v > 255.0f) return 255;
  if (v < 0.0f) return 0;
  constexpr float kRounder = 12582912.0f;
  return static_cast<uint8_t>(static_cast<int>((v + kRounder) - kRounder));
}

// Red, green, blue and an unused lane as one vector, so a tap is one multiply and one add
// for all channels (each lane rounds exactly as a lone float would).
typedef float Channels4 __attribute__((vector_size(16)));

// The intermediate image, one byte plane per channel as the first pass quantises them, with
// one extra row of white below the last for rows that fold outside. The alpha plane is there
// only when alpha is filtered too; the opaque plane only when colours are weighted by alpha,
// marking (1) the pixels whose taps all read opaque pixels, which keep the plain sums.
struct Intermediate {
  Intermediate(int width, int height, bool withAlpha, bool weighted)
      : width(width),
        r(Size(width, height), 255),
        g(r),
        b(r),
        a(withAlpha ? r : std::vector<uint8_t>()),
        opaque(weighted ? std::vector<uint8_t>(Size(width, height), 1) : std::vector<uint8_t>()) {}
  static size_t Size(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height + 1); }
  size_t Row(int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width); }
  int width;
  std::vector<uint8_t> r, g, b, a, opaque;
};

// The colour of a pixel whose colours were weighted by alpha. `plain` is the sum of the taps
// with their weights alone, `weighted` the sum with each tap's colour times its alpha and
// `alpha` the sum of the alphas. Where every tap was opaque the plain sum stands, bit for bit
// what a picture without transparency gives. Where the alpha comes out 0 there is no colour to
// weight and the plain sum stands too. Elsewhere the colour is the alpha-weighted mean of the
// taps' colours: a soft edge of one colour keeps exactly that colour.
inline float WeightedChannel(float plain, float weighted, float alpha, bool allOpaque, uint8_t alphaByte) {
  if (allOpaque || alphaByte == 0) return plain;
  return weighted / alpha;
}

// Rows of sums a band of a pass should hold at least, so that a small picture stays on one
// thread: about half a million taps.
size_t MinBandRows(size_t tapsPerRow) { return std::max<size_t>(1, (size_t{1} << 19) / std::max<size_t>(tapsPerRow, 1)); }

// Rows [firstRow, endRow) of the source filtered across into the intermediate image
// (dstWidth x srcHeight). Each row is unpacked once into float channels so the taps only
// multiply and add; alpha rides in the fourth lane when it is filtered, where it sums exactly
// as a grey picture of it would in the red lane.
template <bool kAlpha>
void FilterAcrossRows(const PixelView& src, int srcWidth, int firstRow, int endRow, int readableW, int readableH,
                      const Taps& taps, Intermediate& mid) {
  std::vector<Channels4> line(static_cast<size_t>(srcWidth) + 1);
  const Channels4 white = {255.0f, 255.0f, 255.0f, 255.0f};
  const int* index = taps.index.data();
  const float* weight = taps.weight.data();
  for (int y = firstRow; y < endRow; ++y) {
    const int inside = y < readableH ? readableW : 0;
    if (inside > 0) {
      const TColor32* in = src.Row(y);
      for (int x = 0; x < inside; ++x)
        line[static_cast<size_t>(x)] = Channels4{static_cast<float>(RedOf(in[x])), static_cast<float>(GreenOf(in[x])),
                                                 static_cast<float>(BlueOf(in[x])),
                                                 kAlpha ? static_cast<float>(AlphaOf(in[x])) : 0.0f};
    }
    std::fill(line.begin() + inside, line.end(), white);
    const size_t row = mid.Row(y);
    for (int i = 0; i < mid.width; ++i) {
      Channels4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
      for (size_t t = taps.first[static_cast<size_t>(i)], end = taps.first[static_cast<size_t>(i) + 1]; t < end; ++t)
        sum += line[static_cast<size_t>(index[t])] * weight[t];
      mid.r[row + static_cast<size_t>(i)] = ToByte(sum[0]);
      mid.g[row + static_cast<size_t>(i)] = ToByte(sum[1]);
      mid.b[row + static_cast<size_t>(i)] = ToByte(sum[2]);
      if constexpr (kAlpha) mid.a[row + static_cast<size_t>(i)] = ToByte(sum[3]);
    }
  }
}

// FilterAcrossRows with each colour weighted by its pixel's alpha, so that the colour hidden
// under transparent pixels does not bleed into the soft edges around them.
void FilterAcrossWeightedRows(const PixelView& src, int srcWidth, int firstRow, int endRow, int readableW,
                              int readableH, const Taps& taps, Intermediate& mid) {
  std::vector<Channels4> line(static_cast<size_t>(srcWidth) + 1), premultiplied(line.size());
  std::vector<uint8_t> opaque(line.size());
  const Channels4 white = {255.0f, 255.0f, 255.0f, 255.0f};
  const Channels4 whitePremultiplied = white * 255.0f;
  const int* index = taps.index.data();
  const float* weight = taps.weight.data();
  for (int y = firstRow; y < endRow; ++y) {
    const int inside = y < readableH ? readableW : 0;
    if (inside > 0) {
      const TColor32* in = src.Row(y);
      for (int x = 0; x < inside; ++x) {
        const float alpha = static_cast<float>(AlphaOf(in[x]));
        const Channels4 c = {static_cast<float>(RedOf(in[x])), static_cast<float>(GreenOf(in[x])),
                             static_cast<float>(BlueOf(in[x])), alpha};
        line[static_cast<size_t>(x)] = c;
        premultiplied[static_cast<size_t>(x)] = c * alpha;
        opaque[static_cast<size_t>(x)] = AlphaOf(in[x]) == 255;
      }
    }
    std::fill(line.begin() + inside, line.end(), white);
    std::fill(premultiplied.begin() + inside, premultiplied.end(), whitePremultiplied);
    std::fill(opaque.begin() + inside, opaque.end(), 1);
    const size_t row = mid.Row(y);
    for (int i = 0; i < mid.width; ++i) {
      Channels4 sum = {0.0f, 0.0f, 0.0f, 0.0f}, weighted = sum;
      uint8_t allOpaque = 1;
      for (size_t t = taps.first[static_cast<size_t>(i)], end = taps.first[static_cast<size_t>(i) + 1]; t < end; ++t) {
        const size_t at = static_cast<size_t>(index[t]);
        sum += line[at] * weight[t];
        weighted += premultiplied[at] * weight[t];
        allOpaque &= opaque[at];
      }
      const size_t out = row + static_cast<size_t>(i);
      const uint8_t alpha = ToByte(sum[3]);
      mid.r[out] = ToByte(WeightedChannel(sum[0], weighted[0], sum[3], allOpaque, alpha));
      mid.g[out] = ToByte(WeightedChannel(sum[1], weighted[1], sum[3], allOpaque, alpha));
      mid.b[out] = ToByte(WeightedChannel(sum[2], weighted[2], sum[3], allOpaque, alpha));
      mid.a[out] = alpha;
      mid.opaque[out] = allOpaque;
    }
  }
}

// Every row of the source, the rows shared among the cores.
void FilterAcross(const PixelView& src, int srcWidth, int srcHeight, int readableW, int readableH, const Taps& taps,
                  Intermediate& mid) {
  RunInBands(static_cast<size_t>(srcHeight), MinBandRows(taps.index.size()), [&](size_t begin, size_t end) {
    if (!mid.opaque.empty())
      FilterAcrossWeightedRows(src, srcWidth, static_cast<int>(begin), static_cast<int>(end), readableW, readableH,
                               taps, mid);
    else if (mid.a.empty())
      FilterAcrossRows<false>(src, srcWidth, static_cast<int>(begin), static_cast<int>(end), readableW, readableH, taps,
                              mid);
    else
      FilterAcrossRows<true>(src, srcWidth, static_cast<int>(begin), static_cast<int>(end), readableW, readableH, taps,
                             mid);
  });
}

// Intermediate rows converted to floats, four pixels of a channel to a vector, kept in a few
// slots: every row serves all the destination rows whose taps reach it, which follow each
// other, so each row is converted about once. A slot is looked up by row number; a clash only
// costs a second conversion.
class FloatRows {
 public:
  FloatRows(const Intermediate& mid, int width, size_t slots)
      : mid_(mid),
        width_(width),
        vectors_(static_cast<size_t>((width + 3) / 4)),
        planes_(mid.a.empty() ? 3 : 4),
        tags_(slots, -1),
        floats_(slots * planes_ * vectors_, Channels4{0.0f, 0.0f, 0.0f, 0.0f}) {}

  size_t Vectors() const { return vectors_; }
  // Red, green, blue (and alpha when filtered) of row y, Vectors() vectors each, one after the
  // other.
  const Channels4* Row(int y) {
    const size_t slot = static_cast<size_t>(y) % tags_.size();
    Channels4* out = floats_.data() + slot * planes_ * vectors_;
    if (tags_[slot] != y) {
      tags_[slot] = y;
      const size_t at = mid_.Row(y);
      Convert(mid_.r.data() + at, out);
      Convert(mid_.g.data() + at, out + vectors_);
      Convert(mid_.b.data() + at, out + 2 * vectors_);
      if (planes_ == 4) Convert(mid_.a.data() + at, out + 3 * vectors_);
    }
    return out;
  }

 private:
  void Convert(const uint8_t* in, Channels4* out) const {
    for (int x = 0; x < width_; ++x) out[x / 4][x % 4] = static_cast<float>(in[x]);
  }

  const Intermediate& mid_;
  int width_;
  size_t vectors_;
  size_t planes_;
  std::vector<int> tags_;
  std::vector<Channels4> floats_;
};

// The intermediate image filtered down into destination rows [firstRow, endRow), a whole row
// of sums at a time so the taps run along contiguous memory, four sums to a vector. Without
// an alpha plane every pixel gets `alpha`.
template <bool kAlpha>
void FilterDownRows(const Intermediate& mid, const Taps& taps, PixelView dst, int writableW, int firstRow, int endRow,
                    uint8_t alpha) {
  size_t widest = 0;
  for (size_t k = 0; k + 1 < taps.first.size(); ++k) widest = std::max(widest, taps.first[k + 1] - taps.first[k]);
  FloatRows rows(mid, writableW, 2 * widest + 2);
  const size_t n = rows.Vectors();
  std::vector<Channels4> sums((kAlpha ? 4 : 3) * n);
  Channels4* r = sums.data();
  Channels4* g = r + n;
  Channels4* b = g + n;
  Channels4* a = b + n;
  for (int k = firstRow; k < endRow; ++k) {
    std::fill(sums.begin(), sums.end(), Channels4{0.0f, 0.0f, 0.0f, 0.0f});
    for (size_t t = taps.first[static_cast<size_t>(k)], end = taps.first[static_cast<size_t>(k) + 1]; t < end; ++t) {
      const Channels4* in = rows.Row(taps.index[t]);
      const float w = taps.weight[t];
      for (size_t j = 0; j < n; ++j) {
        r[j] += in[j] * w;
        g[j] += in[n + j] * w;
        b[j] += in[2 * n + j] * w;
        if constexpr (kAlpha) a[j] += in[3 * n + j] * w;
      }
    }
    TColor32* out = dst.Row(k);
    for (int x = 0; x < writableW; ++x)
      out[x] = MakeColor32(ToByte(r[x / 4][x % 4]), ToByte(g[x / 4][x % 4]), ToByte(b[x / 4][x % 4]),
                           kAlpha ? ToByte(a[x / 4][x % 4]) : alpha);
  }
}

// FilterDownRows with each colour weighted by the intermediate pixel's alpha, as across.
void FilterDownWeightedRows(const Intermediate& mid, const Taps& taps, PixelView dst, int writableW, int firstRow,
                            int endRow) {
  size_t widest = 0;
  for (size_t k = 0; k + 1 < taps.first.size(); ++k) widest = std::max(widest, taps.first[k + 1] - taps.first[k]);
  FloatRows rows(mid, writableW, 2 * widest + 2);
  const size_t n = rows.Vectors();
  std::vector<Channels4> sums(7 * n);
  Channels4* r = sums.data();
  Channels4* g = r + n;
  Channels4* b = g + n;
  Channels4* a = b + n;
  Channels4* wr = a + n;
  Channels4* wg = wr + n;
  Channels4* wb = wg + n;
  std::vector<uint8_t> allOpaque(static_cast<size_t>(writableW));
  for (int k = firstRow; k < endRow; ++k) {
    std::fill(sums.begin(), sums.end(), Channels4{0.0f, 0.0f, 0.0f, 0.0f});
    std::fill(allOpaque.begin(), allOpaque.end(), 1);
    for (size_t t = taps.first[static_cast<size_t>(k)], end = taps.first[static_cast<size_t>(k) + 1]; t < end; ++t) {
      const Channels4* in = rows.Row(taps.index[t]);
      const float w = taps.weight[t];
      for (size_t j = 0; j < n; ++j) {
        const Channels4 alphaWeight = in[3 * n + j] * w;
        r[j] += in[j] * w;
        g[j] += in[n + j] * w;
        b[j] += in[2 * n + j] * w;
        a[j] += alphaWeight;
        wr[j] += in[j] * alphaWeight;
        wg[j] += in[n + j] * alphaWeight;
        wb[j] += in[2 * n + j] * alphaWeight;
      }
      const uint8_t* opaque = mid.opaque.data() + mid.Row(taps.index[t]);
      for (int x = 0; x < writableW; ++x) allOpaque[static_cast<size_t>(x)] &= opaque[x];
    }
    TColor32* out = dst.Row(k);
    for (int x = 0; x < writableW; ++x) {
      const size_t v = static_cast<size_t>(x / 4);
      const int lane = x % 4;
      const bool opaque = allOpaque[static_cast<size_t>(x)] != 0;
      const float alphaSum = a[v][lane];
      const uint8_t alpha = ToByte(alphaSum);
      out[x] = MakeColor32(ToByte(WeightedChannel(r[v][lane], wr[v][lane], alphaSum, opaque, alpha)),
                           ToByte(WeightedChannel(g[v][lane], wg[v][lane], alphaSum, opaque, alpha)),
                           ToByte(WeightedChannel(b[v][lane], wb[v][lane], alphaSum, opaque, alpha)), alpha);
    }
  }
}

// Every destination row, the rows shared among the cores.
void FilterDown(const Intermediate& mid, const Taps& taps, PixelView dst, int writableW, int writableH, uint8_t alpha) {
  if (writableW <= 0 || writableH <= 0) return;
  const size_t tapsPerRow = taps.index.size() / taps.first.size() * static_cast<size_t>(writableW);
  RunInBands(static_cast<size_t>(writableH), MinBandRows(tapsPerRow), [&](size_t begin, size_t end) {
    if (!mid.opaque.empty())
      FilterDownWeightedRows(mid, taps, dst, writableW, static_cast<int>(begin), static_cast<int>(end));
    else if (mid.a.empty())
      FilterDownRows<false>(mid, taps, dst, writableW, static_cast<int>(begin), static_cast<int>(end), alpha);
    else
      FilterDownRows<true>(mid, taps, dst, writableW, static_cast<int>(begin), static_cast<int>(end), alpha);
  });
}

// Whether weighting colours by alpha can change anything: not when every pixel the filter reads
// is opaque (the area beyond the view reads opaque white), nor when every one is transparent
// (nothing to weight, every colour keeps its plain sum). Those pictures take the plain passes.
bool NeedsWeighting(const PixelView& src, int srcWidth, int srcHeight) {
  const int readableW = src.bits ? std::min(srcWidth, src.width) : 0;
  const int readableH = src.bits ? std::min(srcHeight, src.height) : 0;
  const bool wholeSource = readableW == srcWidth && readableH == srcHeight;
  bool anyOpaque = !wholeSource, anyTransparent = false, anySoft = false;
  for (int y = 0; y < readableH && !anySoft; ++y) {
    const TColor32* row = src.Row(y);
    for (int x = 0; x < readableW; ++x) {
      const uint8_t a = AlphaOf(row[x]);
      anyOpaque |= a == 255;
      anyTransparent |= a == 0;
      anySoft |= a != 0 && a != 255;
    }
  }
  return anySoft || (anyOpaque && anyTransparent);
}

// `alpha` is what every destination pixel's alpha becomes, or kFilteredAlpha for the source's
// alpha filtered as the colours are.
constexpr int kFilteredAlpha = -1;

void Resample(PixelView dst, int dstWidth, int dstHeight, PixelView src, int srcWidth, int srcHeight,
              ResampleKernel filter, float support, int alpha) {
  if (srcWidth < 1 || srcHeight < 1) throw Exception("Source bitmap too small");
  if (dstWidth < 1 || dstHeight < 1) return;
  // The source area cannot be larger than the source; what lies outside reads as white.
  int readableW = src.bits ? std::min(srcWidth, src.width) : 0;
  int readableH = src.bits ? std::min(srcHeight, src.height) : 0;
  if (int64_t{dstWidth} * srcHeight * 4 > kMaxImageBytes || dstWidth > kMaxImageSide || dstHeight > kMaxImageSide)
    throw EOutOfMemory("The resampled image would be too large");

  const bool filterAlpha = alpha == kFilteredAlpha;
  Intermediate mid(dstWidth, srcHeight, filterAlpha, filterAlpha && NeedsWeighting(src, srcWidth, srcHeight));
  FilterAcross(src, srcWidth, srcHeight, readableW, readableH, BuildTaps(dstWidth, srcWidth, filter, support), mid);
  int writableW = dst.bits ? std::min(dstWidth, dst.width) : 0;
  int writableH = dst.bits ? std::min(dstHeight, dst.height) : 0;
  FilterDown(mid, BuildTaps(dstHeight, srcHeight, filter, support), dst, writableW, writableH,
             static_cast<uint8_t>(alpha == kFilteredAlpha ? 0 : alpha));
}

}  // namespace

float BoxFilter(float x) { return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f; }

float TriangleFilter(float x) {
  float t = std::fabs(x);
  return t < 1.0f ? 1.0f - t : 0.0f;
}

float HermiteFilter(float x) {
  float t = std::fabs(x);
  return t < 1.0f ? (2.0f * t - 3.0f) * t * t + 1.0f : 0.0f;
}

float BellFilter(float x) {
  float t = std::fabs(x);
  if (t < 0.5f) return 0.75f - t * t;
  if (t < 1.5f) {
    t -= 1.5f;
    return 0.5f * t * t;
  }
  return 0.0f;
}

float SplineFilter(float x) {
  float t = std::fabs(x);
  if (t < 1.0f) return 0.5f * t * t * t - t * t + 2.0f / 3.0f;
  if (t < 2.0f) {
    t = 2.0f - t;
    return t * t * t / 6.0f;
  }
  return 0.0f;
}

float Lanczos3Filter(float x) {
  float t = std::fabs(x);
  return t < 3.0f ? SinC(t) * SinC(t / 3.0f) : 0.0f;
}

// Mitchell-Netravali with B = C = 1/3.
float MitchellFilter(float x) {
  float t = std::fabs(x);
  float t2 = t * t;
  if (t < 1.0f) return (7.0f * t * t2 - 12.0f * t2 + 16.0f / 3.0f) / 6.0f;
  if (t < 2.0f) return (-7.0f / 3.0f * t * t2 + 12.0f * t2 - 20.0f * t + 32.0f / 3.0f) / 6.0f;
  return 0.0f;
}

const ResampleFilterInfo ResampleFilters[kResampleFilterCount] = {
    {"Box", BoxFilter, 0.5f},           {"Triangle", TriangleFilter, 1.0f}, {"Hermite", HermiteFilter, 1.0f},
    {"Bell", BellFilter, 1.5f},         {"B-Spline", SplineFilter, 2.0f},   {"Lanczos3", Lanczos3Filter, 3.0f},
    {"Mitchell", MitchellFilter, 2.0f},
};

void ResampleBitmap(PixelView dst, int dstWidth, int dstHeight, PixelView src, int srcWidth, int srcHeight,
                    ResampleKernel filter, float support) {
  Resample(dst, dstWidth, dstHeight, src, srcWidth, srcHeight, filter, support, 255);
}

void ResampleBitmap32(PixelView dst, int dstWidth, int dstHeight, PixelView src, int srcWidth, int srcHeight,
                      ResampleKernel filter, float support) {
  Resample(dst, dstWidth, dstHeight, src, srcWidth, srcHeight, filter, support, 0);
}

void ResampleBitmap32WithAlpha(PixelView dst, int dstWidth, int dstHeight, PixelView src, int srcWidth, int srcHeight,
                               ResampleKernel filter, float support) {
  Resample(dst, dstWidth, dstHeight, src, srcWidth, srcHeight, filter, support, kFilteredAlpha);
}

void MaskTrueColourPicture(PixelView picture, bool invertedPainted) {
  for (int y = 0; y < picture.height; ++y) {
    TColor32* row = picture.Row(y);
    for (int x = 0; x < picture.width; ++x) {
      TColor32& c = row[x];
      const uint8_t a = AlphaOf(c);
      if (a == 0 || a > kHardMaskAlpha || (invertedPainted && a == 1)) continue;
      c &= 0x00FFFFFFu;
    }
  }
}

void CarryInvertingPixels(PixelView dst, PixelView nearest) {
  const int w = std::min(dst.width, nearest.width), h = std::min(dst.height, nearest.height);
  for (int y = 0; y < h; ++y) {
    TColor32* out = dst.Row(y);
    const TColor32* from = nearest.Row(y);
    for (int x = 0; x < w; ++x)
      if (AlphaOf(from[x]) == 1) out[x] = from[x];
  }
}
