/*
 * Checks a four-way arrow control by pressing it at chosen points and sampling the face. A press
 * sets the direction and the pressed look; RenderFace then draws from that state, and FaceColor
 * reads single pixels. The glyph tests use GlyphStar, which loads a bitmap and its mask before
 * drawing, and one of them sends enter and leave events for the hover frame. The expected
 * coordinates belong to the unresized star, 65 x 65.
 */
#include "common/mf_star.h"

#include <gtest/gtest.h>

#include <QEnterEvent>

#include "tests/common/control_test_helpers.h"

namespace {

constexpr TColor32 kBackdrop = 0xFF123456;
constexpr TColor kBackdropColor = Color32ToWinColor(kBackdrop);

TEST(MFStar, DirectionOfAPoint) {
  struct Case {
    int w, h, x, y;
    // At 65 x 65 the middle is 32. (5, 5) lies 27 left and 27 above, and the tie goes to up; (5,
    // 60) lies 27 left but 28 below, so down wins.
    TStarDirection d;
  } cases[] = {
      {64, 64, 32, 32, sdRight}, {65, 65, 32, 32, sdUp},   {65, 65, 10, 32, sdLeft}, {65, 65, 32, 10, sdUp},
      {65, 65, 54, 32, sdRight}, {65, 65, 32, 54, sdDown}, {65, 65, 5, 5, sdUp},     {65, 65, 5, 60, sdDown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StarDirectionAt(c.w, c.h, c.x, c.y), c.d) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  TMFStar star;
  EXPECT_EQ(star.Direction(), 0);
  star.PressAt(Qt::LeftButton, Qt::NoModifier, 32, 54);
  EXPECT_EQ(star.Direction(), sdDown);
}

// Arrow lines at rest and pressed on a 65 x 65 star (cx = cy = 32).
TEST(MFStar, ArrowsAtRestAndPressed) {
  struct Case {
    const char* what;
    int pressX, pressY;  // -1: at rest
    TPoint at;
    TColor expected;
  } cases[] = {
      {"rest: the up/left diagonal is gray", -1, -1, {10, 10}, clGray},
      {"rest: the up arrow's left side is white", -1, -1, {28, 22}, clWhite},
      {"rest: centre square in the black pen", -1, -1, {27, 27}, clBlack},
      {"rest: the down triangle's base is gray", -1, -1, {20, 64}, clGray},
      {"up pressed: diagonal white", 32, 10, {10, 10}, clWhite},
      {"up pressed: arrow side gray", 32, 10, {28, 22}, clGray},
      {"up pressed: centre square gray", 32, 10, {27, 27}, clGray},
      {"down pressed leaves the up/left diagonal", 32, 54, {10, 10}, clGray},
      {"down pressed: its base white", 32, 54, {20, 64}, clWhite},
  };
  for (const Case& c : cases) {
    // A new star for each case, because direction and pressed state would carry over from one
    // press to the next.
    TMFStar star;
    star.SetBackdropColor(kBackdrop);
    if (c.pressX >= 0) star.PressAt(Qt::LeftButton, Qt::NoModifier, c.pressX, c.pressY);
    star.RenderFace();
    EXPECT_EQ(FaceColor(star.Face(), c.at.X, c.at.Y), c.expected) << c.what;
  }
}

TEST(MFStar, ReleaseShowsTheRestLookAgain) {
  TMFStar star;
  star.SetBackdropColor(kBackdrop);
  star.PressAt(Qt::LeftButton, Qt::NoModifier, 32, 10);
  EXPECT_TRUE(star.Pressed());
  Release(&star, {32, 10});
  EXPECT_FALSE(star.Pressed());
  star.RenderFace();
  // The rest colour returns although the direction is still up, so drawing has to look at Pressed
  // and not at Direction alone.
  EXPECT_EQ(FaceColor(star.Face(), 10, 10), clGray);
  EXPECT_EQ(star.Direction(), sdUp) << "the direction stays until the next press";
}

TBitmap Solid(int w, int h, TColor c) {
  TBitmap b(w, h, pf24bit);
  b.Canvas().Brush.Color = c;
  // FillRect leaves out the right and bottom edges given, so (0, 0, w, h) covers the bitmap
  // exactly.
  b.Canvas().FillRect({0, 0, w, h});
  return b;
}

struct GlyphStar {
  explicit GlyphStar(int style) {
    star.SetBackdropColor(kBackdrop);
    star.SetStyle(style);
    // A 9 x 9 glyph: white (see-through) with a red 5 x 5 centre; its mask is white there.
    TBitmap glyph = Solid(9, 9, clWhite);
    glyph.Canvas().Brush.Color = clRed;
    glyph.Canvas().FillRect({2, 2, 7, 7});
    TBitmap mask = Solid(9, 9, clBlack);
    mask.Canvas().Brush.Color = clWhite;
    mask.Canvas().FillRect({2, 2, 7, 7});
    star.SetGlyph(glyph);
    star.Setmask(mask);
  }
  TColor At(int x, int y) { return FaceColor(star.Face(), x, y); }
  TMFStar star;
};

TEST(MFStar, GlyphMaskAndHover) {
  GlyphStar g(0);
  g.star.RenderFace();
  // gx = gy = 32 - 4 + 1 = 29; the red block at 31..35.
  EXPECT_EQ(g.At(31, 31), clRed);
  EXPECT_EQ(g.At(29, 29), kBackdropColor) << "the glyph's see-through pixels";
  EXPECT_EQ(g.At(0, 10), kBackdropColor) << "no frame without hover";
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // sendEvent delivers before it returns, so Hover can be read without an event loop or a visible
  // window.
  QApplication::sendEvent(&g.star, &enter);
  EXPECT_TRUE(g.star.Hover());
  g.star.RenderFace();
  EXPECT_EQ(g.At(0, 10), clWhite) << "raised hover frame";
  EXPECT_EQ(g.At(64, 10), clGray);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&g.star, &leave);
  g.star.RenderFace();
  EXPECT_EQ(g.At(0, 10), kBackdropColor) << "leaving repaints without the frame";
}

TEST(MFStar, PressedGlyphLooks) {
  GlyphStar flat(0);
  flat.star.PressAt(Qt::LeftButton, Qt::NoModifier, 54, 32);
  flat.star.RenderFace();
  EXPECT_EQ(flat.At(0, 10), clGray) << "sunken frame";
  EXPECT_EQ(flat.At(64, 10), clWhite);

  GlyphStar etched(2);
  etched.star.PressAt(Qt::LeftButton, Qt::NoModifier, 54, 32);  // right: glyph moves one pixel right
  etched.star.RenderFace();
  // At rest the red block covers columns 31 to 35. Moved by one it covers 32 to 36, so 36 is red
  // and 31 falls on the glyph's see-through part.
  EXPECT_EQ(etched.At(36, 33), clRed);
  EXPECT_EQ(etched.At(31, 33), clSilver) << "the key colour became the silver brush";
  EXPECT_EQ(etched.At(62, 10), clGray) << "right: gray bevel at W - 3";
  EXPECT_EQ(etched.At(2, 10), clWhite) << "right: white bevel at 2";
  EXPECT_EQ(etched.At(31, 1), clSilver) << "silver break in the top line";
}

TEST(MFStar, FlatStyleIgnoresTheGlyph) {
  GlyphStar g(1);
  g.star.RenderFace();
  EXPECT_EQ(g.At(0, 0), clGray);
  // ColorToRGB turns the system colour into the RGB value that a face pixel holds.
  EXPECT_EQ(g.At(10, 10), ColorToRGB(clBtnFace));
  EXPECT_EQ(g.At(27, 27), clGray) << "the centre square, still gray";
  EXPECT_EQ(g.At(31, 31), ColorToRGB(clBtnFace)) << "no glyph";
}

}  // namespace
