#include "paint/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<TColor32> px;
  Image() = default;
  Image(int w_, int h_, TColor32 fill = 0) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
  PixelView View() { return PixelView{w, h, px.data()}; }
  TColor32& At(int x, int y) { return px[size_t(y) * w + x]; }
};

Image Resampled(Image& src, int dw, int dh, const ResampleFilterInfo& f) {
  Image dst(dw, dh, 0x12345678);
  ResampleBitmap(dst.View(), dw, dh, src.View(), src.w, src.h, f.filter, f.support);
  return dst;
}

const ResampleFilterInfo& Filter(const std::string& name) {
  for (const auto& f : ResampleFilters)
    if (name == f.name) return f;
  throw std::runtime_error("no filter " + name);
}

TEST(ResampleKernels, ShapesAndSupports) {
  EXPECT_EQ(BoxFilter(0.5f), 1.0f) << "the interval is half open";
  EXPECT_EQ(BoxFilter(-0.5f), 0.0f);
  EXPECT_FLOAT_EQ(TriangleFilter(0.25f), 0.75f);
  EXPECT_FLOAT_EQ(HermiteFilter(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(BellFilter(0.0f), 0.75f);
  EXPECT_FLOAT_EQ(BellFilter(1.0f), 0.125f);
  EXPECT_FLOAT_EQ(SplineFilter(0.0f), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(SplineFilter(1.0f), 1.0f / 6.0f);
  EXPECT_FLOAT_EQ(Lanczos3Filter(0.0f), 1.0f);
  EXPECT_NEAR(Lanczos3Filter(1.0f), 0.0f, 1e-6);
  EXPECT_LT(Lanczos3Filter(1.5f), 0.0f) << "negative lobe";
  EXPECT_FLOAT_EQ(MitchellFilter(0.0f), 8.0f / 9.0f);
  EXPECT_NEAR(MitchellFilter(1.0f), 1.0f / 18.0f, 1e-6);
  const char* names[] = {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"};
  float supports[] = {0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};
  for (int i = 0; i < kResampleFilterCount; ++i) {
    EXPECT_STREQ(ResampleFilters[i].name, names[i]);
    EXPECT_EQ(ResampleFilters[i].support, supports[i]);
    EXPECT_EQ(ResampleFilters[i].filter(supports[i] + 0.01f), 0.0f) << names[i] << " vanishes past its support";
  }
}

Image Distinct(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.At(x, y) = MakeColor32(uint8_t(x * 7 + 3), uint8_t(y * 9 + 1), uint8_t(x * y), 0x40);
  return img;
}

TEST(ResampleBitmap, SameSizeIsTheIdentityAndOpaque) {
  Image src = Distinct(32, 32);
  Image dst = Resampled(src, 32, 32, Filter("Triangle"));
  for (size_t i = 0; i < src.px.size(); ++i) ASSERT_EQ(dst.px[i], src.px[i] | 0xFF000000u) << i;
}

TEST(ResampleBitmap, EnlargementMapsFirstToFirstAndLastToLast) {
  Image src = Distinct(16, 16);
  for (const auto& f : ResampleFilters) {
    if (std::string(f.name) != "Triangle" && std::string(f.name) != "Box") continue;
    Image dst = Resampled(src, 32, 32, f);
    EXPECT_EQ(dst.At(0, 0) & 0xFFFFFF, src.At(0, 0) & 0xFFFFFF) << f.name;
    EXPECT_EQ(dst.At(31, 31) & 0xFFFFFF, src.At(15, 15) & 0xFFFFFF) << f.name;
    EXPECT_EQ(dst.At(31, 0) & 0xFFFFFF, src.At(15, 0) & 0xFFFFFF) << f.name;
  }
}

TEST(ResampleBitmap, SinglePixelSourceGivesAUniformImage) {
  Image src(1, 1, MakeColor32(10, 200, 77));
  for (const auto& f : {Filter("Triangle"), Filter("Box"), Filter("Hermite")}) {
    Image dst = Resampled(src, 4, 4, f);
    for (TColor32 c : dst.px) ASSERT_EQ(c, MakeColor32(10, 200, 77)) << f.name;
  }
}

TEST(ResampleBitmap, BoxHalfWayTakesTheLeftPixel) {
  Image src(2, 1);
  src.At(0, 0) = MakeColor32(10, 10, 10);
  src.At(1, 0) = MakeColor32(200, 200, 200);
  Image dst = Resampled(src, 3, 1, Filter("Box"));  // scale 2: pixel 1 sits at 0.5
  EXPECT_EQ(dst.At(1, 0), MakeColor32(10, 10, 10));
  EXPECT_EQ(dst.At(2, 0), MakeColor32(200, 200, 200));
}

TEST(ResampleBitmap, NegativeLobesAreClampedNotWrapped) {
  Image src(8, 1);
  for (int x = 0; x < 8; ++x) src.At(x, 0) = x < 4 ? MakeColor32(0, 0, 0) : MakeColor32(255, 255, 255);
  for (const char* name : {"Lanczos3", "Mitchell"}) {
    Image dst = Resampled(src, 36, 1, Filter(name));
    for (int x = 0; x < 36; ++x) {
      int r = RedOf(dst.At(x, 0));
      if (x < 14) {
        EXPECT_LT(r, 60) << name << " at " << x;
      } else if (x > 21) {
        EXPECT_GT(r, 195) << name << " at " << x;
      }
    }
    EXPECT_EQ(RedOf(dst.At(35, 0)), 255) << name;
  }
}

// Each destination pixel's weights sum to one: a flat colour, opaque or not, comes out as that
// very colour under every kernel, reducing and enlarging by whole and odd factors, through each
// entry point. (Lanczos3's lobes sum to about 0.99 and a reducing Box reads 10 or 11 source
// pixels by turns, which unscaled gave darker rows and columns and alpha below 255.) Every
// kernel here reaches less far than the source is long: beyond it the white area reads.
TEST(ResampleBitmap, AFlatColourStaysFlatUnderEveryKernel) {
  struct Shape {
    int sw, sh, dw, dh;
  } shapes[] = {{512, 512, 48, 48}, {97, 61, 13, 9},  {48, 48, 16, 16}, {7, 5, 33, 19},
                {3, 3, 48, 48},     {16, 16, 32, 32}, {25, 5, 9, 7},    {40, 40, 1, 1}};
  const TColor32 colours[] = {MakeColor32(200, 100, 50, 255), MakeColor32(30, 120, 220, 128)};
  for (const auto& f : ResampleFilters)
    for (const Shape& s : shapes)
      for (TColor32 colour : colours) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(s.sw) + "x" + std::to_string(s.sh) + " -> " +
                     std::to_string(s.dw) + "x" + std::to_string(s.dh));
        Image src(s.sw, s.sh, colour);
        Image withAlpha(s.dw, s.dh, 0x12345678), opaque(s.dw, s.dh, 0x12345678);
        ResampleBitmap32WithAlpha(withAlpha.View(), s.dw, s.dh, src.View(), s.sw, s.sh, f.filter, f.support);
        ResampleBitmap(opaque.View(), s.dw, s.dh, src.View(), s.sw, s.sh, f.filter, f.support);
        const size_t flatWithAlpha = size_t(std::count(withAlpha.px.begin(), withAlpha.px.end(), colour));
        const size_t flatOpaque = size_t(std::count(opaque.px.begin(), opaque.px.end(), colour | 0xFF000000u));
        EXPECT_EQ(flatWithAlpha, withAlpha.px.size()) << std::hex << "first " << withAlpha.px[0];
        EXPECT_EQ(flatOpaque, opaque.px.size()) << std::hex << "first " << opaque.px[0];
      }
}

TEST(ResampleBitmap, EmptySourceRaisesAndWritesNothing) {
  Image src(0, 0), dst(4, 4, 0xDEADBEEF);
  try {
    ResampleBitmap(dst.View(), 4, 4, src.View(), 0, 5, TriangleFilter, 1.0f);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Source bitmap too small");
  }
  for (TColor32 c : dst.px) EXPECT_EQ(c, 0xDEADBEEFu);
}

TEST(ResampleBitmap, OnePixelDestinationFromALargerSource) {
  Image uniform(10, 6, MakeColor32(30, 60, 90));
  Image ramp(9, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ramp.At(x, y) = MakeColor32(uint8_t(x * 20), 0, 0);
  for (const auto& f : ResampleFilters) {
    Image one = Resampled(uniform, 1, 1, f);
    EXPECT_NEAR(RedOf(one.px[0]), 30, 2) << f.name;
    EXPECT_NEAR(BlueOf(one.px[0]), 90, 3) << f.name;
    Image column = Resampled(uniform, 1, 6, f);
    EXPECT_NEAR(GreenOf(column.At(0, 3)), 60, 2) << f.name;
    Image mid = Resampled(ramp, 1, 1, f);
    EXPECT_NEAR(RedOf(mid.px[0]), 80, 4) << f.name << ": the middle of the ramp";
  }
}

TEST(ResampleBitmap, WritesOnlyInsideTheDestination) {
  Image src = Distinct(8, 8);
  Image dst(3, 3, 0);
  ResampleBitmap(dst.View(), 12, 12, src.View(), 8, 8, Lanczos3Filter, 3.0f);
  EXPECT_EQ(dst.At(0, 0) & 0xFFFFFF, src.At(0, 0) & 0xFFFFFF);
}

TEST(ResampleBitmap32, LeavesAlphaZeroLikeEveryDeviceWrite) {
  Image src = Distinct(8, 8);
  Image dst(4, 4, 0xFFFFFFFF);
  ResampleBitmap32(dst.View(), 4, 4, src.View(), 8, 8, MitchellFilter, 2.0f);
  for (TColor32 c : dst.px) EXPECT_EQ(AlphaOf(c), 0);
}

// --- Comparison with ImageMagick -------------------------------------------------------------
// ImageMagick places sample centres at (i + 0.5) / factor - 0.5, we place the first pixel on
// the first and the last on the last. Padding the source by p pixels the way our edge
// reflection sees them, and asking for k extra destination pixels each side, makes the two
// geometries the same when (k + 0.5) * r = p + 0.5 with r = (src - 1) / (dst - 1); the k
// extra pixels are cut off again. ImageMagick normalises its weights; these kernels sum to
// one (Lanczos3 nearly), so the images agree within rounding.

void WritePpm(const std::string& path, Image& img) {
  std::string s = "P6\n" + std::to_string(img.w) + " " + std::to_string(img.h) + "\n255\n";
  std::vector<uint8_t> b(s.begin(), s.end());
  for (TColor32 c : img.px) b.insert(b.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
  WriteBytes(path, b);
}

Image ReadPpm(const std::string& path) {
  std::vector<uint8_t> b = ReadBytes(path);
  size_t pos = 0;
  auto token = [&]() {
    while (pos < b.size() && std::isspace(b[pos])) ++pos;
    std::string t;
    while (pos < b.size() && !std::isspace(b[pos])) t += char(b[pos++]);
    return t;
  };
  if (token() != "P6") return {};
  int w = std::stoi(token()), h = std::stoi(token());
  token();
  ++pos;
  Image img(w, h);
  for (size_t i = 0; i < img.px.size() && pos + 2 < b.size() + 0; ++i, pos += 3)
    img.px[i] = MakeColor32(b[pos], b[pos + 1], b[pos + 2]);
  return img;
}

int Reflect(int j, int n) { return j < 0 ? -j : (j >= n ? 2 * n - j - 1 : j); }

Image Padded(Image& src, int p) {
  Image out(src.w + 2 * p, src.h + 2 * p);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.At(x, y) = src.At(Reflect(x - p, src.w), Reflect(y - p, src.h));
  return out;
}

Image Smooth(int n) {
  Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double fx = double(x) / (n - 1), fy = double(y) / (n - 1);
      img.At(x, y) = MakeColor32(uint8_t(128 + 70 * std::sin(fx * 6.0) * std::cos(fy * 4.0)), uint8_t(50 + 150 * fx),
                                 uint8_t(60 + 120 * fy * fy));
    }
  return img;
}

struct Comparison {
  int srcSide, dstSide, pad, extra;
};

TEST(ResampleBitmap, AgreesWithImageMagick) {
  REQUIRE_PROGRAM("convert");
  const char* imName[] = {"Box", "Triangle", "Hermite", "Quadratic", "Spline", "Lanczos", "Mitchell"};
  // Enlarging 16 -> 46 (r = 1/3) and reducing 46 -> 16 (r = 3).
  const Comparison runs[] = {{16, 46, 3, 10}, {46, 16, 10, 3}};
  // Stated tolerance: at most 2 levels in any channel (we round the intermediate rows to
  // 8 bits, ImageMagick keeps 16), and under half a level on average; Lanczos3 within 3 levels
  // and one level on average.
  auto maxDiffOf = [](const std::string& name) { return name == "Lanczos3" ? 3 : 2; };
  auto meanDiffOf = [](const std::string& name) { return name == "Lanczos3" ? 1.0 : 0.5; };
  TempDir dir;
  for (const Comparison& run : runs) {
    Image src = Smooth(run.srcSide);
    Image padded = Padded(src, run.pad);
    WritePpm(dir.File("in.ppm"), padded);
    int bigSide = run.dstSide + 2 * run.extra;
    for (int k = 0; k < kResampleFilterCount; ++k) {
      const ResampleFilterInfo& f = ResampleFilters[k];
      std::string cmd = "convert " + dir.File("in.ppm") + " -filter " + imName[k] + " -resize " +
                        std::to_string(bigSide) + "x" + std::to_string(bigSide) + "! " + dir.File("out.ppm");
      ASSERT_EQ(RunCommand(cmd), 0) << cmd;
      Image theirs = ReadPpm(dir.File("out.ppm"));
      ASSERT_EQ(theirs.w, bigSide);
      Image ours = Resampled(src, run.dstSide, run.dstSide, f);
      int maxDiff = 0;
      double sum = 0;
      for (int y = 0; y < run.dstSide; ++y)
        for (int x = 0; x < run.dstSide; ++x) {
          TColor32 a = ours.At(x, y), b = theirs.At(x + run.extra, y + run.extra);
          for (int shift : {0, 8, 16}) {
            int d = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
            maxDiff = std::max(maxDiff, d);
            sum += d;
          }
        }
      double mean = sum / (3.0 * run.dstSide * run.dstSide);
      EXPECT_LE(maxDiff, maxDiffOf(f.name)) << f.name << " " << run.srcSide << "->" << run.dstSide;
      EXPECT_LT(mean, meanDiffOf(f.name)) << f.name << " " << run.srcSide << "->" << run.dstSide;
    }
  }
}

}  // namespace

// --- Against a straightforward implementation --------------------------------------------------
// The same arithmetic written the plain way: every output pixel works out its kernel weights
// afresh and reads each tap through a bounds check. The fast path must give the same bytes.

namespace {

struct PlainLine {
  std::vector<std::pair<int, float>> taps;  // source position (or -1: outside) and weight
};

PlainLine PlainTaps(int i, int dst, int src, ResampleKernel filter, float support) {
  float scale, offset = 0.0f;
  if (src == 1) {
    scale = float(dst);
  } else if (dst == 1) {
    scale = std::min(1.0f, 2.0f * support / float(src));
    offset = float(src - 1) / 2.0f;
  } else {
    scale = float(dst - 1) / float(src - 1);
  }
  const bool reduce = scale > 0.0f && scale < 1.0f;
  const float width = reduce ? support / scale : support, fscale = reduce ? 1.0f / scale : 1.0f;
  const float centre = float(i) / scale + offset;
  PlainLine line;
  for (int j = int(std::floor(centre - width)); j <= int(std::ceil(centre + width)); ++j) {
    const float w = reduce ? filter((centre - float(j)) / fscale) / fscale : filter(centre - float(j));
    if (w == 0.0f) continue;
    int n = j < 0 ? -j : (j >= src ? 2 * src - j - 1 : j);
    while (dst == 1 && src > 1 && (n < 0 || n >= src)) n = n < 0 ? -n : 2 * src - n - 1;
    line.taps.push_back({n >= 0 && n < src ? n : -1, w});
  }
  float sum = 0.0f;
  for (const auto& tap : line.taps) sum += tap.second;
  if (std::fabs(sum) > 1e-6f)
    for (auto& tap : line.taps) tap.second /= sum;
  return line;
}

uint8_t PlainByte(float v) { return v > 255.0f ? 255 : v < 0.0f ? 0 : uint8_t(std::nearbyint(v)); }

// src is read inside readW x readH only (white beyond), as a source view smaller than the
// area asked for reads.
Image PlainResample(const Image& src, int sw, int sh, int dw, int dh, const ResampleFilterInfo& f) {
  auto read = [&](const std::vector<TColor32>& px, int stride, int rw, int rh, int x, int y) {
    return x < 0 || y < 0 || x >= rw || y >= rh ? 0xFFFFFFFFu : px[size_t(y) * stride + x];
  };
  std::vector<TColor32> mid(size_t(dw) * sh);
  for (int y = 0; y < sh; ++y)
    for (int i = 0; i < dw; ++i) {
      float r = 0, g = 0, b = 0;
      for (auto [n, w] : PlainTaps(i, dw, sw, f.filter, f.support).taps) {
        TColor32 c = read(src.px, src.w, std::min(sw, src.w), std::min(sh, src.h), n, y);
        r += w * float(RedOf(c)), g += w * float(GreenOf(c)), b += w * float(BlueOf(c));
      }
      mid[size_t(y) * dw + i] = MakeColor32(PlainByte(r), PlainByte(g), PlainByte(b));
    }
  Image out(dw, dh);
  for (int k = 0; k < dh; ++k)
    for (int x = 0; x < dw; ++x) {
      float r = 0, g = 0, b = 0;
      for (auto [n, w] : PlainTaps(k, dh, sh, f.filter, f.support).taps) {
        TColor32 c = read(mid, dw, dw, sh, x, n);
        r += w * float(RedOf(c)), g += w * float(GreenOf(c)), b += w * float(BlueOf(c));
      }
      out.At(x, k) = MakeColor32(PlainByte(r), PlainByte(g), PlainByte(b));
    }
  return out;
}

}  // namespace

TEST(ResampleBitmap, AgreesWithThePlainImplementationOnEveryFilterAndShape) {
  struct Shape {
    int sw, sh, dw, dh;
  } shapes[] = {{1, 1, 5, 3}, {1, 7, 4, 2},   {7, 1, 1, 1},  {2, 2, 9, 9},     {5, 4, 17, 3},
                {9, 9, 1, 1}, {13, 11, 4, 5}, {3, 40, 3, 7}, {31, 17, 64, 40}, {64, 48, 21, 33},
                // large enough for both passes to share their rows among the cores
                {1024, 600, 512, 250}, {200, 700, 700, 900}};
  for (const auto& f : ResampleFilters)
    for (const auto& s : shapes) {
      Image src(s.sw, s.sh);
      for (int y = 0; y < s.sh; ++y)
        for (int x = 0; x < s.sw; ++x)
          src.At(x, y) = MakeColor32(uint8_t(x * 37 + y * 11), uint8_t((x ^ y) * 23), uint8_t(y * 53 + x * x));
      Image fast = Resampled(src, s.dw, s.dh, f);
      Image plain = PlainResample(src, s.sw, s.sh, s.dw, s.dh, f);
      EXPECT_EQ(fast.px, plain.px) << f.name << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh;
    }
}

TEST(ResampleBitmap, ASourceAreaBeyondTheViewReadsWhiteInBothImplementations) {
  Image src(4, 3);
  for (size_t i = 0; i < src.px.size(); ++i) src.px[i] = MakeColor32(uint8_t(i * 20), uint8_t(200 - i * 9), 77);
  const ResampleFilterInfo& f = Filter("Mitchell");
  Image fast(9, 8, 0);
  ResampleBitmap(fast.View(), 9, 8, src.View(), 6, 5, f.filter, f.support);
  EXPECT_EQ(fast.px, PlainResample(src, 6, 5, 9, 8, f).px);
}

namespace {

// The alpha-weighted resampling written the plain way: the same sums as PlainResample, with
// each colour also summed times its alpha; a pixel whose taps all read opaque pixels keeps the
// plain sum, one whose alpha comes out 0 too, every other one takes the weighted sum over the
// sum of the alphas.
Image PlainWeightedResample(const Image& src, int sw, int sh, int dw, int dh, const ResampleFilterInfo& f) {
  struct Mid {
    uint8_t c[4];
    bool opaque;
  };
  const int rw = std::min(sw, src.w), rh = std::min(sh, src.h);
  auto colour = [](float plain, float weighted, float alpha, bool opaque) {
    return opaque || PlainByte(alpha) == 0 ? plain : weighted / alpha;
  };
  std::vector<Mid> mid(size_t(dw) * sh);
  for (int y = 0; y < sh; ++y)
    for (int i = 0; i < dw; ++i) {
      float plain[4] = {0, 0, 0, 0}, weighted[3] = {0, 0, 0};
      bool opaque = true;
      for (auto [n, w] : PlainTaps(i, dw, sw, f.filter, f.support).taps) {
        const bool inside = n >= 0 && n < rw && y < rh;
        const TColor32 c = inside ? src.px[size_t(y) * src.w + n] : 0xFFFFFFFFu;
        const float v[4] = {float(RedOf(c)), float(GreenOf(c)), float(BlueOf(c)), float(AlphaOf(c))};
        for (int k = 0; k < 4; ++k) plain[k] += v[k] * w;
        for (int k = 0; k < 3; ++k) weighted[k] += (v[k] * v[3]) * w;
        opaque = opaque && AlphaOf(c) == 255;
      }
      Mid& m = mid[size_t(y) * dw + i];
      for (int k = 0; k < 3; ++k) m.c[k] = PlainByte(colour(plain[k], weighted[k], plain[3], opaque));
      m.c[3] = PlainByte(plain[3]);
      m.opaque = opaque;
    }
  Image out(dw, dh);
  for (int k = 0; k < dh; ++k)
    for (int x = 0; x < dw; ++x) {
      float plain[4] = {0, 0, 0, 0}, weighted[3] = {0, 0, 0};
      bool opaque = true;
      for (auto [n, w] : PlainTaps(k, dh, sh, f.filter, f.support).taps) {
        const Mid m = n >= 0 ? mid[size_t(n) * dw + x] : Mid{{255, 255, 255, 255}, true};
        const float alphaWeight = float(m.c[3]) * w;
        for (int c = 0; c < 3; ++c) plain[c] += float(m.c[c]) * w, weighted[c] += float(m.c[c]) * alphaWeight;
        plain[3] += alphaWeight;
        opaque = opaque && m.opaque;
      }
      out.At(x, k) = MakeColor32(PlainByte(colour(plain[0], weighted[0], plain[3], opaque)),
                                 PlainByte(colour(plain[1], weighted[1], plain[3], opaque)),
                                 PlainByte(colour(plain[2], weighted[2], plain[3], opaque)),
                                 PlainByte(plain[3]));
    }
  return out;
}

}  // namespace

// Alpha filtered in the colours' pass must be what the grey-picture route gives: the plain
// implementation run on a grey picture of the alpha channel, its red taken as alpha; the colours
// must be the plain alpha-weighted sums. The last shapes read beyond the source view (opaque
// white there) and share rows among cores. Soft, opaque and transparent pixels are mixed.
TEST(ResampleBitmap32WithAlpha, AlphaIsTheGreyPictureRouteAndColoursAreWeightedByIt) {
  struct Shape {
    int viewW, viewH, sw, sh, dw, dh;
  } shapes[] = {{1, 1, 1, 1, 5, 3},       {7, 1, 7, 1, 1, 1},       {9, 9, 9, 9, 1, 1},
                {13, 11, 13, 11, 4, 5},   {31, 17, 31, 17, 64, 40}, {4, 3, 6, 5, 9, 8},
                {300, 200, 300, 200, 77, 45}, {1024, 600, 1030, 600, 256, 150}};
  for (const auto& f : ResampleFilters)
    for (const auto& s : shapes) {
      Image src(s.viewW, s.viewH), grey(s.viewW, s.viewH);
      for (int y = 0; y < s.viewH; ++y)
        for (int x = 0; x < s.viewW; ++x) {
          const int band = (x / 5 + y / 3) % 3;
          const uint8_t a = band == 0 ? 255 : band == 1 ? 0 : uint8_t((x * 29 + y * 71) ^ (x * y));
          src.At(x, y) = MakeColor32(uint8_t(x * 37 + y * 11), uint8_t((x ^ y) * 23), uint8_t(y * 53 + x * x), a);
          grey.At(x, y) = MakeColor32(a, a, a);
        }
      Image both(s.dw, s.dh, 0x12345678);
      ResampleBitmap32WithAlpha(both.View(), s.dw, s.dh, src.View(), s.sw, s.sh, f.filter, f.support);
      const Image alpha = PlainResample(grey, s.sw, s.sh, s.dw, s.dh, f);
      const Image weighted = PlainWeightedResample(src, s.sw, s.sh, s.dw, s.dh, f);
      int wrongAlpha = 0, wrongColour = 0;
      for (size_t i = 0; i < both.px.size(); ++i) {
        wrongAlpha += AlphaOf(both.px[i]) != RedOf(alpha.px[i]);
        wrongColour += both.px[i] != weighted.px[i];
      }
      EXPECT_EQ(wrongAlpha, 0) << f.name << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh;
      EXPECT_EQ(wrongColour, 0) << f.name << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh;
    }
}

// A uniform colour under soft alpha keeps that colour: nothing of the black hidden under the
// transparent pixels comes in. Unweighted, the edge darkens.
TEST(ResampleBitmap32WithAlpha, SoftEdgesKeepTheirColour) {
  Image src(64, 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Nowhere quite opaque: the opaque areas keep the plain sums, whose weights are not
      // normalised (a box filter's vary by a tenth from pixel to pixel).
      const int cover = std::clamp(300 - 10 * x, 0, 250);
      if (cover > 0) src.At(x, y) = MakeColor32(30, 120, 220, uint8_t(cover));
    }
  for (const auto& f : ResampleFilters) {
    Image out(12, 12, 0);
    ResampleBitmap32WithAlpha(out.View(), 12, 12, src.View(), 64, 64, f.filter, f.support);
    int soft = 0;
    for (size_t i = 0; i < out.px.size(); ++i) {
      const TColor32 c = out.px[i];
      if (AlphaOf(c) < 8) continue;
      ++soft;
      EXPECT_NEAR(RedOf(c), 30, 1) << f.name << " pixel " << i;
      EXPECT_NEAR(GreenOf(c), 120, 1) << f.name << " pixel " << i;
      EXPECT_NEAR(BlueOf(c), 220, 1) << f.name << " pixel " << i;
    }
    EXPECT_GT(soft, 0) << f.name;
  }
}

namespace {

uint64_t ResamplePixelHash(const std::vector<TColor32>& px) {
  uint64_t h = 1469598103934665603ull;
  for (TColor32 c : px)
    for (int i = 0; i < 4; ++i) h = (h ^ ((c >> (8 * i)) & 0xFF)) * 1099511628211ull;
  return h;
}

// Opaque, every pixel different; `view` smaller than the source area makes the resampler read
// its white beyond the view.
Image OpaquePattern(int w, int h) {
  Image src(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      src.At(x, y) = MakeColor32(uint8_t(x * 37 + y * 11), uint8_t((x ^ y) * 23), uint8_t(y * 53 + x * x), 255);
  return src;
}

}  // namespace

// Weighting colours by alpha changes nothing for opaque pictures: these are the pixels the
// resampler gave before it weighted anything (taken again when each pixel's weights were made to
// sum to one), on a reduction, an enlargement and a source area wider than its view, with
// three kernels of different supports and negative lobes.
TEST(ResampleBitmap32WithAlpha, OpaquePicturesKeepTheirPixels) {
  struct Case {
    const char* filter;
    int viewW, viewH, sw, sh, dw, dh;
    uint64_t hash;
  } cases[] = {
      {"Lanczos3", 97, 61, 97, 61, 23, 17, 17984305276926620747ull},
      {"Lanczos3", 13, 9, 13, 9, 40, 31, 9373300241296129335ull},
      {"Lanczos3", 20, 14, 26, 14, 11, 9, 6475703405706750659ull},
      {"Mitchell", 97, 61, 97, 61, 23, 17, 6316547768569927086ull},
      {"Mitchell", 13, 9, 13, 9, 40, 31, 5495305405301592478ull},
      {"Box", 97, 61, 97, 61, 23, 17, 3022809354968672453ull},
      {"Triangle", 300, 200, 300, 200, 48, 48, 9629592800837396568ull},
  };
  for (const Case& c : cases) {
    Image src = OpaquePattern(c.viewW, c.viewH);
    Image out(c.dw, c.dh, 0x12345678);
    const ResampleFilterInfo& f = Filter(c.filter);
    ResampleBitmap32WithAlpha(out.View(), c.dw, c.dh, src.View(), c.sw, c.sh, f.filter, f.support);
    EXPECT_EQ(ResamplePixelHash(out.px), c.hash)
        << c.filter << " " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
  }
}
