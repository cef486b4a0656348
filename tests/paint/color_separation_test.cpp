// Channel separation: the kinds on the colours the description names, and the colour-model
// routines against their formulas.

#include "paint/color_separation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/pixels.h"

namespace {

// Runs the channel separation on one-pixel images and holds the colour-model conversions to
// formulas spelled out in the test. SeparateOne sends a colour through MakeColorSeparation and
// hands back the resulting pixel, which the first test compares with a table of expected triples.
// The second test sweeps a grid of colours through RgbToHsv and RgbToCmyk, feeds the CMYK result
// back through CmykToTriple, and then sweeps HsvToTriple separately, past the end of the hue
// circle.
TRGBTriple Rgb(int r, int g, int b) {
  TRGBTriple t;
  MakeTriple(r, g, b, t);
  return t;
}

// A 24-bit scan line stores blue first, so bytes 2, 1 and 0 are read back as red, green and blue.
// The format check matters because that read assumes three bytes per pixel.
TRGBTriple SeparateOne(int kind, bool inColor, TColor32 color, bool negative = false) {
  TBitmap src(1, 1, pf24bit);
  src.SetPixelColor(0, 0, color);
  const auto out = MakeColorSeparation(uint8_t(kind), inColor, negative, src);
  EXPECT_EQ(out->PixelFormat(), pf24bit);
  const uint8_t* p = out->ScanLine(0);
  return Rgb(p[2], p[1], p[0]);
}

TEST(ColorSeparation, NamedColours) {
  struct Case {
    TColor32 color;
    int kind;
    bool inColor;
    TRGBTriple want;
  };
  const TColor32 white = 0xFFFFFFFFu, black = 0xFF000000u, red = 0xFFFF0000u, grey = 0xFF808080u;
  // 0xFF102030 has the distinct channels 16, 32 and 48, so a mixed-up channel shows at once: kind
  // 2 in colour keeps the 32 in green, kind 3 without colour spreads the 48 over all three.
  const Case cases[] = {
      {white, 1, true, Rgb(255, 0, 0)},
      {white, 10, false, Rgb(0, 0, 0)},
      {white, 13, false, Rgb(0, 0, 0)},
      {white, 23, true, Rgb(255, 255, 255)},
      {black, 10, false, Rgb(0, 0, 0)},
      {black, 11, false, Rgb(0, 0, 0)},
      {black, 12, false, Rgb(0, 0, 0)},
      {black, 13, false, Rgb(255, 255, 255)},
      {black, 22, true, Rgb(255, 255, 255)},
      {red, 4, true, Rgb(255, 0, 0)},
      {red, 19, true, Rgb(255, 0, 0)},
      {red, 20, true, Rgb(255, 255, 0)},
      {red, 16, true, Rgb(0, 0, 0)},
      {grey, 23, true, Rgb(128, 128, 128)},
      {grey, 25, true, Rgb(0, 0, 0)},
      {grey, 24, true, Rgb(128, 64, 64)},
      {grey, 1, false, Rgb(128, 128, 128)},
      {0xFF102030u, 2, true, Rgb(0, 32, 0)},
      {0xFF102030u, 3, false, Rgb(48, 48, 48)},
      {0xFF102030u, 17, true, Rgb(16, 0, 48)},
      {0xFF102030u, 18, true, Rgb(16, 32, 0)},
      {0xFF102030u, 7, true, Rgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    const TRGBTriple got = SeparateOne(c.kind, c.inColor, c.color);
    EXPECT_EQ(got, c.want) << "kind " << c.kind << " colour " << std::hex << c.color << " got " << int(got.Red) << ","
                           << int(got.Green) << "," << int(got.Blue);
  }
  EXPECT_EQ(SeparateOne(1, true, white, true), Rgb(0, 255, 255)) << "negative complements the result";
}

// MulDiv as the description has it: rounded.
int RoundedMulDiv(int a, int b, int c) { return int(std::lround(double(a) * b / c)); }

TEST(ColorSeparation, ColourModelsMatchTheirFormulas) {
  // The steps 15, 17 and 51 all divide 255, so both ends of each channel are hit.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 51) {
        const TColor32 color = MakeColor32(uint8_t(r), uint8_t(g), uint8_t(b));
        int h = 0, s = 0, v = 0;
        RgbToHsv(color, h, s, v);
        const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
        int wh = 0, ws = mx == 0 ? 0 : RoundedMulDiv(mx - mn, 255, mx);
        // Greys have mx equal to mn, so this test also keeps the hue formula from dividing by
        // zero; their hue stays 0.
        if (ws != 0) {
          wh = r == mx   ? RoundedMulDiv(g - b, 60, mx - mn)
               : g == mx ? RoundedMulDiv(b - r, 60, mx - mn) + 120
                         : RoundedMulDiv(r - g, 60, mx - mn) + 240;
          // A negative hue can come from the red branch alone: (255, 0, 51) gives -51 * 60 / 255 =
          // -12, which wraps to 348.
          if (wh < 0) wh += 360;
        }
        ASSERT_EQ(v, mx);
        ASSERT_EQ(s, ws);
        ASSERT_EQ(h, wh) << r << "," << g << "," << b;
        int c = 0, m = 0, y = 0, k = 0;
        RgbToCmyk(color, c, m, y, k);
        // Black is the smallest complement, so at least one other plate ends at 0: (30, 170, 51)
        // has complements 225, 85, 204, giving k = 85 and plates 140, 0, 119.
        const int wk = std::min({255 - r, 255 - g, 255 - b});
        ASSERT_EQ(k, wk);
        ASSERT_EQ(c, 255 - r - wk);
        ASSERT_EQ(m, 255 - g - wk);
        ASSERT_EQ(y, 255 - b - wk);
        TRGBTriple t;
        CmykToTriple(c, m, y, k, t);
        ASSERT_EQ(t, Rgb(r, g, b)) << "the plates add back up";
      }
  // Steps of 7 go from 357 to 364 and miss 360, which is why 360 and 361 are checked by hand after
  // the loop.
  for (int h = 0; h <= 400; h += 7)
    for (int s : {0, 1, 128, 255})
      for (int v : {0, 77, 255}) {
        TRGBTriple t;
        HsvToTriple(h, s, v, t);
        TRGBTriple want = Rgb(v, v, v);
        if (s != 0) {
          const int hh = h == 360 ? 0 : h, f = hh % 60, i = hh / 60;
          // 15300 is 255 * 60, and the divisions truncate. For h = 35, s = 128, v = 255 this gives
          // p = 127, q = 181, tt = 202, so sector 0 expects (255, 202, 127).
          const int p = v - s * v / 255, q = v - s * v * f / 15300, tt = v - s * v * (60 - f) / 15300;
          const TRGBTriple sectors[6] = {Rgb(v, tt, p), Rgb(q, v, p),  Rgb(p, v, tt),
                                         Rgb(p, q, v),  Rgb(tt, p, v), Rgb(v, p, q)};
          want = i < 6 ? sectors[i] : Rgb(0, 0, 0);
        }
        ASSERT_EQ(t, want) << h << " " << s << " " << v;
      }
  TRGBTriple t;
  HsvToTriple(360, 255, 255, t);
  EXPECT_EQ(t, Rgb(255, 0, 0)) << "360 counts as 0";
  HsvToTriple(361, 255, 255, t);
  EXPECT_EQ(t, Rgb(0, 0, 0)) << "sector 6 is black";
}

}  // namespace
