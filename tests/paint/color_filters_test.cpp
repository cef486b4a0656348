// The point operations against their formulas, written out again here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/pixels.h"
#include "platform/random.h"

namespace {

// A 16 x 16 image holding a spread of colours and alphas, including black, white, the
// primaries and transparent pixels.
TBitmap32 Sampler() {
  TBitmap32 b(16, 16);
  // Steps of 17 spread 0 to 15 over the full 0 to 255 for red and green. Blue wraps past 255, and
  // alpha x * y is 0 along the first row and column.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      b.SetPixel(x, y, MakeColor32(uint8_t(x * 17), uint8_t(y * 17), uint8_t((x * 7 + y * 13) & 255), uint8_t(x * y)));
  // Has to follow the loops, which would otherwise overwrite these special colours.
  b.SetPixel(0, 0, 0x00000000u);
  b.SetPixel(1, 0, 0xFFFFFFFFu);
  b.SetPixel(2, 0, 0xFFFF0000u);
  b.SetPixel(3, 0, 0x8000FF00u);
  b.SetPixel(4, 0, 0x000000FFu);
  return b;
}

int Clamp(long long v) { return int(std::clamp<long long>(v, 0, 255)); }

// Runs filter on a copy of Sampler() and checks every pixel against expect(source pixel).
void ExpectEachPixel(const std::function<void(TBitmap32& dst, const TBitmap32& src)>& filter,
                     const std::function<TColor32(TColor32)>& expect) {
  // dst starts as a copy, so filters that work in place and filters that read src can share this
  // check. src stays unchanged and supplies the input of the formula. A mismatch ends this
  // function but not the caller's loop over its cases.
  const TBitmap32 src = Sampler();
  TBitmap32 dst(src);
  filter(dst, src);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(dst.Pixel(x, y), expect(src.Pixel(x, y))) << x << "," << y << " from " << std::hex << src.Pixel(x, y);
}

// Leaves alpha at 255, which is what the filters checked with it must write whatever the source
// alpha was. The casts would wrap values outside 0 to 255, so clamp before calling.
TColor32 Rgb(int r, int g, int b) { return MakeColor32(uint8_t(r), uint8_t(g), uint8_t(b)); }

TEST(ColorFilters, AdjustBrightnessAddsToTheChosenChannels) {
  struct Case {
    int amount;
    bool r, g, b;
  };
  // Amounts of -255 and 255 drive a chosen channel fully to 0 or 255. A channel that is not chosen
  // keeps its value, but alpha becomes 255 even with amount 0.
  for (const Case& c : {Case{0, true, true, true}, Case{10, true, true, true}, Case{-255, true, false, false},
                        Case{255, false, true, false}, Case{-40, false, false, true}, Case{77, true, false, true}})
    ExpectEachPixel([&](TBitmap32& d, const TBitmap32& s) { d.AdjustBrightness(s, c.amount, c.r, c.g, c.b); },
                    [&](TColor32 p) {
                      return Rgb(c.r ? Clamp(RedOf(p) + c.amount) : RedOf(p),
                                 c.g ? Clamp(GreenOf(p) + c.amount) : GreenOf(p),
                                 c.b ? Clamp(BlueOf(p) + c.amount) : BlueOf(p));
                    });
}

TEST(ColorFilters, GammaCorrectFollowsOffsetsContrastTableAndBrightness) {
  struct Case {
    int r, g, b, contrast, brightness;
  };
  // All zero, the dialog's photo presets and the extremes.
  const std::vector<Case> cases = {{0, 0, 0, 0, 0},         {0, 0, 0, 50, -50},     {0, 0, 0, -50, -60},
                                   {0, 0, 0, -150, -60},    {0, 20, 20, 0, 0},      {20, 0, 20, 0, 0},
                                   {255, 0, 128, 255, 255}, {0, 255, 0, -255, -255}};
  for (const Case& c : cases) {
    // Pushes values away from the middle for a positive contrast and towards it for a negative
    // one. With contrast 50, 28 becomes 28 - 5000 / 256 = 28 - 19 = 9. 127 and 128 stay put, since
    // their product is below 256 and divides to 0.
    auto table = [&](int v) {
      return v <= 126 ? Clamp(v - (c.contrast * (128 - v)) / 256) : Clamp(v + (std::abs(128 - v) * c.contrast) / 256);
    };
    // The order is offset, table, brightness, with a clamp after each: 250 with offset 20 enters
    // the table as 255 and not as 270.
    auto ch = [&](int v, int off) { return Clamp(table(Clamp(v + off)) + c.brightness); };
    ExpectEachPixel(
        [&](TBitmap32& d, const TBitmap32& s) { d.GammaCorrect(s, c.r, c.g, c.b, c.contrast, c.brightness); },
        [&](TColor32 p) { return Rgb(ch(RedOf(p), c.r), ch(GreenOf(p), c.g), ch(BlueOf(p), c.b)); });
  }
  // Division toward zero: contrast -50 at v = 0 is 0 + 25 (6400 / 256 = 25), at v = 1 is
  // 1 + 24 (6350 / 256 = 24.8 cut to 24).
  TBitmap32 d(2, 1), s(2, 1);
  s.SetPixel(0, 0, Rgb(0, 0, 0));
  s.SetPixel(1, 0, Rgb(1, 1, 1));
  d.GammaCorrect(s, 0, 0, 0, -50, 0);
  EXPECT_EQ(d.Pixel(0, 0), Rgb(25, 25, 25));
  EXPECT_EQ(d.Pixel(1, 0), Rgb(25, 25, 25));
}

TEST(ColorFilters, InPlaceOperationsMatchTheirFormulas) {
  // The threshold itself is flipped: with t = 125, 125 becomes 130 while 124 stays. t = 300 flips
  // nothing, and t = 0 flips even 0 to 255.
  auto flip = [](int v, int t) { return v >= t ? 255 - v : v; };
  for (int mask : {0, 255, 205, 0xF0, 0x0F}) {
    ExpectEachPixel([&](TBitmap32& d, const TBitmap32&) { d.Posterize(uint8_t(mask)); },
                    [&](TColor32 p) { return Rgb(RedOf(p) & mask, GreenOf(p) & mask, BlueOf(p) & mask); });
  }
  for (int t : {1, 125, 255, 300, 0}) {
    ExpectEachPixel([&](TBitmap32& d, const TBitmap32&) { d.Solarize(t); },
                    [&](TColor32 p) { return Rgb(flip(RedOf(p), t), flip(GreenOf(p), t), flip(BlueOf(p), t)); });
  }
  // Noise of amount 0 leaves the colours alone in both modes but still makes the pixel opaque.
  ExpectEachPixel([&](TBitmap32& d, const TBitmap32&) { d.AddNoise(0, false); },
                  [&](TColor32 p) { return p | 0xFF000000u; });
  ExpectEachPixel([&](TBitmap32& d, const TBitmap32&) { d.AddNoise(0, true); },
                  [&](TColor32 p) { return p | 0xFF000000u; });
  for (TColor32 tint : {0xFFFF8000u, 0x00123456u, 0xFFFFFFFFu}) {
    ExpectEachPixel([&](TBitmap32& d, const TBitmap32&) { d.Tint(tint); },
                    [&](TColor32 p) {
                      // The largest channel serves as brightness and scales the tint. For a
                      // largest channel of 17 and the tint's green of 128, 128 * 17 / 255 = 8.53
                      // rounds to 9. The tint's own alpha has no effect, and the pixel keeps its
                      // alpha.
                      const double k = std::max({RedOf(p), GreenOf(p), BlueOf(p)}) / 255.0;
                      auto r = [&](int v) { return int(std::nearbyint(v * k)); };
                      return MakeColor32(uint8_t(r(RedOf(tint))), uint8_t(r(GreenOf(tint))), uint8_t(r(BlueOf(tint))),
                                         AlphaOf(p));
                    });
  }
}

TEST(ColorFilters, EdgeCases) {
  TBitmap32 b(2, 1);
  b.SetPixel(0, 0, 0x00000000u);
  b.SetPixel(1, 0, 0x80FFFFFFu);
  b.Tint(0xFF123456u);
  EXPECT_EQ(b.Pixel(0, 0), 0x00000000u) << "black stays black, alpha kept";
  EXPECT_EQ(b.Pixel(1, 0), 0x80123456u) << "white becomes the tint colour";
  // Goes on from the tinted pixels: 0x12, 0x34 and 0x56 reach the threshold 1 and become 0xED,
  // 0xCB and 0xA9.
  b.Solarize(1);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u) << "zero channels stay, alpha 255";
  EXPECT_EQ(b.Pixel(1, 0), 0xFFEDCBA9u);
  b.Posterize(0);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF000000u);
}

// Reference HSL round trip, written from the formulas.
double HueToRgb(double m1, double m2, double h) {
  // h counts in full turns and comes in as 0 to 1 shifted by at most a third, so one step up or
  // down brings it back into range.
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  // Climbs from m1 to m2 over the first sixth, holds m2 up to one half, falls back by two thirds
  // and stays at m1. With m1 = 0 and m2 = 1, h = 1/12 gives 0.5.
  if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
  if (2 * h < 1) return m2;
  if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

TColor32 HueSat(TColor32 p, int hue, int sat, int light, int channel) {
  const double r = RedOf(p) / 255.0, g = GreenOf(p) / 255.0, b = BlueOf(p) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), l = (mx + mn) / 2;
  double h = 0, s = 0;
  // Greys keep hue and saturation 0. The divisions below would be 0 / 0 for them.
  if (mx != mn) {
    const double d = mx - mn;
    s = l >= 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // The largest channel picks the third of the circle, and the other two give the place in it.
    // For (204, 0, 255) that is 0.8 + 4 = 4.8, and divided by 6 a hue of 0.8. Reds with more blue
    // than green come out negative and are moved up by a turn.
    h = mx == r ? (g - b) / d : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
    h /= 6;
    if (h < 0) h += 1;
  }
  // The sums are cut off at 0 and 1, the hue as well: 0.8 plus half a turn is 1.0 and not 0.3.
  const double H = std::clamp(hue / 360.0 + h, 0.0, 1.0), S = std::clamp(sat / 100.0 + s, 0.0, 1.0),
               L = std::clamp(light / 100.0 + l, 0.0, 1.0);
  double out[3] = {L, L, L};
  if (S != 0) {
    const double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S, m1 = 2 * L - m2;
    out[0] = HueToRgb(m1, m2, H + 1.0 / 3);
    out[1] = HueToRgb(m1, m2, H);
    out[2] = HueToRgb(m1, m2, H - 1.0 / 3);
  }
  int c[3] = {RedOf(p), GreenOf(p), BlueOf(p)};
  // Only the chosen channel takes the new colour, the other two keep the source's, and channel -1
  // changes none. The fraction is cut off, not rounded.
  if (channel >= 0) c[channel] = Clamp((long long)std::trunc(out[channel] * 255));
  return Rgb(c[0], c[1], c[2]);
}

TEST(ColorFilters, AdjustHueSaturationMatchesTheHslFormulas) {
  struct Case {
    int hue, sat, light, channel;
  };
  for (const Case& c : {Case{0, 0, 0, -1}, Case{180, 0, 0, 0}, Case{180, 0, 0, 1}, Case{-90, 40, -20, 2},
                        Case{45, 100, 100, 1}, Case{-180, -100, -100, 0}, Case{30, 50, 0, 0}})
    ExpectEachPixel(
        [&](TBitmap32& d, const TBitmap32& s) { d.AdjustHueSaturation(s, c.hue, c.sat, c.light, c.channel); },
        [&](TColor32 p) { return HueSat(p, c.hue, c.sat, c.light, c.channel); });

  // Hue 180 turns pure red to cyan; a hue of 0.8 (magenta-blue) saturates at red instead of
  // wrapping round to green.
  TBitmap32 s(2, 1), d(2, 1);
  s.SetPixel(0, 0, Rgb(255, 0, 0));
  s.SetPixel(1, 0, Rgb(204, 0, 255));
  for (int ch = 0; ch < 3; ++ch) {
    d.AdjustHueSaturation(s, 180, 0, 0, ch);
    const int cyan[3] = {0, 255, 255};
    // The shift is 16, 8 or 0 for red, green or blue. One step of tolerance allows for a product
    // just below 255 being cut to 254.
    EXPECT_NEAR((d.Pixel(0, 0) >> (16 - 8 * ch)) & 255, cyan[ch], 1) << ch;
  }
  d.AdjustHueSaturation(s, 180, 0, 0, 1);
  EXPECT_EQ(d.Pixel(1, 0), Rgb(204, 0, 255)) << "green stays 0: the hue is red, not a wrapped 0.3";
  // A positive saturation on channel 0 touches only red.
  s.SetPixel(0, 0, Rgb(100, 120, 140));
  // Red falls from 100 to about 40, while green 120 and blue 140 stay as 0x78 and 0x8C.
  d.AdjustHueSaturation(s, 0, 50, 0, 0);
  EXPECT_NE(RedOf(d.Pixel(0, 0)), 100);
  EXPECT_EQ(d.Pixel(0, 0) & 0xFFFF, 0x788Cu);
}

TEST(ColorFilters, AddNoiseDrawsCenteredNumbersFromTheSharedGenerator) {
  const TBitmap32 src = Sampler();
  for (bool gray : {false, true}) {
    const TColor32 amounts = 0x00301A07u;  // red 48, green 26, blue 7
    ProgramRandom().SetSeed(1234);
    TBitmap32 d(src);
    d.AddNoise(amounts, gray);
    // Started from the same seed as the shared generator, so both yield the same numbers as long
    // as they are asked in the same order.
    RandomGenerator ref(1234);
    // Half the amount is taken off to centre the noise: 24 for 48, 13 for 26 and 3 for 7. An
    // amount of 0 draws no number at all.
    auto centered = [&](int n) { return n == 0 ? 0 : ref.Next(n) - n / 2; };
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const TColor32 p = src.Pixel(x, y);
        int n[3];
        if (gray) {
          // Grey noise draws one number per pixel from red's amount and adds it to the three
          // channels.
          n[0] = n[1] = n[2] = centered(48);
        } else {
          // Red, green, blue, pixel by pixel along the rows: drawing in another order would hand
          // the numbers to other channels.
          n[0] = centered(48);
          n[1] = centered(26);
          n[2] = centered(7);
        }
        ASSERT_EQ(d.Pixel(x, y), Rgb(Clamp(RedOf(p) + n[0]), Clamp(GreenOf(p) + n[1]), Clamp(BlueOf(p) + n[2])));
      }
    // Not reseeded: the shared generator ran on exactly as far as the reference.
    EXPECT_EQ(ProgramRandom().Seed(), ref.Seed());
  }
}

}  // namespace
