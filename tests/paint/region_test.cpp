/*
 * Checks regions, which are sets of pixels held as runs per row, first on small shapes with known
 * answers and then on pseudo-random ones. For the random rounds a region is read into a plain grid
 * of pixels, the operation is done there pixel by pixel, and the grid is turned back into a region
 * to compare with the tested result. Rectangles and runs include their left and top ends but not
 * their right and bottom ones.
 */
#include "paint/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

TEST(Region, CombinationsAndPointTest) {
  TRegion a = TRegion::FromRect({0, 0, 4, 4});
  TRegion b = TRegion::FromRect({2, 2, 6, 6});
  // Two squares of 16 pixels share the 4 pixels from (2, 2) to (3, 3). That gives 16 + 16 - 4 = 28
  // for the union, 24 for the exclusive or and 12 for the difference. The points lie in a only, in
  // both, and in b only; rcCopy keeps a and ignores b.
  const struct {
    TRegionCombine mode;
    long long area;
    bool at00, at33, at55;
  } cases[] = {
      {TRegionCombine::rcAnd, 4, false, true, false},  {TRegionCombine::rcOr, 28, true, true, true},
      {TRegionCombine::rcXor, 24, true, false, true},  {TRegionCombine::rcDiff, 12, true, false, false},
      {TRegionCombine::rcCopy, 16, true, true, false},
  };
  for (const auto& c : cases) {
    TRegion r = TRegion::Combine(a, b, c.mode);
    EXPECT_EQ(r.Area(), c.area) << int(c.mode);
    EXPECT_EQ(r.Contains(0, 0), c.at00);
    EXPECT_EQ(r.Contains(3, 3), c.at33);
    EXPECT_EQ(r.Contains(5, 5), c.at55);
  }
  EXPECT_FALSE(a.Contains(4, 0));  // right edge is outside
  EXPECT_TRUE(TRegion::Combine(a, a, TRegionCombine::rcDiff).IsEmpty());
  EXPECT_EQ(TRegion::Combine(a, b, TRegionCombine::rcOr).Bounds(), (TRect{0, 0, 6, 6}));
}

TEST(Region, FiguresStayInTheirBoxesAndAreSymmetric) {
  for (int w = 1; w <= 13; ++w)
    for (int h = 1; h <= 9; ++h) {
      TRegion e = TRegion::Ellipse({3, 2, 3 + w, 2 + h});
      ASSERT_FALSE(e.IsEmpty()) << w << "x" << h;
      // Even an ellipse one pixel wide or high must touch all four sides of its box.
      EXPECT_EQ(e.Bounds(), (TRect{3, 2, 3 + w, 2 + h})) << w << "x" << h;
      for (int y = 2; y < 2 + h; ++y)
        for (int x = 3; x < 3 + w; ++x) {
          // Mirror positions within the box: for w = 5 the columns are 3 to 7, and x = 3 maps to 3
          // + (3 + 5 - 1 - 3) = 7.
          int mx = 3 + (3 + w - 1 - x), my = 2 + (2 + h - 1 - y);
          EXPECT_EQ(e.Contains(x, y), e.Contains(mx, y)) << w << "x" << h;
          EXPECT_EQ(e.Contains(x, y), e.Contains(x, my)) << w << "x" << h;
        }
      // The box is often smaller than the corner size of 4, down to a single pixel, and must still
      // be reached on every side.
      TRegion r = TRegion::RoundRect({0, 0, w, h}, 4, 4);
      EXPECT_EQ(r.Bounds(), (TRect{0, 0, w, h}));
    }
  TRegion p = TRegion::Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, TFillMode::fmAlternate);
  EXPECT_EQ(p, TRegion::FromRect({0, 0, 4, 4}));
  TRegion moved = p;
  moved.Offset(2, 3);
  EXPECT_TRUE(moved.Contains(2, 3));
  EXPECT_FALSE(moved.Contains(1, 3));
}

TEST(Region, BoundaryIsTheOnePixelOutline) {
  TRegion r = TRegion::FromRect({0, 0, 4, 3});
  TRegion edge = r.Boundary();
  // Of the 12 pixels only (1, 1) and (2, 1) have all four neighbours inside, which leaves 10.
  EXPECT_EQ(edge.Area(), 10);
  EXPECT_FALSE(edge.Contains(1, 1));
  EXPECT_TRUE(edge.Contains(3, 2));
}

namespace {

// Pixels of a window, as a plain set, for checking regions pixel by pixel.
constexpr int kFrom = -24, kTo = 90;
using TPixels = std::vector<std::vector<bool>>;

// Pixel (x, y) is stored at [y + 24][x + 24]. The random shapes stay between -20 and 80, so the
// window holds them whole with a margin; widening their ranges means widening the window too, or
// pixels would be lost unnoticed.
TPixels PixelsOf(const TRegion& r) {
  TPixels p(kTo - kFrom, std::vector<bool>(kTo - kFrom));
  for (int y = kFrom; y < kTo; ++y)
    for (int x = kFrom; x < kTo; ++x) p[y - kFrom][x - kFrom] = r.Contains(x, y);
  return p;
}

// The region holding exactly the given pixels, built the plain way: one span per run.
TRegion RegionOf(const TPixels& p) {
  TRegion r;
  for (int y = kFrom; y < kTo; ++y) {
    std::vector<TSpan> spans;
    for (int x = kFrom; x < kTo; ++x)
      if (p[y - kFrom][x - kFrom]) {
        // A pixel right after the last run lengthens it, so the runs of a row never touch and
        // equal pixel sets give equal runs.
        if (!spans.empty() && spans.back().Right == x)
          ++spans.back().Right;
        else
          spans.push_back({x, x + 1});
      }
    if (!spans.empty()) r.AddRow(y, spans);
  }
  return r;
}

// The seed wraps around in 32 bits, and the same seed repeats the same sequence. After the shift
// the value is below 2^24, so the cast cannot turn negative and the result runs from lo to hi,
// both included.
struct TRandom {
  uint32_t seed;
  int Next(int lo, int hi) {
    return lo + static_cast<int>((seed = seed * 1664525u + 1013904223u) >> 8) % (hi - lo + 1);
  }
};

// A region of several rectangles, ellipses, rounded rectangles and polygons joined, cut and
// crossed, so that rows hold several runs, touching runs and holes.
TRegion RandomRegion(TRandom& rnd) {
  // Starting from nothing, an intersection or difference in the first step leaves nothing, so the
  // finished region may well be empty.
  TRegion r;
  const int parts = rnd.Next(1, 5);
  for (int i = 0; i < parts; ++i) {
    const int l = rnd.Next(-20, 50), t = rnd.Next(-20, 50);
    const TRect box{l, t, l + rnd.Next(1, 30), t + rnd.Next(1, 30)};
    TRegion part;
    switch (rnd.Next(0, 3)) {
      case 0:
        part = TRegion::FromRect(box);
        break;
      case 1:
        part = TRegion::Ellipse(box);
        break;
      case 2:
        part = TRegion::RoundRect(box, rnd.Next(0, 12), rnd.Next(0, 12));
        break;
      default: {
        std::vector<TPoint> points;
        for (int k = rnd.Next(3, 7); k > 0; --k) points.push_back({rnd.Next(-20, 68), rnd.Next(-20, 68)});
        part = TRegion::Polygon(points, rnd.Next(0, 1) ? TFillMode::fmWinding : TFillMode::fmAlternate);
      }
    }
    r = TRegion::Combine(r, part, static_cast<TRegionCombine>(rnd.Next(0, 3)));
  }
  return r;
}

}  // namespace

TEST(Region, CombinedRegionsHoldExactlyThePixelsOfTheOperation) {
  // A fixed seed makes every run test the same 300 pairs, so the round number in a failure message
  // is enough to find the pair again.
  TRandom rnd{7};
  for (int round = 0; round < 300; ++round) {
    const TRegion a = RandomRegion(rnd), b = RandomRegion(rnd);
    const TPixels pa = PixelsOf(a), pb = PixelsOf(b);
    for (TRegionCombine mode : {TRegionCombine::rcAnd, TRegionCombine::rcOr, TRegionCombine::rcXor,
                                TRegionCombine::rcDiff, TRegionCombine::rcCopy}) {
      // Starting from a's pixels is what lets rcCopy change nothing below.
      TPixels want = pa;
      for (size_t y = 0; y < want.size(); ++y)
        for (size_t x = 0; x < want.size(); ++x) {
          const bool ina = pa[y][x], inb = pb[y][x];
          switch (mode) {
            case TRegionCombine::rcAnd:
              want[y][x] = ina && inb;
              break;
            case TRegionCombine::rcOr:
              want[y][x] = ina || inb;
              break;
            case TRegionCombine::rcXor:
              want[y][x] = ina != inb;
              break;
            case TRegionCombine::rcDiff:
              want[y][x] = ina && !inb;
              break;
            case TRegionCombine::rcCopy:
              break;
          }
        }
      // Equal as regions: the same runs, no empty rows at either end.
      const TRegion got = TRegion::Combine(a, b, mode);
      ASSERT_EQ(got, RegionOf(want)) << "round " << round << " mode " << int(mode);
      long long area = 0;
      for (const auto& row : want) area += std::count(row.begin(), row.end(), true);
      EXPECT_EQ(got.Area(), area);
    }
    // The outline: pixels of the region with a 4-neighbour outside it.
    TPixels edge = pa;
    // Positions beyond the window count as outside, which also keeps the neighbour tests from
    // indexing past the grid.
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < kTo - kFrom && y < kTo - kFrom && pa[y][x]; };
    for (int y = 0; y < kTo - kFrom; ++y)
      for (int x = 0; x < kTo - kFrom; ++x)
        edge[y][x] = pa[y][x] && !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1));
    ASSERT_EQ(a.Boundary(), RegionOf(edge)) << "round " << round;
    if (!a.IsEmpty()) {
      // The rectangle starts inside out, so the first pixel found sets all four sides. Without any
      // pixel it would stay that way, hence the check for an empty region.
      TRect bounds{kTo, kTo, kFrom, kFrom};
      for (int y = kFrom; y < kTo; ++y)
        for (int x = kFrom; x < kTo; ++x)
          if (pa[y - kFrom][x - kFrom])
            bounds = {std::min(bounds.Left, x), std::min(bounds.Top, y), std::max(bounds.Right, x + 1),
                      std::max(bounds.Bottom, y + 1)};
      EXPECT_EQ(a.Bounds(), bounds);
    }
  }
}

TEST(Region, RowsGivenInAnyOrderAreSortedAndJoined) {
  // Runs out of order, overlapping, touching and empty; a row given again and a row above the
  // first: the region keeps the union of each row's runs.
  TRegion r;
  // {2, 4}, {3, 6} and {6, 7} overlap or touch and become {2, 7}, while {8, 8} and the backward
  // {20, 19} hold nothing. The later {12, 14} touches {10, 12} and makes {10, 14}.
  r.AddRow(5, {{10, 12}, {2, 4}, {3, 6}, {6, 7}, {8, 8}, {20, 19}});
  r.AddRow(8, {{1, 2}});
  r.AddRow(5, {{12, 14}, {30, 31}});
  r.AddRow(3, {{0, 1}});
  // An empty run leaves row 9 without pixels, but row 10 must still land in its own place after
  // that gap.
  r.AddRun(9, 4, 4);
  r.AddRun(10, 7, 9);
  TRegion want;
  want.AddRow(3, {{0, 1}});
  want.AddRow(5, {{2, 7}, {10, 14}, {30, 31}});
  want.AddRow(8, {{1, 2}});
  want.AddRow(10, {{7, 9}});
  EXPECT_EQ(PixelsOf(r), PixelsOf(want));
  EXPECT_EQ(std::vector<TSpan>(r.Row(5).begin(), r.Row(5).end()), (std::vector<TSpan>{{2, 7}, {10, 14}, {30, 31}}));
  // The bottom is the last row plus one, 10 + 1, and the right side is the end of {30, 31}.
  EXPECT_EQ(r.Bounds(), (TRect{0, 3, 31, 11}));
  EXPECT_EQ(r.Area(), 1 + 5 + 4 + 1 + 1 + 2);
  // Nothing before the first run: an empty row starts nothing.
  TRegion none;
  none.AddRow(4, {{3, 3}});
  none.AddRun(6, 2, 1);
  EXPECT_TRUE(none.IsEmpty());
}
