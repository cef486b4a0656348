// 3D buttons: ring alphas, the colours of each style's frames, the ellipse button and the
// alpha repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/colors.h"

namespace {

constexpr TColor32 kFace = 0xFF808080, kButton = 0xFF204060, kGround = 0xFFFFFFFF;

TColor32 Lightened(TColor32 c, int k) {
  auto ch = [k](uint32_t v) { return uint32_t(std::clamp(int(v) + k, 0, 255)); };
  return MakeColor32(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)), AlphaOf(c));
}

TBitmap32 Button(int style, int width, int alpha, bool hollow = false, int size = 40) {
  TBitmap32 b(size + 4, size + 4);
  b.Clear(kGround);
  b.ButtonStyle = style;
  b.linewidth = uint16_t(width);
  b.Hollow = hollow;
  b.Draw3DButton(2, 2, size + 1, size + 1, kFace, kButton, alpha);
  return b;
}

}  // namespace

TEST(Draw3DButton, RingAlphasFallByTheStep) {
  // Width 3: h = 3, step 85. Width 1: h = 2, one ring at the full alpha.
  const struct {
    int width, alpha;
    std::vector<int> rings;
  } cases[] = {{3, 255, {255, 170, 85}}, {1, 255, {255}}, {1, 120, {120}}, {4, 200, {200, 136, 72, 8}}};
  for (const auto& c : cases)
    for (int style : {0, 5}) {
      const TBitmap32 ground = Button(style, 0, 255);
      const TBitmap32 b = Button(style, c.width, c.alpha);
      const TColor32 light = style == 0 ? Lightened(kFace, 80) : Lightened(kButton, 80);
      const TColor32 dark = style == 0 ? kButton : Lightened(kButton, -80);
      for (size_t r = 0; r < c.rings.size(); ++r) {
        const int at = 2 + int(r);
        const int a = c.rings[r];
        // Top ring line in the light colour, right one in the dark colour, over the face.
        EXPECT_EQ(b.Pixel(20, at) & 0xFFFFFF, BlendReg(Color32WithAlpha(light, a), ground.Pixel(20, at)) & 0xFFFFFF)
            << "style " << style << " width " << c.width << " ring " << r;
        EXPECT_EQ(b.Pixel(41 - int(r), 20) & 0xFFFFFF,
                  BlendReg(Color32WithAlpha(dark, a), ground.Pixel(41 - int(r), 20)) & 0xFFFFFF)
            << "style " << style << " width " << c.width << " ring " << r;
      }
      const int past = 2 + int(c.rings.size());
      EXPECT_EQ(b.Pixel(20, past) & 0xFFFFFF, ground.Pixel(20, past) & 0xFFFFFF) << "style " << style;
    }
}

TEST(Draw3DButton, InnerFramesPerStyle) {
  // Width 1, alpha 255: the inner frame lies at inset max(2, W + 6) = 7 (style 3: max(2, W) = 2).
  // 'L' light on top, 'D' dark on top, '-' no inner frame (the face shows).
  const struct {
    int style;
    char top;
  } cases[] = {{0, '-'}, {1, 'L'}, {2, 'D'}, {3, 'D'}, {5, '-'}, {6, 'L'}, {7, 'D'}, {8, 'D'}};
  for (const auto& c : cases) {
    const TBitmap32 b = Button(c.style, 1, 255);
    const bool buttonShades = c.style >= 5;
    const TColor32 light = buttonShades ? Lightened(kButton, 80) : Lightened(kFace, 80);
    const TColor32 dark = buttonShades ? Lightened(kButton, -80) : kButton;
    const int inset = c.style == 3 ? 2 : 7;
    const TColor32 top = b.Pixel(20, 2 + inset), bottom = b.Pixel(20, 41 - inset);
    const TColor32 left = b.Pixel(2 + inset, 20), right = b.Pixel(41 - inset, 20);
    if (c.top == '-') {
      EXPECT_EQ(top, kFace) << "style " << c.style;
      EXPECT_EQ(bottom, kFace) << "style " << c.style;
      continue;
    }
    const TColor32 tl = c.top == 'L' ? light : dark, br = c.top == 'L' ? dark : light;
    EXPECT_EQ(top, tl) << "style " << c.style;
    EXPECT_EQ(left, tl) << "style " << c.style;
    EXPECT_EQ(bottom, br) << "style " << c.style;
    EXPECT_EQ(right, br) << "style " << c.style;
  }
}

TEST(Draw3DButton, BevelStylesStepTheInnerInsetOutwards) {
  // Style 3, width 3 (alphas 255, 170, 85): the inner frame sits at inset 3 of ring 0, 1 of
  // ring 1 and -1 of ring 2, i.e. rows 5, 4 and 3 of the top edge (box top at 2), drawn in
  // the order ring 0 outer and inner, ring 1 outer and inner, ring 2 outer and inner.
  const TBitmap32 b = Button(3, 3, 255);
  const TColor32 light = Lightened(kFace, 80), dark = kButton;
  auto over = [](TColor32 c, int a, TColor32 under) { return BlendReg(Color32WithAlpha(c, a), under); };
  const TColor32 face = kFace;
  EXPECT_EQ(b.Pixel(20, 2), light);
  EXPECT_EQ(b.Pixel(20, 3), over(dark, 85, over(light, 170, face)));
  EXPECT_EQ(b.Pixel(20, 4), over(light, 85, over(dark, 170, face)));
  EXPECT_EQ(b.Pixel(20, 5), dark);
  EXPECT_EQ(b.Pixel(20, 6), face);
}

TEST(Draw3DButton, AlphaRepairAndHollow) {
  // Device drawing leaves alpha 0 on the face; the repair makes the inner box opaque unless
  // Hollow. The ground is drawn also when Hollow is set.
  const TBitmap32 solid = Button(0, 2, 255), hollow = Button(0, 2, 255, true);
  EXPECT_EQ(solid.Pixel(20, 20), kFace);
  EXPECT_EQ(hollow.Pixel(20, 20), kFace & 0x00FFFFFF);
  EXPECT_EQ(solid.Pixel(0, 0), kGround);
}

TEST(Draw3DButton, EllipseButton) {
  TBitmap32 b = Button(4, 3, 200);
  // Inside the ellipse: alpha set; the corners of the box are left as they were.
  EXPECT_EQ(AlphaOf(b.Pixel(22, 22)), 200u);
  EXPECT_EQ(b.Pixel(3, 3), kGround);
  // Texture and gradient settings do not change the ellipse button.
  TBitmap32 t(44, 44);
  t.Clear(kGround);
  t.ButtonStyle = 4;
  t.linewidth = 3;
  t.TextureFill = true;
  t.Texture = std::make_unique<TBitmap32>(8, 8);
  t.Texture->Clear(0xFF00FF00);
  t.Draw3DButton(2, 2, 41, 41, kFace, kButton, 200);
  EXPECT_TRUE(t.EqualsBitmap(&b));
  // A tiny box falls back to rings.
  const TBitmap32 tiny = Button(4, 1, 255, false, 2);
  EXPECT_EQ(tiny.Pixel(2, 2), Lightened(kFace, 80));
}

TEST(Draw3DButton, EllipseShadowFallsOutsideTheBox) {
  TBitmap32 b(50, 50);
  b.Clear(kGround);
  b.ButtonStyle = 4;
  b.linewidth = 2;
  b.ShadowDirection = 2;  // right
  b.ShadowOffset = 6;
  b.ShadowAlpha = 255;
  b.ShadowColor = 0xFFFF0000;
  b.Draw3DButton(2, 2, 41, 41, kFace, kButton, 255);
  EXPECT_EQ(b.Pixel(45, 22), 0xFFFF0000);
  EXPECT_EQ(b.Pixel(48, 22), kGround);
}

TEST(Draw3DButton, SmallButtonsStayInsideTheirBox) {
  // Inner frames that do not fit (inset 8 on an 8-pixel box) are left out rather than drawn
  // with swapped ends across the box's edges.
  for (int style = 0; style <= 8; ++style) {
    TBitmap32 b(10, 10);
    b.Clear(kGround);
    b.ButtonStyle = style;
    b.linewidth = 2;
    b.Draw3DButton(1, 1, 8, 8, kFace, kButton, 255);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(b.Pixel(i, 0), kGround) << "style " << style << " top " << i;
      EXPECT_EQ(b.Pixel(0, i), kGround) << "style " << style << " left " << i;
      EXPECT_EQ(b.Pixel(i, 9), kGround) << "style " << style << " bottom " << i;
      EXPECT_EQ(b.Pixel(9, i), kGround) << "style " << style << " right " << i;
    }
  }
}
