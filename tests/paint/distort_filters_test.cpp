// The distortions against their mappings written out here, and the rules the filters share:
// pixels they must not touch, small sizes that must not divide by zero, flat images that stay
// flat.

#include "paint/distort_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Runs the TBitmap32 distortion filters on seeded noise and compares the results pixel by pixel
// with source coordinates recomputed in the tests. In noise, neighbouring pixels almost surely
// differ, so a coordinate that is off by one shows up as a wrong colour. Several tests start the
// target from other noise or a flat colour and keep a copy of it, which tells pixels the filter
// left alone from pixels it copied. Flat images cover the opposite case, where moving pixels about
// must change nothing.
constexpr double kPi = std::numbers::pi;

// Doubling and adding one makes each pixel value odd, so noise can't be mistaken for an even fill
// such as 0xFF123456 or 0xFF000000. The same seed gives the same picture, and the alpha byte
// varies along with the colour.
TBitmap32 Noise(int w, int h, uint32_t seed) {
  RandomGenerator rng(seed);
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor32(rng.Next(0x7FFFFFFF)) * 2u + 1u);
  return b;
}

TBitmap32 Flat(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// The first pixel where two images differ, as text, or "" when they are equal.
std::string FirstDifference(const TBitmap32& a, const TBitmap32& b) {
  // The sizes have to match before the loop starts, because the loop runs over a's size and would
  // otherwise read b outside its bounds.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

TEST(WhirlpoolTest, FollowsTheTwistFormulaBothWays) {
  const TBitmap32 src = Noise(100, 80, 7);
  for (int direction : {0, 1}) {
    const int strength = 10, cx = 50, cy = 40;
    TBitmap32 out(100, 80);
    out.Whirlpool(src, strength, direction, cx, cy);
    // Besides the pixels, the filter leaves the sign of the turn in the target's StrokeQuadrant:
    // -1 for direction 1 and 1 for direction 0.
    EXPECT_EQ(out.StrokeQuadrant, direction == 1 ? -1 : 1);
    // Whirlpool takes no radius argument. For a 100 x 80 image centred at (50, 40) the twist is
    // expected to reach 50 pixels, so it runs past the top and bottom edges.
    const double sign = direction == 1 ? -1 : 1, radius = 50;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) {
        const double dx = x - cx, dy = y - cy, h = std::hypot(dx, dy), t = h / radius;
        int sx = x, sy = y;
        if (t <= 1) {
          // The turn fades from strength * pi/8 at the centre to a single pi/8 at the rim. With
          // strength 10 and h = 25, t is 0.5 and the turn is 5.5 * pi/8. The angle is atan2(dx,
          // dy), measured from the y axis, which is why sin gives x and cos gives y below.
          const double th = std::atan2(dx, dy) + sign * (t * kPi / 8 + (1 - t) * strength * kPi / 8);
          sx = std::clamp(cx + int(Round(h * std::sin(th))), 0, 99);
          // A turned point can lie up to 50 rows from row 40, between -10 and 90, so it is held to
          // the image's rows.
          sy = std::clamp(cy + int(Round(h * std::cos(th))), 0, 79);
        }
        ASSERT_EQ(out.Pixel(x, y), src.Pixel(sx, sy)) << x << "," << y << " direction " << direction;
      }
  }
}

TEST(WhirlpoolTest, CopiesPixelsBeyondTheRadiusAndTurnsNearItByAlmostAnEighth) {
  const TBitmap32 src = Noise(100, 80, 8);
  TBitmap32 out(100, 80);
  out.Whirlpool(src, 10, 0, 50, 40);
  // The corners are about 64 and 63 pixels from the centre, outside the radius of 50, so they come
  // straight from the source with no turn.
  EXPECT_EQ(out.Pixel(0, 0), src.Pixel(0, 0));
  EXPECT_EQ(out.Pixel(99, 79), src.Pixel(99, 79));
  // 49 pixels left of the centre: turned by (49/50) pi/8 + (1/50) 10 pi/8 clockwise.
  const double th = -kPi / 2 + (0.98 + 0.2) * kPi / 8;
  // th is about -63.45 degrees, which puts the source pixel 44 columns left of the centre and 22
  // rows below it, at (6, 62).
  EXPECT_EQ(out.Pixel(1, 40), src.Pixel(50 + int(Round(49 * std::sin(th))), 40 + int(Round(49 * std::cos(th)))));
}

TEST(RippleTest, FollowsTheWaveFormulaAndKeepsTheFrame) {
  const TBitmap32 src = Noise(60, 40, 9);
  struct Case {
    int amplitude, waveLength;
    float phase;
    bool reflect;
    TRect rect;
  };
  // The rectangles cover both shapes: the first three are wider than tall and the last is taller
  // than wide, so each of fx and fy gets a turn at being larger than 1.
  const Case cases[] = {{6, 6, 2, false, {0, 0, 59, 39}},
                        {6, 6, 2, true, {0, 0, 59, 39}},
                        {20, 9, 90, false, {5, 3, 50, 37}},
                        {3, 200, 0, true, {10, 0, 30, 39}}};
  for (const Case& c : cases) {
    // The target starts as different noise from the source, so a pixel outside the ellipse that
    // was wrongly copied would not match before.
    TBitmap32 out = Noise(60, 40, 10);
    const TBitmap32 before = out;
    out.Ripple(src, c.amplitude, c.waveLength, c.phase, c.reflect, c.rect);
    const int l = c.rect.Left, t = c.rect.Top, r = c.rect.Right, b = c.rect.Bottom;
    const double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    // The shorter axis is stretched so that the wave's rings become ellipses with the rectangle's
    // proportions. For the rectangle 20 wide and 39 high, fx is 19.5 / 10 = 1.95, so 10 pixels
    // across count as much as 19.5 down.
    const double fx = rx < ry ? ry / rx : 1, fy = rx > ry ? rx / ry : 1;
    const double cx = l + (r - l - 1) / 2.0, cy = t + (b - t - 1) / 2.0;
    // The ellipse that gets filled is set in from the rectangle, spanning l + 2 to r - 1 and t + 2
    // to b - 1. Its centre therefore differs from the wave's centre (cx, cy).
    const double ecx = (l + 2 + r - 1) / 2.0, ecy = (t + 2 + b - 1) / 2.0;
    const double erx = (r - 1 - l - 2) / 2.0, ery = (b - 1 - t - 2) / 2.0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        const double ex = (x + 0.5 - ecx) / erx, ey = (y + 0.5 - ecy) / ery;
        const bool inside = ex * ex + ey * ey <= 1.0 - 1e-9;
        const bool border = ex * ex + ey * ey > 1.0 - 1e-6 && ex * ex + ey * ey < 1.0 + 1e-6;
        if (border) continue;  // pixel centres on the ellipse itself: the region's own rule
        if (!inside) {
          ASSERT_EQ(out.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
          continue;
        }
        // Checks the test's own ellipse: a pixel it calls inside must also lie in the inset box,
        // or the comparison below would be made for the wrong pixels.
        ASSERT_TRUE(x >= l + 2 && y >= t + 2 && x < r - 1 && y < b - 1) << x << "," << y;
        const double ox = (x - cx) * fx, oy = (y - cy) * fy;
        // The sine repeats after 2 * waveLength scaled pixels, so a wave length of 6 gives a
        // period of 12. The phase is turned from degrees to radians in float and only then
        // widened; a tiny difference in v could tip a later Round to the neighbouring pixel.
        const double v = std::hypot(ox, oy) / (2.0 * c.waveLength) * 2 * kPi + double(c.phase * float(kPi) / 180.0f);
        int64_t sx, sy;
        if (c.reflect) {
          // With reflect the offset from the centre is multiplied by k, which is between 0 and the
          // amplitude, so pixels move along the line through the centre. Results past the
          // rectangle stop at its edge.
          const double k = std::fabs(std::sin(v)) * c.amplitude;
          sx = std::clamp<int64_t>(Round(cx + ox * k / fx), l, r);
          sy = std::clamp<int64_t>(Round(cy + oy * k / fy), t, b);
        } else {
          // Without reflect the same shift k is added to both axes, so the picture moves
          // diagonally by up to the amplitude in scaled pixels.
          const double k = c.amplitude * std::sin(v);
          sx = Round(cx + (ox + k) / fx);
          sy = Round(cy + (oy + k) / fy);
          // Coordinates past the rectangle wrap round instead of stopping at the edge. With l = 0
          // and r = 59, -3 becomes 59 - 3 - 1 = 55 and 61 becomes 2, while 59 itself is kept.
          if (sx < l)
            sx = (r - l) - ((-sx) % (r - l)) - 1;
          else if (sx > r)
            sx %= (r - l);
          if (sy < t)
            sy = (b - t) - ((-sy) % (b - t)) - 1;
          else if (sy > b)
            sy %= (b - t);
        }
        sx = std::clamp<int64_t>(sx, 0, 59);
        sy = std::clamp<int64_t>(sy, 0, 39);
        ASSERT_EQ(out.Pixel(x, y), src.Pixel(int(sx), int(sy))) << x << "," << y;
      }
  }
}

TEST(PinchTest, FollowsTheMappingWithTwistAndDegree) {
  const TBitmap32 src = Noise(50, 30, 11);
  struct Case {
    int cx, cy;
    double twist, degree, size;
  };
  // The cases cover no twist, twists in both directions, a negative degree, a degree above the
  // limit of 1, a degree of 0 that leaves only the twist, and centres away from the middle.
  const Case cases[] = {{25, 15, 0, 0.5, 0.65}, {24, 15, 90, -0.8, 1.0}, {10, 20, -360, 1.5, 0.4}, {25, 15, 45, 0, 1}};
  for (const Case& c : cases) {
    TBitmap32 out = Noise(50, 30, 12);
    const TBitmap32 before = out;
    out.Pinch(src, c.cx, c.twist, c.degree, c.size, c.cy);
    // my stretches vertical distances so that the affected area is an ellipse fitting the image:
    // 14 rows from the centre count as 24, the same as 24 columns.
    const double degree = std::min(c.degree, 1.0), hx = 24, hy = 14, mx = 1, my = hx / hy, r = 24;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 50; ++x) {
        TColor32 expected = before.Pixel(x, y);
        // The first row and column are not written, so the target's old pixels are expected there.
        if (x > 0 && y > 0) {
          double w = mx * (x - c.cx), a = my * (y - c.cy);
          const double q = w * w + a * a;
          // size scales the squared radius, so the reach grows with its square root: size 0.65
          // gives 24 * sqrt(0.65), about 19.3 pixels. Beyond that the source is copied unchanged.
          if (q >= r * r * c.size) {
            expected = src.Pixel(x, y);
          } else {
            const double e = std::sqrt(q / c.size) / r;
            double f = std::sin(e * kPi / 2);
            // A positive degree makes f larger than 1, which reads farther out and shrinks the
            // middle; a negative one magnifies it. With degree 0.5 and e = 1/3, the sine is 0.5
            // and f is about 1.41. At the centre the sine is 0, and raising it to a negative power
            // would give infinity, so f stays 0.
            if (f != 0) f = std::pow(f, -std::max(degree, -1.0));
            // The twist is full at the centre and fades with the square of the distance to 0 at
            // the rim, so it meets the untwisted surroundings without a step. A twist of 90 at e =
            // 0.5 turns by 22.5 degrees.
            const double g = c.twist * kPi / 180 * (1 - e) * (1 - e);
            w *= f;
            a *= f;
            const double fsx = (w * std::cos(g) - a * std::sin(g)) / mx + c.cx;
            const double fsy = (w * std::sin(g) + a * std::cos(g)) / my + c.cy;
            int64_t sx = fsx >= 0 ? Round(fsx) : Round(fsx - 1), sy = fsy >= 0 ? Round(fsy) : Round(fsy - 1);
            // The wrap brings a coordinate on either side back into 0 to n - 1. For n = 50, -1
            // gives 48, -50 gives 49 and 50 gives 0.
            auto wrap = [](int64_t s, int n) { return s < 0 ? n - int((-s) % n) - 1 : (s >= n ? int(s % n) : int(s)); };
            expected = src.Pixel(wrap(sx, 50), wrap(sy, 30));
          }
        }
        ASSERT_EQ(out.Pixel(x, y), expected) << x << "," << y << " twist " << c.twist;
      }
  }
}

// With size 0 the radius test q >= 0 holds even at the centre, so each pixel from row 1 and column
// 1 on is a plain copy and the division by size is not reached.
TEST(PinchTest, SizeZeroCopiesAllButTheFirstRowAndColumn) {
  const TBitmap32 src = Noise(20, 16, 13);
  TBitmap32 out = Flat(20, 16, 0xFF123456);
  out.Pinch(src, 10, 30, 0.5, 0, 8);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(out.Pixel(x, y), (x == 0 || y == 0) ? 0xFF123456u : src.Pixel(x, y)) << x << "," << y;
}

// On a side of 1 or 2 pixels the half extent used for scaling shrinks to 0 and can't be divided
// by. The expected result is the whole source, including the first row and column that larger
// images leave alone.
TEST(PinchTest, SidesBelowThreeCopyTheSource) {
  for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {2, 9}, {9, 1}, {3, 2}}) {
    const TBitmap32 src = Noise(w, h, 14);
    TBitmap32 out = Flat(w, h, 0xFF000000);
    out.Pinch(src, w / 2, 1.5, 0.5, 65, h / 2);
    EXPECT_EQ(FirstDifference(out, src), "") << w << "x" << h;
  }
}

TEST(FishEyeLensTest, MagnifiesThroughTheLensFormula) {
  for (int side : {9, 16, 25}) {
    TBitmap32 dab = Noise(side, side, 15), work;
    const TBitmap32 before = dab;
    TBitmap32 image(4, 4);
    // The filter reads and writes dab and takes work as scratch. The 4 x 4 image it is called on
    // has nothing to do with the dab's size, and work starts without a size of its own.
    image.FishEyeLens(dab, work, -100);
    const int c = side / 2;
    const long double g0 = -100.0L * side;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const long double dx = x - c, dy = y - c, r = std::sqrt(dx * dx + dy * dy);
        int64_t sx = c, sy = c;
        if (r != 0) {
          // With strength -100 this comes to about half of r, so the dab appears roughly twice as
          // large. For side 16, pixel (0, 8) has r = 8 and g of about 3.98, and so shows (4, 8).
          // The centre is left out because r = 0 would be divided by.
          const long double g = g0 / 2 * (1 / (1 - r / g0) - 1);
          sx = Trunc(double(dx * g / r + c));
          sy = Trunc(double(dy * g / r + c));
        }
        const TColor32 expected =
            (sx < 0 || sy < 0 || sx >= side || sy >= side) ? 0xFF000000u : before.Pixel(int(sx), int(sy));
        ASSERT_EQ(dab.Pixel(x, y), expected) << x << "," << y;
      }
    // After the call work holds the same pixels as the finished dab, and so has taken on its size
    // too.
    EXPECT_EQ(FirstDifference(dab, work), "");
  }
}

TEST(FishEyeLensTest, OnePixelAndStrengthZeroKeepTheDab) {
  TBitmap32 image(2, 2), work;
  TBitmap32 one = Noise(1, 1, 16);
  const TBitmap32 oneBefore = one;
  image.FishEyeLens(one, work, -100);
  EXPECT_EQ(FirstDifference(one, oneBefore), "");
  TBitmap32 dab = Noise(12, 12, 17);
  const TBitmap32 before = dab;
  // Strength 0 makes g0 zero, which the lens formula divides by, so the filter has to leave the
  // dab as it is. work still has the size of the one-pixel call and must adapt to 12 x 12.
  image.FishEyeLens(dab, work, 0);
  EXPECT_EQ(FirstDifference(dab, before), "");
}

TEST(MirrorImageTest, EveryModeCopiesTheNamedPartMirrored) {
  // Which source pixel ends up at (x, y) for each mode, written from the mode's description.
  auto mirrorX = [](int x, int w, bool leftWins) { return (leftWins ? x >= w - w / 2 : x < w / 2) ? w - 1 - x : x; };
  // For an odd size the middle row is its own mirror and stays: with h = 3 and the top winning,
  // only row 2 changes and takes row 0. For h = 4, rows 2 and 3 take rows 1 and 0.
  auto mirrorY = [](int y, int h, bool topWins) { return (topWins ? y >= h - h / 2 : y < h / 2) ? h - 1 - y : y; };
  for (auto [w, h] : {std::pair{3, 3}, {4, 5}, {7, 2}}) {
    const TBitmap32 src = Noise(w, h, 18);
    for (int mode = 0; mode <= 8; ++mode) {
      // MirrorImage works in place, so the expected pixels are read from the untouched src.
      TBitmap32 out = src;
      out.MirrorImage(mode);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int sx = x, sy = y;
          switch (mode) {
            case 0:
              sx = mirrorX(x, w, true);
              break;
            case 1:
              sx = mirrorX(x, w, false);
              break;
            case 2:
              sy = mirrorY(y, h, true);
              break;
            case 3:
              sy = mirrorY(y, h, false);
              break;
            case 4:
              // Modes 4 to 7 map the two axes independently, so the quarter diagonally opposite
              // the kept one is mirrored twice.
              sx = mirrorX(x, w, true), sy = mirrorY(y, h, true);
              break;
            case 5:
              sx = mirrorX(x, w, false), sy = mirrorY(y, h, true);
              break;
            case 6:
              sx = mirrorX(x, w, true), sy = mirrorY(y, h, false);
              break;
            case 7:
              sx = mirrorX(x, w, false), sy = mirrorY(y, h, false);
              break;
            default:
              break;  // unknown modes change nothing
          }
          ASSERT_EQ(out.Pixel(x, y), src.Pixel(sx, sy)) << "mode " << mode << " at " << x << "," << y;
        }
    }
  }
}

TEST(MirrorImageTest, TopLeftQuarterOfThreeByThreeFillsTheCorners) {
  const TBitmap32 src = Noise(3, 3, 19);
  TBitmap32 out = src;
  out.MirrorImage(4);
  for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) EXPECT_EQ(out.Pixel(x, y), src.Pixel(0, 0));
  EXPECT_EQ(out.Pixel(1, 1), src.Pixel(1, 1));
  // The middle column is its own mirror, so only the row changes here, from 2 to 0.
  EXPECT_EQ(out.Pixel(1, 2), src.Pixel(1, 0));
}

TEST(MakeTileTest, IntensityZeroKeepsTheTargetAndFullIntensityExchangesHalves) {
  for (int mode = 0; mode <= 3; ++mode) {
    TBitmap32 src = Noise(16, 12, 20);
    TBitmap32 out = Noise(16, 12, 21);
    const TBitmap32 before = out;
    out.MakeTile(src, 0, mode);
    EXPECT_EQ(FirstDifference(out, before), "") << "mode " << mode;
    // MakeTile also leaves settings behind: the target ends in dmBlend and the source's
    // MasterAlpha is 0 after a call with intensity 0. This is why src can't be const.
    EXPECT_EQ(out.DrawMode, dmBlend);
    EXPECT_EQ(src.MasterAlpha, 0u);
  }
  // Without a mask an opaque source at full intensity moves the halves: left and right
  // exchanged, then top and bottom exchanged, both from the source.
  TBitmap32 src = Noise(16, 12, 22);
  // The source must be opaque, because a translucent pixel would be blended with what lies under
  // it and the halves would not move over exactly.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) src.SetPixel(x, y, src.Pixel(x, y) | 0xFF000000u);
  const TBitmap32 original = src;
  TBitmap32 out = src;
  // The second exchange draws original halves over the whole image and so hides the first. Only
  // the top and bottom swap can be seen: row 0 shows row 6 and row 6 shows row 0.
  out.MakeTile(src, 255, 3);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(out.Pixel(x, y), original.Pixel(x, (y + 6) % 12)) << x << "," << y;
}

TEST(MosaicPlanTest, GridAndBrickCentres) {
  RandomGenerator rng(1);
  std::vector<std::pair<int, int>> centres;
  for (const MosaicTile& t : PlanMosaicTiles(20, 20, 3, 10, false, false, rng)) {
    EXPECT_EQ(t.HalfWidth, 5);
    EXPECT_EQ(t.HalfHeight, 5);
    centres.emplace_back(t.X, t.Y);
  }
  // Centres run from the bottom right corner leftwards and then upwards in steps of the tile size.
  // The one at -1 is needed because its half width of 5 still reaches into the image. The order is
  // part of the comparison.
  const std::vector<std::pair<int, int>> grid = {{19, 19}, {9, 19},  {-1, 19}, {19, 9}, {9, 9},
                                                 {-1, 9},  {19, -1}, {9, -1},  {-1, -1}};
  EXPECT_EQ(centres, grid);

  centres.clear();
  for (const MosaicTile& t : PlanMosaicTiles(20, 12, 3, 10, false, true, rng)) centres.emplace_back(t.X, t.Y);
  // Rows five apart; every other row starts at width - 5 instead of width - 1.
  const std::vector<std::pair<int, int>> bricks = {{19, 11}, {9, 11},  {-1, 11}, {15, 6}, {5, 6},
                                                   {-5, 6},  {19, 1},  {9, 1},   {-1, 1}, {15, -4},
                                                   {5, -4},  {-5, -4}, {19, -9}, {9, -9}, {-1, -9}};
  EXPECT_EQ(centres, bricks);

  // A half size of 1 keeps every brick row at the right edge; sizes below 2 count as 2.
  for (const MosaicTile& t : PlanMosaicTiles(6, 3, 3, 2, false, true, rng)) EXPECT_EQ((6 - 1 - t.X) % 2, 0);
  // A size of 0 used as it stands would give a step of zero between the centres.
  EXPECT_EQ(PlanMosaicTiles(6, 3, 3, 0, false, false, rng), PlanMosaicTiles(6, 3, 3, 2, false, false, rng));
}

TEST(MosaicPlanTest, RandomTilesCountAndRangesAndRepeatWithTheSeed) {
  RandomGenerator a(42), b(42);
  const auto tiles = PlanMosaicTiles(30, 20, 1, 7, true, false, a);
  // One tile for each 7 pixels of area, rounded up: 599 / 7 is 85, plus 1 makes 86.
  EXPECT_EQ(tiles.size(), size_t((30 * 20 - 1) / 7 + 1));
  for (const MosaicTile& t : tiles) {
    EXPECT_TRUE(t.X >= 0 && t.X < 30 && t.Y >= 0 && t.Y < 20);
    EXPECT_TRUE(t.HalfWidth >= 3 && t.HalfWidth <= 8 && t.HalfHeight >= 3 && t.HalfHeight <= 8);
    EXPECT_TRUE(t.Sides >= 4 && t.Sides <= 8 && t.StartAngle >= 0 && t.StartAngle < 360);
  }
  // The second plan uses b, which is still at the start of the same seed's sequence; a has already
  // moved on.
  EXPECT_EQ(tiles, PlanMosaicTiles(30, 20, 1, 7, true, false, b));
}

TEST(MosaicTest, TilesTakeTheColourUnderTheirCentre) {
  // Four flat quarters: a square tile drawn at each grid centre shows that quarter's colour.
  TBitmap32 src(20, 20);
  const TColor32 colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  // The index counts quarters row by row, so (9, 9) falls in quarter 0 and (19, 19) in quarter 3,
  // the two colours checked below.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) src.SetPixel(x, y, colours[(y / 10) * 2 + x / 10]);
  for (int kind = 0; kind <= 5; ++kind) {
    TBitmap32 out = Flat(20, 20, 0xFF808080);
    out.Mosaic(src, kind, 10, 255, false, false, 0xFF000000);
    if (kind == 4) {
      // A star of radius percent 2 * size is nearly all grout lines at this size.
      EXPECT_NE(out.Pixel(9, 9) & 0xFFFFFF, 0x808080u);
      continue;
    }
    EXPECT_EQ(out.Pixel(9, 9) & 0xFFFFFF, colours[0] & 0xFFFFFF) << "kind " << kind;
    EXPECT_EQ(out.Pixel(19, 19) & 0xFFFFFF, colours[3] & 0xFFFFFF) << "kind " << kind;
  }
}

// Curl of the left edge written out from the description, for any size and flag.
TBitmap32 ReferenceCurlLeft(const TBitmap32& src, int size, int transparency, TColor32 color, bool keep, bool shade) {
  TBitmap32 out = src;
  const int w = src.Width();
  // The fold depth d is limited by the size and by half the width. At width 90, size 100 gives
  // int(45 / 1.3) = 34, then l = 44 and o = 17, so the flap ends at column 78 and stays in the
  // image.
  int d = std::min(int(Trunc(std::max(2, size) / 1.3)), int(Trunc((w / 2) / 1.3)));
  const int l = int(Trunc(d * 1.3)), o = d / 2, band = d / 8;
  // The shading weight is 0 where k equals o and grows to both sides. With d = 34 it reaches about
  // 191 at a distance of 17, so it stays below 255.
  const double slope = 255 / (d / 1.5);
  const float step = float(d * 1.3 / l);
  for (int y = 0; y < src.Height(); ++y) {
    float cursor = 0;
    for (int p = 0; p < w; ++p) {
      if (p <= l + 1) {
        if (p < int(Trunc(l / 1.3))) {
          // The edge is laid down mirrored: column 0 lands at d + l and later columns land farther
          // left. With d = 34 and l = 44, column 0 goes to 78 and column 32 to 46, just right of
          // the strip that is coloured up to 45.
          const int k = int(Trunc(cursor)), at = d + l - k;
          TColor32 px = src.Pixel(p, y);
          if (shade) px = CombineReg(color, px, uint32_t(Trunc(slope * std::abs(o - k))));
          if (transparency <= 254) px = CombineReg(px, src.Pixel(at, y), uint32_t(transparency));
          out.SetPixel(at, y, px);
          cursor += step;
        }
        if (!keep) out.SetPixel(p, y, color);
      } else if (p > d + l) {
        // Columns from l + 2 to d + l match neither branch, because the flap drawn there earlier
        // has to stay. Behind the flap, shading darkens the columns before d + l + band: 79 to 81
        // for d = 34.
        out.SetPixel(p, y, shade && p < d + l + band ? CombineReg(0xFF000000, src.Pixel(p, y), 80) : src.Pixel(p, y));
      }
    }
  }
  return out;
}

TEST(CurlEdgesTest, LeftEdgeFollowsTheFold) {
  const TBitmap32 src = Noise(90, 7, 23);
  // At width 90 sizes 6 and 40 set the depth themselves, at 4 and 30, while 100 and 250 are both
  // held to 34. With depth 4 the shadow band is 0 columns wide.
  for (int size : {6, 40, 100, 250})
    for (bool keep : {false, true})
      for (bool shade : {false, true})
        for (int transparency : {255, 120}) {
          TBitmap32 out = src;
          out.CurlEdges(src, 0, size, transparency, 0xFF202020, keep, shade);
          EXPECT_EQ(FirstDifference(out, ReferenceCurlLeft(src, size, transparency, 0xFF202020, keep, shade)), "")
              << size << " keep " << keep << " shade " << shade << " transparency " << transparency;
        }
}

TEST(CurlEdgesTest, EverySideColoursItsEdgeAndKeepsTheFarSide) {
  // 40 x 40 with size 100: d = 15, l = 19; the curled strip becomes the colour and the far
  // side stays the image.
  const TBitmap32 src = Noise(40, 40, 24);
  for (int side = 0; side <= 3; ++side) {
    TBitmap32 out = src;
    out.CurlEdges(src, side, 100, 255, 0xFF0000FF, false, false);
    for (int i = 0; i < 40; ++i) {
      // along is the distance from the curled edge, so the same three checks serve the left,
      // right, top and bottom sides.
      auto at = [&](int along) {
        return side == 0   ? out.Pixel(along, i)
               : side == 1 ? out.Pixel(39 - along, i)
               : side == 2 ? out.Pixel(i, along)
                           : out.Pixel(i, 39 - along);
      };
      auto srcAt = [&](int along) {
        return side == 0   ? src.Pixel(along, i)
               : side == 1 ? src.Pixel(39 - along, i)
               : side == 2 ? src.Pixel(i, along)
                           : src.Pixel(i, 39 - along);
      };
      EXPECT_EQ(at(0), 0xFF0000FFu) << "side " << side;
      // The colour reaches l + 1 = 20 and the flap ends at d + l = 34, so 18 lies within the strip
      // and 39 beyond the curl.
      EXPECT_EQ(at(18), 0xFF0000FFu) << "side " << side;
      EXPECT_EQ(at(39), srcAt(39)) << "side " << side;
    }
  }
}

TEST(CurlEdgesTest, TooShortEdgesAndUnknownSidesChangeNothing) {
  // On a side of 3 the depth is int(1 / 1.3) = 0, which the slope and step would divide by. The
  // target differs from the source, so even a plain copy would be noticed.
  const TBitmap32 src = Noise(3, 3, 25);
  for (int side : {0, 1, 2, 3, 4, -1}) {
    TBitmap32 out = Flat(3, 3, 0xFF445566);
    out.CurlEdges(src, side, 100, 255, 0xFF000000, false, true);
    EXPECT_EQ(FirstDifference(out, Flat(3, 3, 0xFF445566)), "") << "side " << side;
  }
}

TEST(GeometricFiltersTest, FlatImagesStayFlat) {
  const TColor32 c = 0xFF3C8AD2;
  // Moving or blending pixels of one colour must give that colour exactly, also at partial
  // intensities such as 128 and 200. The curl gets the image's own colour and no shading, since
  // either would rightly change the picture.
  const std::vector<std::pair<std::string, std::function<void(TBitmap32&, TBitmap32&)>>> filters = {
      {"whirlpool", [](TBitmap32& t, TBitmap32& s) { t.Whirlpool(s, 30, 0, 20, 15); }},
      {"whirlpool ccw", [](TBitmap32& t, TBitmap32& s) { t.Whirlpool(s, 5, 1, 3, 30); }},
      {"ripple",
       [](TBitmap32& t, TBitmap32& s) {
         t.Ripple(s, 50, 4, 30, false, {0, 0, 39, 29});
       }},
      {"ripple reflect",
       [](TBitmap32& t, TBitmap32& s) {
         t.Ripple(s, 50, 4, 30, true, {0, 0, 39, 29});
       }},
      {"pinch", [](TBitmap32& t, TBitmap32& s) { t.Pinch(s, 20, 120, -0.7, 0.9, 15); }},
      {"mirror", [](TBitmap32& t, TBitmap32&) { t.MirrorImage(7); }},
      {"tile 0", [](TBitmap32& t, TBitmap32& s) { t.MakeTile(s, 200, 0); }},
      {"tile 2", [](TBitmap32& t, TBitmap32& s) { t.MakeTile(s, 255, 2); }},
      {"tile 3", [](TBitmap32& t, TBitmap32& s) { t.MakeTile(s, 128, 3); }},
      {"curl", [](TBitmap32& t, TBitmap32& s) { t.CurlEdges(s, 1, 50, 255, 0xFF3C8AD2, true, false); }},
  };
  for (const auto& [name, run] : filters) {
    // Both bitmaps are made anew for each filter, because a filter such as MakeTile also changes
    // settings on its source.
    TBitmap32 target = Flat(40, 30, c), src = Flat(40, 30, c);
    run(target, src);
    EXPECT_EQ(FirstDifference(target, Flat(40, 30, c)), "") << name;
  }
}

TEST(GeometricFiltersTest, SourceOfAnotherSizeIsRefused) {
  TBitmap32 target = Flat(10, 10, 0xFF112233);
  const TBitmap32 small = Noise(4, 4, 26);
  // Coordinates worked out for the 10 x 10 target would fall outside a 4 x 4 source. The filters
  // are expected to return with the target untouched.
  target.Whirlpool(small, 10, 0, 5, 5);
  target.Ripple(small, 6, 6, 2, false, {0, 0, 9, 9});
  target.Pinch(small, 5, 10, 0.5, 0.5, 5);
  target.CurlEdges(small, 0, 10, 255, 0, false, true);
  target.Mosaic(small, 0, 4, 255, true, false, 0);
  EXPECT_EQ(FirstDifference(target, Flat(10, 10, 0xFF112233)), "");
}

}  // namespace
