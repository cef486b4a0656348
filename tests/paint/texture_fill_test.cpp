#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/colors.h"
#include "paint/region.h"

namespace {

TBitmap32 Surface(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// A texture whose column x has grey level levels[x].
std::unique_ptr<TBitmap32> Columns(const std::vector<uint8_t>& levels, int h = 1) {
  auto t = std::make_unique<TBitmap32>(int(levels.size()), h);
  for (int y = 0; y < h; ++y)
    for (size_t x = 0; x < levels.size(); ++x) t->SetPixel(int(x), y, GrayColor32(levels[x]));
  return t;
}

TColor32 LightenRef(TColor32 c, int k) {
  auto ch = [k](int v) { return uint8_t(std::clamp(v + k, 0, 255)); };
  return MakeColor32(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)), AlphaOf(c));
}

}  // namespace

TEST(TextureFill, WhitePaintsTheColourAndBlackLeavesThePixel) {
  for (uint8_t level : {uint8_t(255), uint8_t(0)}) {
    TBitmap32 b = Surface(6, 4, 0xFF204060);
    b.Texture = Columns({level, level});
    b.FillRegionWithTexture(0, 0, 255, nullptr, 0xFFFF0000, {1, 1, 5, 3});
    EXPECT_EQ(b.Pixel(2, 2), level == 255 ? 0xFFFF0000u : 0xFF204060u);
    EXPECT_EQ(b.Pixel(0, 0), 0xFF204060u);
  }
}

TEST(TextureFill, ModesMixTheColourTheMixColourAndThePixel) {
  const TColor32 pixel = 0xFF204060, color = 0xFFFF0000, mix = 0xFF00FF00;
  const uint32_t i = uint32_t(Intensity(GrayColor32(100)));
  struct Case {
    int mode;
    TColor32 want;
  } cases[] = {
      {255, CombineReg(color, pixel, i)},
      {0, CombineReg(color, pixel, i)},
      {256, CombineReg(color, mix, i)},
      {300, LightenRef(pixel, int(i) - 128)},
      {400, CombineReg(CombineReg(color, mix, i), pixel, 100)},
  };
  for (const Case& c : cases) {
    TBitmap32 b = Surface(3, 3, pixel);
    b.Texture = Columns({100});
    b.TextureMixColor = mix;
    b.FillRegionWithTexture(0, 0, c.mode, nullptr, color, {0, 0, 3, 3});
    EXPECT_EQ(b.Pixel(1, 1), c.want) << c.mode;
  }
  // An inner texture in mode 0 lightens the inner picture at the image point.
  TBitmap32 b = Surface(3, 3, pixel);
  b.Texture = Columns({255});
  b.Texture->Texture = std::make_unique<TBitmap32>(3, 3);
  b.Texture->Texture->Clear(0xFF101010);
  b.FillRegionWithTexture(0, 0, 0, nullptr, color, {0, 0, 3, 3});
  EXPECT_EQ(b.Pixel(2, 2), LightenRef(0xFF101010, 127));
}

TEST(TextureFill, TilingOriginRegionAndOuterReads) {
  // Tiled: the texture starts at (x mod width); untiled it restarts at every rectangle.
  for (bool tile : {true, false}) {
    TBitmap32 b = Surface(8, 1, 0xFF000000);
    b.TileTexture = tile;
    b.Texture = Columns({255, 0, 0});
    b.FillRegionWithTexture(4, 0, 255, nullptr, 0xFFFFFFFF, {4, 0, 8, 1});
    // Tiled: 4 mod 3 = 1, so columns 1, 2, 0, 1 -> only x = 6 is white.
    // Untiled: columns 0, 1, 2, 0 -> x = 4 and x = 7.
    for (int x = 4; x < 8; ++x) {
      const bool white = tile ? x == 6 : (x == 4 || x == 7);
      EXPECT_EQ(b.Pixel(x, 0), white ? 0xFFFFFFFFu : 0xFF000000u) << tile << " " << x;
    }
  }
  // A negative origin reads left of the texture: OuterColor (intensity 0) until column 0.
  TBitmap32 n = Surface(6, 1, 0xFF000000);
  n.Texture = Columns({255, 255, 255, 255});
  n.FillRegionWithTexture(-2, 0, 255, nullptr, 0xFFFFFFFF, {0, 0, 6, 1});
  EXPECT_EQ(n.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(n.Pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(n.Pixel(2, 0), 0xFFFFFFFFu);
  // The region limits the pixels.
  TBitmap32 r = Surface(6, 6, 0xFF000000);
  r.Texture = Columns({255});
  const TRegion region = TRegion::FromRect({2, 2, 4, 4});
  r.FillRegionWithTexture(0, 0, 255, &region, 0xFFFFFFFF, {0, 0, 6, 6});
  EXPECT_EQ(r.Pixel(2, 3), 0xFFFFFFFFu);
  EXPECT_EQ(r.Pixel(1, 3), 0xFF000000u);
  // A texture with no area (say after a failed load) changes nothing and does not divide by 0.
  TBitmap32 e = Surface(3, 3, 0xFF123456);
  e.Texture = std::make_unique<TBitmap32>();
  e.FillRegionWithTexture(5, 5, 255, nullptr, 0xFFFFFFFF, {0, 0, 3, 3});
  EXPECT_EQ(e.Pixel(1, 1), 0xFF123456u);
}

TEST(ApplyTexture, EmbossesByTheIntensityAboveOrBelowMidGrey) {
  TBitmap32 b = Surface(5, 3, 0xFF204060);
  b.ApplyTexture(*Columns({128}));
  EXPECT_EQ(b.Pixel(3, 2), 0xFF204060u);
  b.ApplyTexture(*Columns({200, 28}, 1));
  EXPECT_EQ(b.Pixel(0, 1), LightenRef(0xFF204060, Intensity(GrayColor32(200)) - 128));
  EXPECT_EQ(b.Pixel(1, 1), LightenRef(0xFF204060, Intensity(GrayColor32(28)) - 128));
  EXPECT_EQ(b.Pixel(2, 2), b.Pixel(0, 0));
  TBitmap32 same = b;
  b.ApplyTexture(TBitmap32());
  EXPECT_TRUE(b.EqualsBitmap(&same));
}

TEST(BevelArea, BandsAreLinewidthPlusOneWide) {
  for (int lw : {0, 2}) {
    TBitmap32 b = Surface(12, 10, 0xFF808080);
    b.linewidth = uint16_t(lw);
    b.BevelArea(1, 1, 11, 9);  // 10 x 8
    auto delta = [&](int x, int y) { return int(RedOf(b.Pixel(x, y))) - 128; };
    EXPECT_EQ(delta(0, 0), 0);
    // Row i, columns i..W-1-i, lightened by i + 5 (corners also get their column's change).
    EXPECT_EQ(delta(5, 1), 5);
    EXPECT_EQ(delta(5, 8), -5);
    EXPECT_EQ(delta(1, 4), 5);
    EXPECT_EQ(delta(10, 4), -5);
    EXPECT_EQ(delta(1, 1), 5);  // row 0 of the box; column 0 starts at its row 1
    if (lw == 0) {
      EXPECT_EQ(delta(5, 2), 0);
      EXPECT_EQ(delta(2, 4), 0);
    } else {
      EXPECT_EQ(delta(5, 3), 7);
      EXPECT_EQ(delta(5, 6), -7);
      EXPECT_EQ(delta(3, 4), 7);
      EXPECT_EQ(delta(5, 4), 0);
    }
  }
  TBitmap32 b = Surface(4, 4, 0xFF808080);
  const TBitmap32 same = b;
  b.BevelArea(2, 2, 2, 3);
  b.BevelArea(3, 3, 1, 1);
  EXPECT_TRUE(b.EqualsBitmap(&same));
}
