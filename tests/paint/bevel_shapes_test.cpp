// Bevelled shapes: frame insets of the rectangle styles, the shaded and masked styles, clear
// face, the transparency-mask mode and the gradient shading of the alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/colors.h"
#include "paint/scratch_surface.h"

namespace {

constexpr TColor32 kFace = 0xFFFFFFFF, kShape = 0xFF605040, kGround = 0xFF00FF00;

TColor32 Lightened(TColor32 c, int k) {
  auto ch = [k](uint32_t v) { return uint32_t(std::clamp(int(v) + k, 0, 255)); };
  return MakeColor32(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)), AlphaOf(c));
}

TBitmap32 Surface(int w = 40, int h = 40, TColor32 c = kGround) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

void Bevel(TBitmap32& b, int style, int width, int alpha, bool clearFace = false, int shade = 0,
           TColor32 face = kFace) {
  b.BevelStyle = uint8_t(style);
  b.linewidth = uint16_t(width);
  b.DrawBevelShape(0, 0, 29, 29, face, kShape, "", alpha, 50, clearFace, shade);
}

}  // namespace

TEST(DrawBevelShape, FrameInsetsOfTheRectangleStyles) {
  // Column 15 from the top: 'L' light (raised frame's top), 'D' dark (sunken), 'S' the shape
  // colour, '.' the face. The box is 30 x 30 at the origin.
  const struct {
    int style, width;
    const char* rows;
  } cases[] = {
      {1, 3, "SSS....."},     {2, 3, "LLL....."}, {8, 3, "DDD....."}, {3, 1, "L......."}, {4, 1, "D......."},
      {5, 1, "L......."},     {3, 4, "LL..LL.."}, {4, 4, "LL..DD.."}, {5, 4, "DD..LL.."}, {6, 4, "..DDDDLLLL.."},
      {7, 4, "..LLLLDDDD.."}, {6, 1, "..DL...."}, {7, 1, "..LD...."},
  };
  const TColor32 light = Lightened(kShape, 80), dark = Lightened(kShape, -80);
  for (const auto& c : cases) {
    TBitmap32 b = Surface();
    Bevel(b, c.style, c.width, 255);
    const std::string rows = c.rows;
    for (size_t y = 0; y < rows.size(); ++y) {
      const TColor32 want = rows[y] == 'L' ? light : rows[y] == 'D' ? dark : rows[y] == 'S' ? kShape : kFace;
      EXPECT_EQ(b.Pixel(15, int(y)), want) << "style " << c.style << " width " << c.width << " row " << y;
    }
    // The frames' bottom edges carry the other colour of each frame.
    if (rows[0] == 'L') {
      EXPECT_EQ(b.Pixel(15, 29), dark) << "style " << c.style;
    } else if (rows[0] == 'D') {
      EXPECT_EQ(b.Pixel(15, 29), light) << "style " << c.style;
    }
  }
}

TEST(DrawBevelShape, MaskedStylesKeepTheirOutsideAndShadeTheirInside) {
  // Corner (0, 0) is outside every curved shape, the centre inside all of them. Styles 10 and
  // 11 show the face at the centre, the others a shade of the shape colour.
  for (int style = 9; style <= 20; ++style) {
    TBitmap32 b = Surface();
    b.PolygonSides = 6;
    Bevel(b, style, 4, 255);
    EXPECT_EQ(b.Pixel(0, 0), kGround) << "style " << style;
    EXPECT_EQ(b.Pixel(40 - 1, 39), kGround) << "style " << style;
    const TColor32 centre = b.Pixel(15, 15);
    EXPECT_EQ(AlphaOf(centre), 255u) << "style " << style;
    if (style == 10 || style == 11)
      EXPECT_EQ(centre, kFace) << "style " << style;
    else
      EXPECT_NE(centre, kGround) << "style " << style;
  }
  // The plain styles are flat in the shape colour; the shaded ones run dark to light (13) or
  // light to dark (14) from the top-left towards the bottom-right.
  for (int style : {9, 12, 15, 18}) {
    TBitmap32 b = Surface();
    Bevel(b, style, 4, 255);
    EXPECT_EQ(b.Pixel(15, 15), kShape) << "style " << style;
  }
  TBitmap32 raised = Surface(), sunken = Surface();
  Bevel(raised, 13, 4, 255);
  Bevel(sunken, 14, 4, 255);
  EXPECT_LT(Intensity(raised.Pixel(8, 8)), Intensity(raised.Pixel(22, 22)));
  EXPECT_GT(Intensity(sunken.Pixel(8, 8)), Intensity(sunken.Pixel(22, 22)));
}

TEST(DrawBevelShape, ClearFaceMatchesOnlyTheExactFaceColour) {
  TBitmap32 cleared = Surface(), partial = Surface();
  Bevel(cleared, 1, 2, 255, true);
  EXPECT_EQ(cleared.Pixel(15, 15), kGround);
  EXPECT_EQ(cleared.Pixel(15, 0), kShape);
  // A face with partial alpha is drawn opaque, so it never matches.
  Bevel(partial, 1, 2, 255, true, 0, 0x80FFFFFF);
  EXPECT_EQ(partial.Pixel(15, 15), 0xFFFFFFFF);
}

TEST(DrawBevelShape, TransparencyMaskMode) {
  const TColor32 edge = 0xFF123456;
  // Alpha 0, style 1: the whole box gets the edge colour with alpha 0.
  TBitmap32 whole = Surface();
  whole.EdgeColor = edge;
  Bevel(whole, 1, 2, 0);
  EXPECT_EQ(whole.Pixel(0, 0), edge & 0x00FFFFFF);
  EXPECT_EQ(whole.Pixel(15, 15), edge & 0x00FFFFFF);
  EXPECT_EQ(whole.Pixel(29, 29), edge & 0x00FFFFFF);
  EXPECT_EQ(whole.Pixel(30, 30), kGround);
  // Alpha 0, style 13: the part of the box outside the rounded rectangle.
  TBitmap32 rounded = Surface();
  rounded.EdgeColor = edge;
  Bevel(rounded, 13, 2, 0);
  EXPECT_EQ(rounded.Pixel(0, 0), edge & 0x00FFFFFF);
  EXPECT_EQ(rounded.Pixel(15, 15), kGround);
  // Alpha 1, style 9: the inside of the ellipse, alpha 1.
  TBitmap32 ellipse = Surface();
  ellipse.EdgeColor = edge;
  Bevel(ellipse, 9, 2, 1);
  EXPECT_EQ(ellipse.Pixel(15, 15), Color32WithAlpha(edge, 1));
  EXPECT_EQ(ellipse.Pixel(0, 0), kGround);
  // Alpha 1, style 1: the grey mask gives every pixel alpha 1.
  TBitmap32 grey = Surface();
  grey.EdgeColor = edge;
  Bevel(grey, 1, 2, 1);
  EXPECT_EQ(grey.Pixel(7, 22), Color32WithAlpha(edge, 1));
}

TEST(DrawBevelShape, GradientShadeSetsTheAlphaFromTheGradient) {
  // White on transparent black: the blended result's red channel is the shape's alpha.
  auto draw = [](int shade) {
    TBitmap32 b(30, 30);
    b.Clear(0);
    b.GradientFill = true;
    b.Texture = std::make_unique<TBitmap32>(5, 5);
    b.Texture->Clear(0xFF0000FF);
    b.Texture->GradientStyle = 1;
    b.Texture->GradientAngle = 0;
    b.BevelStyle = 1;
    b.linewidth = 0;
    b.DrawBevelShape(0, 0, 29, 29, 0xFFFFFFFF, 0xFFFFFFFF, "", 255, 50, false, shade);
    return b;
  };
  // The gradient the shading reads: white to black over the box, Texture's settings.
  TBitmap32 g(30, 30);
  g.GradientStyle = 1;
  g.FillGradient(g, 0xFFFFFF, 0x000000, 55 * 30 / 100, 50 * 30 / 100);
  const TBitmap32 b50 = draw(50), b305 = draw(305);
  for (int y = 0; y < 30; y += 7)
    for (int x = 0; x < 30; x += 3) {
      EXPECT_EQ(RedOf(b50.Pixel(x, y)), RedOf(g.Pixel(x, y))) << x << "," << y;
      EXPECT_EQ(b305.Pixel(x, y), 0u) << x << "," << y;
    }
  // The surface's own texture is left as it was.
  EXPECT_EQ(b50.Texture->Width(), 5);
  EXPECT_EQ(b50.Texture->Pixel(2, 2), 0xFF0000FF);
}

TEST(DrawBevelShape, TranslucentOutputAndShadow) {
  TBitmap32 b = Surface(40, 40, 0xFF000000);
  b.ShadowDirection = 2;
  b.ShadowOffset = 4;
  b.ShadowAlpha = 255;
  b.ShadowColor = 0xFFFF0000;
  Bevel(b, 1, 0, 255);
  EXPECT_EQ(b.Pixel(32, 15), 0xFFFF0000);
  EXPECT_EQ(b.Pixel(15, 15), kFace);
  TBitmap32 half = Surface(40, 40, 0xFF000000);
  Bevel(half, 1, 0, 128);
  EXPECT_EQ(RedOf(half.Pixel(15, 15)), 128u);
  // Styles outside 1..20 draw nothing.
  TBitmap32 none = Surface();
  Bevel(none, 0, 2, 255);
  Bevel(none, 21, 2, 255);
  EXPECT_EQ(none.Pixel(15, 15), kGround);
}

TEST(DrawBevelShape, FillsThroughAPrivateCopyOfTheTexture) {
  // The face takes the surface's gradient, rendered into the scratch's own texture: the
  // surface's texture keeps its size and pixels.
  for (int style : {2, 10, 13}) {
    TBitmap32 b = Surface();
    b.GradientFill = true;
    b.TextureFill = true;
    b.Texture = std::make_unique<TBitmap32>(6, 6);
    b.Texture->Clear(0xFF0000FF);
    b.Texture->GradientStyle = 1;
    const TBitmap32 before(*b.Texture);
    Bevel(b, style, 2, 255);
    ASSERT_EQ(b.Texture->Width(), 6) << "style " << style;
    EXPECT_TRUE(b.Texture->EqualsBitmap(&before)) << "style " << style;
    EXPECT_NE(b.Pixel(15, 15), kGround) << "style " << style;
  }
}

TEST(DrawBevelShape, LeftoverScratchPixelsNeverShowThrough) {
  // Scratch blocks are reused within a thread and the mask's block is not cleared on the way
  // out of the store: every style must write all of it. Each style is drawn once on a thread
  // with a fresh store and once here after the store has been filled with junk.
  auto draw = [](int style, int alpha) {
    TBitmap32 b = Surface();
    b.PolygonSides = 5;
    Bevel(b, style, 3, alpha);
    return std::vector<TColor32>(b.Bits(), b.Bits() + 40 * 40);
  };
  for (int alpha : {0, 1, 200})
    for (int style = 1; style <= 20; ++style) {
      std::vector<TColor32> fresh;
      std::thread([&] { fresh = draw(style, alpha); }).join();
      {
        std::vector<std::unique_ptr<TScratchSurface>> junk;
        for (int i = 0; i < 4; ++i) {
          junk.push_back(std::make_unique<TScratchSurface>(30, 30));
          std::fill((*junk.back())->Bits(), (*junk.back())->Bits() + 30 * 30, 0x7FA5C3E1u + uint32_t(i));
        }
      }
      EXPECT_EQ(draw(style, alpha), fresh) << "style " << style << ", alpha " << alpha;
    }
}
