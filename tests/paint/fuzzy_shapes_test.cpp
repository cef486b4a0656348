// Fuzzy rectangle and fuzzy ellipse: ring alphas of the four fades, the ring count, the grounds
// and the fade mask of the ellipse against the brush tip it is made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/brush_tips.h"
#include "paint/colors.h"

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

TBitmap32 Paper(int w, int h, TColor32 c = kWhite) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

TColor32 Over(TColor32 band, int alpha, TColor32 ground) { return BlendReg(Color32WithAlpha(band, alpha), ground); }

}  // namespace

TEST(FuzzyRectangle, RingAlphasOfEachFade) {
  // Band 3 (linewidth 1 is raised to 3), step 85: the running alpha turns at 0 and 255.
  const struct {
    int fade;
    int alphas[3];
  } cases[] = {{0, {255, 170, 85}}, {1, {170, 255, 170}}, {2, {85, 170, 255}}, {3, {255, 85, 0}}};
  for (const auto& c : cases) {
    TBitmap32 b = Paper(24, 24);
    b.linewidth = 1;
    b.Hollow = true;
    b.DrawFuzzyRectangle(0, 0, 20, 20, kBlack, kWhite, c.fade, 255);
    for (int r = 0; r < 3; ++r) {
      // The middle of each ring's top line is touched by that ring only.
      EXPECT_EQ(b.Pixel(10, r), Over(kBlack, c.alphas[r], kWhite)) << "fade " << c.fade << " ring " << r;
      EXPECT_EQ(b.Pixel(10, 20 - r), Over(kBlack, c.alphas[r], kWhite)) << "fade " << c.fade << " ring " << r;
    }
    EXPECT_EQ(b.Pixel(10, 3), kWhite) << "fade " << c.fade << ": only three rings";
  }
}

TEST(FuzzyRectangle, RingCountFollowsTheLargerHalfSide) {
  // 4 x 40 with band 10: ten rings, the later ones crossing. Pixel (14, 9) lies only on the
  // top line of ring 9 (alpha 255 - 9 * 25.5 = 25.5, truncated to 25).
  TBitmap32 b = Paper(60, 50);
  b.linewidth = 10;
  b.Hollow = true;
  b.DrawFuzzyRectangle(20, 0, 24, 40, kBlack, kWhite, 0, 255);
  EXPECT_EQ(b.Pixel(14, 9), Over(kBlack, 25, kWhite));
  EXPECT_EQ(b.Pixel(13, 9), kWhite);
}

TEST(FuzzyRectangle, GroundsByFadeAndHollow) {
  const TColor32 ground = 0x4D336699, fill = 0xFF10E020;
  // A translucent plain ground is the fill mixed in by the alpha.
  const TColor32 mixed = Color32WithAlpha(BlendReg(Color32WithAlpha(fill, 200), ground), 200);
  const struct {
    int fade;
    bool hollow;
    TColor32 centre;
  } cases[] = {
      {0, false, mixed},
      {1, false, mixed},
      {2, false, Color32WithAlpha(ground, 200)},
      {3, false, Color32WithAlpha(ground, 200)},
      {0, true, ground},
      {3, true, ground},
  };
  for (const auto& c : cases) {
    TBitmap32 b = Paper(30, 30, ground);
    b.linewidth = 2;
    b.Hollow = c.hollow;
    b.DrawFuzzyRectangle(2, 2, 26, 26, kBlack, fill, c.fade, 200);
    EXPECT_EQ(b.Pixel(14, 14), c.centre) << "fade " << c.fade << " hollow " << c.hollow;
    // The box as given gets the alpha, its outside never.
    EXPECT_EQ(AlphaOf(b.Pixel(2, 2)), c.hollow ? 255u : 200u);
    EXPECT_EQ(b.Pixel(27, 27), ground);
  }
}

TEST(FuzzyRectangle, TranslucentGradientGroundTakesTheBrushWeight) {
  const TColor32 ground = 0xFF406080;
  auto draw = [&](int brushAlpha) {
    TBitmap32 b = Paper(30, 30, ground);
    b.linewidth = 3;
    b.GradientFill = true;
    b.Texture = std::make_unique<TBitmap32>();
    b.Texture->GradientStyle = 1;
    b.Context = TDrawContext::Create();
    b.Context->Alpha = brushAlpha;
    b.DrawFuzzyRectangle(0, 0, 29, 29, kBlack, kWhite, 2, 100);
    return b;
  };
  // The gradient runs from the fill colour to the band colour; the gradient pixel sits in
  // Texture after the call.
  const TBitmap32 full = draw(255), light = draw(0);
  const TColor32 g = full.Texture->Pixel(15, 15);
  EXPECT_EQ(full.Pixel(15, 15), Color32WithAlpha(g, 100));
  const int k = Intensity(g) - 128;
  auto ch = [k](uint32_t v) { return uint32_t(std::clamp(int(v) + k, 0, 255)); };
  EXPECT_EQ(light.Pixel(15, 15), MakeColor32(ch(RedOf(ground)), ch(GreenOf(ground)), ch(BlueOf(ground)), 100));
}

TEST(FuzzyEllipse, FadeMaskIsTheBrushTipOfTheFadeTable) {
  // Hollow, no texture: only the edge layer is drawn, black blended over white by the mask.
  const struct {
    int fade;
    bool white;
    TColor32 c1, c2;
    int softness, kind;
  } cases[] = {
      {0, false, kBlack, kWhite, 8, tkRound},     {1, false, kWhite, kBlack, 4, tkHalo},
      {2, false, kWhite, kBlack, 8, tkRound},     {3, false, kBlack, kWhite, 4, tkHalo},
      {0, true, kBlack, kWhite, 8, tkRoundWhite}, {1, true, kWhite, kBlack, 4, tkHaloWhite},
      {2, true, kWhite, kBlack, 8, tkRoundWhite}, {3, true, kBlack, kWhite, 4, tkHaloWhite},
  };
  for (const auto& c : cases) {
    TBitmap32 b = Paper(30, 26);
    b.linewidth = 4;
    b.Hollow = true;
    b.DrawFuzzyEllipse(3, 2, 24, 21, kWhite, kBlack, c.fade, c.white, 255);
    TBitmap32 tip;
    RenderBrushTip(tip, c.c1, c.c2, c.kind, 1, c.softness, 21, 19);
    const TColor32 seam = c.kind == tkRoundWhite ? kBlack : kWhite;
    for (int y = 0; y <= 19; ++y)
      for (int x = 0; x <= 21; ++x) {
        const TColor32 want = (x < 21 && y < 19) ? Over(kBlack, TipIntensity(tip.Pixel(x, y)), kWhite) : seam;
        ASSERT_EQ(b.Pixel(3 + x, 2 + y), want) << "fade " << c.fade << " white " << c.white << " at " << x << "," << y;
      }
    EXPECT_EQ(b.Pixel(2, 2), kWhite);
    EXPECT_EQ(b.Pixel(25, 22), kWhite);
  }
}

TEST(FuzzyEllipse, EdgeOfEachFadeAtTheRimAndTheCentre) {
  // Rim: left end of the middle row; centre of the box. Opaque band is black over white.
  const struct {
    int fade;
    bool rimOpaque, centreOpaque;
  } cases[] = {{0, true, false}, {1, false, false}, {2, false, true}, {3, true, true}};
  for (const auto& c : cases) {
    TBitmap32 b = Paper(40, 40);
    b.linewidth = 3;
    b.Hollow = true;
    b.DrawFuzzyEllipse(0, 0, 38, 38, kWhite, kBlack, c.fade, false, 255);
    EXPECT_EQ(RedOf(b.Pixel(0, 19)) < 128, c.rimOpaque) << "fade " << c.fade;
    EXPECT_EQ(RedOf(b.Pixel(19, 19)) < 128, c.centreOpaque) << "fade " << c.fade;
  }
}

TEST(FuzzyEllipse, AlphaInsideTheEllipseAndTheGroundByFade) {
  const TColor32 ground = 0x20112233, fill = 0xFF00C000;
  const TColor32 mixed = Color32WithAlpha(BlendReg(Color32WithAlpha(fill, 180), ground), 180);
  const struct {
    int fade;
    bool hollow;
    TColor32 centre;
  } cases[] = {
      {0, false, mixed},
      {1, false, mixed},
      {2, false, 0},  // the reverse fades draw the band opaque at the centre: checked as black
      {0, true, ground},
  };
  for (const auto& c : cases) {
    TBitmap32 b = Paper(44, 44, ground);
    b.linewidth = 3;
    b.Hollow = c.hollow;
    b.DrawFuzzyEllipse(0, 0, 40, 40, fill, kBlack, c.fade, false, 180);
    const TColor32 want = c.centre ? c.centre : Color32WithAlpha(kBlack, 180);
    EXPECT_EQ(b.Pixel(20, 20), want) << "fade " << c.fade;
    EXPECT_EQ(b.Pixel(0, 0), ground) << "corners stay outside";
    EXPECT_EQ(b.Pixel(42, 42), ground);
  }
}

TEST(FuzzyShapes, TextureGroundLiesUnderTheBand) {
  // With a texture the ground is the texture mixed with the fill colour, inside the ellipse
  // (or the box) only; the band is drawn over it.
  TBitmap32 texture(4, 4);
  texture.Clear(0xFF808080);
  for (bool ellipse : {false, true}) {
    TBitmap32 b = Paper(40, 40, 0xFF00FF00);
    b.linewidth = 3;
    b.TextureFill = true;
    b.Texture = std::make_unique<TBitmap32>(texture);
    if (ellipse)
      b.DrawFuzzyEllipse(2, 2, 36, 36, 0xFFFF0000, kBlack, 0, false, 255);
    else
      b.DrawFuzzyRectangle(2, 2, 36, 36, kBlack, 0xFFFF0000, 0, 255);
    EXPECT_NE(b.Pixel(19, 19) & 0xFFFFFF, 0x00FF00u) << "ellipse " << ellipse;
    EXPECT_EQ(b.Pixel(0, 0), 0xFF00FF00) << "ellipse " << ellipse;
    if (ellipse) {
      EXPECT_EQ(b.Pixel(3, 3), 0xFF00FF00);
    }
  }
}
