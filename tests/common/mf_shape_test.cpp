/*
 * Compares a shape control's rendered face, mostly pixel by pixel, with pictures worked out
 * independently here. Tests set properties through ShapeFixture, call RenderFace and read the
 * result with At; the expected colours come from FramePixels for bevels, from the pattern rows for
 * fills, and from FloatStep, IntStep and LastBand for gradients. The low-colour test changes the
 * display depth and application palette shared by the process, and puts them back. The last test
 * shows the control in a window and counts its paints.
 */
#include "common/mf_shape.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <map>
#include <set>

#include "common/app_palette.h"
#include "common/mf_drawing.h"
#include "common/shared_helpers.h"
#include "paint/patterns.h"
#include "platform/numeric.h"
#include "tests/common/control_test_helpers.h"

namespace {

// Marks pixels the control has not painted. Face().Pixel is compared with the TColor32 form, At
// with the TColor form, as the two orders of red and blue differ.
constexpr TColor32 kBackdrop = 0xFF123456;
constexpr TColor kBackdropColor = Color32ToWinColor(kBackdrop);

struct ShapeFixture {
  explicit ShapeFixture(int w, int h) {
    shape.resize(w, h);
    shape.SetBackdropColor(kBackdrop);
    TPen pen;
    pen.Width = 0;  // what every form gives
    shape.SetPen(pen);
  }
  TColor At(int x, int y) { return FaceColor(shape.Face(), x, y); }
  TMFShape shape;
};

TEST(MFShape, InitialValues) {
  TMFShape s;
  EXPECT_EQ(s.GradStyle(), 2);
  EXPECT_EQ(s.Angle(), 0);
  EXPECT_EQ(s.Shape(), mf3dBorder);
  EXPECT_EQ(s.Pattern(), 0);
  EXPECT_FALSE(s.TransParent());
  EXPECT_EQ(s.Color(), 0xFF0000u);
  EXPECT_EQ(s.Color2(), 0xFFFFFFu);
  EXPECT_EQ(s.PenColor(), 0u);
  EXPECT_EQ(s.Pen().Width, 1);
  EXPECT_EQ(s.Brush().Style, bsSolid);
}

// Bevel frames of the flat shapes with pen width 0: the box is (0, 0, Width, Height).
TEST(MFShape, BevelFramesAtTheirInsets) {
  struct Frame {
    // i insets the left and top, j the right and bottom: {2, 3} on 30 x 24 is the frame (2, 2, 27,
    // 21). Raised means white at the top left and gray at the bottom right.
    int i, j;
    bool raised;
  };
  struct Case {
    TMFShapeType shape;
    std::vector<Frame> frames;
  } cases[] = {
      {mf3dBorder, {{0, 0, true}, {1, 1, true}}},
      {mf3DFatBorder,
       {{0, 0, true},
        {1, 1, true},
        {1, 1, true},
        {2, 2, true},
        {2, 2, true},
        {3, 3, true},
        {3, 3, true},
        {4, 4, true}}},
      {mfDoubleBorder, {{0, 0, true}, {1, 1, true}, {4, 4, true}, {5, 5, true}}},
      {mf3DFrame, {{0, 0, true}, {1, 1, true}, {5, 5, false}, {6, 6, false}}},
      {mfChiseled, {{0, 0, false}, {1, 1, false}, {5, 5, true}, {6, 6, true}}},
      {mfLowBeveled, {{2, 3, false}, {3, 4, true}}},
      {mfHiBeveled, {{2, 3, true}, {3, 4, false}}},
      {mfDepressed, {{0, 0, false}, {1, 1, false}}},
      {mfDoubleDepressed,
       {{0, 0, false},
        {1, 1, false},
        {1, 1, false},
        {2, 2, false},
        {2, 2, false},
        {3, 3, false},
        {3, 3, false},
        {4, 4, false}}},
  };
  const int W = 30, H = 24;
  for (const Case& c : cases) {
    ShapeFixture f(W, H);
    f.shape.SetShape(c.shape);
    f.shape.SetColor(clBlue);
    f.shape.RenderFace();
    // Pen 0: L = T = 0, R = Width, B = Height.
    std::map<std::pair<int, int>, TColor> expected;
    for (const Frame& fr : c.frames) {
      auto px = FramePixels(fr.i, fr.i, W - fr.j, H - fr.j, fr.raised ? clWhite : clGray, fr.raised ? clGray : clWhite);
      for (auto& [k, v] : px) expected[k] = v;
    }
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        auto it = expected.find({x, y});
        // Without a pen the rectangle's fill stops one pixel short of (W+1, H+1): it covers all.
        TColor want = it != expected.end() ? it->second : clBlue;
        ASSERT_EQ(f.At(x, y), want) << int(c.shape) << " at " << x << "," << y;
      }
  }
}

TEST(MFShape, PenWidthMovesTheBox) {
  ShapeFixture f(20, 20);
  TPen pen;
  pen.Width = 3;
  f.shape.SetPen(pen);
  f.shape.SetShape(mf3dBorder);
  f.shape.RenderFace();
  // w = 3: c = 1, h = 2, figure (1, 1, 19, 19), bevel box (3, 3, 17, 17).
  EXPECT_EQ(f.At(3, 3), clWhite);
  EXPECT_EQ(f.At(16, 10), clGray);
  EXPECT_EQ(f.At(4, 4), clWhite);
  EXPECT_EQ(f.At(1, 10), clBlack) << "outline";
  EXPECT_EQ(f.At(8, 8), 0xFF0000u) << "fill";
}

TEST(MFShape, EdgeCasesWithoutFigure) {
  struct Case {
    const char* what;
    TMFShapeType shape;
    int gradStyle, pattern, penWidth;
    // Whether all 256 pixels of the face still hold the backdrop. Gradient styles 9 and 10 take
    // the plain rectangle away, but a pattern brings it back with style 9, and a pattern is drawn
    // even for mfClear.
    bool untouched;
  } cases[] = {
      {"mfClear paints nothing", mfClear, 2, 0, 1, true},
      {"mfRectangle with style 9 draws no rectangle", mfRectangle, 9, 0, 1, true},
      {"mfRectangle with style 10 draws no rectangle", mfRectangle, 10, 0, 1, true},
      {"mfRectangle with style 8 does", mfRectangle, 8, 0, 1, false},
      {"mfRectangle style 9 with a pattern does", mfRectangle, 9, 4, 1, false},
      {"mfClear with a pattern draws it", mfClear, 2, 4, 0, false},
  };
  for (const Case& c : cases) {
    ShapeFixture f(16, 16);
    TPen pen;
    pen.Width = c.penWidth;
    f.shape.SetPen(pen);
    f.shape.SetShape(c.shape);
    f.shape.SetGradStyle(c.gradStyle);
    f.shape.SetPattern(static_cast<uint8_t>(c.pattern));
    f.shape.RenderFace();
    bool untouched = true;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) untouched &= f.shape.Face().Pixel(x, y) == kBackdrop;
    EXPECT_EQ(untouched, c.untouched) << c.what;
  }
}

TEST(MFShape, PatternFills) {
  const TPatternRows& rows = *PatternRows(20);
  // Pattern rows repeat every 8 pixels and bit 7 is the leftmost: x = 9 gives x & 7 = 1 and so bit
  // 6.
  auto bit = [&](int x, int y) { return (rows[y & 7] >> (7 - (x & 7))) & 1; };
  struct Case {
    const char* what;
    int pattern;
    bool transparent;
  } cases[] = {{"opaque", 20, false}, {"transparent", 20, true}, {"above 48 is no pattern", 49, false}};
  for (const Case& c : cases) {
    ShapeFixture f(24, 24);
    f.shape.SetShape(mfRectangle);
    f.shape.SetColor(clRed);
    f.shape.SetColor2(clLime);
    f.shape.SetPattern(static_cast<uint8_t>(c.pattern));
    f.shape.SetTransParent(c.transparent);
    f.shape.RenderFace();
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 23; ++x) {
        TColor want;
        // Transparent is more than opaque with holes: set bits show Color when opaque but the
        // backdrop when transparent, and clear bits change from Color2 to Color.
        if (c.pattern > 48)
          want = clRed;
        else if (!c.transparent)
          want = bit(x, y) ? clRed : clLime;
        else
          want = bit(x, y) ? kBackdropColor : clRed;
        ASSERT_EQ(f.At(x, y), want) << c.what << " at " << x << "," << y;
      }
  }
}

// Colour of a float-stepped gradient after k steps, recomputed as the control steps it.
TColor FloatStep(TColor from, TColor to, float divisor, int k) {
  TColor32 a = WinColorToColor32(from), b = WinColorToColor32(to);
  float ch[3] = {float(RedOf(a)), float(GreenOf(a)), float(BlueOf(a))};
  float end[3] = {float(RedOf(b)), float(GreenOf(b)), float(BlueOf(b))};
  float step[3];
  // Each channel has its own step: red from 10 to 250 over 40 columns moves by 6, green from 200
  // to 20 by 4.5.
  for (int i = 0; i < 3; ++i) step[i] = std::fabs(ch[i] - end[i]) / divisor;
  // The steps are added one at a time, not multiplied out, so float rounding builds up with each
  // step; a channel that has reached its end stays there.
  for (int s = 0; s < k; ++s)
    for (int i = 0; i < 3; ++i) {
      if (ch[i] < end[i])
        ch[i] += step[i];
      else if (ch[i] > end[i])
        ch[i] -= step[i];
    }
  // Fractions are cut off, not rounded: green after one step of 4.5 from 200 is 195.5 and gives
  // 195.
  return RGB(uint8_t(int(ch[0])), uint8_t(int(ch[1])), uint8_t(int(ch[2])));
}

TColor IntStep(TColor from, TColor to, int64_t f, int64_t total) {
  TColor32 a = WinColorToColor32(from), b = WinColorToColor32(to);
  auto ch = [&](int s) {
    // The difference is signed, hence int64_t, since unsigned channels would wrap on a falling
    // one. It multiplies before dividing: red from 10 to 250 at step 5 of 20 is 10 + 5 * 240 / 20
    // = 70.
    return uint8_t((((a >> s) & 0xFF) + f * (int64_t((b >> s) & 0xFF) - int64_t((a >> s) & 0xFF)) / total) & 0xFF);
  };
  return RGB(ch(16), ch(8), ch(0));
}

// The highest step that paints pos, where step k covers pos k and size - 1 - k for k up to size /
// 2. With size 40, pos 5 gives 5 and pos 37 gives 2, while pos 19 and 20 both give 20, because
// step 20 mirrors onto 19.
int LastBand(int pos, int size) {
  int total = size / 2, last = -1;
  if (pos <= total) last = pos;
  if (size - 1 - pos <= total) last = std::max(last, size - 1 - pos);
  return last;
}

TEST(MFShape, GradientStylesOneTwoSevenEight) {
  // mfGrad3DBorder with pen 0 on 40 x 30: gradient box (0, 0, 40, 30), frames at insets 0, 1.
  const int W = 40, H = 30;
  const TColor a = RGB(10, 200, 30), b = RGB(250, 20, 130);
  struct Case {
    int style;
  } cases[] = {{1}, {2}, {7}, {8}};
  for (const Case& c : cases) {
    ShapeFixture f(W, H);
    f.shape.SetShape(mfGrad3DBorder);
    f.shape.SetColor(a);
    f.shape.SetColor2(b);
    f.shape.SetGradStyle(c.style);
    f.shape.RenderFace();
    // The two outermost pixels on each side belong to the bevel frames, drawn over the gradient.
    for (int y = 2; y < H - 2; ++y)
      for (int x = 2; x < W - 2; ++x) {
        TColor want = 0;
        switch (c.style) {
          case 1:
            want = FloatStep(a, b, float(W), x);
            break;
          case 2:
            want = FloatStep(a, b, float(H), y);
            break;
          // Each step paints its column and the mirrored one; the last step to reach a column wins.
          case 7:
            want = IntStep(a, b, LastBand(x, W), W / 2);
            break;
          case 8:
            want = IntStep(a, b, LastBand(y, H), H / 2);
            break;
        }
        ASSERT_EQ(f.At(x, y), want) << "style " << c.style << " at " << x << "," << y;
      }
    EXPECT_EQ(f.At(0, 0), clWhite) << "bevel over the gradient";
  }
}

TEST(MFShape, GradientStylesThreeToSixRunFromTheirCorners) {
  const TColor a = clBlack, b = clWhite;
  struct Case {
    int style;
    TPoint nearStart, nearEnd;
  } cases[] = {
      {3, {37, 2}, {2, 27}},   // top-right to bottom-left
      {4, {2, 2}, {37, 27}},   // top-left to bottom-right
      {5, {2, 15}, {20, 15}},  // edge inward
      {6, {20, 2}, {20, 15}},
  };
  for (const Case& c : cases) {
    ShapeFixture f(40, 30);
    f.shape.SetShape(mfGrad3DBorder);
    f.shape.SetColor(a);
    f.shape.SetColor2(b);
    f.shape.SetGradStyle(c.style);
    f.shape.RenderFace();
    // Black to white changes all channels alike, so one byte is enough. Only the direction is
    // compared, not the exact colours.
    int first = f.At(c.nearStart.X, c.nearStart.Y) & 0xFF, last = f.At(c.nearEnd.X, c.nearEnd.Y) & 0xFF;
    EXPECT_LT(first, last) << "style " << c.style;
  }
}

TEST(MFShape, ConicalStylesFollowTheAngle) {
  // Style 9 starts at Color straight up from the centre (Angle 0) and reaches Color2 opposite.
  ShapeFixture f(41, 41);
  f.shape.SetShape(mfGrad3DBorder);
  f.shape.SetColor(clBlack);
  f.shape.SetColor2(clWhite);
  f.shape.SetGradStyle(9);
  f.shape.RenderFace();
  int up = f.At(21, 4) & 0xFF, down = f.At(19, 36) & 0xFF, right = f.At(36, 20) & 0xFF;
  EXPECT_LT(up, 20);
  EXPECT_GT(down, 230);
  EXPECT_GT(right, 100);
  EXPECT_LT(right, 160);
  f.shape.SetAngle(180);
  f.shape.RenderFace();
  EXPECT_GT(f.At(21, 4) & 0xFF, 230);
}

TEST(MFShape, SmallOrUnknownGradientsShowWhite) {
  struct Case {
    const char* what;
    int w, h, style;
  } cases[] = {{"box 3 wide", 3, 20, 2}, {"box 3 high", 20, 3, 2}, {"style 0", 20, 20, 0}, {"style 11", 20, 20, 11}};
  for (const Case& c : cases) {
    ShapeFixture f(30, 30);
    f.shape.SetShape(mfRectangle);
    f.shape.SetGradStyle(c.style);
    f.shape.SetColor(clRed);
    f.shape.SetColor2(clBlue);
    f.shape.RenderFace();
    // Just past the box's corner, for example (5, 22) for the box 3 wide. It is read before
    // PaintGradient to show that nothing spills over.
    const TColor beyond = f.At(2 + c.w, 2 + c.h);
    f.shape.PaintGradient(2, 2, 2 + c.w, 2 + c.h, false, false);
    for (int y = 2; y < 2 + c.h; ++y)
      for (int x = 2; x < 2 + c.w; ++x) ASSERT_EQ(f.At(x, y), clWhite) << c.what;
    EXPECT_EQ(f.At(2 + c.w, 2 + c.h), beyond) << c.what << ": nothing beyond the box";
  }
}

TEST(MFShape, GradDoubleEllipseClipsBothGradients) {
  ShapeFixture f(60, 60);
  f.shape.SetShape(mfGradDoubleEllipse);
  f.shape.SetColor(clRed);
  f.shape.SetColor2(clRed);
  f.shape.SetGradStyle(2);
  f.shape.RenderFace();
  EXPECT_EQ(f.shape.Face().Pixel(1, 1), kBackdrop) << "corner outside the ellipse";
  EXPECT_EQ(f.At(30, 30), clRed);
  EXPECT_EQ(f.At(30, 6), clRed);
}

TEST(MFShape, LowColourDisplaysSnapOnlyTheFloatStyles) {
  SetDisplayBitsPerPixel(8);
  StartAppPalette();
  const TColor a = RGB(3, 7, 11), b = RGB(250, 240, 230);
  for (int style : {2, 8}) {
    ShapeFixture f(30, 30);
    f.shape.SetShape(mfGrad3DBorder);
    f.shape.SetColor(a);
    f.shape.SetColor2(b);
    f.shape.SetGradStyle(style);
    f.shape.RenderFace();
    TColor got = f.At(15, 10);
    // Row 10 of 30 is ten steps for style 2, with divisor 30; for style 8 it lies in the first
    // half, so it is step 10 of 15.
    TColor raw = style == 2 ? FloatStep(a, b, 30.0f, 10) : IntStep(a, b, 10, 15);
    if (style == 2)
      EXPECT_EQ(got, SnapToAppPalette(raw)) << "snapped";
    else
      EXPECT_EQ(got, raw) << "integer styles are not snapped";
  }
  // The restore must be reached after a failed check too, which holds because the loop uses
  // EXPECT: an ASSERT would return and leave later tests on the 8-bit display.
  SetDisplayBitsPerPixel(0);
  StartAppPalette();
}

class CountingShape : public TMFShape {
 public:
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    TMFShape::Paint();
  }
};

TEST(MFShape, AngleRepaintsAtOnceOthersWait) {
  QWidget form;
  form.resize(100, 100);
  CountingShape shape;
  shape.setParent(&form);
  form.show();
  QApplication::processEvents();
  // Taken once the first show has been painted, so the counts below concern the setters only.
  int before = shape.paints;
  shape.SetColor(clRed);
  EXPECT_EQ(shape.paints, before) << "an ordinary setter only invalidates";
  shape.SetAngle(45);
  EXPECT_EQ(shape.paints, before + 1) << "the angle paints at once";
  shape.setEnabled(false);
  QApplication::processEvents();
  // Taken after the disabling has been processed, which also lets a repaint still queued by
  // SetColor finish.
  int afterEvents = shape.paints;
  shape.setEnabled(true);
  QApplication::processEvents();
  EXPECT_EQ(shape.paints, afterEvents) << "Enabled does not repaint";
}

}  // namespace
