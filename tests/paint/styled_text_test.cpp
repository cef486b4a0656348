// Styled text, circle text, word-wrapped masks and two-column notes on the paint surface,
// drawn with DejaVu Sans through the FreeType text layer.
#include "paint/styled_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "paint/canvas.h"
#include "tests/paint/freetype_text_support.h"

namespace {

using StyledText = FreeTypeTextTest;

int Alpha(TColor32 c) { return int(c >> 24); }

TEST_F(StyledText, BlockSizeFollowsTheMeasuredLines) {
  struct Case {
    const char* text;
    std::vector<std::string> measured;  // each line as it is measured
    int lines;
  } cases[] = {
      {"ab\rlonger", {"ab\r ", "longer "}, 2},
      {"ab\rcd\r", {"ab\r ", "cd\r ", " "}, 3},  // a trailing return adds a line height
      {"one", {"one "}, 1},
  };
  for (const Case& c : cases) {
    TBitmap32 b(1, 1);
    b.Font = DejaVu(12);
    int w = 0;
    for (const std::string& m : c.measured) w = std::max(w, b.MeasureText(m).cx);
    const int h = b.MeasureText("Mg").cy * c.lines;
    b.DrawStyledText(0, 0, c.text, 0xFF000000, 0xFFFFFFFF, false);
    EXPECT_EQ(b.Width(), w) << c.text;
    EXPECT_EQ(b.Height(), h) << c.text;
  }
}

TEST_F(StyledText, RightAlignedLinesEndOneBlankBeforeTheEdge) {
  for (int edge : {0, 2}) {  // supersampled lines line up with the block as hard-edged ones do
    TBitmap32 b(1, 1);
    b.Font = DejaVu(18);
    b.TextEdge = edge;
    b.Settextdir(TTextDir::mfRight);
    b.DrawStyledText(0, 0, "H\rHHHH", 0xFF000000, 0xFFFFFFFF, true);
    const int blank = b.MeasureText(" ").cx, line = b.MeasureText("Mg").cy;
    for (int row = 0; row < 2; ++row) {
      int right = 0;
      for (int y = row * line; y < (row + 1) * line; ++y)
        for (int x = 0; x < b.Width(); ++x)
          if (Alpha(b.Pixel(x, y)) > 0) right = std::max(right, x + 1);
      SCOPED_TRACE("edge " + std::to_string(edge) + " row " + std::to_string(row));
      EXPECT_LE(right, b.Width() - blank + 1);
      EXPECT_GE(right, b.Width() - blank - 4);  // "H" has a small right side bearing
    }
  }
}

TEST_F(StyledText, ExtrusionDrawsItsLayersBrightestInFront) {
  TBitmap32 b(1, 1);
  b.Font = DejaVu(18);
  b.Font.Quality = fqNonAntialiased;  // exact layer colours
  b.ExtrudeText = true;
  b.ExtrudeDirX = 1;
  b.ExtrudeDirY = 1;
  b.ExtrudeDepth = 20;
  // The block is sized with the step fields as they stand (20 each by default); the line
  // then sets them from the directions and depth.
  b.ShadowColor = 0xFFFFFFFF;
  b.DrawStyledText(0, 0, "l", 0xFFFF0000, 0xFF0000FF, false);
  EXPECT_EQ(b.ExtrudeStepX, 20);
  EXPECT_EQ(b.ExtrudeStepY, 20);
  // Layer k has red 255 - trunc(255 / 20 * k); the shadow colour white keeps it as grey.
  std::set<int> expected, seen;
  for (int k = 1; k <= 20; ++k) expected.insert(255 - int(255.0 / 20 * k));
  TPoint front{-1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TColor32 p = b.Pixel(x, y);
      if (p == 0xFFFF0000 && front.X < 0) front = {x, y};
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
      if (p != 0xFFFF0000 && p != 0xFF0000FF && r == g) seen.insert(r);
    }
  EXPECT_EQ(seen, expected);
  ASSERT_GE(front.X, 0);
  // Behind the top of the letter the layers darken with depth.
  int last = 256;
  for (int k = 1; k <= 20; ++k) {
    const TColor32 p = b.Pixel(front.X + k, front.Y + k);
    if (p == 0xFFFF0000) continue;
    const int r = (p >> 16) & 0xFF;
    EXPECT_LE(r, last) << k;
    last = r;
  }
  EXPECT_LT(last, 40);
}

TEST_F(StyledText, SupersampledLinesHaveTransparentBackgrounds) {
  for (int edge = 1; edge <= 4; ++edge) {
    TBitmap32 b(1, 1);
    b.Font = DejaVu(10);
    b.TextEdge = edge;
    b.DrawStyledText(0, 0, "Soft", 0xFF102030, 0xFFFF0000, false);  // BackColor is ignored
    std::set<int> alphas;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const TColor32 p = b.Pixel(x, y);
        alphas.insert(Alpha(p));
        if (Alpha(p) > 0) EXPECT_EQ(p & 0xFFFFFF, 0x102030u);
      }
    EXPECT_TRUE(alphas.count(0)) << edge;
    EXPECT_GT(alphas.size(), 3u) << edge;  // soft edges
  }
}

TEST_F(StyledText, HardEdgeColoursAndBlockOpacity) {
  struct Case {
    bool hollow;
    TColor32 text;
    std::set<TColor32> colours;
  } cases[] = {
      {false, 0xFF000000, {0xFF000000, 0xFFFFFFFF}},
      {true, 0xFF000000, {0xFF000000, 0x00000000}},
      // Half-opaque text: the block is laid at half strength over the transparent picture.
      {false, 0x80000000, {0x80000000, 0x80FFFFFF}},
  };
  for (const Case& c : cases) {
    TBitmap32 b(1, 1);
    b.Font = DejaVu(12);
    b.DrawStyledText(0, 0, "Ab", c.text, 0x00FFFFFF, c.hollow);
    std::set<TColor32> colours;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) colours.insert(b.Pixel(x, y));
    EXPECT_EQ(colours, c.colours) << c.hollow << " " << std::hex << c.text;
  }
}

TEST_F(StyledText, CircleTextPlacesLettersByTheArcSineRule) {
  const std::string text = "RING";
  for (bool centred : {false, true}) {
    TBitmap32 b(200, 200);
    b.Font = DejaVu(12);
    const int radius = 60, start = 30;
    TRect bounds;
    b.DrawCircleText(radius, start, text, centred, 0xFF000000, 0xFFFFFFFF, true, bounds);
    // The letters' reference points, recomputed from the rule.
    std::vector<double> w;
    for (char ch : text) w.push_back(b.MeasureText(std::string(1, ch)).cx);
    double total = 0;
    for (double v : w) total += std::asin(v / radius);
    const double deg = 180 / M_PI;
    const double a0 = std::asin(w[0] / 2 / radius);
    const double s = start + std::nearbyint(a0 * deg) - std::nearbyint((centred ? total / 2 : total) * deg);
    TRect expect{32000, 32000, 0, 0};
    double pos = 0;
    for (size_t j = 0; j < text.size(); ++j) {
      const double h = std::asin(w[j] / 2 / radius);
      const double phi = (pos * deg + s - 90) / deg;
      const int x = int(std::nearbyint(std::cos(phi - h) * radius)) + 100;
      const int y = int(std::nearbyint(std::sin(phi - h) * radius)) + 100;
      expect = {std::min(expect.Left, x), std::min(expect.Top, y), std::max(expect.Right, x),
                std::max(expect.Bottom, y)};
      if (j + 1 < text.size()) pos += std::asin((w[j] / 2 + w[j + 1] / 2) / radius);
    }
    EXPECT_EQ(bounds, expect) << centred;
    // Measuring draws nothing: the picture is only the untouched marker.
    for (int y = 0; y < 200; y += 7)
      for (int x = 0; x < 200; x += 7) ASSERT_EQ(b.Pixel(x, y), 0x42000000u);
  }
  TBitmap32 b(50, 50);
  b.Font = DejaVu(12);
  TRect bounds{1, 2, 3, 4};
  b.DrawCircleText(20, 0, "", true, 0xFF000000, 0xFFFFFFFF, false, bounds);
  EXPECT_EQ(bounds, (TRect{32000, 32000, 0, 0}));
}

TEST_F(StyledText, CircleTextRecolouring) {
  for (bool hollow : {false, true}) {
    TBitmap32 b(160, 160);
    b.Font = DejaVu(14);
    b.Hollow = hollow;
    TRect bounds;
    b.DrawCircleText(50, 0, "ABC", true, 0xFF0000FF, 0xFF00FF00, false, bounds);
    int ink = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) {
        const TColor32 p = b.Pixel(x, y);
        if (p == 0) continue;
        if ((p & 0xFFFFFF) == 0x0000FF) {
          ++ink;
        } else {
          EXPECT_FALSE(hollow);
          EXPECT_EQ(p, 0xFF00FF00u);
        }
      }
    EXPECT_GT(ink, 50) << hollow;
    // The letters lie on the circle's top half.
    EXPECT_EQ(b.Pixel(80, 80), hollow ? 0x000000FFu : 0xFF00FF00u);
  }
}

TEST_F(StyledText, TextMaskCentresAndWraps) {
  for (bool hollow : {false, true}) {
    TBitmap32 b(90, 60);
    b.Font = DejaVu(10);
    b.RenderTextMask("wrap these words", hollow, 0xFF00FF00, 0xFF0000FF);
    std::set<int> rows;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 90; ++x) {
        const TColor32 p = b.Pixel(x, y);
        if (p == 0) {
          EXPECT_TRUE(hollow);
        } else if (p == 0xFF00FF00) {
          EXPECT_FALSE(hollow);
        } else {
          EXPECT_EQ(p & 0xFFFFFF, 0x0000FFu);
          rows.insert(y / b.MeasureText("Mg").cy);
        }
      }
    EXPECT_GE(rows.size(), 2u) << hollow;  // wrapped into lines
  }
}

// Where the ink of a two-column note lies: left-top area beside X, lower left, right column.
struct Columns {
  bool first = false, lower = false, right = false;
};

Columns InkColumns(const TBitmap32& b, int x, int firstHeight) {
  Columns c;
  for (int y = 0; y < b.Height(); ++y)
    for (int px = 0; px < b.Width(); ++px) {
      if ((b.Pixel(px, y) & 0xFF) == 0) continue;
      if (px >= b.Width() / 2)
        c.right = true;
      else if (y < firstHeight + 4 && px >= x)
        c.first = true;
      else
        c.lower = true;
    }
  return c;
}

TEST_F(StyledText, TwoColumnSplits) {
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  TBitmap32 probe(200, 120);
  probe.Font = DejaVu(9);
  const int h = probe.MeasureText("Mg").cy;
  struct Case {
    const char* name;
    std::string text;
    int x, firstHeight;
    bool first, lower, right;
  } cases[] = {
      {"fits the first rectangle exactly", "one two", 20, h, true, false, false},
      {"first area almost the whole height", words + " " + words + " " + words, 60, 120 - 12 + 2, true, false, true},
      {"first area below one line", words, 20, h - 1, false, true, false},
  };
  for (const Case& c : cases) {
    TBitmap32 b(200, 120);
    b.Clear(0xFF000000);
    b.Font = DejaVu(9);
    std::string rest = "x";
    b.DrawTwoColumnText(c.x, c.firstHeight, c.text, rest);
    EXPECT_EQ(rest, "");
    const Columns got = InkColumns(b, c.x, c.firstHeight);
    EXPECT_EQ(got.first, c.first) << c.name;
    EXPECT_EQ(got.lower, c.lower) << c.name;
    EXPECT_EQ(got.right, c.right) << c.name;
  }
}

TEST_F(StyledText, RotatedCharSitsOnItsBaseline) {
  TBitmap32 b(80, 80);
  b.Clear(0xFF000000);
  b.Font = DejaVu(18);
  b.DrawRotatedChar(20, 50, false, "H", 0);
  const TRect ink = InkBox(b, [](TColor32 p) { return (p & 0xFF) != 0; });
  EXPECT_EQ(ink.Bottom, 50);  // "H" stands on the baseline
  EXPECT_NEAR(ink.Left, 22, 2);
  // Measuring only widens DrawnBounds.
  b.DrawnBounds = {32000, 32000, 0, 0};
  b.DrawRotatedChar(5, 9, true, "H", 900);
  b.DrawRotatedChar(7, 3, true, "H", 900);
  EXPECT_EQ(b.DrawnBounds, (TRect{5, 3, 7, 9}));
}

TEST(TextComposite, OverKeepsCoverage) {
  struct Case {
    TColor32 f, b;
    uint32_t master;
    TColor32 out;
  } cases[] = {
      {0x80FF0000, 0x00000000, 255, 0x80FF0000},  // on transparent: F as it is
      {0xFFFF0000, 0xFF0000FF, 255, 0xFFFF0000}, {0x00FF0000, 0xFF0000FF, 255, 0xFF0000FF},
      {0xFFFF0000, 0x00000000, 128, 0x80FF0000},  // master alpha halves it
      {0x80FFFFFF, 0xFF000000, 255, 0xFF808080},  // on opaque: the ordinary blend
  };
  for (const Case& c : cases) EXPECT_EQ(CompositeOver(c.f, c.b, c.master), c.out) << std::hex << c.f << " " << c.b;
}

}  // namespace
