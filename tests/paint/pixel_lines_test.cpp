// The one-pixel lines: blended runs, the Bresenham and Wu lines, the sub-pixel lines and the
// fixed-point pen, checked against values worked out here from the line's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/colors.h"
#include "paint/polygon32.h"

namespace {

constexpr TColor32 kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// A black bitmap that counts its change notifications. The callback holds this, so a Counted must
// stay where it was built and not be copied.
struct Counted {
  TBitmap32 b;
  int changes = 0;
  Counted(int w, int h) : b(w, h) {
    b.Clear(kBlack);
    // Set after Clear, so that the clearing is not counted.
    b.OnChange = [this] { ++changes; };
  }
};

// Lists the pixels row by row, left to right; expected lists must use that order. The whole value
// is compared, so a pixel whose alpha alone changed counts as lit.
std::vector<std::pair<int, int>> Lit(const TBitmap32& b) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != kBlack) out.push_back({x, y});
  return out;
}

// What SetPixelSubpixel leaves on black for a point exactly on a pixel.
TColor32 OnPixel(TColor32 c) {
  const auto& g = GammaTable();
  // Full weight on both axes, scaled by the colour's alpha. With g[255] at 255, opaque white gets
  // 255 · 255 · 255 >> 16 = 253, so even a point exactly on a pixel stays a little short of white.
  const uint32_t share = (uint32_t(g[255]) * g[255] * (c >> 24)) >> 16;
  return BlendReg((c & 0x00FFFFFFu) | (share << 24), kBlack);
}

}  // namespace

TEST(PixelLines, RunsBlendBothEndsInEitherOrderAndTheClippedFormsStayInside) {
  const TColor32 half = 0x80FFFFFF;
  const TColor32 blended = BlendReg(half, kBlack);
  Counted c(6, 4);
  c.b.HorzLineT(4, 1, 1, half);
  c.b.VertLineT(5, 3, 2, half);
  // Both end pixels belong to a run, and swapped ends give the same pixels.
  std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {5, 3}};
  EXPECT_EQ(Lit(c.b), expected);
  EXPECT_EQ(c.b.Pixel(2, 1), blended);
  EXPECT_EQ(c.changes, 2);

  Counted s(6, 4);
  s.b.HorzLineTS(-100, 0, 100, kWhite);  // across the whole row
  s.b.VertLineTS(2, -5, 1000, kWhite);   // down the whole column
  s.b.HorzLineTS(0, 4, 5, kWhite);       // below the bitmap: nothing
  s.b.VertLineTS(-1, 0, 3, kWhite);      // left of it: nothing
  // The row has 6 pixels and the column 4, but they share (2, 0).
  EXPECT_EQ(Lit(s.b).size(), size_t(6 + 3));
  // The two calls that draw nothing notify as well.
  EXPECT_EQ(s.changes, 4);
}

TEST(PixelLines, LineTLaysOnePixelPerStepOnTheIdealLine) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{0, 0, 10, 3}, {10, 3, 0, 0}, {1, 9, 11, 1}, {2, 0, 5, 11}, {7, 11, 0, 0},
               {0, 5, 11, 5}, {4, 11, 4, 0}, {0, 0, 7, 7},  {11, 0, 0, 11}};
  for (const Case& k : cases) {
    for (bool last : {false, true}) {
      SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " -> " << k.x2 << "," << k.y2 << " last " << last);
      TBitmap32 b(12, 12);
      b.Clear(kBlack);
      b.LineT(k.x1, k.y1, k.x2, k.y2, kWhite, last);
      const int dx = k.x2 - k.x1, dy = k.y2 - k.y1;
      const bool xMajor = std::abs(dx) >= std::abs(dy);
      const int steps = xMajor ? std::abs(dx) : std::abs(dy);
      const auto lit = Lit(b);
      // From (0, 0) to (10, 3) there are 10 steps: 10 pixels without the last one, 11 with it.
      EXPECT_EQ(lit.size(), size_t(steps + (last ? 1 : 0)));
      std::vector<int> perStep(size_t(steps + 1), 0);
      for (auto [x, y] : lit) {
        const int major = xMajor ? x : y, major1 = xMajor ? k.x1 : k.y1;
        // Counted from the start point, so lines drawn backwards also begin at step 0. The ASSERT
        // keeps the index inside perStep.
        const int i = std::abs(major - major1);
        ASSERT_LE(i, steps);
        ++perStep[size_t(i)];
        // The minor coordinate is the ideal line's, rounded either way at a tie.
        const double ideal = xMajor ? k.y1 + double(dy) * i / steps : k.x1 + double(dx) * i / steps;
        // On that line step 5 lies at 1.5, so both 1 and 2 pass.
        EXPECT_LE(std::abs((xMajor ? y : x) - ideal), 0.5) << x << "," << y;
      }
      // The count alone would accept two pixels on one step and none on another.
      for (int i = 0; i < steps; ++i) EXPECT_EQ(perStep[size_t(i)], 1) << "step " << i;
      EXPECT_EQ(perStep[size_t(steps)], last ? 1 : 0);
    }
  }
}

TEST(PixelLines, BlendedLineSplitsEachStepByTheGammaWeightedFraction) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{0, 0, 10, 3}, {10, 3, 0, 0}, {1, 0, 4, 9}, {9, 1, 0, 6}};
  const auto& gamma = GammaTable();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " -> " << k.x2 << "," << k.y2);
    TBitmap32 b(12, 12);
    b.Clear(kBlack);
    b.DrawBlendedLine(k.x1, k.y1, k.x2, k.y2, kWhite, true);
    TBitmap32 want(12, 12);
    want.Clear(kBlack);
    const int dx = k.x2 - k.x1, dy = k.y2 - k.y1;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = std::max(std::abs(dx), std::abs(dy)), minor = std::min(std::abs(dx), std::abs(dy));
    // A zero delta would count as -1, so new cases need both deltas other than zero.
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    want.SetPixel(k.x1, k.y1, kWhite);
    for (int i = 1; i < major; ++i) {
      // Exact position of the line at step i, as a 16-bit fraction of the minor axis.
      const int64_t pos = int64_t(i) * ((int64_t(minor) << 16) / major);
      // The step is cut to a whole number before it is multiplied, as a running sum would be. From
      // (0, 0) to (10, 3) it is 196608 / 10 = 19660; at i = 4 pos is 78640, so whole is 1 and w is
      // 13104 >> 8 = 51. Pixel (4, 1) then gets gamma[204] and (4, 2) gets gamma[51].
      const int whole = int(pos >> 16);
      const uint32_t w = uint32_t(pos & 0xFFFF) >> 8;
      int x = k.x1 + (xMajor ? i * sx : whole * sx), y = k.y1 + (xMajor ? whole * sy : i * sy);
      want.SetPixel(x, y, BlendRegEx(kWhite, kBlack, gamma[w ^ 255]));
      if (xMajor)
        y += sy;
      else
        x += sx;
      want.SetPixel(x, y, BlendRegEx(kWhite, kBlack, gamma[w]));
    }
    want.SetPixel(k.x2, k.y2, kWhite);
    // Comparing the whole bitmap also catches stray pixels beside the line.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) EXPECT_EQ(b.Pixel(x, y), want.Pixel(x, y)) << x << "," << y;
  }
}

TEST(PixelLines, BlendedLineStaysInsideTheBitmap) {
  TBitmap32 b(4, 4);
  b.Clear(kBlack);
  b.DrawBlendedLine(-10, -3, 20, 7, kWhite, true);
  // Runs along the bottom row, where the second pixel of a step can fall outside the bitmap.
  b.DrawBlendedLine(0, 3, 3, 3, kWhite, true);
  EXPECT_EQ(b.Pixel(3, 3), kWhite);
}

TEST(PixelLines, SubpixelLineSetsAPointPerPixelAndAScaledLastPoint) {
  struct Case {
    double length;
    bool last;
    int whole;
    uint32_t lastAlpha;
  } cases[] = {{4.5, false, 4, 127}, {4.5, true, 5, 127}, {3.0, false, 3, 0}, {0.25, false, 0, 63}};
  // The length gives the whole points, and the rest becomes the alpha of one more: 4.5 gives 4
  // points and 0.5 · 255 = 127, 0.25 gives none and 63. The last flag adds one whole point, moving
  // the remainder on by a pixel. At 3.0 no remainder is left and nothing follows.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.length << " last " << k.last);
    for (bool clipped : {false, true}) {
      Counted c(12, 4);
      // Exactly on a row, so no share of a point spills into the rows beside it.
      const TFixed y = IntToFixed(2);
      if (clipped)
        c.b.LineXS(IntToFixed(1), y, Fixed(float(1 + k.length)), y, kWhite, k.last);
      else
        c.b.LineX(IntToFixed(1), y, Fixed(float(1 + k.length)), y, kWhite, k.last);
      for (int x = 0; x < 12; ++x) {
        TColor32 want = kBlack;
        if (x >= 1 && x < 1 + k.whole) want = OnPixel(kWhite);
        if (x == 1 + k.whole && k.lastAlpha) want = OnPixel((k.lastAlpha << 24) | 0xFFFFFF);
        EXPECT_EQ(c.b.Pixel(x, 2), want) << x;
      }
      // One notification for the line, not one per point, with either form.
      EXPECT_EQ(c.changes, 1);
    }
  }
}

TEST(PixelLines, SubpixelLinesIgnoreSpecksAndClipFarEnds) {
  Counted c(8, 8);
  // 200 and 255 are raw fixed-point units, a tiny part of a pixel, so both lines are too short to
  // draw.
  c.b.LineXS(IntToFixed(2), IntToFixed(2), IntToFixed(2) + 200, IntToFixed(2), kWhite, false);
  c.b.LineX(IntToFixed(2), IntToFixed(2), IntToFixed(2), IntToFixed(2) + 255, kWhite, false);
  EXPECT_TRUE(Lit(c.b).empty());
  c.b.LineXS(IntToFixed(-30000), IntToFixed(3), IntToFixed(30000), IntToFixed(3), kWhite, true);
  // Wholly to the left of the bitmap.
  c.b.LineXS(IntToFixed(-30000), IntToFixed(-30000), IntToFixed(-20000), IntToFixed(30000), kWhite, true);
  for (int x = 0; x < 8; ++x) EXPECT_NE(c.b.Pixel(x, 3), kBlack) << x;
  // All four calls notify, including the specks and the line that misses.
  EXPECT_EQ(c.changes, 4);
}

TEST(PixelLines, FixedPenLeavesEachEndForTheNextSegmentAndTracesPolygons) {
  Counted c(8, 8);
  c.b.PenColor = kWhite;
  c.b.MoveToF(IntToFixed(1), IntToFixed(1));
  c.b.LineToFS(IntToFixed(5), IntToFixed(1));
  EXPECT_EQ(c.b.RasterXF, IntToFixed(5));
  EXPECT_EQ(c.b.RasterYF, IntToFixed(1));
  // The end (5, 1) stays black: the next segment starts there and would otherwise blend it twice.
  std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}};
  EXPECT_EQ(Lit(c.b), expected);

  Counted p(8, 8);
  TPolygon32 square;
  for (auto [x, y] : {std::pair{1, 1}, {5, 1}, {5, 5}, {1, 5}}) square.Add(FixedPoint(x, y));
  square.DrawOutline(p.b, kWhite);
  // The outline is drawn with the bitmap's own pen and leaves its colour set.
  EXPECT_EQ(p.b.PenColor, kWhite);
  // The corners are checked by two of these lines each. Matching OnPixel shows that they were
  // blended once, though two sides meet there.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(p.b.Pixel(i, 1), OnPixel(kWhite)) << i;
    EXPECT_EQ(p.b.Pixel(i, 5), OnPixel(kWhite)) << i;
    EXPECT_EQ(p.b.Pixel(1, i), OnPixel(kWhite)) << i;
    EXPECT_EQ(p.b.Pixel(5, i), OnPixel(kWhite)) << i;
  }
  EXPECT_EQ(p.b.Pixel(3, 3), kBlack);
  // Four sides of 4 pixels, each leaving its end to the next side.
  EXPECT_EQ(Lit(p.b).size(), size_t(16));
}

TEST(PixelLines, GdiLineUsesTheDevicePenAndSendsNoNotification) {
  Counted c(8, 8);
  c.b.DrawGdiLine({1, 2, 6, 2}, 0x0000FF, 1);  // red in the device's colour order
  EXPECT_EQ(c.changes, 0);
  EXPECT_EQ(c.b.Pixel(3, 2) & 0x00FFFFFFu, 0x00FF0000u);
  // GDI writes 0 into the alpha byte, although the bitmap was cleared to opaque; that is why the
  // colour check above masks it out.
  EXPECT_EQ(AlphaOf(c.b.Pixel(3, 2)), 0);
  EXPECT_EQ(c.b.Pixel(3, 4), kBlack);
}
