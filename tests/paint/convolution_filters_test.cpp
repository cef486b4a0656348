// The neighbourhood filters against plain loops of their formulas written here, and the
// geometric ones on flat images.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "paint/affine.h"
#include "paint/bitmap32.h"
#include "paint/region.h"
#include "platform/pixels.h"
#include "platform/random.h"

namespace {

// Compares the bitmap filters pixel by pixel with slow loops that spell out the same arithmetic,
// mostly on seeded noise so that a failure repeats. Noise makes the input, a Reference function or
// an inline loop computes the expected image, and ExpectSame finds the first difference; Clamped
// supplies the edge rule these loops share. Motion blur and rotation are checked against shifted
// or turned copies, and the flat-image test looks for colours that do not belong. Melt draws from
// the program-wide generator, so that generator has to be seeded before each run that must be
// repeatable.
TBitmap32 Noise(int w, int h, uint32_t seed, int levels = 256) {
  RandomGenerator rng(seed);
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Spreads the levels over the byte range: with 3 levels, draws of 0, 1 and 2 become 0, 127
      // and 254. The inner max keeps the divisor above zero for a single level.
      auto ch = [&] { return uint8_t(rng.Next(levels) * (255 / std::max(levels - 1, 1))); };
      // Separate initialisers fix the order of the draws. As arguments of one call they could be
      // evaluated in any order, and the same seed could give different images.
      const uint8_t r = ch(), g = ch(), bl = ch(), a = uint8_t(rng.Next(256));
      b.SetPixel(x, y, MakeColor32(r, g, bl, a));
    }
  return b;
}

// Coordinates past an edge read the nearest edge pixel, so x = -2 reads column 0. The bitmap must
// not be empty, since std::clamp needs its lower bound not to exceed the upper.
TColor32 Clamped(const TBitmap32& b, int x, int y) {
  return b.Pixel(std::clamp(x, 0, b.Width() - 1), std::clamp(y, 0, b.Height() - 1));
}

// Channel 0 is the lowest byte, blue, and channel 3 is alpha: 0xFF336699 gives 0x99 for k = 0 and
// 0xFF for k = 3.
int Channel(TColor32 c, int k) { return int((c >> (8 * k)) & 0xFF); }

TBitmap32 ReferenceConvolve(const TBitmap32& src, const ConvolutionKernel& k, int divisor, int bias) {
  if (divisor == 0) divisor = 1;
  TBitmap32 out(src.Width(), src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      long long sum[3] = {0, 0, 0};
      for (int i = 0; i < 25; ++i) {
        // The kernel runs row by row from the top left: cell 0 reads two left and two up, cell 12
        // the pixel itself, cell 24 two right and two down.
        const TColor32 c = Clamped(src, x + i % 5 - 2, y + i / 5 - 2);
        for (int ch = 0; ch < 3; ++ch) sum[ch] += (long long)k[i] * Channel(c, ch);
      }
      TColor32 p = src.Pixel(x, y) & 0xFF000000u;
      // The division truncates towards zero before the bias is added, and clamping comes last: a
      // sum of 100 with divisor -7 and bias 40 gives -14 + 40 = 26.
      for (int ch = 0; ch < 3; ++ch) p |= TColor32(std::clamp<long long>(bias + sum[ch] / divisor, 0, 255)) << (8 * ch);
      out.SetPixel(x, y, p);
    }
  return out;
}

// A failed ASSERT returns from this helper but not from the calling test, which goes on to its
// next case.
void ExpectSame(const TBitmap32& got, const TBitmap32& want, const char* what) {
  ASSERT_EQ(got.Width(), want.Width());
  for (int y = 0; y < got.Height(); ++y)
    for (int x = 0; x < got.Width(); ++x)
      ASSERT_EQ(got.Pixel(x, y), want.Pixel(x, y)) << what << " at " << x << "," << y;
}

TEST(ConvolutionFilters, ConvolveMatchesTheSumFormula) {
  const TBitmap32 src = Noise(23, 17, 5);
  ConvolutionKernel identity{};
  identity[12] = 1;
  ConvolutionKernel sharpen{};
  for (int i : {6, 7, 8, 11, 13, 16, 17, 18}) sharpen[size_t(i)] = -1;
  // Eight neighbours at -1 and a centre of 16 sum to 8, so divisor 8 preserves flat areas while
  // divisor 3 drives many values into the clamp.
  sharpen[12] = 16;
  ConvolutionKernel mixed{};
  RandomGenerator rng(9);
  for (int32_t& w : mixed) w = rng.Next(41) - 20;
  struct Case {
    ConvolutionKernel k;
    int divisor, bias;
  };
  for (const Case& c : {Case{identity, 1, 0}, Case{identity, 0, 0}, Case{sharpen, 8, 0}, Case{mixed, -7, 40},
                        Case{mixed, 0, -300}, Case{sharpen, 3, 128}}) {
    TBitmap32 dst(src.Width(), src.Height());
    dst.Convolve(src, c.k, c.divisor, c.bias);
    ExpectSame(dst, ReferenceConvolve(src, c.k, c.divisor, c.bias), "convolve");
  }
  // The identity copies alpha and all; divisor 0 acts as 1.
  TBitmap32 copy(src.Width(), src.Height());
  copy.Convolve(src, identity, 0, 0);
  ExpectSame(copy, src, "identity");
  // Weights summing to 1 keep a flat colour.
  TBitmap32 flat(9, 9), out(9, 9);
  flat.Clear(0xFF336699u);
  ConvolutionKernel unit{};
  // The two opposite corners give 3v - 2v = v. For blue, 153, the first term alone is 459, so
  // clamping before the sum is complete would spoil the result.
  unit[0] = 3;
  unit[24] = -2;
  out.Convolve(flat, unit, 1, 0);
  ExpectSame(out, flat, "flat");
}

// Both bitmaps are taken by value, so the caller's images stay as they were. Pixels outside the
// chosen area keep what dst held on entry.
TBitmap32 ReferenceBlur(TBitmap32 src, TBitmap32 dst, int passes, int region, int inset) {
  // The last two values are right and bottom edges, not a size: 31 x 26 with inset 4 gives {4, 4,
  // 23, 18}, which leaves a wider margin on the right and bottom.
  const TRect box{inset, inset, src.Width() - 2 * inset, src.Height() - 2 * inset};
  const TRegion area = region <= 2 ? TRegion::FromRect(box) : TRegion::Ellipse(box);
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x) {
        const bool in = area.Contains(x, y);
        // Region 0 blurs everything, 1 and 3 the inside of the rectangle or ellipse, 2 and 4 the
        // outside.
        if (region != 0 && in != (region == 1 || region == 3)) continue;
        int sum[4] = {0, 0, 0, 0};
        for (int j = -2; j <= 2; ++j)
          for (int i = -2; i <= 2; ++i)
            for (int ch = 0; ch < 4; ++ch) sum[ch] += Channel(Clamped(src, x + i, y + j), ch);
        TColor32 v = 0;
        for (int ch = 0; ch < 4; ++ch) v |= TColor32(sum[ch] / 25) << (8 * ch);
        dst.SetPixel(x, y, v);
      }
    // The next pass reads the finished result of this one; updating src during a pass would mix
    // old and new pixels.
    src = dst;
  }
  return dst;
}

TEST(ConvolutionFilters, BlurMatchesTheBoxSumInEveryRegion) {
  for (int region = 0; region <= 4; ++region)
    for (int passes : {1, 3}) {
      TBitmap32 src = Noise(31, 26, uint32_t(region * 10 + passes));
      // The expected image has to be computed before Blur runs, because Blur also leaves its
      // result in src.
      const TBitmap32 want = ReferenceBlur(src, src, passes, region, 4);
      TBitmap32 dst(src);
      dst.Blur(src, passes, region, 4);
      ExpectSame(dst, want, "blur");
      ExpectSame(src, want, "blur leaves its result in src");
    }
  // Outside the rectangle of inset 10 on 100 x 100: (10, 10)..(79, 79) stays sharp.
  TBitmap32 src = Noise(100, 100, 77), dst(src);
  const TBitmap32 original(src);
  dst.Blur(src, 1, 2, 10);
  int sharp = 0, changed = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = x >= 10 && x < 80 && y >= 10 && y < 80;
      if (inside)
        sharp += dst.Pixel(x, y) == original.Pixel(x, y);
      else
        changed += dst.Pixel(x, y) != original.Pixel(x, y);
    }
  EXPECT_EQ(sharp, 70 * 70);
  // Of the 5100 pixels outside the rectangle more than 5000 must change, which leaves room for a
  // few whose average happens to equal the old value.
  EXPECT_GT(changed, 100 * 100 - 70 * 70 - 100);
  // An opaque square on a transparent ground gets a soft alpha edge.
  TBitmap32 shape(20, 20);
  shape.FillRectRaw(5, 5, 15, 15, 0xFFFFFFFFu);
  TBitmap32 soft(shape);
  soft.Blur(shape, 1, 0, 1);
  EXPECT_EQ(AlphaOf(soft.Pixel(10, 10)), 255);
  // The 5 x 5 window around (5, 10) covers columns 3 to 7, of which 5 to 7 lie in the square: 15
  // of 25 cells, so alpha is 153. At (3, 10) column 5 alone counts, giving 51.
  EXPECT_EQ(AlphaOf(soft.Pixel(5, 10)), 255 * 15 / 25);
  EXPECT_EQ(AlphaOf(soft.Pixel(3, 10)), 255 * 5 / 25);
  // A region above 4 writes nothing.
  TBitmap32 none(src);
  none.Blur(src, 1, 5, 1);
  ExpectSame(none, src, "region 5");
}

// The neighbourhood scan exactly as described: start at the pixel itself with 0 (or 255),
// move only on a strictly better luminance.
TBitmap32 ReferenceMorphology(TBitmap32 b, int r) {
  // Pass 0 takes the brightest cell and pass 1 the darkest, working on the result of pass 0.
  // Swapping them would give a different image.
  for (int pass = 0; pass < 2; ++pass) {
    const TBitmap32 store(b);
    auto lum = [&](int x, int y) {
      const TColor32 c = Clamped(store, x, y);
      // The weights add up to 99, so even white reaches just 252.
      return (21 * RedOf(c) + 71 * GreenOf(c) + 7 * BlueOf(c)) / 100;
    };
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        // The starting values are not symmetrical in effect. Luminance 0 cannot beat 0, so a black
        // neighbourhood keeps the pixel itself, while any cell beats 255 in pass 1, so the first
        // cell scanned is taken and later ties lose to it.
        int best = pass == 0 ? 0 : 255, bx = 0, by = 0;
        for (int j = -r; j <= r; ++j)
          for (int i = -r; i <= r; ++i) {
            const int l = lum(x + i, y + j);
            if (pass == 0 ? l > best : l < best) best = l, bx = i, by = j;
          }
        // Colour comes from the winning cell, but alpha stays with the pixel being written.
        b.SetPixel(x, y, (b.Pixel(x, y) & 0xFF000000u) | (Clamped(store, x + bx, y + by) & 0xFFFFFF));
      }
  }
  return b;
}

TEST(ConvolutionFilters, MorphologyPassMatchesTheNeighbourhoodScan) {
  // Few levels make many ties between cells of equal luminance but different colour.
  for (int levels : {2, 3, 256})
    for (int r : {1, 2, 4}) {
      const TBitmap32 src = Noise(19, 14, uint32_t(levels * 7 + r), levels);
      TBitmap32 got(src);
      got.MorphologyPass(r);
      ExpectSame(got, ReferenceMorphology(src, r), "morphology");
      TBitmap32 oil(src.Width(), src.Height());
      oil.OilPaint(src, r);
      ExpectSame(oil, got, "oil paint");
    }
  // Luminance 0 everywhere (blue below 15): the brightest pass keeps every pixel itself, the darkest pass
  // takes the first cell of each neighbourhood (up and left, cut at the edges).
  TBitmap32 dark(5, 5);
  // Blue reaches at most 24 / 2 = 12, and 7 * 12 / 100 truncates to 0. The colours still differ
  // between most cells, so the choice among ties can be seen.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) dark.SetPixel(x, y, MakeColor32(0, 0, uint8_t((y * 5 + x) / 2), uint8_t(x * 50)));
  TBitmap32 kept(dark);
  kept.MorphologyPass(1);
  // For (3, 2) the colour comes from (2, 1), whose blue is 7 / 2 = 3, while alpha remains its own
  // 150.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(kept.Pixel(x, y),
                (dark.Pixel(x, y) & 0xFF000000u) | (dark.Pixel(std::max(x - 1, 0), std::max(y - 1, 0)) & 0xFFFFFF));
}

TEST(ConvolutionFilters, EmbossGrayFollowsTheBlueChannel) {
  const TBitmap32 src = Noise(13, 11, 3);
  for (bool copyOnly : {false, true}) {
    TBitmap32 dst(src.Width(), src.Height());
    dst.EmbossGray(src, copyOnly);
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) {
        // Equal corners give 198. Blue 200 at the lower right against 50 at the upper left gives
        // 348, clamped to 255; 10 against 230 gives -22, clamped to 0.
        const int level =
            copyOnly
                ? BlueOf(src.Pixel(x, y))
                : std::clamp(198 + BlueOf(Clamped(src, x + 1, y + 1)) - BlueOf(Clamped(src, x - 1, y - 1)), 0, 255);
        ASSERT_EQ(dst.Pixel(x, y), MakeColor32(uint8_t(level), uint8_t(level), uint8_t(level))) << x << "," << y;
      }
  }
}

TEST(ConvolutionFilters, MotionLinearDrawsShiftedCopies) {
  struct Case {
    int angle, dx, dy;
  };
  // Angles turn counter-clockwise from the right, and y grows downwards, so 90 degrees has dy =
  // -1.
  for (const Case& c : {Case{90, 0, -1}, Case{0, 1, 0}, Case{45, 1, -1}, Case{135, -1, -1}, Case{180, -1, 0},
                        Case{225, -1, 1}, Case{270, 0, 1}, Case{315, 1, 1}, Case{360, 1, 0}}) {
    TBitmap32 src = Noise(12, 10, 4), work(src), dst(src);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) src.SetPixel(x, y, src.Pixel(x, y) | 0xFF000000u);
    const TBitmap32 original(src);
    // dst was copied before the source was made opaque, so it has to be assigned again.
    dst.Assign(src);
    dst.MotionBlur(src, work, 2, c.angle, 0);
    // The last of the four copies, moved 4 steps, wins where it lands; before it the
    // earlier copies repeat the trailing edge.
    TBitmap32 want(original);
    // Later steps overwrite earlier ones and each reads the original, not the image being built.
    // At angle 0, columns 1 to 4 all end up showing column 0, and column 5 shows column 1.
    for (int s = 1; s <= 4; ++s)
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
          const int tx = x + c.dx * s, ty = y + c.dy * s;
          if (tx >= 0 && ty >= 0 && tx < 12 && ty < 10) want.SetPixel(tx, ty, original.Pixel(x, y));
        }
    ExpectSame(dst, want, "linear motion");
  }
}

TEST(ConvolutionFilters, RotateIntoTurnsAboutTheCentre) {
  const TBitmap32 src = Noise(9, 9, 8);
  // Whole turns must reproduce the colours exactly, with alpha forced to 255 although the noise
  // has varied alpha.
  for (int angle : {0, 360, -360}) {
    TBitmap32 dst(9, 9), work(9, 9);
    dst.RotateInto(src, work, angle);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(dst.Pixel(x, y), src.Pixel(x, y) | 0xFF000000u);
  }
  // A quarter turn clockwise: the top-left corner goes to the top-right.
  TBitmap32 dst(9, 9), work(9, 9);
  dst.RotateInto(src, work, 90);
  // The pixel (x, y) lands on (8 - y, x): (2, 0) goes to (8, 2), and the centre (4, 4) stays in
  // place.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(dst.Pixel(8 - y, x), src.Pixel(x, y) | 0xFF000000u);
}

TEST(ConvolutionFilters, AffineTransformHonoursTheStretchFilter) {
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, 0xFF000000u);
  src.SetPixel(1, 0, 0xFFC8C8C8u);
  TAffineTransformation t;
  t.Translate(0.5, 0);
  for (TStretchFilter f : {sfNearest, sfLinear, sfLinear2, sfSpline}) {
    src.StretchFilter = f;
    TBitmap32 dst(3, 1);
    // The blue fill has green 0, and its colour tells an unwritten pixel from one sampled out of
    // the grey source.
    dst.Clear(0xFF0000FFu);
    AffineTransformInto(dst, src, t);
    // Destination pixel 1 samples the source at x = 0.5, halfway between the two.
    const int level = GreenOf(dst.Pixel(1, 0));
    // At the exact midpoint the nearest filter takes the right-hand pixel, 200, and the linear
    // ones average 0 and 200.
    if (f == sfNearest) {
      EXPECT_EQ(level, 200);
    } else if (f == sfSpline) {
      EXPECT_GT(level, 0);
      EXPECT_LT(level, 200);
    } else {
      EXPECT_EQ(level, 100);
    }
    // Destination pixel 2 maps to x = 1.5, past the last source pixel at 1.
    EXPECT_EQ(dst.Pixel(2, 0), 0xFF0000FFu) << "outside the source keeps the destination";
  }
}

TEST(ConvolutionFilters, GeometricFiltersKeepAFlatImageFlat) {
  const TColor32 flat = 0xFF4080C0u;
  auto isFlat = [&](const TBitmap32& b) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.Pixel(x, y) != flat) return false;
    return true;
  };
  for (TStretchFilter f : {sfNearest, sfLinear, sfSpline}) {
    for (int kind = 0; kind < 3; ++kind)
      for (int angle : {0, 33, 90, 200, 359}) {
        TBitmap32 src(40, 30), work(40, 30), dst(40, 30);
        src.Clear(flat);
        src.StretchFilter = f;
        // work and dst start in the flat colour too, so a pixel the filter leaves alone also
        // passes; the check is that no other colour gets in.
        work.Assign(src);
        dst.Assign(src);
        dst.MotionBlur(src, work, 5, angle, kind);
        EXPECT_TRUE(isFlat(dst)) << "motion kind " << kind << " angle " << angle << " filter " << int(f);
      }
    TBitmap32 src(40, 30), dst(40, 30);
    src.Clear(flat);
    src.StretchFilter = f;
    dst.Assign(src);
    // dst is both target and work bitmap here. At 37 degrees some corners map outside the source,
    // and they must come out flat as well.
    dst.RotateInto(src, dst, 37);
    EXPECT_TRUE(isFlat(dst)) << "rotate";
  }
  TBitmap32 src(40, 30), dst(40, 30);
  src.Clear(flat);
  dst.Assign(src);
  ProgramRandom().SetSeed(3);
  dst.Melt(src, 2);
  EXPECT_TRUE(isFlat(dst)) << "melt";
  dst.MorphologyPass(3);
  EXPECT_TRUE(isFlat(dst)) << "morphology";
  dst.Blur(src, 2, 0, 1);
  EXPECT_TRUE(isFlat(dst)) << "blur";
}

TEST(ConvolutionFilters, MeltFollowsTheEqualPairsAndRepeatsWithASeed) {
  const TBitmap32 start = Noise(17, 12, 21, 3);
  // Seeds the shared generator right before the melt, so that two runs with one seed take the same
  // walk.
  auto run = [&](uint32_t seed, std::vector<std::pair<int, int>>* progress) {
    ProgramRandom().SetSeed(seed);
    TBitmap32 dst(start), work(start.Width(), start.Height());
    dst.Melt(work, 3, [&](int pos, int max) {
      if (progress) progress->push_back({pos, max});
    });
    return dst;
  };
  std::vector<std::pair<int, int>> progress;
  const TBitmap32 a = run(11, &progress), b = run(11, nullptr);
  ExpectSame(a, b, "seeded melt");
  // One report for each of the 12 rows in 3 passes, plus one more, makes 37; the last says 36 of
  // 36.
  ASSERT_EQ(progress.size(), size_t(3 * 12 + 1));
  EXPECT_EQ(progress.back(), std::make_pair(36, 36));

  // The reference: the same walk written from the description.
  RandomGenerator rng(11);
  TBitmap32 dst(start);
  const int w = 17, h = 12;
  for (int pass = 0; pass < 3; ++pass) {
    // Luminance and colour are read from this snapshot while writes go to dst, so a pixel painted
    // earlier in the pass does not affect later comparisons.
    const TBitmap32 src(dst);
    auto lum = [&](int x, int y) {
      const TColor32 c = src.Pixel(x, y);
      return int(0.299f * float(RedOf(c)) + 0.587f * float(GreenOf(c)) + 0.114f * float(BlueOf(c)));
    };
    for (int y = h - 1; y >= 0; --y)
      for (int c = 0; c < w; c += rng.Next(2)) {
        // Sides past the edge count as luminance 0, 1, 2 and 3. Being distinct, they cannot pair
        // with one another, but in column 0 a real neighbour of luminance 0 does pair with the
        // missing left one.
        const int v[4] = {c == 0 ? 0 : lum(c - 1, y), c == w - 1 ? 1 : lum(c + 1, y), y == 0 ? 2 : lum(c, y - 1),
                          y == h - 1 ? 3 : lum(c, y + 1)};
        const int nx[4] = {c - 1, c + 1, c, c}, ny[4] = {y, y, y - 1, y + 1};
        const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
        // When two neighbours match in luminance, both receive the centre pixel's colour, and the
        // bounds test drops one that lies outside the image.
        for (const auto& p : pairs)
          if (v[p[0]] == v[p[1]])
            for (int e : p)
              if (nx[e] >= 0 && ny[e] >= 0 && nx[e] < w && ny[e] < h) dst.SetPixel(nx[e], ny[e], src.Pixel(c, y));
      }
  }
  ExpectSame(a, dst, "melt walk");
}

}  // namespace
