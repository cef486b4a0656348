// Spotlight, bump lighting and glare against their formulas written out here, with the
// program generator's seed fixed so a glare repeats.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Doubling spreads the draw over all 32 bits, so alpha varies too and a lost alpha shows up.
// Adding 1 makes every value odd, so blue, the low byte, is never zero.
TBitmap32 Noise(int w, int h, uint32_t seed) {
  RandomGenerator rng(seed);
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor32(rng.Next(0x7FFFFFFF)) * 2u + 1u);
  return b;
}

// A cone around (128, 128): the centre gives 256, cut to 255, (192, 128) gives 128, and from a
// distance of 128 outwards it is 0.
int Falloff(int a, int b) {
  const double r = std::hypot((a - 128) / 128.0, (b - 128) / 128.0);
  return r >= 1 ? 0 : std::min(255, int(std::trunc(256 * (1 - r))));
}

// Width and height are the distances over which the light fades, not the size of the area painted,
// which is rect; strength is a percentage.
struct Light {
  int x, y, width, height, strength;
  TRect rect;  // inclusive
  TColor32 color;
  bool flat;
};

// Works from img throughout and writes only to out, so a neighbour already lit cannot change the
// slope of the next pixel. Pixels outside the rectangle stay as copied.
TBitmap32 ReferenceLighting(const TBitmap32& img, const Light& L) {
  TBitmap32 out = img;
  const TRect& q = L.rect;
  // A flat light sees a constant height, so both slopes come out 0 and only the distance from the
  // light counts.
  auto height = [&](int x, int y) {
    const TColor32 c = img.Pixel(x, y);
    return L.flat ? 255 : (30 * RedOf(c) + 59 * GreenOf(c) + 11 * BlueOf(c)) / 100;
  };
  const double k = L.strength / 100.0;
  const double lc[3] = {RedOf(L.color) / 255.0, GreenOf(L.color) / 255.0, BlueOf(L.color) / 255.0};
  for (int y = q.Top; y <= q.Bottom; ++y)
    for (int x = q.Left; x <= q.Right; ++x) {
      // Neighbours are held inside the rectangle, so on its border the slope is a one-sided
      // difference and pixels beyond it have no influence.
      const int gx = height(std::min(x + 1, q.Right), y) - height(std::max(x - 1, q.Left), y);
      const int gy = height(x, std::min(y + 1, q.Bottom)) - height(x, std::max(y - 1, q.Top));
      // An offset of one full width maps to 128. A width of zero or less divides by 128 instead,
      // so offsets under 128 truncate to 0 and the light does not fade along that axis.
      const int w = int(Trunc(L.width <= 0 ? (x - L.x) / 128.0 : double(x - L.x) / L.width * 128));
      const int v = int(Trunc(L.height <= 0 ? (y - L.y) / 128.0 : double(y - L.y) / L.height * 128));
      // The clamp makes the two sides differ. For a flat light on its own row, one width to the
      // right gives index 0 and falloff 0, while one width to the left gives 256, cut to 255, and
      // falloff 2.
      const double f = Falloff(ClampByte(gx - w + 128), ClampByte(gy - v + 128));
      const TColor32 c = img.Pixel(x, y);
      const int ch[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
      int o[3];
      for (int i = 0; i < 3; ++i) {
        // Flat light is added on top of the picture. Bump light mixes: at strength 60, a channel
        // of 100 under white light with falloff 128 becomes 60 + 51.2, so 111. In bump mode the
        // light's own pixel takes the pure light colour.
        if (L.flat)
          o[i] = ClampByte(int(Round(k * f + ch[i] + lc[i] * f)));
        else if (x == L.x && y == L.y)
          o[i] = int(std::lround(lc[i] * 255));
        else
          o[i] = ClampByte(int(Round(k * ch[i] + lc[i] * (100 - L.strength) / 100.0 * f)));
      }
      out.SetPixel(x, y, MakeColor32(uint8_t(o[0]), uint8_t(o[1]), uint8_t(o[2]), AlphaOf(c)));
    }
  return out;
}

TEST(ApplyLightingTest, FlatAndBumpFollowTheFormula) {
  const TBitmap32 img = Noise(40, 30, 3);
  // The last case has a zero width, a negative height and an inner rectangle, so it also checks
  // that pixels outside the rectangle are left alone.
  const Light cases[] = {
      {20, 15, 20, 15, 0, {0, 0, 39, 29}, 0xFFFFFFFF, true},
      {5, 25, 30, 10, 40, {0, 0, 39, 29}, 0xFF80C020, true},
      {20, 15, 40, 30, 1, {0, 0, 39, 29}, 0xFFFFFFFF, false},
      {10, 10, 0, -3, 60, {3, 4, 30, 20}, 0xFF3366FF, false},
  };
  for (const Light& L : cases) {
    TBitmap32 out = img, scratch;
    out.ApplyLighting(scratch, L.x, L.y, L.width, L.height, L.strength, L.rect.Left, L.rect.Top, L.rect.Right,
                      L.rect.Bottom, L.color, L.flat);
    const TBitmap32 expected = ReferenceLighting(img, L);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(out.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y << " flat " << L.flat;
  }
}

TEST(ApplyLightingTest, EdgeCases) {
  const TBitmap32 img = Noise(30, 20, 4);
  TBitmap32 scratch;
  // A black flat light of strength 0 adds nothing.
  TBitmap32 dark = img;
  // Colour and strength are both 0, so both added terms vanish whatever the falloff.
  dark.ApplyLighting(scratch, 10, 10, 12, 8, 0, 0, 0, 29, 19, 0xFF000000, true);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(dark.Pixel(x, y), img.Pixel(x, y));
  // A white flat light whitens its own pixel; LightWidth away on its row nothing changes.
  TBitmap32 spot = img;
  spot.ApplyLighting(scratch, 10, 10, 12, 8, 0, 0, 0, 29, 19, 0xFFFFFFFF, true);
  EXPECT_EQ(spot.Pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(spot.Pixel(10, 10) >> 24, img.Pixel(10, 10) >> 24);
  // Column 22 is 12 to the right of the light, exactly one LightWidth, where the falloff reaches
  // 0.
  EXPECT_EQ(spot.Pixel(22, 10), img.Pixel(22, 10));
  // Bump at full strength keeps everything but the light's own pixel.
  TBitmap32 bump = img;
  // At strength 100 the light's share is (100 - 100) / 100, so each channel is multiplied by 1 and
  // nothing is added.
  bump.ApplyLighting(scratch, 7, 9, 30, 20, 100, 0, 0, 29, 19, 0xFF102030, false);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(bump.Pixel(x, y), (x == 7 && y == 9) ? (img.Pixel(7, 9) & 0xFF000000u) | 0x102030u : img.Pixel(x, y));
  // A rectangle reaching past the image is cut to it.
  TBitmap32 wide = img;
  wide.ApplyLighting(scratch, 5, 5, 10, 10, 20, -10, -10, 100, 100, 0xFFFFFFFF, false);
  EXPECT_NE(wide.Pixel(5, 6), img.Pixel(5, 6));
}

// The glare written out, drawing the rays from the same generator the filter uses.
TBitmap32 ReferenceGlare(const TBitmap32& src, TColor32 color, int cx, int cy, int radius, int n, int spread,
                         uint32_t programSeed) {
  RandomGenerator program(programSeed);
  // One draw from the program generator seeds a private one, and all rays come from that. The
  // draws below must keep their order, six for the strength and then one for the hue, or the rays
  // no longer match.
  RandomGenerator rng(uint32_t(program.Next(2147483647)));
  auto uniform = [&] { return rng.Next(2147483647) / 2147483647.0; };
  const double r = RedOf(color) / 255.0, g = GreenOf(color) / 255.0, b = BlueOf(color) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), l = (mx + mn) / 2;
  double hue = 0, sat = 0;
  if (mx > mn) {
    sat = l <= 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (2 - mx - mn);
    hue = mx == r ? (g - b) / (mx - mn) : mx == g ? 2 + (b - r) / (mx - mn) : 4 + (r - g) / (mx - mn);
    hue /= 6;
    if (hue < 0) hue += 1;
  }
  std::vector<double> s(n);
  std::vector<std::array<int, 3>> c(n);
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    // The mean of six draws gathers around 0.5, so very strong or very weak rays are rare.
    for (int j = 0; j < 6; ++j) sum += uniform();
    s[i] = sum / 6;
    // Hue is measured in whole turns and wanders from ray to ray. A spread of 32 moves it by at
    // most 16 degrees either way, and at 360 the step is half a turn, so one correction brings it
    // back into range.
    hue += (uniform() - 0.5) * spread / 360.0;
    if (hue < 0) hue += 1;
    if (hue > 1) hue -= 1;
    const double v = l <= 0.5 ? l * (1 + sat) : l + sat - l * sat;
    // Black skips the division by v further down. The seven draws are already taken, so later rays
    // are unaffected.
    if (v <= 0) {
      c[i] = {0, 0, 0};
      continue;
    }
    // A hue of exactly 1 passes the wrap above and would give sextant 6, past the end of the
    // table.
    const double m = 2 * l - v, h6 = 6 * (hue == 1 ? 0 : hue);
    const int sextant = int(h6);
    const double f = h6 - sextant, p = v * ((v - m) / v) * f;
    const double table[6][3] = {{v, m + p, m}, {v - p, v, m}, {m, v, m + p},
                                {m, v - p, v}, {m + p, m, v}, {v, m, v - p}};
    for (int k = 0; k < 3; ++k) c[i][k] = int(std::trunc(table[sextant][k] * 255));
  }
  const double R = std::max(6, radius);
  TBitmap32 out(src.Width(), src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const double dx = (x - cx) / R, dy = (y - cy) / R;
      // The angle is measured from straight down, as dx comes first. The 0.51 keeps the value
      // positive, so the remainder is a valid index: with 64 rays, straight down gives 32.64,
      // which is ray 32 mixed with 64% of ray 33.
      const double a = (std::atan2(dx, dy) / (2 * std::numbers::pi) + 0.51) * n;
      const int i0 = int(std::floor(a)) % n, i1 = (i0 + 1) % n;
      const double f = a - std::floor(a);
      const double sv = std::pow((1 - f) * s[i0] + f * s[i1], 2);
      // L is 900 at the centre and falls to 1 at about 0.9 of the radius. Inside that the ray
      // colour is multiplied by L; outside, it is blended over the source with weight t.
      const double L = 0.9 / (std::hypot(dx, dy) + 0.001), t = std::min(L, 1.0), glow = std::min(sv * L, 1.0);
      const TColor32 under = src.Pixel(x, y);
      const int u[3] = {RedOf(under), GreenOf(under), BlueOf(under)};
      int o[3];
      for (int k = 0; k < 3; ++k) {
        const double ray = (1 - f) * c[i0][k] + f * c[i1][k];
        const int base = L > 1 ? ClampByte(int(std::trunc(ray * L))) : int(std::trunc((1 - t) * u[k] + t * ray));
        // The glow adds the same amount to all three channels, pulling strong rays towards white.
        o[k] = ClampByte(int(std::trunc(glow * 255 + base)));
      }
      out.SetPixel(x, y, MakeColor32(uint8_t(o[0]), uint8_t(o[1]), uint8_t(o[2])));
    }
  return out;
}

TEST(DrawGlareTest, FollowsTheFormulaWithAFixedSeed) {
  const TBitmap32 src = Noise(48, 36, 5);
  struct Case {
    TColor32 color;
    int cx, cy, radius, rays, spread;
  };
  const Case cases[] = {
      {0xFFFFC040, 24, 18, 20, 64, 32}, {0xFF808080, 5, 30, 0, 7, 360}, {0xFF2040FF, 40, 2, 60, 1, 0}};
  for (const Case& c : cases) {
    // Seeded anew for each case because DrawGlare advances the program generator.
    ProgramRandom().SetSeed(777);
    TBitmap32 out(48, 36);
    out.DrawGlare(src, c.color, c.cx, c.cy, c.radius, c.rays, c.spread);
    const TBitmap32 expected = ReferenceGlare(src, c.color, c.cx, c.cy, c.radius, c.rays, c.spread, 777);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 48; ++x) ASSERT_EQ(out.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
  }
}

TEST(DrawGlareTest, SeedRepeatsRadiusZeroIsSixAndTheCentreSaturates) {
  const TBitmap32 src = Noise(30, 30, 6);
  auto glare = [&](uint32_t seed, int radius) {
    ProgramRandom().SetSeed(seed);
    TBitmap32 out(30, 30);
    out.DrawGlare(src, 0xFF4080FF, 15, 15, radius, 64, 32);
    return out;
  };
  const TBitmap32 a = glare(9, 0), b = glare(9, 0), six = glare(9, 6), other = glare(10, 0);
  bool differs = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
      ASSERT_EQ(a.Pixel(x, y), six.Pixel(x, y));
      differs |= a.Pixel(x, y) != other.Pixel(x, y);
    }
  EXPECT_TRUE(differs) << "another seed draws other rays";
  // At the centre the rays are taken about 900 times: every channel with colour saturates.
  EXPECT_EQ(a.Pixel(15, 15), 0xFFFFFFFFu);
}

TEST(DrawGlareTest, TakesOneDrawFromTheProgramGenerator) {
  const TBitmap32 src = Noise(10, 10, 7);
  ProgramRandom().SetSeed(123);
  TBitmap32 out(10, 10);
  out.DrawGlare(src, 0xFFFFFFFF, 5, 5, 10, 64, 32);
  RandomGenerator expected(123);
  expected.Next(2147483647);
  // The seeds agree only if the 64 rays took nothing more from the program generator.
  EXPECT_EQ(ProgramRandom().Seed(), expected.Seed());
  // No rays, or a source of another size, draws nothing.
  TBitmap32 none = src;
  // The target starts as a copy of the source, so any painting would show as a difference.
  none.DrawGlare(src, 0xFFFFFFFF, 5, 5, 10, 0, 32);
  none.DrawGlare(TBitmap32(3, 3), 0xFFFFFFFF, 5, 5, 10, 64, 32);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(none.Pixel(x, y), src.Pixel(x, y));
}

}  // namespace
