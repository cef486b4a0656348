#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "paint/form_bitmap.h"
#include "paint/gradient_fill.h"

namespace {

struct Rgb {
  double r, g, b;
};

void Step(double& cur, double goal, double step) {
  if (cur < goal)
    cur += step;
  else if (cur > goal)
    cur -= step;
  cur = std::clamp(cur, 0.0, 255.0);
}

void Step(Rgb& cur, const Rgb& goal, const Rgb& step) {
  Step(cur.r, goal.r, step.r);
  Step(cur.g, goal.g, step.g);
  Step(cur.b, goal.b, step.b);
}

// The linear styles drawn the plain way: every line with the canvas's three-pixel pen on a
// whole 24-bit scratch surface, stretched over the fill.
void PlainLinear(TBitmap32& target, int style, int angle, int w, int h, int centerX, TColor begin, TColor end) {
  auto channels = [](TColor c) { return Rgb{double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF)}; };
  auto colour = [](const Rgb& c) { return RGB(uint8_t(int(c.r)), uint8_t(int(c.g)), uint8_t(int(c.b))); };
  double a = angle;
  Rgb start = channels(begin & 0xFFFFFF), goal = channels(end & 0xFFFFFF);
  if (a >= 180) {
    std::swap(start, goal);
    a -= 180;
  }
  TBitmap work(256, 256, pf24bit);
  TCanvas& wc = work.Canvas();
  wc.Pen.Width = 3;
  wc.Brush.Color = colour(start);
  wc.FillRect({0, 0, 256, 256});
  const double p = w >= 110 ? centerX * 100.0 / w : centerX * 100.0 / 110;
  const double f = p > 50 ? 50 / p : 1 + (50 - p) / 100;
  const Rgb step{std::abs(start.r - goal.r) * f / 256, std::abs(start.g - goal.g) * f / 256,
                 std::abs(start.b - goal.b) * f / 256};
  const double theta = a * M_PI / 180;
  const int dx1 = int(256 * std::sin(theta)), dy1 = int(-256 * std::cos(theta));
  const int dx2 = int(256 * std::sin(theta + M_PI)), dy2 = int(-256 * std::cos(theta + M_PI));
  Rgb cur = start;
  for (int i = -128; i <= 128; ++i) {
    wc.Pen.Color = colour(cur);
    const int bx = a <= 90 ? 128 + i : 128 - i, by = 128 + i;
    wc.MoveTo(bx, by);
    wc.LineTo(bx + dx1, by + dy1);
    wc.MoveTo(bx, by);
    wc.LineTo(bx + dx2, by + dy2);
    if (style == 8) {
      if (i == 0) goal = start;
      Step(cur, goal, step);
    }
    Step(cur, goal, step);
  }
  TCanvas c(std::make_unique<TBitmap32Target>(target));
  c.Brush.Color = begin & 0xFFFFFF;
  c.Pen.Style = psClear;
  c.FillRect({0, 0, w, h});
  c.StretchDraw({0, 0, w, h}, work);
}

// Random angles, sizes (thin, square, wider than the scratch), centres and colours, on a
// target smaller than the fill and on one of the same size, in both linear styles.
TEST(LinearGradient, MatchesThePlainDrawingOfEveryLine) {
  std::mt19937 random(65);
  std::uniform_int_distribution<int> side(1, 300), angle(0, 359), colour(0, 0xFFFFFF);
  for (int round = 0; round < 60; ++round) {
    const int style = round % 2 ? 8 : 1;
    const int w = round == 0 ? 1 : side(random), h = round == 1 ? 600 : side(random);
    const int a = round < 8 ? round * 45 : angle(random);
    const int cx = std::uniform_int_distribution<int>(-w, 2 * w)(random);
    const TColor begin = TColor(colour(random)), end = TColor(colour(random));
    TBitmap32 source(w, h);
    source.GradientStyle = style;
    source.GradientAngle = a;
    const bool smaller = round % 3 == 0;
    TBitmap32 fast(smaller ? std::max(1, w / 2) : w, h), plain(fast.Width(), fast.Height());
    fast.Clear(0xFF123456);
    plain.Clear(0xFF123456);
    source.FillGradient(fast, begin, end, cx, h / 2);
    PlainLinear(plain, style, a, w, h, cx, begin, end);
    for (int y = 0; y < fast.Height(); ++y)
      for (int x = 0; x < fast.Width(); ++x)
        ASSERT_EQ(fast.Pixel(x, y), plain.Pixel(x, y))
            << "style " << style << " angle " << a << " " << w << "x" << h << " at " << x << "," << y;
  }
}

// The scratch found pixel by pixel against the lines drawn one by one, at every angle, in
// both styles, for thin, odd and square fills (some wider or taller than the scratch, so
// that every row or column is read), centres inside and outside, on targets of the fill's
// size and narrower.
TEST(LinearGradient, PixelByPixelEqualsLineByLine) {
  struct Fill {
    int w, h, targetW;
  };
  static const Fill kFills[] = {
      {1, 1, 1},    {1, 40, 1},  {40, 1, 40},   {7, 13, 5},  {32, 32, 32},
      {31, 33, 20}, {2, 128, 2}, {128, 3, 128}, {3, 600, 3}, {257, 2, 200},
  };
  struct Restore {
    ~Restore() { SetLinearGradientWay(TLinearGradientWay::Automatic); }
  } restore;
  for (const Fill& f : kFills)
    for (int style : {1, 8})
      for (int a = 0; a < 360; ++a) {
        const int cx = (a * 7) % (3 * f.w) - f.w;
        TBitmap32 source(f.w, f.h);
        source.GradientStyle = style;
        source.GradientAngle = a;
        TBitmap32 byPixel(f.targetW, f.h), byLine(f.targetW, f.h);
        byPixel.Clear(0xFF123456);
        byLine.Clear(0xFF123456);
        SetLinearGradientWay(TLinearGradientWay::ByPixel);
        source.FillGradient(byPixel, 0x2080F0, 0xA01040, cx, f.h / 2);
        SetLinearGradientWay(TLinearGradientWay::LineByLine);
        source.FillGradient(byLine, 0x2080F0, 0xA01040, cx, f.h / 2);
        for (int y = 0; y < f.h; ++y)
          for (int x = 0; x < f.targetW; ++x)
            ASSERT_EQ(byPixel.Pixel(x, y), byLine.Pixel(x, y))
                << "style " << style << " angle " << a << " " << f.w << "x" << f.h << " at " << x << "," << y;
      }
  // Every scratch pixel read, at a few angles.
  for (int a : {0, 1, 30, 45, 89, 90, 91, 135, 179, 180, 269, 300}) {
    TBitmap32 source(300, 290);
    source.GradientStyle = 1;
    source.GradientAngle = a;
    TBitmap32 byPixel(300, 290), byLine(300, 290);
    SetLinearGradientWay(TLinearGradientWay::ByPixel);
    source.FillGradient(byPixel, 0x2080F0, 0xA01040, 150, 145);
    SetLinearGradientWay(TLinearGradientWay::LineByLine);
    source.FillGradient(byLine, 0x2080F0, 0xA01040, 150, 145);
    for (int y = 0; y < 290; ++y)
      for (int x = 0; x < 300; ++x)
        ASSERT_EQ(byPixel.Pixel(x, y), byLine.Pixel(x, y)) << "angle " << a << " at " << x << "," << y;
  }
}

}  // namespace
