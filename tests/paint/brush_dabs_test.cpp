/*
 * Checks brush tips, then the engine that lays them along lines: point stepping, the moving clone
 * rectangle, erasing, fading, random rotation, soft edges and water colour. Most of the engine
 * tests set up a tip and a dab bitmap of equal size in the image's drawing context, draw, and read
 * back the pixels or the context's alpha. The context is reached through an engine but shared by
 * engines built on the same image, so it can be prepared through one and used through another.
 */
#include "paint/brush_dabs.h"

#include <gtest/gtest.h>

#include <vector>

#include "paint/brush_tips.h"

namespace {

// A 1 x 1 full-strength tip: the pencil at line width 1.
void OnePixelBrush(TDrawContext& ctx) {
  // Dab and Work must have the tip's size, as the engine lays the tip over them pixel by pixel.
  ctx.Tip->SetSize(1, 1);
  ctx.Tip->Clear(0xFFFFFFFF);
  ctx.Dab->SetSize(1, 1);
  ctx.Work->SetSize(1, 1);
}

struct Fixture {
  // image comes first because the engine is built on it, and ctx comes from the engine.
  TBitmap32 image{8, 8};
  TBrushEngine engine{image};
  TDrawContext& ctx = engine.Context();
  TBitmap32Fields& settings = image;
  Fixture() {
    image.Clear(0x00FFFFFF);
    OnePixelBrush(ctx);
  }
};

}  // namespace

TEST(BrushTips, ShapesCarryAlphaZeroAndBackgroundStaysOpaque) {
  TBitmap32 tip;
  RenderBrushTip(tip, 0xFFFFFFFF, 0xFF000000, tkRound, 0, 0, 16, 16);
  ASSERT_EQ(tip.Width(), 16);
  EXPECT_EQ(tip.Pixel(0, 0), 0xFF000000u);                                  // corner outside the ellipse
  // Alpha tells lit tip pixels from background: drawn ones carry 0, untouched ones stay at 255.
  EXPECT_EQ(AlphaOf(tip.Pixel(8, 8)), 0);                                   // inside: a device write
  EXPECT_GT(TipIntensity(tip.Pixel(8, 8)), TipIntensity(tip.Pixel(8, 1)));  // brighter towards the centre
}

TEST(BrushTips, DegenerateRampsDoNotDivideByZero) {
  // Softness 1 and one-pixel tips give a ring count of 0; every kind must still draw.
  struct Case {
    int kind, softness, w, h;
  } cases[] = {{tkBox, 1, 8, 8},  {tkRound, 1, 8, 8},     {tkRoundWhite, 1, 3, 3}, {tkRound, 0, 1, 1},
               {tkHalo, 0, 1, 1}, {tkHaloWhite, 1, 2, 2}, {tkBox, 0, 1, 5}};
  for (const Case& c : cases) {
    TBitmap32 tip;
    RenderBrushTip(tip, 0xFFFFFFFF, 0xFF000000, c.kind, 0, c.softness, c.w, c.h);
    EXPECT_EQ(tip.Width(), c.w);
    EXPECT_EQ(tip.Height(), c.h);
  }
}

TEST(BrushDabs, PencilLineLaysOpaquePixelsAtEveryPoint) {
  Fixture f;
  TDabRect none;
  // Both ends are drawn. Over three columns y rises by one, so it is 0.33 at x = 1 and 0.67 at x =
  // 2, which round to 0 and 1.
  f.engine.StampBrushLine(0, 0, 3, 1, 0xFF102030);
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (f.image.Pixel(x, y) == 0xFF102030u) lit.push_back({x, y});
  std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
  EXPECT_EQ(lit, expected);
  (void)none;
}

TEST(BrushDabs, StrokeLineWalksAndCarriesTheCloneRectangle) {
  Fixture f;
  std::vector<std::pair<int, int>> points;
  // Replaces the mode's handler with one that records the dab positions and paints nothing, so the
  // walk can be checked on its own.
  RegisterDabMode(bmClone, [&](TBrushEngine&, TBitmap32*, int x, int y, TColor32) {
    points.push_back({x, y});
    return false;
  });
  f.ctx.Mode = bmClone;
  TDabRect clone{10, 10, 20, 20};
  // The rectangle is passed by reference and ends up moved by the length of the line: 4 to the
  // right takes Left from 10 to 14 and Right from 20 to 24, while Top stays.
  f.engine.BrushStrokeLine(nullptr, 0, 0, 4, 0, clone, 0);
  EXPECT_EQ(clone.Left, 14);
  EXPECT_EQ(clone.Right, 24);
  EXPECT_EQ(clone.Top, 10);
  points.clear();
  TDabRect marker;
  // A line drawn leftwards: y is 4.67 at x = 2 and 4.33 at x = 1, rounding to 5 and 4. The default
  // rectangle means no clone origin and must not be shifted into a real one.
  f.engine.BrushStrokeLine(nullptr, 3, 5, 0, 4, marker, 0);
  std::vector<std::pair<int, int>> expected = {{3, 5}, {2, 5}, {1, 4}, {0, 4}};
  EXPECT_EQ(points, expected);
  EXPECT_TRUE(marker.IsMarker());
  RegisterDabMode(bmClone, nullptr);
}

TEST(BrushDabs, UnbuiltFilterModeDrawsNothing) {
  Fixture f;
  TBitmap32 before = f.image;
  // The entry is put back after the dab, before the checks, so other tests keep the handler they
  // expect.
  const DabModeHandler saved = RegisteredDabMode(9);
  RegisterDabMode(9, nullptr);
  f.ctx.Mode = 9;  // deform brush: installed by the distortion filters
  TDabRect none;
  f.engine.ApplyBrushDab(nullptr, 2, 2, none, 0xFF000000);
  RegisterDabMode(9, saved);
  EXPECT_EQ(std::vector<TColor32>(before.Bits(), before.Bits() + 64),
            std::vector<TColor32>(f.image.Bits(), f.image.Bits() + 64));
}

TEST(BrushDabs, AlphaZeroErasesExactlyOnePixelToTheEdgeColour) {
  Fixture f;
  f.image.Clear(0xFF00FF00);
  f.settings.EdgeColor = 0xFF123456;
  // Alpha 0 turns the dab into an eraser: the pixel takes the edge colour with its alpha cleared,
  // and the black passed below is not used.
  f.ctx.Alpha = 0;
  TDabRect none;
  f.engine.ApplyBrushDab(nullptr, 3, 4, none, 0xFF000000);
  EXPECT_EQ(f.image.Pixel(3, 4), 0x00123456u);
  EXPECT_EQ(f.image.Pixel(4, 4), 0xFF00FF00u);
  EXPECT_EQ(f.image.Pixel(3, 3), 0xFF00FF00u);
}

TEST(BrushDabs, FadingLowersTheDabAlphaAsSpecifiedForBothDabKinds) {
  Fixture f;
  TDabRect none;
  f.settings.Fade = true;
  f.settings.FadePressure = 200;
  f.settings.FadeStep = 1;
  std::vector<int> alphas;
  for (int i = 0; i < 3; ++i) {
    f.engine.ApplyBrushDab(nullptr, 0, 0, none, 0xFF000000);
    alphas.push_back(f.ctx.Alpha);
  }
  // With a step of 1 the running value drops by one per dab, and the dab takes the lowered value
  // as its alpha.
  EXPECT_EQ(alphas, (std::vector<int>{199, 198, 197}));

  f.settings.FadePressure = 200;
  f.settings.FadeStep = 0.5;
  alphas.clear();
  for (int i = 0; i < 3; ++i) {
    f.engine.StampBrush(0, 0, 0xFF000000);
    alphas.push_back(f.ctx.Alpha);
  }
  // With a step of 0.5 each dab keeps three quarters of the value and drops the fraction: 200,
  // 150, 112, 84.
  EXPECT_EQ(alphas, (std::vector<int>{150, 112, 84}));

  // Once the running value is 2 or less the alpha stays where it was.
  f.settings.FadePressure = 3;
  f.settings.FadeStep = 1;
  f.ctx.Alpha = 50;
  f.engine.StampBrush(0, 0, 0xFF000000);
  EXPECT_EQ(f.ctx.Alpha, 50);
}

TEST(BrushDabs, RandomRotationRepeatsWithTheSameSeed) {
  auto stroke = [](uint32_t seed) {
    TBitmap32 image(24, 24);
    image.Clear(0xFFFFFFFF);
    // The engine here is a temporary, but the context lives on with the image; the engine e built
    // below draws with the tip prepared through this reference.
    TDrawContext& ctx = TBrushEngine(image).Context();
    RenderBrushTip(*ctx.Tip, 0xFFFFFFFF, 0xFF000000, tkBox, 5, 0, 9, 9);
    ctx.Dab->SetSize(9, 9);
    RandomGenerator rng(seed);
    TBitmap32Fields& s = image;
    s.linewidth = 9;
    s.RandomRotate = true;
    TBrushEngine e(image);
    // Gives the engine its own generator, so the turns depend on the seed alone and not on the
    // program's shared one. It must be set before the line is drawn.
    e.SetRandom(&rng);
    e.StampBrushLine(4, 4, 19, 17, 0xFF0000FF);
    return std::vector<TColor32>(image.Bits(), image.Bits() + 24 * 24);
  };
  EXPECT_EQ(stroke(7), stroke(7));
  EXPECT_NE(stroke(7), stroke(8));
}

TEST(BrushDabs, SoftBrushCentresItsDabAndBlendsByTheTip) {
  TBitmap32 image(20, 20);
  image.Clear(0xFFFFFFFF);
  TDrawContext& ctx = TBrushEngine(image).Context();
  RenderBrushTip(*ctx.Tip, 0xFFFFFFFF, 0xFF000000, tkRound, 0, 0, 7, 7);
  ctx.Dab->SetSize(7, 7);
  TBitmap32Fields& s = image;
  s.linewidth = 7;
  TBrushEngine e(image);
  TDabRect none;
  // A dab of side 7 centred on 10 covers 7 to 13, so (7, 7) is its corner and column 14 is the
  // first one past it.
  e.ApplyBrushDab(nullptr, 10, 10, none, 0xFF000000);
  EXPECT_LT(RedOf(image.Pixel(10, 10)), 40);    // centre almost full black
  EXPECT_EQ(image.Pixel(7, 7), 0xFFFFFFFFu);    // dab corner: outside the round tip
  EXPECT_EQ(image.Pixel(14, 10), 0xFFFFFFFFu);  // beyond the dab
}

TEST(BrushDabs, WaterColourMixesTheSourceAndWetsIt) {
  TBitmap32 image(10, 10);
  image.Clear(0xFFFFFFFF);
  TDrawContext& ctx = TBrushEngine(image).Context();
  *ctx.Source = image;
  OnePixelBrush(ctx);
  ctx.Mode = bmWaterColor;
  TBitmap32Fields& s = image;
  TBrushEngine e(image);
  TDabRect none;
  e.ApplyBrushDab(nullptr, 5, 5, none, 0xFF000000);
  // 25 white source pixels plus black paint, divided by 26.
  EXPECT_EQ(RedOf(image.Pixel(5, 5)), 25 * 255 / 26);
  // The mixed colour, 6375 / 26 = 245, must also be written to Source, so a later dab over this
  // spot picks up the paint already laid.
  EXPECT_EQ(RedOf(ctx.Source->Pixel(5, 5)), 25 * 255 / 26);
}
