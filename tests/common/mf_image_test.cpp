/*
 * Checks an image control by rendering its face and comparing pixels, and by sending it mouse
 * input. A fixture gives it a known backdrop colour, so see-through pixels can be told from
 * painted ones. Test pictures are yellow with an opaque block: the yellow acts as the key colour
 * that transparent drawing, the opaque region and the hit test leave out. The remaining tests
 * cover setters that change other properties and the region builder on its own.
 */
#include "common/mf_image.h"

#include <gtest/gtest.h>

#include "paint/patterns.h"
#include "tests/common/control_test_helpers.h"

namespace {

using enum TMFImageType;
constexpr TColor32 kBackdrop = 0xFF123456;
constexpr TColor kBackdropColor = Color32ToWinColor(kBackdrop);

// The rectangle's right and bottom edges are exclusive, so {0, 0, w, h} covers the whole bitmap.
TBitmap Solid(int w, int h, TColor c) {
  TBitmap b(w, h, pf24bit);
  b.Canvas().Brush.Color = c;
  b.Canvas().FillRect({0, 0, w, h});
  return b;
}

// A key-coloured (yellow) picture with an opaque block.
TBitmap Blocked(int w, int h, const TRect& block, TColor color) {
  // The blocks passed in start away from the corner, which leaves pixel (0, 0) in the key colour.
  TBitmap b = Solid(w, h, clYellow);
  b.Canvas().Brush.Color = color;
  b.Canvas().FillRect(block);
  return b;
}

struct ImageFixture {
  // The pen keeps its default here. The first test relies on that for its black outline, and tests
  // that measure from the edge set the width to 0 themselves.
  explicit ImageFixture(int w = 30, int h = 20) {
    image.resize(w, h);
    image.SetBackdropColor(kBackdrop);
  }
  TColor At(int x, int y) { return FaceColor(image.Face(), x, y); }
  TMFImage image;
};

TEST(MFImage, NewImageIsASilverDepressedFace) {
  ImageFixture f(30, 20);
  EXPECT_EQ(f.image.Shape(), mfDepressed);
  EXPECT_EQ(f.image.Color(), clSilver);
  f.image.RenderFace();
  // Holds only the pixels that are not plain face. The comparison covers the whole face and
  // expects silver wherever the map has no entry, so a stray pixel fails too.
  std::map<std::pair<int, int>, TColor> want;
  for (int x = 0; x < 30; ++x) want[{x, 0}] = want[{x, 19}] = clBlack;
  for (int y = 0; y < 20; ++y) want[{0, y}] = want[{29, y}] = clBlack;
  // Box (1, 1, 29, 19): sunken frames at insets 0 and 1.
  for (auto& [k, v] : FramePixels(1, 1, 29, 19, clGray, clWhite)) want[k] = v;
  for (auto& [k, v] : FramePixels(2, 2, 28, 18, clGray, clWhite)) want[k] = v;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      auto it = want.find({x, y});
      ASSERT_EQ(f.At(x, y), it == want.end() ? clSilver : it->second) << x << "," << y;
    }
}

// Where the picture box starts (its top-left), by shape, with pen width 0.
TEST(MFImage, PictureBoxInsets) {
  struct Case {
    TMFImageType shape;
    int inset;
  } cases[] = {
      {mfClear, 1},
      {mfRectangle, 1},
      {mf3dBorder, 2},
      {mf3DFatBorder, 5},
      {mfDoubleBorder, 9},
      {mf3DFrame, 11},
      {mfChiseled, 11},
      {mfLowBeveled, 5},
      {mfHiBeveled, 5},
      {mfGrad3DBorder, 2},
      {mfGradDoubleRectangle, 13},
      {mfGradDepressed, 2},
      {mfGradDoubleDepressed, 5},
      {mfDepressed, 2},
      {mfDoubleDepressed, 5},
  };
  // The picture is blue, unlike the borders and the face, so its first pixel marks where the box
  // starts.
  for (const Case& c : cases) {
    ImageFixture f(60, 60);
    TPen pen;
    pen.Width = 0;
    f.image.SetPen(pen);
    f.image.SetShape(c.shape);
    f.image.Picture().Bitmap() = Solid(8, 8, clBlue);
    f.image.RenderFace();
    EXPECT_EQ(f.At(c.inset, c.inset), clBlue) << int(c.shape);
    // Without this check a box that starts too early would pass, since the 8 x 8 picture would
    // cover the tested pixel as well.
    EXPECT_NE(f.At(c.inset - 1, c.inset - 1), clBlue) << int(c.shape);
  }
}

TEST(MFImage, LayoutsTileCentreStretchTransparent) {
  struct Case {
    const char* what;
    bool tile, center, stretch, transparent;
    int x, y;
    TColor expected;
  } cases[] = {
      // mfClear, pen 0: picture box (1, 1, 39, 39); clip (0, 0, 39, 39).
      {"natural", false, false, false, false, 4, 4, clBlue},
      {"natural ends", false, false, false, false, 10, 4, kBackdropColor},
      {"tiled", true, false, false, false, 38, 38, clBlue},
      {"centred", false, true, false, false, 19, 19, clBlue},
      {"stretched", false, false, true, false, 37, 37, clBlue},
      {"transparent key shows the face", false, false, false, true, 1, 1, kBackdropColor},
      {"transparent keeps the rest", false, false, false, true, 4, 4, clBlue},
  };
  // The box starts at 1, so at natural size face pixel 4 shows picture pixel 3, and column 10 is
  // past the picture's end at 8. Tiled, pixel 38 shows (38 - 1) mod 8 = 5. Centred, the picture
  // starts at 1 + (38 - 8) / 2 = 16, so pixel 19 shows picture pixel 3. All of these fall in the
  // blue block, which spans 2 to 7.
  for (const Case& c : cases) {
    ImageFixture f(40, 40);
    TPen pen;
    pen.Width = 0;
    f.image.SetPen(pen);
    f.image.SetShape(mfClear);
    f.image.Picture().Bitmap() = Blocked(8, 8, {2, 2, 8, 8}, clBlue);
    f.image.SetTile(c.tile);
    f.image.SetCenter(c.center);
    f.image.SetStretch(c.stretch);
    f.image.SetTransparent(c.transparent);
    f.image.RenderFace();
    EXPECT_EQ(f.At(c.x, c.y), c.expected) << c.what;
  }
}

TEST(MFImage, SetterSideEffects) {
  TMFImage image;
  // Turned on first so that Tile has something to turn off.
  image.SetAutoSize(true);
  image.SetTile(true);
  EXPECT_FALSE(image.AutoSize()) << "Tile turns AutoSize off";
  EXPECT_FALSE(image.Transparent());
  // Transparent was just seen to be false and is not set directly, so the pattern alone must have
  // turned it on.
  image.SetPattern(1);
  EXPECT_TRUE(image.Transparent()) << "pattern 1 is always transparent";
  image.resize(16, 16);
  image.Picture().Bitmap() = Solid(16, 16, clRed);
  image.Picture().Bitmap().Changed();
  // Opaque follows coverage: a 16 x 16 picture fills the control even with Transparent on, while
  // one 8 wide leaves half of it bare.
  EXPECT_TRUE(image.Opaque());
  image.Picture().Bitmap() = Solid(8, 16, clRed);
  image.Picture().Bitmap().Changed();
  EXPECT_FALSE(image.Opaque());
  // AutoSize shrinks the control to the picture's width of 8, so the picture covers it again.
  image.SetAutoSize(true);
  EXPECT_EQ(image.width(), 8);
  EXPECT_TRUE(image.Opaque());
}

TEST(MFImage, OpaqueRegionFromColumnRuns) {
  TBitmap32 picture(4, 5);
  picture.Clear(0xFFFFFF00);
  // Column 1 gets two runs, rows 1 to 2 and row 4, with a gap at row 3 that must stay outside the
  // region. With the single pixel in column 3 the area is 4.
  picture.SetPixel(1, 1, 0xFF000000);
  picture.SetPixel(1, 2, 0xFF000000);
  picture.SetPixel(1, 4, 0xFF000000);
  picture.SetPixel(3, 0, 0xFFFF0000);
  TRegion r = OpaqueRegionOf(picture);
  EXPECT_EQ(r.Area(), 4);
  EXPECT_TRUE(r.Contains(1, 1));
  EXPECT_FALSE(r.Contains(1, 3));
  EXPECT_TRUE(r.Contains(3, 0));
  // A plain green picture has no opaque pixels either, so the key colour is taken from the picture
  // and is not fixed to yellow.
  TBitmap32 blank(3, 3);
  blank.Clear(0xFF00FF00);
  EXPECT_TRUE(OpaqueRegionOf(blank).IsEmpty());
}

TEST(MFImage, BitmapButtonPressesOnlyOnOpaquePixels) {
  ImageFixture f(20, 20);
  f.image.SetShape(mfbitmap);
  // The blue block covers 5 to 14 and the red one of the pressed picture only 8 to 11. Pixel (6,
  // 6) is thus opaque at rest and see-through when pressed.
  f.image.Picture().Bitmap() = Blocked(20, 20, {5, 5, 15, 15}, clBlue);
  f.image.SetBitMapDown(Blocked(20, 20, {8, 8, 12, 12}, clRed));
  int downs = 0, clicks = 0;
  QObject::connect(&f.image, &TMFImage::OnMouseDown, [&] { ++downs; });
  QObject::connect(&f.image, &TMFImage::OnClick, [&] { ++clicks; });
  f.image.RenderFace();
  EXPECT_EQ(f.At(2, 2), kBackdropColor) << "key pixels show the parent";
  EXPECT_EQ(f.At(6, 6), clBlue);

  Press(&f.image, {1, 1});
  EXPECT_FALSE(f.image.Pressed()) << "a key-colour pixel does not press";
  Release(&f.image, {1, 1});
  // Mouse down and click are reported even though the control did not press, so handlers cannot
  // take them as proof of a press.
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 1);

  Press(&f.image, {6, 6});
  EXPECT_TRUE(f.image.Pressed());
  f.image.RenderFace();
  EXPECT_EQ(f.At(9, 9), clRed) << "BitMapDown where it is opaque";
  // The pressed picture is drawn over the backdrop and not over the resting picture, otherwise
  // blue would show here.
  EXPECT_EQ(f.At(6, 6), kBackdropColor) << "its see-through pixels keep what lay behind";
  Release(&f.image, {6, 6});
  EXPECT_FALSE(f.image.Pressed());
}

TEST(MFImage, AllKeyPictureStaysInsideTheControl) {
  QWidget parent;
  parent.resize(40, 40);
  TMFImage image(&parent);
  image.setGeometry(10, 10, 8, 8);
  image.SetShape(mfbitmap);
  // The picture is larger than the control and has no opaque pixel. The face must keep the
  // control's 8 pixels, and with no backdrop colour set the key pixels appear as they are.
  image.Picture().Bitmap() = Solid(20, 20, clYellow);
  image.RenderFace();
  EXPECT_EQ(image.Face().Width(), 8);
  EXPECT_EQ(FaceColor(image.Face(), 7, 7), clYellow);
}

TEST(MFImage, ImageGradientRunsFromColorToColor2) {
  ImageFixture f(20, 40);
  TPen pen;
  pen.Width = 0;
  f.image.SetPen(pen);
  f.image.SetShape(mfGradDepressed);
  f.image.SetColor(clBlack);
  f.image.SetColor2(clWhite);
  f.image.RenderFace();
  // Box (0, 0, 20, 40) not reversed: from the top, starting one step from Color.
  int top = f.At(10, 3) & 0xFF, bottom = f.At(10, 36) & 0xFF;
  // The masked low byte is red, which is enough because the run from black to white is grey. Rows
  // 3 and 36 lie inside the frame, and the loose limits test the direction rather than exact
  // steps.
  EXPECT_LT(top, 40);
  EXPECT_GT(bottom, 200);
}

TEST(MFImage, PatternAboveFortyEightIsNoPattern) {
  ImageFixture f(20, 20);
  TPen pen;
  pen.Width = 0;
  f.image.SetPen(pen);
  f.image.SetShape(mfRectangle);
  f.image.SetColor(clRed);
  f.image.SetPattern(200);
  f.image.RenderFace();
  // Two neighbouring pixels are compared because a pattern could leave one of them in the face
  // colour by chance.
  EXPECT_EQ(f.At(5, 5), clRed);
  EXPECT_EQ(f.At(6, 5), clRed);
}

}  // namespace
