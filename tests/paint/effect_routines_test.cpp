// The effects dialog's pixel routines on small pictures, with the expected pixels worked out
// here from the routines' rules.

#include "paint/effect_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Every pixel a different colour, so a moved pixel shows where it came from.
TBitmap32 Numbered(int w, int h, uint8_t alpha = 255) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, MakeColor32(uint8_t(x * 7 + 1), uint8_t(y * 5 + 2), uint8_t(x + y), alpha));
  return b;
}

TEST(FishEye, CornersComeFromTheOppositeSideTheCentreStaysAndAllIsOpaque) {
  // A uniform picture with one marked pixel: the lens samples across the centre for points
  // beyond its radius, and keeps the centre.
  const int n = 16;
  TBitmap32 b = Numbered(n, n, 40);
  const TColor32 centre = b.Pixel(8, 8);
  FishEye(b, 0.7f);
  EXPECT_EQ(b.Pixel(8, 8), centre | 0xFF000000u);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) EXPECT_EQ(AlphaOf(b.Pixel(x, y)), 255) << x << "," << y;

  // The corner (0, 0) lies at r = 8 sqrt 2 > 0.7 x 16 from the centre: c is negative, so the
  // source lies right and down of the centre.
  const float cx = 8, r = std::sqrt(128.0f), R = 16 * 0.7f;
  const float c = (1.0f / (1.0f - r / R) - 1.0f) * (R / 2.0f);
  const float sx = cx + (0 - cx) * c / r;
  EXPECT_GT(sx, cx);
  // The first pixel reads only pixels not yet processed: its value follows from the original.
  TBitmap32 original = Numbered(n, n, 40);
  const int ix = int(Trunc(sx));
  const float fx = sx - float(ix);
  const int wrapped = ix % n;  // far beyond the picture: the base wraps around
  auto at = [&](int x, int y) {
    x += wrapped - ix, y += wrapped - ix;
    return RedOf(original.Pixel(x < n ? x : n - x, y < n ? y : n - y));
  };
  const float red = (1 - fx) * (1 - fx) * at(ix, ix) + fx * (1 - fx) * at(ix + 1, ix) + (1 - fx) * fx * at(ix, ix + 1) +
                    fx * fx * at(ix + 1, ix + 1);
  EXPECT_EQ(RedOf(b.Pixel(0, 0)), Round(red));
}

TEST(Lens, BoxIsClampedAtTheEdgeAndAZeroBoxChangesNothing) {
  const TBitmap32 src = Numbered(20, 20);
  TBitmap32 work;
  // Centred on (2, 3) with 10 x 10: the box runs from the clamped (0, 0) to (7, 8).
  int cx = 2, cy = 3;
  Lens(src, work, cx, cy, 10, 10, 20);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  EXPECT_EQ(work.Width(), 7);
  EXPECT_EQ(work.Height(), 8);
  // Corners lie outside the ellipse and keep the source.
  EXPECT_EQ(work.Pixel(0, 0), src.Pixel(0, 0));
  EXPECT_EQ(work.Pixel(6, 7), src.Pixel(6, 7));

  cx = 10, cy = 10;
  Lens(src, work, cx, cy, 0, 8, 20);
  EXPECT_TRUE(work.Empty());
  EXPECT_EQ(cx, 10);
  EXPECT_EQ(cy, 6);

  // A strong bubble at the far corner never reads outside the source.
  cx = 19, cy = 19;
  Lens(src, work, cx, cy, 400, 400, 200);
  EXPECT_EQ(work.Width(), 19);
}

TEST(Lens, BubbleCentreMapsToItself) {
  for (double refraction : {1.0, 2.0, 20.0}) {
    const RefractedPoint p = BubbleRefract(0, 0, 5, 3, refraction);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
  // Off centre the ray bends toward the centre for an index above 1.
  const RefractedPoint q = BubbleRefract(2, 0, 5, 5, 2);
  EXPECT_LT(q.x, 2);
  EXPECT_GT(q.x, -5);
}

TEST(Spray, AmountTwoTakesSelfOrRightLowerNeighbours) {
  const TBitmap32 original = Numbered(12, 9);
  TBitmap32 b(original);
  ProgramRandom().SetSeed(77);
  Spray(2, b);
  // Pixels read in place, so compare with a replay on the same seed.
  TBitmap32 replay(original);
  ProgramRandom().SetSeed(77);
  std::set<std::pair<int, int>> offsets;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      const int d = Random(2);
      const int sx = x + d - Random(2 * d), sy = y + d - Random(2 * d);
      ASSERT_GE(sx - x, 0);
      ASSERT_LE(sx - x, 1);
      ASSERT_GE(sy - y, 0);
      ASSERT_LE(sy - y, 1);
      offsets.insert({sx - x, sy - y});
      if (sx < 12 && sy < 9) replay.SetPixel(x, y, replay.Pixel(sx, sy));
    }
  EXPECT_EQ(offsets.size(), 4u);
  EXPECT_TRUE(b.EqualsBitmap(&replay));
  EXPECT_EQ(AlphaOf(b.Pixel(11, 8)), 255);
}

TEST(Pixelize, BlocksStripsAndCornerOnFiveByFive) {
  const TBitmap32 o = Numbered(5, 5, 90);
  TBitmap32 b(o);
  Pixelize(2, b);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const int sx = x < 4 ? (x / 2) * 2 + 1 : 4;
      const int sy = y < 4 ? (y / 2) * 2 + 1 : 4;
      EXPECT_EQ(b.Pixel(x, y), o.Pixel(sx, sy)) << x << "," << y;
    }
  // Pictures smaller than a block become the last pixel's colour.
  TBitmap32 small = Numbered(3, 2);
  Pixelize(4, small);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(small.Pixel(x, y), Numbered(3, 2).Pixel(2, 1));
}

TEST(CircMosaic, ShapesTakeTheBlockColourAndEmptyClipartChangesNothing) {
  TBitmap32 b(8, 8);
  b.Clear(0xFF102030);
  b.SetPixel(2, 2, 0xFFFF0000);  // the centre of the first 4 x 4 block
  CircMosaic(4, b, MosaicKind::Circles);
  EXPECT_EQ(b.Pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.Pixel(2, 0) & 0xFFFFFF, 0xFF0000u);  // the circle reaches the block's top edge
  EXPECT_EQ(b.Pixel(6, 6) & 0xFFFFFF, 0x102030u);

  const TBitmap32 before = Numbered(9, 7);
  TBitmap32 c(before);
  CircMosaic(2, c, MosaicKind::Clipart, {}, 255);
  EXPECT_TRUE(c.EqualsBitmap(&before));

  // With clip art every block places one tinted stamp; a fixed seed repeats them.
  std::vector<TBitmap32> art(1, TBitmap32(3, 3));
  art[0].Clear(0xFFFFFFFF);
  TBitmap32 d1(before), d2(before);
  ProgramRandom().SetSeed(3);
  CircMosaic(2, d1, MosaicKind::Clipart, art, 200);
  ProgramRandom().SetSeed(3);
  CircMosaic(2, d2, MosaicKind::Clipart, art, 200);
  EXPECT_TRUE(d1.EqualsBitmap(&d2));
  EXPECT_FALSE(d1.EqualsBitmap(&before));
}

TEST(SineWaves, LeftRightShiftsEachRowAndRepeatsTheFirstPixel) {
  const TBitmap32 o = Numbered(32, 32);
  TBitmap32 b(o);
  SineLr(6, b, 6.0f);
  for (int y = 0; y < 32; ++y) {
    const int s = int(Round(std::sin(y / 6.0) * 6));
    for (int x = 0; x < 32; ++x) {
      const int from = x - 6 - s;
      const TColor32 want = (from < 0 ? o.Pixel(0, y) : o.Pixel(from, y)) & 0xFFFFFF;
      ASSERT_EQ(b.Pixel(x, y), want) << x << "," << y;
    }
  }
  // Up-down is the same with rows and columns exchanged.
  TBitmap32 u(o);
  SineUD(3, u, 4.0f);
  for (int x = 0; x < 32; ++x) {
    const int s = int(Round(std::sin(x / 4.0) * 3));
    for (int y = 0; y < 32; ++y) {
      const int from = y - 3 - s;
      ASSERT_EQ(u.Pixel(x, y), (from < 0 ? o.Pixel(x, 0) : o.Pixel(x, from)) & 0xFFFFFF) << x << "," << y;
    }
  }
}

TEST(SineWaves, BothWrapsAndLeavesAOnePixelAxisUnshifted) {
  const TBitmap32 o = Numbered(10, 8);
  TBitmap32 b(o);
  SineBoth(3, 4, b, 2, 2);
  const double kx = 9 / M_PI / 2, ky = 7 / M_PI / 2;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 8; ++y) {
      const int dy = int(Round(std::sin(x / kx) * 3)), dx = int(Round(std::sin(y / ky) * 4));
      const int sy = (y + dy + 8) % 8, sx = (x + dx + 10) % 10;
      ASSERT_EQ(b.Pixel(x, y), o.Pixel(sx, sy) & 0xFFFFFF) << x << "," << y;
    }
  // One pixel wide or high: the wave across that side has no length.
  for (auto [w, h] : {std::pair{1, 6}, std::pair{6, 1}, std::pair{1, 1}}) {
    const TBitmap32 thin = Numbered(w, h);
    TBitmap32 t(thin);
    SineBoth(6, 6, t, 6, 6);
    // The other axis's shift wraps around a single pixel, so nothing moves at all.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(t.Pixel(x, y), thin.Pixel(x, y) & 0xFFFFFF) << w << "x" << h;
  }
}

TEST(Plasma, OddSidesLeaveTheLastColumnAndRowZeroAndSeedsRepeat) {
  PlasmaField f;
  ProgramRandom().SetSeed(9);
  MakePlasma(f, 640, 9, 7);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(f.At(8, y), 0) << y;
  for (int x = 0; x < 9; ++x) EXPECT_EQ(f.At(x, 6), 0) << x;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_GE(f.At(x, y), 0);
      EXPECT_LE(f.At(x, y), 255);
    }
  // Opposite edges agree, so the field tiles.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(f.At(0, y), f.At(7, y)) << y;
  for (int x = 0; x < 8; ++x) EXPECT_EQ(f.At(x, 0), f.At(x, 5)) << x;

  PlasmaField g, h;
  ProgramRandom().SetSeed(9);
  MakePlasma(g, 640, 9, 7);
  EXPECT_EQ(g.values, f.values);
  MakePlasma(h, 640, 9, 7);
  EXPECT_NE(h.values, f.values);

  // Sides below 2 have nothing to subdivide.
  for (auto [w, hh] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{0, 3}}) {
    PlasmaField t;
    MakePlasma(t, 100, w, hh);
    EXPECT_EQ(t.values.size(), size_t(w * hh));
  }
}

TEST(Plasma, CloudAndMarbleAreOpaqueAndRepeatForASeed) {
  const TBitmap32 o = Numbered(13, 11);
  TBitmap32 a(o), b(o), c(o);
  ProgramRandom().SetSeed(4);
  DoPlasma(a, 50, 64);
  ProgramRandom().SetSeed(4);
  DoPlasma(b, 50, 64);
  EXPECT_TRUE(a.EqualsBitmap(&b));
  DoPlasma(c, 50, 64);
  EXPECT_FALSE(a.EqualsBitmap(&c));
  // Intensity 100 shows the plasma alone: grey.
  TBitmap32 g(o);
  DoPlasma(g, 100, 64);
  EXPECT_EQ(RedOf(g.Pixel(3, 3)), BlueOf(g.Pixel(3, 3)));
  EXPECT_EQ(AlphaOf(g.Pixel(3, 3)), 255);

  TBitmap32 m1(o), m2(o);
  ProgramRandom().SetSeed(11);
  Marble(40, 180, m1, 4);
  ProgramRandom().SetSeed(11);
  Marble(40, 180, m2, 4);
  EXPECT_TRUE(m1.EqualsBitmap(&m2));
  // Every pixel is one of the picture's own.
  std::set<TColor32> colours;
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) colours.insert(o.Pixel(x, y));
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) EXPECT_TRUE(colours.count(m1.Pixel(x, y)));
}

TEST(TintPalette, BlackTintRampsToWhiteFromEntry128) {
  const auto p = BuildTintPalette(0xFF000000, false, false);
  for (int i = 0; i <= 128; ++i) EXPECT_EQ(p[size_t(i)], 0xFF000000u) << i;
  float v = 0;
  for (int i = 128; i < 256; ++i) {
    const int want = int(v);
    EXPECT_EQ(p[size_t(i)], MakeColor32(uint8_t(want), uint8_t(want), uint8_t(want))) << i;
    v += 255.0f / 128.0f;
  }
  EXPECT_EQ(RedOf(p[255]), 253);
  // Lighten and darken move the ends, and the tint sits at entry 128.
  const auto q = BuildTintPalette(0xFF4080C0, true, true);
  EXPECT_EQ(q[0], MakeColor32(55, 55, 55));
  EXPECT_EQ(q[128], 0xFF4080C0u);
  EXPECT_EQ(RedOf(q[255]), 198);  // 64 + 127 x 136 / 128
}

TEST(Couleurs, ReduceModesMixOneChannelIntoAnother) {
  struct Case {
    int item;
    TColor32 in, out;
  } cases[] = {
      {1, MakeColor32(255, 0, 0), MakeColor32(223, 0, 0)},     {2, MakeColor32(0, 80, 255), MakeColor32(0, 80, 233)},
      {3, MakeColor32(255, 16, 0), MakeColor32(255, 45, 0)},   {4, MakeColor32(8, 0, 0), MakeColor32(8, 0, 1)},
      {5, MakeColor32(100, 0, 200), MakeColor32(112, 0, 200)}, {6, MakeColor32(0, 9, 9), MakeColor32(0, 9, 9)},
  };
  for (const Case& c : cases) {
    TBitmap32 b(2, 2);
    b.Clear(c.in & 0x7FFFFFFF);
    Couleurs(b, c.item, 0, 7, 0);
    EXPECT_EQ(b.Pixel(1, 1), c.out) << c.item;
  }
}

TEST(Couleurs, SaturationBalanceAndGammaFollowTheirFormulas) {
  TBitmap32 b(1, 1);
  b.Clear(MakeColor32(200, 100, 50));
  Couleurs(b, 10, 10, 6, 10);
  // d = 25; m = 125: red + 25 x 75 x 2 / 256, green - 25 x 25 x 2 / 256, blue - 25 x 75 x 2 / 256.
  EXPECT_EQ(b.Pixel(0, 0), MakeColor32(214, 96, 36));

  // Black and white keep their colour under gamma: the tone table is 0 at both ends, and the
  // small pull of the red and green terms is clamped away.
  const auto& tone = ColorToneTable();
  EXPECT_EQ(tone[0], 0);
  EXPECT_EQ(tone[255], 0);
  EXPECT_EQ(tone[127], 256);
  TBitmap32 g(2, 1);
  g.SetPixel(0, 0, MakeColor32(0, 0, 0));
  g.SetPixel(1, 0, MakeColor32(120, 128, 136));
  Couleurs(g, 18, 18, 1, 18);
  EXPECT_EQ(g.Pixel(0, 0), MakeColor32(0, 0, 0));
  const int t = tone[128], d = 18 * 256 / 100;
  EXPECT_EQ(g.Pixel(1, 0), MakeColor32(uint8_t(120 + d * (t - 4) / 256), uint8_t(128 + d * (t - 8) / 256),
                                       uint8_t(136 + d * t / 256)));

  // Balance measures the centre: a uniform grey 100 moves by the tone-weighted distance to
  // (200, 160, 145).
  TBitmap32 bal(16, 16);
  bal.Clear(MakeColor32(100, 100, 100));
  Couleurs(bal, 0, 0, 8, 0);
  const int tb = tone[100];
  EXPECT_EQ(bal.Pixel(0, 0), MakeColor32(uint8_t(100 + 100 * (tb - 4) / 256), uint8_t(100 + 60 * (tb - 8) / 256),
                                         uint8_t(100 + 45 * tb / 256)));
}

TEST(DoGrad, StripRunsFromLeftToRightColourInTheSwatchRows) {
  TBitmap32 b(6, 160);
  b.Clear(0xFF112233);
  DoGrad(b, MakeColor32(0, 0, 0), MakeColor32(255, 128, 40), nullptr, 1 << 24);
  // n = 4: steps 63.75, 32, 10.
  EXPECT_EQ(b.Pixel(1, 140), 0x000000u);
  EXPECT_EQ(b.Pixel(2, 158), MakeColor32(63, 32, 10, 0));
  EXPECT_EQ(b.Pixel(4, 150), MakeColor32(191, 96, 30, 0));
  EXPECT_EQ(b.Pixel(2, 159), 0xFF112233u);  // the last row stays
  EXPECT_EQ(b.Pixel(0, 150), 0xFF112233u);
  EXPECT_EQ(b.Pixel(5, 150), 0xFF112233u);
  // On a palette display the colours snap to the palette.
  LogPalette pal;
  pal.count = 2;
  pal.entries[1] = {255, 255, 255, 0};
  DoGrad(b, MakeColor32(0, 0, 0), MakeColor32(255, 255, 255), &pal, 256);
  EXPECT_EQ(b.Pixel(4, 150), 0xFFFFFFu);
  // Too narrow for a strip: nothing drawn; a short picture is clipped.
  TBitmap32 narrow(2, 160), low(8, 145);
  narrow.Clear(1);
  low.Clear(1);
  DoGrad(narrow, 0, 0xFFFFFFFF, nullptr, 1 << 24);
  DoGrad(low, 0, 0xFFFFFFFF, nullptr, 1 << 24);
  EXPECT_EQ(narrow.Pixel(1, 150), 1u);
  EXPECT_EQ(low.Pixel(3, 144), MakeColor32(85, 85, 85, 0));
}

TEST(RotateImage, QuarterTurnsAreExact) {
  const TBitmap32 o = Numbered(3, 2);
  const TBitmap32 r = RotateImage(o, 90);
  ASSERT_EQ(r.Width(), 2);
  ASSERT_EQ(r.Height(), 3);
  const TBitmap32 back = RotateImage(r, -90);
  EXPECT_TRUE(back.EqualsBitmap(&o));
}

}  // namespace
