#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "paint/gradient.h"
#include "paint/region.h"

namespace {

// Red of a pixel; the tests use black to red so red carries the position in the gradient.
int R(const TBitmap32& b, int x, int y) { return RedOf(b.Pixel(x, y)); }

TBitmap32 Filled(int w, int h, int style, int angle, int cx, int cy, TColor begin = 0x000000, TColor end = 0x0000FF) {
  TBitmap32 b(w, h);
  b.Clear(0xFF00FF00);
  b.GradientStyle = style;
  b.GradientAngle = angle;
  b.FillGradient(b, begin, end, cx, cy);
  return b;
}

}  // namespace

TEST(FillGradient, StylesWithoutADrawingLeaveTheTargetAlone) {
  for (int style : {0, 2, 3, 7, 11, 12, 13, 41, 99, -1}) {
    const TBitmap32 b = Filled(20, 10, style, 0, 10, 5);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(b.Pixel(x, y), 0xFF00FF00u) << style;
  }
}

TEST(FillGradient, ASurfaceWithoutAreaDrawsNothing) {
  for (int style : {1, 4, 5, 6, 8, 9, 10, 14}) {
    TBitmap32 empty;
    empty.GradientStyle = style;
    TBitmap32 target(10, 10);
    target.Clear(0xFF00FF00);
    empty.FillGradient(target, 0, 0xFF, 0, 0);
    EXPECT_EQ(target.Pixel(0, 0), 0xFF00FF00u) << style;
  }
}

TEST(FillGradient, ComponentStylesStretchThePattern) {
  // Style 14 is gsRadialC: the first colour in the middle, the second in the corners.
  const TBitmap32 b = Filled(100, 100, 14, 0, 0, 0);
  EXPECT_LE(R(b, 50, 50), 3);
  EXPECT_GE(R(b, 0, 0), 250);
  EXPECT_GE(R(b, 99, 99), 250);
  EXPECT_EQ(AlphaOf(b.Pixel(50, 50)), 0);  // device drawing leaves alpha 0
  // Style 23 (gsLinearH, 1 x 256) gives horizontal bands.
  const TBitmap32 h = Filled(40, 64, 23, 0, 0, 0);
  EXPECT_EQ(h.Pixel(0, 10), h.Pixel(39, 10));
  EXPECT_LT(R(h, 5, 2), R(h, 5, 60));
}

TEST(FillGradient, LinearRunsAlongTheAngleAndTheCentreSetsTheRate) {
  const int w = 200, h = 120;
  struct Case {
    int angle;
    int x0, y0, x1, y1;  // pixel at the start and at the far end
    bool reversed;
  } cases[] = {
      {0, 0, 60, 199, 60, false},
      {90, 100, 0, 100, 119, false},
      {180, 0, 60, 199, 60, true},
      {270, 100, 0, 100, 119, true},
  };
  for (const Case& c : cases) {
    TBitmap32 b = Filled(w, h, 1, c.angle, w / 2, h / 2);
    const int a = R(b, c.x0, c.y0), z = R(b, c.x1, c.y1);
    EXPECT_LE(c.reversed ? 255 - a : a, 4) << c.angle;
    EXPECT_GE(c.reversed ? 255 - z : z, 245) << c.angle;
    EXPECT_EQ(b.GradientAngle, c.angle);  // the field keeps its value
    // Monotone along the way.
    int last = a;
    for (int t = 1; t <= 10; ++t) {
      const int v = R(b, c.x0 + (c.x1 - c.x0) * t / 10, c.y0 + (c.y1 - c.y0) * t / 10);
      EXPECT_TRUE(c.reversed ? v <= last + 1 : v + 1 >= last) << c.angle << " step " << t;
      last = v;
    }
  }
  // Centre at 0: 1.5 times the even rate, the end colour reached two thirds across.
  TBitmap32 fast = Filled(w, h, 1, 0, 0, h / 2);
  EXPECT_GE(R(fast, w * 2 / 3 + 3, 60), 250);
  EXPECT_LE(R(fast, w / 2, 60), 200);
  EXPECT_GE(R(fast, w - 1, 60), 250);
}

TEST(FillGradient, MirroredHasTheFirstColourAtBothSides) {
  TBitmap32 b = Filled(200, 100, 8, 0, 100, 50);
  EXPECT_LE(R(b, 0, 50), 4);
  EXPECT_LE(R(b, 199, 50), 8);
  EXPECT_GE(R(b, 100, 50), 245);
}

TEST(FillGradient, RingsRunFromTheSecondColourOutsideToTheFirstInside) {
  for (int style : {4, 5, 6}) {
    TBitmap32 b = Filled(100, 100, style, 0, 50, 50);
    EXPECT_GE(R(b, 0, 50), 250) << style;
    EXPECT_LE(R(b, 50, 50), 12) << style;  // within two of the 51 steps
    EXPECT_GT(R(b, 20, 50), R(b, 40, 50)) << style;
  }
  // On a 200 x 100 surface the step is sized for 101 rings but 52 are drawn: the middle
  // stops about halfway.
  TBitmap32 wide = Filled(200, 100, 4, 0, 100, 50);
  EXPECT_NEAR(R(wide, 100, 50), 128, 12);
}

TEST(FillGradient, ConicalSweepStartsAtTheAngle) {
  // Angle 90: the first colour at 3 o'clock, the nearest to the second at 9 o'clock.
  TBitmap32 b = Filled(100, 100, 9, 90, 50, 50);
  EXPECT_LE(R(b, 95, 50), 20);
  EXPECT_GE(R(b, 5, 50), 230);
  EXPECT_NEAR(R(b, 50, 5), R(b, 50, 95), 12);
  // Two cycles: the first colour again half a turn later.
  TBitmap32 two = Filled(100, 100, 10, 90, 50, 50);
  EXPECT_LE(R(two, 95, 50), 20);
  EXPECT_LE(R(two, 5, 50), 30);
  EXPECT_GE(R(two, 50, 95), 200);
}

// The rings are worked out row by row; they must give exactly what filling the ground and
// every ring's figure in turn on the canvas gives, centred or not, on surfaces wide or tall. The
// outermost ring's box is centred on the centre and reaches past the surface on the far side;
// each ring inside it is one pixel in from the last on every side (on style 5, steps in
// proportion to the surface's sides).
TEST(FillGradient, RingsEqualTheirFiguresFilledInTurn) {
  struct Case {
    int style, w, h, cx, cy;
    int left, top, right, bottom;  // the outermost ring's box, right and bottom outside it
  } cases[] = {{4, 200, 150, 100, 75, -1, -1, 201, 151},  {5, 301, 120, 40, 100, -222, 0, 302, 200},
               {6, 257, 256, 200, 30, 0, -197, 400, 257}, {6, 64, 64, 32, 32, -1, -1, 65, 65},
               {4, 31, 90, 5, 80, -22, 0, 32, 160},       {5, 9, 4, 8, 0, 0, -5, 16, 5}};
  const TColor first = RGB(10, 200, 30), second = RGB(250, 0, 90);
  for (const Case& k : cases) {
    const TBitmap32 fast = Filled(k.w, k.h, k.style, 0, k.cx, k.cy, first, second);
    TBitmap32 slow(k.w, k.h);
    slow.Clear(0xFF00FF00);
    TBitmap32Target target(slow);
    TCanvas c(target);
    c.Pen.Style = psClear;
    const int left = k.left, top = k.top, right = k.right, bottom = k.bottom;
    const int n = std::max(right - left, bottom - top) / 2;
    double cur[3] = {250, 0, 90};
    const double goal[3] = {10, 200, 30};
    double step[3];
    for (int i = 0; i < 3; ++i) step[i] = n > 0 ? std::abs(goal[i] - cur[i]) / n : 0;
    auto colour = [&] { return RGB(uint8_t(int(cur[0])), uint8_t(int(cur[1])), uint8_t(int(cur[2]))); };
    if (k.style != 5) {
      c.Brush.Color = colour();
      c.FillRegion(TRegion::FromRect({0, 0, k.w, k.h}));
    }
    const double sx = k.style == 5 ? double(k.w) / k.h : 1, sy = k.style == 5 ? double(k.h) / k.w : 1;
    for (int ring = 0; ring <= std::min(right - left, bottom - top) / 2; ++ring) {
      const int x1 = left + int(ring * sx), y1 = top + int(ring * sy), x2 = right - int(ring * sx),
                y2 = bottom - int(ring * sy);
      const TRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) - 1, std::max(y1, y2) - 1};
      c.Brush.Color = colour();
      c.FillRegion(k.style == 4   ? TRegion::RoundRect(box, ring, ring)
                   : k.style == 5 ? TRegion::FromRect(box)
                                  : TRegion::Ellipse(box));
      for (int i = 0; i < 3; ++i)
        if (cur[i] < goal[i])
          cur[i] += step[i];
        else if (cur[i] > goal[i])
          cur[i] -= step[i];
    }
    int differ = 0;
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) differ += fast.Pixel(x, y) != slow.Pixel(x, y);
    EXPECT_EQ(differ, 0) << k.style << " " << k.w << "x" << k.h << " centre " << k.cx << "," << k.cy;
  }
}

// The sweep is computed per pixel; it must give exactly what drawing the 360 pie wedges one
// after the other on the canvas gives.
TEST(FillGradient, ConicalSweepEqualsItsWedgesDrawnInTurn) {
  struct Case {
    int style, w, h, cx, cy, angle;
  } cases[] = {{9, 40, 30, 20, 15, 0},    {9, 37, 41, 5, 30, 77},    {10, 50, 20, 40, 3, 300},
               {10, 9, 9, 4, 4, 180},     {9, 2, 3, 1, 1, 270},      {10, 1, 1, 0, 0, 0},
               // Wedge edges along rows, columns and diagonals pass through many pixel centres.
               {9, 129, 129, 64, 64, 0},  {10, 128, 128, 64, 64, 45}, {9, 64, 200, 60, 10, 135},
               {10, 301, 257, 150, 128, 90}};
  for (const Case& k : cases) {
    const TBitmap32 fast = Filled(k.w, k.h, k.style, k.angle, k.cx, k.cy, RGB(10, 200, 30), RGB(250, 0, 90));
    TBitmap32 slow(k.w, k.h);
    slow.Clear(0xFF00FF00);
    TBitmap32Target target(slow);
    TCanvas c(target);
    c.Pen.Style = psClear;
    const int w = k.w, h = k.h;
    int left, right = w + w / 2, top, bottom = h + h / 2;
    if (w / 2 >= k.cx) {
      left = 2 * k.cx - right;
    } else {
      left = -(w / 2);
      right = w / 2 + 2 * k.cx;
    }
    if (h / 2 >= k.cy) {
      top = 2 * k.cy - bottom;
    } else {
      top = -(h / 2);
      bottom = h / 2 + 2 * k.cy;
    }
    const int r = std::max(right - left, bottom - top) / 2;
    const int b[3] = {10, 200, 30}, e[3] = {250, 0, 90}, period = k.style == 9 ? 180 : 90;
    for (int j = 0; j < 360; ++j) {
      const int t = k.style == 9 ? (j <= 179 ? j : 359 - j)
                                 : (j <= 89    ? j
                                    : j <= 179 ? 179 - j
                                    : j <= 269 ? j - 180
                                               : 359 - j);
      int ch[3];
      for (int i = 0; i < 3; ++i) ch[i] = b[i] + t * (e[i] - b[i]) / period;
      c.Brush.Color = RGB(uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2]));
      const double g = (k.angle + j) * M_PI / 180, g8 = (k.angle + j + 8) * M_PI / 180;
      c.Pie(left, top, right, bottom, w / 2 + int(std::lround(r * std::sin(g8))),
            h / 2 - int(std::lround(r * std::cos(g8))), w / 2 + int(std::lround(r * std::sin(g))),
            h / 2 - int(std::lround(r * std::cos(g))));
    }
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) differ += fast.Pixel(x, y) != slow.Pixel(x, y);
    EXPECT_EQ(differ, 0) << k.style << " " << k.w << "x" << k.h;
  }
}

TEST(FillGradient, ComponentStylesResolveSystemColoursAndTheOthersDoNot) {
  // Style 24 (gsLinearV stretched): first colour at the left, second at the right.
  const TBitmap32 component = Filled(64, 8, 24, 0, 0, 0, clBtnFace, clBtnFace);
  EXPECT_EQ(component.Pixel(30, 4) & 0xFFFFFF, WinColorToColor32(ColorToRGB(clBtnFace)) & 0xFFFFFF);
  // Ring styles take the low bytes of the system colour constant (0x0F red) as they stand.
  const TBitmap32 ring = Filled(20, 20, 5, 0, 10, 10, clBtnFace, clBtnFace);
  EXPECT_EQ(ring.Pixel(10, 10) & 0xFFFFFF, 0x0F0000u);
}

TEST(FillGradient, ComponentStylesEqualTheComponentsOwnPatternStretched) {
  // Every component style at random sizes and colours (system colours among them) against the
  // plain way: a gradient component set to the style and colours, its pattern stretched over
  // the filled surface.
  std::mt19937 random(65);
  const TColor system[] = {clBtnFace, clWindow, clHighlight, clBtnShadow};
  auto colour = [&] { return random() % 4 == 0 ? system[random() % 4] : static_cast<TColor>(random() & 0xFFFFFF); };
  for (int style = 14; style <= 40; ++style)
    for (int round = 0; round < 4; ++round) {
      const int w = 1 + int(random() % 300), h = 1 + int(random() % 300);
      const TColor begin = colour(), end = colour();
      TBitmap32 want(w, h);
      want.Clear(0xFF00FF00);
      {
        TBitmap32Target device(want);
        TCanvas c(device);
        c.Brush.Style = bsSolid;
        c.Brush.Color = ColorToRGB(begin);
        c.Pen.Style = psClear;
        c.FillRect({0, 0, w, h});
        TGradient g;
        g.SetStyle(static_cast<TGradientStyle>(style - 13));
        g.SetColorBegin(begin);
        g.SetColorEnd(end);
        c.StretchDraw({0, 0, w, h}, g.Pattern());
      }
      const TBitmap32 got = Filled(w, h, style, int(random() % 360), 0, 0, begin, end);
      ASSERT_EQ(std::memcmp(got.Bits(), want.Bits(), size_t(w) * size_t(h) * 4), 0)
          << "style " << style << ", " << w << " x " << h;
    }
}
