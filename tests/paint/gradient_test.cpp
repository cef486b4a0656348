/*
 * Checks TGradient from its settings to the painted result. Two end colours, shift, rotation and
 * reverse make a ramp of 256 entries; the style then lays those entries out as a pattern bitmap,
 * which Paint stretches over a rectangle. The ramp is compared with formulas worked out per
 * channel, and the pattern with the ramp entry expected at sample pixels. BuildCount and
 * OnInvalidate show when a setter really causes work. The helpers bring ramp entries, pattern
 * pixels and formula results to the same 0x00RRGGBB form so that they can be compared directly.
 */
#include "paint/gradient.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paint/bitmap32.h"
#include "paint/canvas.h"

namespace {

// Ramp entry as 0x00RRGGBB.
uint32_t Entry(const TGradientColors& ramp, int i) {
  const auto& e = ramp[size_t(i)];
  // Ramp entries are stored blue, green, red, so index 2 supplies the red byte.
  return (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
}

// The top byte is masked off because Entry leaves it zero.
uint32_t PatternPixel(const TBitmap& b, int x, int y) { return b.PixelValue(x, y) & 0xFFFFFF; }

// Per channel, the value the ramp formula gives from the two ends (red, green, blue each).
uint32_t Formula(uint32_t a, uint32_t b, const std::function<int(int, int)>& f) {
  uint32_t out = 0;
  // Each channel goes through f on its own. f has to stay within 0..255, since a negative or
  // larger result would spill into the neighbouring channels.
  for (int shift : {16, 8, 0}) out |= uint32_t(f(int((a >> shift) & 0xFF), int((b >> shift) & 0xFF))) << shift;
  return out;
}

}  // namespace

TEST(GradientRamp, EndsMiddleReverseShiftAndRotation) {
  // Red and blue rise while green falls, so the formulas also meet negative differences, where
  // integer division cuts toward zero. Entry 128 of the plain ramp has red 10 + 128 * 240 / 255 =
  // 130 and green 200 - 128 * 180 / 255 = 110.
  const TColor begin = RGB(10, 200, 40), end = RGB(250, 20, 130);  // TColor: red low
  const uint32_t a = 0x0AC828, b = 0xFA1482;                       // the same as 0x00RRGGBB
  struct Case {
    int shift, rotation;
    bool reverse;
    int index;
    // Takes one channel of the begin colour and the same channel of the end colour, and gives the
    // expected value at index. For rotation 50 and index 200, red is 10 + 55 * 240 / 128 = 113,
    // where 55 is the distance from the end, 255 - 200.
    std::function<int(int, int)> formula;
  } cases[] = {
      {0, 0, false, 0, [](int c1, int) { return c1; }},
      {0, 0, false, 255, [](int, int c2) { return c2; }},
      {0, 0, false, 128, [](int c1, int c2) { return c1 + 128 * (c2 - c1) / 255; }},
      {0, 0, true, 0, [](int, int c2) { return c2; }},
      {0, 0, true, 255, [](int c1, int) { return c1; }},
      // Shift 50 moves the first colour halfway (MulDiv rounds).
      {50, 0, false, 0,
       [](int c1, int c2) { return c1 + int(std::lround((c2 - c1) * 0.5 + ((c2 - c1) < 0 ? -1e-9 : 1e-9))); }},
      {-100, 0, false, 255, [](int c1, int) { return c1; }},
      {-100, 0, false, 0, [](int c1, int) { return c1; }},
      {100, 0, false, 0, [](int, int c2) { return c2; }},
      // Rotation 100: starts at the second colour, falls to the first at 255.
      {0, 100, false, 0, [](int, int c2) { return c2; }},
      {0, 100, false, 255, [](int c1, int) { return c1; }},
      {0, 100, false, 100, [](int c1, int c2) { return c1 + (255 - 100) * (c2 - c1) / 255; }},
      {0, -100, false, 0, [](int, int c2) { return c2; }},
      {0, -100, false, 255, [](int c1, int) { return c1; }},
      // Rotation 50: k = 128, n = 127; rises to the second colour at 127 and falls back.
      {0, 50, false, 60, [](int c1, int c2) { return c1 + 60 * (c2 - c1) / 127; }},
      {0, 50, false, 127, [](int c1, int c2) { return c1 + 128 * (c2 - c1) / 128; }},
      {0, 50, false, 200, [](int c1, int c2) { return c1 + 55 * (c2 - c1) / 128; }},
      {0, -50, false, 60, [](int c1, int c2) { return c2 - 60 * (c2 - c1) / 128; }},
      {0, -50, false, 200, [](int c1, int c2) { return c2 - 55 * (c2 - c1) / 127; }},
  };
  for (const Case& c : cases) {
    // A fresh gradient for each case, so no shift or rotation carries over from the one before.
    TGradient g;
    g.SetStyle(gsLinearV);
    g.SetColorBegin(begin);
    g.SetColorEnd(end);
    g.SetShift(c.shift);
    g.SetRotation(c.rotation);
    g.SetReverse(c.reverse);
    EXPECT_EQ(Entry(g.Colors(), c.index), Formula(a, b, c.formula))
        << "shift " << c.shift << " rotation " << c.rotation << " reverse " << c.reverse << " entry " << c.index;
    // gsLinearV: pixel x is entry x.
    EXPECT_EQ(PatternPixel(g.Pattern(), c.index, 5), Entry(g.Colors(), c.index));
  }
}

TEST(GradientRamp, ClampsRebuildsOnlyOnChangeAndResolvesSystemColours) {
  TGradient g;
  EXPECT_EQ(g.Style(), gsRadialC);
  // The constructor already builds once, so a pattern exists before any setter is called.
  EXPECT_EQ(g.BuildCount(), 1);
  g.SetShift(120);
  EXPECT_EQ(g.Shift(), 100);
  g.SetRotation(-120);
  EXPECT_EQ(g.Rotation(), -100);
  // The count is taken after the clamping, so the setters that follow repeat values already in
  // force: shift 100 is what 120 became, and white is still the initial begin colour.
  const int builds = g.BuildCount();
  g.SetStyle(gsRadialC);
  g.SetShift(100);
  g.SetColorBegin(clWhite);
  EXPECT_EQ(g.BuildCount(), builds);
  g.SetShift(0);
  g.SetRotation(0);
  g.SetColorBegin(clBtnFace);
  // With both ends equal the ramp is flat, so entry 77 stands for any other. The expected value
  // swaps red and blue, because TColor keeps red in the low byte.
  g.SetColorEnd(clBtnFace);
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(Entry(g.Colors(), 77), ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF));
  int invalidated = 0;
  g.OnInvalidate = [&] { ++invalidated; };
  g.SetReverse(true);
  EXPECT_EQ(invalidated, 1);
  // Loading defers the build to Loaded.
  TGradient loading;
  loading.BeginLoading();
  // Read after BeginLoading, so the constructor's own build is already counted and only later ones
  // show.
  const int before = loading.BuildCount();
  loading.SetStyle(gsDiamond);
  loading.SetColorEnd(clBlack);
  EXPECT_EQ(loading.BuildCount(), before);
  loading.Loaded();
  // Two deferred changes cost a single build. The width of 256 belongs to gsDiamond; the initial
  // gsRadialC would give 362.
  EXPECT_EQ(loading.BuildCount(), before + 1);
  EXPECT_EQ(loading.Pattern().Width(), 256);
}

TEST(GradientPattern, EveryStyleHasItsSizeAndSamplePixels) {
  // w and h are the expected pattern size, and the pixel at (x, y) must equal ramp entry index.
  // The radial samples can be checked as distances: in gsRadialTL (30, 40) is 50 from the corner,
  // and in gsRadialBR (177, 176) is 3 and 4 from (180, 180), which gives 5.
  struct Case {
    TGradientStyle style;
    int w, h;
    int x, y, index;
  } cases[] = {
      {gsRadialC, 362, 362, 180, 180, 0},      {gsRadialC, 362, 362, 181, 181, 0},
      {gsRadialC, 362, 362, 0, 0, 255},        {gsRadialC, 362, 362, 361, 361, 255},
      {gsRadialC, 362, 362, 100, 181, 80},     {gsRadialT, 362, 181, 181, 0, 0},
      {gsRadialT, 362, 181, 0, 180, 255},      {gsRadialB, 362, 181, 180, 180, 0},
      {gsRadialL, 181, 362, 0, 180, 0},        {gsRadialR, 181, 362, 180, 181, 0},
      {gsRadialTL, 181, 181, 30, 40, 50},      {gsRadialTR, 181, 181, 180, 0, 0},
      {gsRadialBL, 181, 181, 0, 180, 0},       {gsRadialBR, 181, 181, 177, 176, 5},
      {gsLinearH, 1, 256, 0, 77, 77},          {gsLinearV, 256, 10, 77, 9, 77},
      {gsReflectedH, 1, 512, 0, 0, 255},       {gsReflectedH, 1, 512, 0, 300, 44},
      {gsReflectedV, 512, 1, 256, 0, 0},       {gsDiagonalLF, 128, 129, 0, 128, 255},
      {gsDiagonalLF, 128, 129, 127, 0, 0},     {gsDiagonalLB, 128, 129, 127, 128, 255},
      {gsDiagonalRF, 256, 256, 10, 200, 190},  {gsDiagonalRB, 256, 256, 0, 0, 255},
      {gsArrowL, 129, 256, 0, 0, 255},         {gsArrowL, 129, 256, 10, 200, 190},
      {gsArrowR, 129, 256, 128, 127, 128},     {gsArrowR, 129, 256, 100, 150, 122},
      {gsArrowU, 256, 129, 0, 0, 255},         {gsArrowU, 256, 129, 200, 10, 190},
      {gsArrowD, 256, 129, 10, 100, 217},      {gsArrowD, 256, 129, 200, 100, 172},
      {gsDiamond, 256, 256, 0, 0, 255},        {gsDiamond, 256, 256, 255, 255, 255},
      {gsDiamond, 256, 256, 200, 10, 190},     {gsDiamond, 256, 256, 10, 200, 190},
      {gsButterfly, 256, 256, 0, 0, 128},      {gsButterfly, 256, 256, 128, 0, 255},
      {gsButterfly, 256, 256, 0, 128, 0},      {gsButterfly, 256, 256, 200, 150, 78},
      {gsRectangleul, 256, 256, 10, 200, 200}, {gsRectangleul, 256, 256, 255, 0, 255},
      {gsrectangleur, 256, 256, 255, 0, 0},    {gsrectanglell, 256, 256, 0, 255, 0},
      {gsrectanglelr, 256, 256, 255, 255, 0},  {gsrectanglelr, 256, 256, 0, 30, 255},
  };
  for (const Case& c : cases) {
    TGradient g;
    g.SetColorBegin(clBlack);
    g.SetColorEnd(RGB(255, 255, 255));
    g.SetStyle(c.style);
    // The size is asserted first, so a pattern of the wrong size ends the test before a sample is
    // read outside it.
    ASSERT_EQ(g.Pattern().Width(), c.w) << int(c.style);
    ASSERT_EQ(g.Pattern().Height(), c.h) << int(c.style);
    EXPECT_EQ(g.Pattern().PixelFormat(), pf24bit);
    EXPECT_EQ(PatternPixel(g.Pattern(), c.x, c.y), Entry(g.Colors(), c.index))
        << int(c.style) << " at " << c.x << "," << c.y;
    // Black to white: entry i is grey level i.
    EXPECT_EQ(PatternPixel(g.Pattern(), c.x, c.y) & 0xFF, uint32_t(c.index));
  }
}

TEST(GradientPattern, CustomRecoloursThePatternByItsLuminance) {
  TGradient g;
  g.SetColorBegin(RGB(255, 0, 0));
  g.SetColorEnd(RGB(0, 0, 255));
  g.SetStyle(gsLinearH);
  // Paint the 1 x 256 pattern black except one white pixel, then recolour.
  TBitmap& p = g.Pattern();
  // p refers to the gradient's own bitmap, so these writes change what gsCustom reads. They have
  // to come before the switch, which is when the recolouring happens.
  for (int y = 0; y < p.Height(); ++y) p.SetPixelValue(0, y, 0);
  p.SetPixelValue(0, 7, 0xFFFFFF);
  g.SetStyle(gsCustom);
  EXPECT_EQ(p.Width(), 1);
  EXPECT_EQ(p.Height(), 256);
  // Black has luminance 0 and so becomes the first entry, red.
  EXPECT_EQ(PatternPixel(p, 0, 0), Entry(g.Colors(), 0));
  // White: 0.21 + 0.71 + 0.08 of 255 lands on the last entry or, cut toward zero, the one before.
  EXPECT_TRUE(PatternPixel(p, 0, 7) == Entry(g.Colors(), 255) || PatternPixel(p, 0, 7) == Entry(g.Colors(), 254));
}

TEST(GradientControl, PaintsThePatternStretchedAndNothingWhileBusy) {
  TGradient g;
  g.SetColorBegin(clBlack);
  g.SetColorEnd(RGB(255, 255, 255));
  g.SetStyle(gsLinearV);
  TBitmap32 view(64, 8);
  // The blue byte here is 0x56 = 86, which meets neither bound below, so the checks fail if Paint
  // leaves the view untouched.
  view.Clear(0xFF123456);
  TBitmap32Target target(view);
  TCanvas canvas(target);
  // A repaint asked for while the pattern is being built draws nothing.
  bool paintedWhileBusy = false;
  // The handler only records whether the gradient is still busy when it reports a change; by then
  // the build has to be finished.
  g.OnInvalidate = [&] {
    if (g.Busy()) paintedWhileBusy = true;
  };
  // Two real changes, each calling the handler. The second restores gsLinearV, which the
  // left-to-right checks below depend on.
  g.SetStyle(gsLinearH);
  g.SetStyle(gsLinearV);
  EXPECT_FALSE(paintedWhileBusy);
  g.Paint(canvas, {0, 0, 64, 8});
  // 256 columns shrink to 64, so each view pixel covers four entries: 0 to 3 at the left end and
  // 252 to 255 at the right. The bounds leave room for however the stretch picks or mixes them.
  EXPECT_LE(view.Pixel(0, 3) & 0xFF, 4u);
  EXPECT_GE(view.Pixel(63, 3) & 0xFF, 250u);
  EXPECT_LT(view.Pixel(20, 3) & 0xFF, view.Pixel(40, 3) & 0xFF);
}
