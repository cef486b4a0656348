#include "paint/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/errors.h"
#include "platform/numeric.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

float SinC(float y) {
  if (y == 0.0f) return 1.0f;
  y *= kPi;
  return std::sin(y) / y;
}

struct Contributor {
  int pixel;
  float weight;
};
using ContributorList = std::vector<Contributor>;

// One list per destination column (or row). dst and src are the sizes along that axis.
std::vector<ContributorList> BuildContributors(int dst, int src, ResampleKernel filter, float support) {
  std::vector<ContributorList> lists(static_cast<size_t>(dst > 0 ? dst : 0));
  if (dst <= 0) return lists;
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
  for (int i = 0; i < dst; ++i) {
    ContributorList& list = lists[static_cast<size_t>(i)];
    list.reserve(static_cast<size_t>(Trunc(2.0 * width + 1.0)) + 2);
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
      if (n < 0) n = -n;
      else if (n >= src) n = 2 * src - n - 1;
      if (dst == 1 && src > 1) {
        // Keep folding until inside: the whole source lies within this pixel's reach.
        while (n < 0 || n >= src) n = n < 0 ? -n : 2 * src - n - 1;
      }
      list.push_back({n, weight});
    }
  }
  return lists;
}

// Red, green and blue of a pixel; a position outside the source after the one reflection
// (a kernel wider than the whole source) reads as white.
inline void Channels(const PixelView& v, int w, int h, int x, int y, float& r, float& g, float& b) {
  if (x < 0 || y < 0 || x >= w || y >= h) {
    r = g = b = 255.0f;
    return;
  }
  TColor32 c = v.Row(y)[x];
  r = RedOf(c);
  g = GreenOf(c);
  b = BlueOf(c);
}

inline uint8_t ToByte(float v) {
  if (v > 255.0f) return 255;
  if (v < 0.0f) return 0;
  return static_cast<uint8_t>(Round(v));
}

void Resample(PixelView dst, int dstWidth, int dstHeight, PixelView src, int srcWidth, int srcHeight,
              ResampleKernel filter, float support, uint8_t alpha) {
  if (srcWidth < 1 || srcHeight < 1) throw Exception("Source bitmap too small");
  if (dstWidth < 1 || dstHeight < 1) return;
  // The source area cannot be larger than the source; what lies outside reads as white.
  int readableW = src.bits ? std::min(srcWidth, src.width) : 0;
  int readableH = src.bits ? std::min(srcHeight, src.height) : 0;
  if (int64_t{dstWidth} * srcHeight * 4 > kMaxImageBytes || dstWidth > kMaxImageSide || dstHeight > kMaxImageSide)
    throw EOutOfMemory("The resampled image would be too large");

  std::vector<ContributorList> columns = BuildContributors(dstWidth, srcWidth, filter, support);
  std::vector<TColor32> work(static_cast<size_t>(dstWidth) * static_cast<size_t>(srcHeight));
  PixelView mid{dstWidth, srcHeight, work.data()};
  for (int y = 0; y < srcHeight; ++y) {
    TColor32* out = mid.Row(y);
    for (int i = 0; i < dstWidth; ++i) {
      float r = 0, g = 0, b = 0;
      for (const Contributor& c : columns[static_cast<size_t>(i)]) {
        float pr, pg, pb;
        Channels(src, readableW, readableH, c.pixel, y, pr, pg, pb);
        r += c.weight * pr;
        g += c.weight * pg;
        b += c.weight * pb;
      }
      out[i] = MakeColor32(ToByte(r), ToByte(g), ToByte(b), 0);
    }
  }

  std::vector<ContributorList> rows = BuildContributors(dstHeight, srcHeight, filter, support);
  int writableW = dst.bits ? std::min(dstWidth, dst.width) : 0;
  int writableH = dst.bits ? std::min(dstHeight, dst.height) : 0;
  for (int x = 0; x < writableW; ++x) {
    for (int k = 0; k < writableH; ++k) {
      float r = 0, g = 0, b = 0;
      for (const Contributor& c : rows[static_cast<size_t>(k)]) {
        float pr, pg, pb;
        Channels(mid, dstWidth, srcHeight, x, c.pixel, pr, pg, pb);
        r += c.weight * pr;
        g += c.weight * pg;
        b += c.weight * pb;
      }
      dst.Row(k)[x] = MakeColor32(ToByte(r), ToByte(g), ToByte(b), alpha);
    }
  }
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
