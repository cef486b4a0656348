// The import window's rules on their own: the size it starts with, custom sizes, stepping,
// the frames an animation takes, crops, the magnifier, and the export's names and sizes.

#include "publish/bitmap_form_rules.h"

#include <gtest/gtest.h>

// The longer side picks the smallest preset that holds it, so 33 x 10 gives 48. Above 48 the
// choice falls back to index 2, side 32, even if just one side is too long.
TEST(ImportWindowRules, PresetSizeFromThePicture) {
  struct Case {
    int w, h, index, side;
  } cases[] = {
      {16, 16, 0, 16}, {10, 3, 0, 16},  {20, 20, 1, 24},   {24, 17, 1, 24}, {25, 20, 2, 32},
      {30, 30, 2, 32}, {32, 32, 2, 32}, {40, 30, 3, 48},   {33, 10, 3, 48}, {48, 48, 3, 48},
      {49, 20, 2, 32}, {20, 49, 2, 32}, {640, 480, 2, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PresetSizeIndex(c.w, c.h), c.index) << c.w << " x " << c.h;
    EXPECT_EQ(FrameSideOfSizeIndex(PresetSizeIndex(c.w, c.h)), c.side) << c.w << " x " << c.h;
  }
  EXPECT_EQ(FrameSideOfSizeIndex(5), 72);
  EXPECT_EQ(FrameSideOfSizeIndex(6), 0);  // "Custom..."
  EXPECT_EQ(IconSizeItems().back(), "Custom...");
  EXPECT_EQ(IconColorItems()[4], "16.7M (32 bit XP)");
}

TEST(ImportWindowRules, CustomSize) {
  // "Scale icon to fit image size" takes the picture control's size, the typed sizes otherwise.
  EXPECT_EQ(CustomFrameSize(true, 120, 90, 10, 10), (TFrameSize{120, 90}));
  // Typed sizes are rounded to the nearest whole number, and anything below 1 is raised to 1, so a
  // frame is never empty.
  EXPECT_EQ(CustomFrameSize(false, 120, 90, 10.4, 20.6), (TFrameSize{10, 21}));
  EXPECT_EQ(CustomFrameSize(false, 120, 90, 0, -5), (TFrameSize{1, 1}));
}

TEST(ImportWindowRules, ReadOuts) {
  EXPECT_EQ(PositionText(-3, 4, 32, 48), "X:-3 Y:4 W:32 H:48");
  EXPECT_EQ(FramesOutOfText(3), "frames out of 3 frames");
}

TEST(ImportWindowRules, SteppingWrapsAtBothEnds) {
  EXPECT_EQ(PreviousFrameOf(0, 10), 9);
  EXPECT_EQ(NextFrameOf(9, 10), 0);
  EXPECT_EQ(NextFrameOf(3, 10), 4);
  EXPECT_EQ(PreviousFrameOf(3, 10), 2);
  // The last frame is count - 1, so that the next one is the first.
  EXPECT_EQ(LastFrameOf(10), 9);
  EXPECT_EQ(NextFrameOf(LastFrameOf(10), 10), 0);
  // A single frame steps to itself, and a count of 0 gives 0 rather than -1 or a division by zero.
  EXPECT_EQ(NextFrameOf(0, 1), 0);
  EXPECT_EQ(PreviousFrameOf(0, 0), 0);
}

TEST(ImportWindowRules, AnimationFrames) {
  // The frames are multiples of the step, beginning with the last one at or before the start: step
  // 3 from 4 begins at 4 / 3 * 3 = 3, then 6 and 9, and ends before the count of 10. A step of 0
  // acts as 1, and a count of 0 gives an empty list.
  struct Case {
    int count, step, start;
    std::vector<int> frames;
  } cases[] = {
      {10, 3, 0, {0, 3, 6, 9}}, {10, 3, 4, {3, 6, 9}}, {10, 20, 0, {0}},   {10, 3, 9, {9}}, {10, 1, 7, {7, 8, 9}},
      {3, 1, 0, {0, 1, 2}},     {9, 3, 0, {0, 3, 6}},  {10, 0, 8, {8, 9}}, {0, 3, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AniFrameList(c.count, c.step, c.start), c.frames) << c.count << " " << c.step << " " << c.start;
}

TEST(ImportWindowRules, Crops) {
  // The corners may come in either order and are limited to the 100 x 80 picture, with the second
  // edge exclusive: from 50 to 400 becomes 50 to 100, a width of 50. Both sides must reach 10 for
  // a crop, so 9 x 100 is refused.
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    bool crops;
    int x, y, w, h;
  } cases[] = {
      {"10 x 10", 5, 5, 15, 15, true, 5, 5, 10, 10},
      {"9 x 100", 5, 5, 14, 105, false, 0, 0, 0, 0},
      {"100 x 9", 5, 5, 105, 14, false, 0, 0, 0, 0},
      {"up and left", 40, 30, 20, 10, true, 20, 10, 20, 20},
      {"from the origin (Shift)", 0, 0, 12, 11, true, 0, 0, 12, 11},
      // A drag to the far edge keeps the last column and row.
      {"to the edge", 50, 40, 100, 80, true, 50, 40, 50, 40},
      {"past the edge", 50, 40, 400, 300, true, 50, 40, 50, 40},
      {"from before the origin", -30, -20, 20, 15, true, 0, 0, 20, 15},
      {"wholly outside", 150, 10, 200, 40, false, 100, 10, 0, 30},
  };
  for (const Case& c : cases) {
    const TCropRect r = CropRectangle(c.x1, c.y1, c.x2, c.y2, 100, 80);
    EXPECT_EQ(r.Crops, c.crops) << c.name;
    // The rectangle is compared only when it crops, so the x, y, w and h of the refused rows are
    // not checked.
    if (!c.crops) continue;
    EXPECT_EQ(r.X, c.x) << c.name;
    EXPECT_EQ(r.Y, c.y) << c.name;
    EXPECT_EQ(r.Width, c.w) << c.name;
    EXPECT_EQ(r.Height, c.h) << c.name;
  }
}

TEST(ImportWindowRules, MagnifierMovesInwardAtTheEdges) {
  // The source is 7 pixels square and starts 3 before the pointer, limited to 0..93 across and
  // 0..73 down. At x = 99 the start is 93 instead of 96, so the pointer's cell moves from 3 to 99
  // - 93 = 6. At x = 100, one past the last column, the cell stays at 6 instead of becoming 7.
  struct Case {
    int x, y, left, top, cellX, cellY;
  } cases[] = {
      {50, 40, 47, 37, 3, 3}, {0, 0, 0, 0, 0, 0}, {1, 79, 0, 73, 1, 6}, {99, 2, 93, 0, 6, 2}, {100, 80, 93, 73, 6, 6},
  };
  for (const Case& c : cases) {
    const TMagnifierSource m = MagnifierSourceAt(c.x, c.y, 100, 80);
    EXPECT_EQ(m.Left, c.left) << c.x << "," << c.y;
    EXPECT_EQ(m.Top, c.top) << c.x << "," << c.y;
    EXPECT_EQ(m.CellX, c.cellX) << c.x << "," << c.y;
    EXPECT_EQ(m.CellY, c.cellY) << c.x << "," << c.y;
  }
  // A picture smaller than the magnifier: the source starts at its origin.
  const TMagnifierSource small = MagnifierSourceAt(3, 2, 5, 4);
  // Here the limit 5 - 7 would be negative, so the start must be held at 0.
  EXPECT_EQ(small.Left, 0);
  EXPECT_EQ(small.CellX, 3);
  // A position past the far end of the view steps by +8, one before its start by -8, and one
  // inside it not at all.
  EXPECT_EQ(CropScrollStep(500, 0, 300), 8);
  EXPECT_EQ(CropScrollStep(10, 40, 300), -8);
  EXPECT_EQ(CropScrollStep(100, 40, 300), 0);
}

TEST(ImportWindowRules, ExportNamesAndSizes) {
  EXPECT_EQ(ExportDefaultExtension(4), ".PNG");
  EXPECT_EQ(ExportDefaultExtension(0), ".BMP");
  EXPECT_EQ(ExportDefaultExtension(5), ".GIF");
  // The chart: the first width whose sum with its 17 % reaches the picture's.
  EXPECT_EQ(WmfChartSide(100), 86);
  // Checking w and w - 1 together proves that w is the smallest width that fits, not merely one
  // that is large enough.
  for (int side : {1, 7, 32, 100, 257, 1000}) {
    const int w = WmfChartSide(side);
    EXPECT_GE(w + std::llround(0.17 * w), side) << side;
    EXPECT_LT((w - 1) + std::llround(0.17 * (w - 1)), side) << side;
  }
  EXPECT_EQ(ExportSampleDepth(0, ".BMP").Bits, 1);
  EXPECT_EQ(ExportSampleDepth(1, ".BMP").Bits, 4);
  // The same colour index gives three samples for a BMP but one for a GIF, whose pixels are
  // palette indices.
  EXPECT_EQ(ExportSampleDepth(3, ".BMP").Samples, 3);
  EXPECT_EQ(ExportSampleDepth(3, ".GIF").Samples, 1);
  for (const char* e :
       {".BMP", ".RLE", ".DIB", ".PNG", ".JPG", ".TIF", ".PCX", ".GIF", ".FAX", ".WMF", ".EMF", ".TGA", ".ICO"})
    EXPECT_TRUE(ExportWrites(e)) << e;
  for (const char* e : {".WPG", ".EPS", ".XYZ", ""}) EXPECT_FALSE(ExportWrites(e)) << e;
}

TEST(ImportWindowRules, ReloadPresetsAndTargets) {
  EXPECT_EQ(ColorIndexOfMapCount(2, 3, true), 0);
  EXPECT_EQ(ColorIndexOfMapCount(16, 3, true), 1);
  EXPECT_EQ(ColorIndexOfMapCount(256, 3, true), 2);
  // With a map count of 0 the last argument decides: true gives index 3, false keeps the 1 passed
  // in.
  EXPECT_EQ(ColorIndexOfMapCount(0, 1, true), 3);
  EXPECT_EQ(ColorIndexOfMapCount(0, 1, false), 1);
  // The folder is dropped from the name, and the type in brackets comes from the number, so a
  // title with no extension still gets one.
  EXPECT_EQ(TargetItemText("/home/u/icons/a.ico", 0), "a.ico (ICO)");
  EXPECT_EQ(TargetItemText("Untitled 3", 1), "Untitled 3 (ANI)");
  EXPECT_EQ(TargetItemText("lib.icl", 2), "lib.icl (ICL)");
}
