/*
 * Checks what a single brush dab does to a small picture in the various brush modes, then tip
 * rotation and the texture stage. Board ties together an image, its engine and the drawing
 * context; a test sets the mode, draws a dab and compares the image with pixels worked out
 * separately. The modes read from the context's Source picture, so a test that changes the picture
 * beforehand often has to change Source as well. Random modes draw from the shared program
 * generator, which must be seeded just before the dab for a result to repeat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "paint/brush_dabs.h"
#include "paint/brush_tips.h"

namespace {

constexpr int kSide = 16;
constexpr int kTip = 5;
constexpr TColor32 kFull = 0x00FFFFFFu;  // a lit tip pixel as the tip renderer leaves it

// The first channel depends on x alone and the second on y alone, and neither wraps: at 15 they
// reach 232 and 206. No two pixels of the picture are therefore equal, so a moved pixel shows up
// in a comparison.
TColor32 PatternPixel(int x, int y) {
  return MakeColor32(uint8_t(x * 15 + 7), uint8_t(y * 13 + 11), uint8_t((x * y * 7) & 255), 255);
}

std::vector<TColor32> Pixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + int64_t(b.Width()) * b.Height());
}

// A 16 x 16 patterned picture, a fully lit 5 x 5 tip, the Source a copy of the picture.
struct Board {
  // The order of these members matters: the engine is built on image, and ctx is taken from the
  // engine.
  TBitmap32 image{kSide, kSide};
  TBrushEngine engine{image};
  TDrawContext& ctx = engine.Context();
  TBitmap32Fields& settings = image;
  // Tip, Dab, Work and linewidth are given the same side. A test that needs another brush size
  // passes it here so that the four stay in step.
  explicit Board(int side = kTip) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) image.SetPixel(x, y, PatternPixel(x, y));
    for (TBitmap32* b : {ctx.Tip.get(), ctx.Dab.get(), ctx.Work.get()}) b->SetSize(side, side);
    ctx.Tip->Clear(kFull);
    *ctx.Source = image;
    // settings is the image's own base part, so a write here changes the image the engine draws
    // on.
    settings.linewidth = side;
    ProgramRandom().SetSeed(77);
  }
  // One dab centred on (8, 8): the dab's top-left corner is (6, 6).
  void Dab(int mode, TColor32 color = 0xFF2040C0, TBitmap32* dst = nullptr) {
    // Without a dst the dab lands on the board's own image. The default rectangle carries no clone
    // origin.
    ctx.Mode = mode;
    TDabRect none;
    engine.ApplyBrushDab(dst, 8, 8, none, color);
  }
  // Reads Source rather than image, giving a filter the same input as the mode under test.
  TBitmap32 SourceArea(int x, int y, int side = kTip) const {
    TBitmap32 a(side, side);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) a.SetPixel(i, j, ctx.Source->Pixel(x + i, y + j));
    return a;
  }
};

// Puts the intensity in the three colour channels and keeps the alpha of the pixel.
TColor32 Gray(TColor32 c) {
  const uint8_t v = uint8_t(TipIntensity(c));
  return MakeColor32(v, v, v, AlphaOf(c));
}

}  // namespace

// Each effect mode runs its filter on the area under the dab and lays the result, through a
// fully lit tip at full alpha, exactly over that area; nothing outside it changes.
TEST(BrushDabModes, EffectModesRunTheirFilterUnderTheDab) {
  const TColor32 tint = 0xFF2040C0;
  struct Case {
    int mode;
    // The area comes by value, so a filter works on its own copy and cannot disturb the board.
    std::function<void(TBitmap32& dab, TBitmap32 area)> filter;
  } cases[] = {
      {bmNoise,
       [](TBitmap32& dab, TBitmap32 area) {
         dab = area;
         // The noise depends on the generator's state, so the expected dab starts from seed 77, as
         // the real one does below.
         ProgramRandom().SetSeed(77);
         dab.AddNoise(0xFF808080u, true);
       }},
      {bmOilEffect,
       [](TBitmap32& dab, TBitmap32 area) {
         dab = area;
         dab.MorphologyPass(2);
       }},
      {bmGray,
       [](TBitmap32& dab, TBitmap32 area) {
         dab = area;
         for (int j = 0; j < kTip; ++j)
           for (int i = 0; i < kTip; ++i) dab.SetPixel(i, j, Gray(area.Pixel(i, j)));
       }},
      {bmTintGray,
       [&](TBitmap32& dab, TBitmap32 area) {
         dab = area;
         for (int j = 0; j < kTip; ++j)
           for (int i = 0; i < kTip; ++i) dab.SetPixel(i, j, Gray(area.Pixel(i, j)));
         dab.Tint(tint);
       }},
      {bmEmboss, [](TBitmap32& dab, TBitmap32 area) { dab.EmbossGray(area, false); }},
      {bmSmudge, [](TBitmap32& dab, TBitmap32 area) { dab.Blur(area, 1, 0, 1); }},
      {bmSharpen,
       [](TBitmap32& dab, TBitmap32 area) {
         ConvolutionKernel k{};
         // Index is row * 5 + column: 12 is the centre, 7 and 17 lie above and below it, 11 and 13
         // to its left and right.
         k[12] = 5;
         k[7] = k[11] = k[13] = k[17] = -1;
         dab.Convolve(area, k, 1, 0);
       }},
      {bmLighten, [](TBitmap32& dab, TBitmap32 area) { dab.AdjustBrightness(area, 10, true, true, true); }},
      {bmDarken, [](TBitmap32& dab, TBitmap32 area) { dab.AdjustBrightness(area, -10, true, true, true); }},
      {bmTint,
       [&](TBitmap32& dab, TBitmap32 area) {
         dab = area;
         dab.Tint(tint);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Board b;
    TBitmap32 expectedDab(kTip, kTip);
    c.filter(expectedDab, b.SourceArea(6, 6));
    TBitmap32 expected = b.image;
    // The dab's corner is (6, 6). Alpha is forced to 255 because the picture stays opaque whatever
    // alpha the filter left in its result.
    for (int j = 0; j < kTip; ++j)
      for (int i = 0; i < kTip; ++i) expected.SetPixel(6 + i, 6 + j, expectedDab.Pixel(i, j) | 0xFF000000u);
    // Seeds again because the filter above may have moved the generator on; without this the noise
    // case would compare two different sequences.
    ProgramRandom().SetSeed(77);
    b.Dab(c.mode, tint);
    EXPECT_EQ(Pixels(b.image), Pixels(expected));
  }
}

TEST(BrushDabModes, ScatterSwapsPixelsUnderTheTipAndRepeatsWithTheSeed) {
  auto run = [](uint32_t seed) {
    Board b(9);
    b.ctx.Alpha = 255;
    // This must follow the Board constructor, which sets the seed to 77.
    ProgramRandom().SetSeed(seed);
    b.Dab(bmScatter);
    return b;
  };
  Board before(9);
  Board first = run(5);
  // The pixels under the dab are only rearranged; the rest stays put.
  std::vector<TColor32> inside, insideBefore;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // A dab of side 9 centred on 8 starts at 8 - 9 div 2 = 4 and covers 4 to 12 in both
      // directions.
      const bool under = x >= 4 && x < 13 && y >= 4 && y < 13;
      if (under) {
        inside.push_back(first.image.Pixel(x, y));
        insideBefore.push_back(before.image.Pixel(x, y));
      } else {
        EXPECT_EQ(first.image.Pixel(x, y), before.image.Pixel(x, y)) << x << "," << y;
      }
    }
  // Different in order but equal once sorted: together these checks show that pixels moved and
  // that no colour was lost, added or blended.
  EXPECT_NE(inside, insideBefore);
  std::sort(inside.begin(), inside.end());
  std::sort(insideBefore.begin(), insideBefore.end());
  EXPECT_EQ(inside, insideBefore);
  EXPECT_EQ(Pixels(run(5).image), Pixels(first.image));
}

TEST(BrushDabModes, SplatterOnAPixelBrushPaintsTwoByTwoAndKeepsTheWidth) {
  // A one-pixel brush on a white picture. The mode works on a 2 x 2 square for the dab, so the
  // width and both bitmaps are checked to be back at 1 afterwards.
  auto run = [](uint32_t seed) {
    Board b(1);
    b.ctx.Tip->Clear(0xFFFFFFFFu);
    b.settings.linewidth = 1;
    b.image.Clear(0xFFFFFFFFu);
    ProgramRandom().SetSeed(seed);
    TDabRect none;
    b.ctx.Mode = bmSplatter;
    b.engine.ApplyBrushDab(nullptr, 3, 3, none, 0xFFFF0000u);
    EXPECT_EQ(b.settings.linewidth, 1);
    EXPECT_EQ(b.ctx.Tip->Width(), 1);
    EXPECT_EQ(b.ctx.Dab->Width(), 1);
    return Pixels(b.image);
  };
  // Most seeds knock every pixel out; some leave a speck. Specks stay in the 2 x 2 square.
  bool painted = false;
  for (uint32_t seed = 1; seed < 200; ++seed) {
    std::vector<TColor32> px = run(seed);
    for (int i = 0; i < kSide * kSide; ++i) {
      // White is the background, so a pixel of another colour was painted by the dab and must be
      // pure red inside columns and rows 3 to 4.
      if (px[size_t(i)] == 0xFFFFFFFFu) continue;
      const int x = i % kSide, y = i / kSide;
      EXPECT_TRUE(x >= 3 && x < 5 && y >= 3 && y < 5) << x << "," << y;
      EXPECT_EQ(px[size_t(i)], 0xFFFF0000u);
      painted = true;
    }
  }
  // Guards the loop above, which would also pass if no seed ever painted a pixel.
  EXPECT_TRUE(painted);
  EXPECT_EQ(run(42), run(42));
}

TEST(BrushDabModes, PuttySmearsAtAlphaFiftyAndCarriesTheSmearInTheSource) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    Board b(8);
    b.image.KeepSource = keep;
    const TBitmap32 source = *b.ctx.Source;
    b.Dab(bmPutty);
    // The mode sets this alpha itself; the test does not.
    EXPECT_EQ(b.ctx.Alpha, 50);
    EXPECT_NE(Pixels(b.image), Pixels(source));
    // With KeepSource off the smear is written back to Source for the next dab to pick up; with it
    // on, Source must come out unchanged.
    EXPECT_EQ(Pixels(*b.ctx.Source) == Pixels(source), keep);
  }
}

TEST(BrushDabModes, BulgeAndPuttyKeepAFlatPictureFlat) {
  for (int mode : {int(bmBulge), int(bmPutty)}) {
    SCOPED_TRACE(mode);
    Board b(10);
    // Image and Source are both made flat, since the constructor's pattern left in Source would be
    // drawn into the picture. Moving or stretching pixels of a single colour must then give that
    // colour back, without rounding drift.
    b.image.Clear(0xFF336699u);
    *b.ctx.Source = b.image;
    b.Dab(mode);
    for (TColor32 c : Pixels(b.image)) EXPECT_EQ(c, 0xFF336699u);
  }
}

TEST(BrushDabModes, BulgeMagnifiesTheMiddleOfTheArea) {
  Board b(10);
  // Dab at (3, 3): 10 % of 10 is 1, so the source box is (4, 4) - (11, 11).
  TBitmap32 expected(10, 10);
  // Stretches the 7 x 7 source box over the full 10 x 10 area, which is the enlargement the dab
  // should show.
  b.ctx.Source->CopyRectTo(expected, expected.BoundsRect(), true, TRect{4, 4, 11, 11});
  b.Dab(bmBulge);
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b.image.Pixel(3 + i, 3 + j), expected.Pixel(i, j) | 0xFF000000u);
}

TEST(BrushDabModes, CloneCopiesTheSourceButNotItsBlackAndKeepsTheTip) {
  Board b;
  b.ctx.Source->Clear(0xFF000000u);
  b.ctx.Source->FillRectRaw(0, 0, 3, 6, 0xFF00FF00u);  // a green bar; the rest black
  const TBitmap32 before = b.image;
  const TBitmap32 tip = *b.ctx.Tip;
  // Clone origin (2, 2): the source area starts at (2 - 5 div 2 + 2, ...) = (2, 2).
  TDabRect clone{2, 2, 7, 7};
  b.ctx.Mode = bmClone;
  b.engine.ApplyBrushDab(nullptr, 8, 8, clone, 0);
  for (int j = 0; j < kTip; ++j)
    for (int i = 0; i < kTip; ++i) {
      // Of the source area only its first column lies on the bar, and rows 2 to 5 of it are green.
      // So (6, 6) to (6, 9) turn green, and the other 21 pixels meet black and keep the picture.
      const bool green = 2 + i < 3 && 2 + j < 6;
      EXPECT_EQ(b.image.Pixel(6 + i, 6 + j), green ? 0xFF00FF00u : before.Pixel(6 + i, 6 + j)) << i << "," << j;
    }
  EXPECT_EQ(Pixels(*b.ctx.Tip), Pixels(tip));
}

TEST(BrushDabModes, AlphaEraseTouchesOnlyTheDestinationsAlpha) {
  Board b;
  // Tip pixel (2, 2) falls on (8, 8) and (1, 2) on (7, 8). At (8, 8) the tip allows 255 - 64 =
  // 191, but the dark pixel's intensity of 16 is lower and wins, giving alpha 0x10. The colour
  // channels stay as they were.
  b.ctx.Tip->Clear(0);
  b.ctx.Tip->SetPixel(2, 2, 0x00000040u);  // blue 64: alpha at most 191
  b.ctx.Tip->SetPixel(1, 2, 0x000000FFu);  // blue 255: clears the alpha
  TBitmap32 dst(kSide, kSide);
  dst.Clear(0xFFFFFFFFu);
  dst.SetPixel(8, 8, 0xFF101010u);  // dark: its intensity, 16, is lower
  const TBitmap32 before = b.image;
  b.Dab(bmAlphaErase, 0xFF000000u, &dst);
  EXPECT_EQ(dst.Pixel(8, 8), 0x10101010u);
  EXPECT_EQ(dst.Pixel(7, 8), 0x00FFFFFFu);
  EXPECT_EQ(dst.Pixel(9, 8), 0xFFFFFFFFu);
  EXPECT_EQ(Pixels(b.image), Pixels(before));
  b.Dab(bmAlphaErase);  // without a destination nothing happens
  EXPECT_EQ(Pixels(b.image), Pixels(before));
}

TEST(BrushDabModes, UninstalledDistortionModesDrawNothing) {
  for (int mode : {6, 7, 8, 9}) {
    // The handler table is shared by the whole program, so the previous entry is put back after
    // the dab for later tests.
    const DabModeHandler saved = RegisteredDabMode(mode);
    RegisterDabMode(mode, nullptr);
    Board b;
    const TBitmap32 before = b.image;
    b.Dab(mode);
    EXPECT_EQ(Pixels(b.image), Pixels(before)) << mode;
    RegisterDabMode(mode, saved);
  }
}

TEST(BrushDabModes, SmudgeOnAPixelBrushWorksOnTwoByTwoAndComesBack) {
  Board b(1);
  b.settings.linewidth = 1;
  b.ctx.Mode = bmSharpen;
  TDabRect none;
  const TBitmap32 before = b.image;
  // The brush grows to 2 x 2 for this dab, covering (4, 4) to (5, 5), and must return to a single
  // lit pixel.
  b.engine.ApplyBrushDab(nullptr, 4, 4, none, 0);
  EXPECT_EQ(b.settings.linewidth, 1);
  EXPECT_EQ(b.ctx.Tip->Width(), 1);
  EXPECT_EQ(b.ctx.Tip->Pixel(0, 0), 0x00FFFFFFu);
  // Only pixel (1, 1) of the 2 x 2 dab is lit.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (x != 5 || y != 5) {
        EXPECT_EQ(b.image.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
      }
}

namespace {

// A stamp context holding a 4 x 4 stamp: opaque red with a transparent left column.
struct StampBoard : Board {
  // The board owns the stamp, while the image is handed a bare pointer to it, so the board must
  // outlive the image's use of the stamp.
  std::unique_ptr<TDrawContext> stamp = TDrawContext::Create();
  int asked = 0;
  StampBoard() {
    image.Clear(0xFF808080u);
    stamp->Stamp->SetSize(4, 4);
    stamp->Stamp->Clear(0xFFFF0000u);
    // The left column keeps the red colour and loses just its alpha, so a mode that ignored alpha
    // would show up as red in column 6.
    for (int y = 0; y < 4; ++y) stamp->Stamp->SetPixel(0, y, 0x00FF0000u);
    // The handler captures this, so a StampBoard must stay where it was built: a copy or move
    // would carry a handler that still refers to the old object.
    image.OnStampEvent = [this](TBitmap32&, TDrawContext*& c) {
      ++asked;
      c = stamp.get();
    };
  }
};

}  // namespace

TEST(BrushDabModes, StampAsksForClipArtOnceAndDrawsItCentred) {
  StampBoard b;
  b.Dab(bmStamp);
  b.Dab(bmStamp);
  // The first dab stores the context in the image and the second finds it there, so the handler
  // runs once.
  EXPECT_EQ(b.asked, 1);
  EXPECT_EQ(b.image.StampContext, b.stamp.get());
  // Centred on (8, 8): columns 6..9, rows 6..9; column 6 is the stamp's transparent one.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool red = x >= 7 && x < 10 && y >= 6 && y < 10;
      EXPECT_EQ(b.image.Pixel(x, y), red ? 0xFFFF0000u : 0xFF808080u) << x << "," << y;
    }
}

TEST(BrushDabModes, StampWithoutClipArtDrawsNothing) {
  Board b;
  const TBitmap32 before = b.image;
  b.Dab(bmStamp);
  EXPECT_EQ(b.image.StampContext, nullptr);
  // Having no handler and having one that answers null must end the same way: no stored context
  // and no drawing.
  b.image.OnStampEvent = [](TBitmap32&, TDrawContext*& c) { c = nullptr; };
  b.Dab(bmStamp);
  EXPECT_EQ(b.image.StampContext, nullptr);
  EXPECT_EQ(Pixels(b.image), Pixels(before));
}

TEST(BrushDabModes, StampShadowIsASilhouetteMovedByTheOffset) {
  StampBoard b;
  b.image.ShadowDirection = 5;  // right and down
  b.image.ShadowOffset = 3;
  b.image.ShadowColor = 0xFF000000u;
  b.image.ShadowAlpha = 255;
  b.Dab(bmStamp);
  // The stamp's visible part covers columns 7 to 9 and rows 6 to 9. Moved by 3 each way, the
  // shadow covers columns 10 to 12 and rows 9 to 12.
  EXPECT_EQ(b.image.Pixel(12, 12), 0xFF000000u);  // shadow of stamp pixel (3, 3)
  EXPECT_EQ(b.image.Pixel(9, 9), 0xFFFF0000u);    // the stamp over its own shadow
  EXPECT_EQ(b.image.Pixel(9, 6), 0xFFFF0000u);
  EXPECT_EQ(b.image.Pixel(9, 8), 0xFFFF0000u);
  EXPECT_EQ(b.image.Pixel(6 + 3, 6 + 3 - 4), 0xFF808080u);  // above the shadow
}

TEST(BrushDabModes, TransparentStampEmbossesByItsIntensity) {
  StampBoard b;
  // Alpha 0 in the stamp's context selects embossing: the stamp's intensity is added to the
  // picture and 128 taken off, so its own colour is not drawn.
  b.stamp->Alpha = 0;
  b.Dab(bmStamp);
  // Red has intensity 60: grey 128 becomes 128 + 60 - 128 = 60 in each channel.
  EXPECT_EQ(b.image.Pixel(8, 8), 0xFF3C3C3Cu);
  EXPECT_EQ(b.image.Pixel(6, 8), 0xFF808080u);  // under the transparent column
}

TEST(BrushDabModes, RandomlyTurnedStampRepeatsWithTheSeed) {
  auto run = [] {
    StampBoard b;
    b.settings.RandomRotate = true;
    ProgramRandom().SetSeed(9);
    b.Dab(bmStamp);
    return Pixels(b.image);
  };
  const std::vector<TColor32> first = run();
  EXPECT_EQ(first, run());
  // Some pixels must still be pure red, otherwise two runs that drew nothing would count as a
  // repeat.
  EXPECT_NE(std::count(first.begin(), first.end(), 0xFFFF0000u), 0);
}

TEST(BrushTips, RotateTipTurnsClockwiseAboutTheCentre) {
  TBitmap32 tip(3, 3), out(3, 3);
  tip.Clear(0xFF000000u);
  tip.SetPixel(1, 0, 0x00FFFFFFu);  // top middle
  // Pairs each angle with where the top middle pixel must land: a quarter turn takes (1, 0) to the
  // right middle, (2, 1).
  for (const auto& [degrees, x, y] : {std::tuple{0, 1, 0}, {90, 2, 1}, {180, 1, 2}, {270, 0, 1}}) {
    SCOPED_TRACE(degrees);
    out.Clear(0xFF000000u);
    RotateTipInto(out, tip, degrees);
    EXPECT_EQ(out.Pixel(x, y), 0x00FFFFFFu);
    // Exactly one white pixel among the nine shows that the turn neither smeared nor doubled it.
    EXPECT_EQ(std::count(out.Bits(), out.Bits() + 9, 0x00FFFFFFu), 1);
  }
}

namespace {

// A 2 x 2 checker texture: white at (0, 0) and (1, 1).
std::unique_ptr<TBitmap32> Checker() {
  auto t = std::make_unique<TBitmap32>(2, 2);
  t->Clear(0xFF000000u);
  t->SetPixel(0, 0, 0xFFFFFFFFu);
  t->SetPixel(1, 1, 0xFFFFFFFFu);
  return t;
}

}  // namespace

// The texture stage paints the pen colour where the texture is white and leaves the dab's own
// pixels (the brush colour, or with Hollow the picture under it) where it is black.
TEST(BrushDabTexture, TextureFillColoursTheDabByTheTextureForBothDabKinds) {
  const TColor32 pen = 0xFFFF0000u, brush = 0xFF0000FFu;
  for (bool stroke : {false, true})
    for (bool hollow : {false, true}) {
      SCOPED_TRACE(std::to_string(stroke) + " hollow " + std::to_string(hollow));
      Board b;
      const TBitmap32 before = b.image;
      b.image.TextureFill = true;
      b.image.Hollow = hollow;
      // The image takes ownership of the texture, so a fresh one is made for each board.
      b.image.Texture = Checker();
      b.settings.PenColor = pen;
      if (stroke) {
        if (hollow) continue;  // the hollow stroke dab has its own test
        b.engine.StampBrush(8, 8, brush);
      } else {
        b.Dab(bmPlain, brush);
      }
      for (int y = 6; y < 11; ++y)
        for (int x = 6; x < 11; ++x) {
          // The dab's corner (6, 6) is even both ways, so the checker's white (0, 0) falls there
          // and white recurs wherever x and y have the same parity.
          const bool white = (x % 2) == (y % 2);
          const TColor32 under = hollow ? before.Pixel(x, y) | 0xFF000000u : brush;
          EXPECT_EQ(b.image.Pixel(x, y), white ? pen : under) << x << "," << y;
        }
      EXPECT_EQ(b.image.Pixel(5, 8), before.Pixel(5, 8));
    }
}

TEST(BrushDabTexture, HollowStrokeDabLeavesTheUnlitTipAlone) {
  Board b;
  // Unlights the tip's corner, which falls on (6, 6). The checker is white there, so the pen
  // colour would appear if the texture stage ignored the tip.
  b.ctx.Tip->SetPixel(0, 0, 0xFF000000u);
  const TBitmap32 before = b.image;
  b.image.TextureFill = true;
  b.image.Hollow = true;
  b.image.Texture = Checker();
  b.settings.PenColor = 0xFFFF0000u;
  b.engine.StampBrush(8, 8, 0xFF0000FFu);
  EXPECT_EQ(b.image.Pixel(6, 6), before.Pixel(6, 6));
  EXPECT_EQ(b.image.Pixel(8, 8), 0xFFFF0000u);
}

TEST(BrushDabTexture, GradientStrokeDabDrawsTheTexture) {
  Board b;
  b.settings.GradientFill = true;
  // The texture has the size of the dab, so its pixels map one to one. Each pixel has its own
  // colour, so a shift or a flip would be noticed, and the blue brush colour must not appear.
  b.image.Texture = std::make_unique<TBitmap32>(kTip, kTip);
  for (int j = 0; j < kTip; ++j)
    for (int i = 0; i < kTip; ++i) b.image.Texture->SetPixel(i, j, MakeColor32(uint8_t(i * 40), uint8_t(j * 40), 7));
  b.engine.StampBrush(8, 8, 0xFF0000FFu);
  for (int j = 0; j < kTip; ++j)
    for (int i = 0; i < kTip; ++i)
      EXPECT_EQ(b.image.Pixel(6 + i, 6 + j), MakeColor32(uint8_t(i * 40), uint8_t(j * 40), 7)) << i << "," << j;
}
