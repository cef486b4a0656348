#include "paint/wide_segment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/region.h"

namespace {

// Each row's run must be exactly the pixels the per-pixel test covers: segments of every
// slope (random directions, axis-aligned and diagonal ones, single points), pen widths odd and
// even, ends inside and far outside the rows' search range.
TEST(WideSegment, RowRunsHoldExactlyThePixelsThePixelTestCovers) {
  std::mt19937 random(65);
  std::uniform_int_distribution<int> coord(-40, 80), width(2, 14);
  struct Fixed {
    int x0, y0, x1, y1, w;
  };
  std::vector<Fixed> segments{{10, 10, 30, 10, 3},       {10, 10, 10, 30, 4},  {5, 5, 25, 25, 3},
                              {25, 5, 5, 25, 2},         {20, 20, 20, 20, 5},  {0, 0, 1, 40, 3},
                              {0, 0, 40, 1, 6},          {-30, 12, 90, 13, 3}, {12, -500, 13, 600, 7},
                              {-100000, 3, 100000, 5, 3}};
  for (int i = 0; i < 3000; ++i)
    segments.push_back({coord(random), coord(random), coord(random), coord(random), width(random)});
  for (const Fixed& s : segments) {
    const TWideSegment pen(s.x0, s.y0, s.x1, s.y1, s.w);
    for (int64_t y = -20; y <= 60; ++y) {
      const int64_t from = -10, to = 50;
      int64_t first = 0, last = -1;
      const bool any = pen.RowRun(y, from, to, first, last);
      bool expectedAny = false;
      for (int64_t x = from; x <= to; ++x) {
        const bool inRun = any && x >= first && x <= last;
        ASSERT_EQ(pen.Covers(x, y), inRun)
            << s.x0 << "," << s.y0 << " - " << s.x1 << "," << s.y1 << " width " << s.w << " at " << x << "," << y;
        expectedAny = expectedAny || inRun;
      }
      ASSERT_EQ(any, expectedAny);
    }
  }
}

// Drawn through the canvas (clipped, with a combining pen mode, on a surface the segment
// leaves), each covered pixel is written once and no other.
TEST(WideSegment, CanvasLinesWriteEachCoveredPixelOnce) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(-15, 45), width(2, 9);
  TRegion clip =
      TRegion::Combine(TRegion::FromRect({0, 0, 32, 32}), TRegion::Ellipse({4, 4, 20, 28}), TRegionCombine::rcDiff);
  for (int i = 0; i < 400; ++i) {
    const int x0 = coord(random), y0 = coord(random), x1 = coord(random), y1 = coord(random), w = width(random);
    TBitmap32 b(32, 32);
    b.Clear(0xFF102030);
    TCanvas& c = b.Canvas();
    c.SetClipRegion(&clip);
    c.Pen.Width = w;
    c.Pen.Color = TColor(0x00F0F0F0);
    c.Pen.Mode = pmXor;
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
    const TWideSegment pen(x0, y0, x1, y1, w);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const uint32_t expected =
            pen.Covers(x, y) && clip.Contains(x, y) ? (0xFF102030 ^ 0x00F0F0F0) & 0x00FFFFFF : 0xFF102030;
        ASSERT_EQ(b.Pixel(x, y), expected)
            << x0 << "," << y0 << " - " << x1 << "," << y1 << " width " << w << " at " << x << "," << y;
      }
  }
}

}  // namespace
