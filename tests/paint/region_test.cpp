#include <gtest/gtest.h>

#include "paint/region.h"

TEST(Region, CombinationsAndPointTest) {
  TRegion a = TRegion::FromRect({0, 0, 4, 4});
  TRegion b = TRegion::FromRect({2, 2, 6, 6});
  const struct {
    TRegionCombine mode;
    long long area;
    bool at00, at33, at55;
  } cases[] = {
      {TRegionCombine::rcAnd, 4, false, true, false},
      {TRegionCombine::rcOr, 28, true, true, true},
      {TRegionCombine::rcXor, 24, true, false, true},
      {TRegionCombine::rcDiff, 12, true, false, false},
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
      EXPECT_EQ(e.Bounds(), (TRect{3, 2, 3 + w, 2 + h})) << w << "x" << h;
      for (int y = 2; y < 2 + h; ++y)
        for (int x = 3; x < 3 + w; ++x) {
          int mx = 3 + (3 + w - 1 - x), my = 2 + (2 + h - 1 - y);
          EXPECT_EQ(e.Contains(x, y), e.Contains(mx, y)) << w << "x" << h;
          EXPECT_EQ(e.Contains(x, y), e.Contains(x, my)) << w << "x" << h;
        }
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
  EXPECT_EQ(edge.Area(), 10);
  EXPECT_FALSE(edge.Contains(1, 1));
  EXPECT_TRUE(edge.Contains(3, 2));
}
