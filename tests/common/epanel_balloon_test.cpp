/*
 * Checks how panels paint a shared background picture as tiles, and how balloons with a stem are
 * shaped, coloured and captioned. Tile placement and balloon geometry are plain functions tested
 * with tables of numbers; the widgets are grabbed into images and compared by pixel. A panel and
 * its picture refer to each other, the panel through SetBackImage and the picture through its list
 * of panels, so both ways of ending that tie are tested.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <memory>

#include "common/balloon.h"
#include "common/epanel.h"
#include "platform/registry.h"

namespace {

TEST(TileOrigin, Cases) {
  struct Case {
    const char* what;
    // ox, oy: where the panel starts in the form. ex, ey: how far the form's right and bottom
    // edges lie from that point, so a panel at 45 in a form 100 high has ey = 55.
    int ox, oy, ex, ey, w, h;
    TTileAlignMent a;
    // Start of the first tile in panel coordinates, zero or negative so that no strip at the left
    // or top stays bare. Top-left alignment takes the remainder: 100 mod 30 = 10 gives x0 = -10,
    // and 45 mod 20 = 5 gives y0 = -5.
    int x0, y0;
  } cases[] = {
      {"panel at the form's corner", 0, 0, 200, 100, 30, 20, taTopLeft, 0, 0},
      {"panel further in", 100, 45, 100, 55, 30, 20, taTopLeft, -10, -5},
      {"exact multiple", 60, 40, 100, 55, 30, 20, taTopLeft, 0, 0},
      // Bottom: t = 55 + 5 = 60 is a multiple of 20, so the top-left rule stays.
      {"bottom, even", 100, 45, 100, 55, 30, 20, taBottomLeft, -10, -5},
      // Bottom: t = 50 + 5 = 55, y0 = 50 - 20 * (2 + 1) = -10; tiles end on the form's bottom.
      {"bottom, uneven", 0, 45, 100, 50, 30, 20, taBottomRight, -20, -10},
      // Right: t = 95 + 10 = 105, x0 = 95 - 30 * 4 = -25.
      {"right", 100, 0, 95, 40, 30, 20, taTopRight, -25, 0},
  };
  for (const Case& c : cases) {
    QPoint p = TileOrigin(c.ox, c.oy, c.ex, c.ey, c.w, c.h, c.a);
    EXPECT_EQ(p.x(), c.x0) << c.what;
    EXPECT_EQ(p.y(), c.y0) << c.what;
  }
}

// A picture whose every pixel says where it is: red = x, green = y.
QImage Coordinates(int w, int h) {
  // RGB32 reads back with alpha 255, just as qRgb builds it, so whole pixels can be compared.
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x, y, 0));
  return img;
}

TEST(EPanel, PanelsSideBySideShowOneContinuousPattern) {
  QWidget form;
  form.resize(200, 100);
  // The children are declared after their form, so they are destroyed first and leave its child
  // list; in the other order the form would delete objects that live on the stack.
  TEBackImage back(&form);
  back.hide();
  back.SetPicture(Coordinates(30, 20));
  TEPanel left(&form), right(&form);
  left.setGeometry(0, 0, 100, 100);
  // Neither 100 nor 7 is a multiple of the tile size, so a panel that tiled from its own corner
  // would show (0, 0) here instead of (10, 7).
  right.setGeometry(100, 7, 100, 93);
  left.SetBackImage(&back);
  right.SetBackImage(&back);
  QImage a = left.grab().toImage(), b = right.grab().toImage();
  // Columns 29 and 30 lie on either side of a tile border; row 13 of the right panel is form row
  // 20, where the next tile begins.
  for (int y : {0, 13, 50})
    for (int x : {0, 29, 30, 99}) {
      EXPECT_EQ(a.pixel(x, y), qRgb(x % 30, y % 20, 0)) << x << "," << y;
      // The right panel's pixel at (x, y) lies at (x + 100, y + 7) in the form.
      EXPECT_EQ(b.pixel(x, y), qRgb((x + 100) % 30, (y + 7) % 20, 0)) << x << "," << y;
    }
}

TEST(EPanel, ResizingTheFormKeepsTopLeftTilesInPlace) {
  QWidget form;
  form.resize(200, 100);
  TEBackImage back(&form);
  back.SetPicture(Coordinates(30, 20));
  TEPanel panel(&form);
  panel.setGeometry(40, 10, 60, 50);
  panel.SetBackImage(&back);
  QImage before = panel.grab().toImage();
  form.resize(333, 177);
  EXPECT_EQ(panel.grab().toImage(), before);
  panel.SetTileAlignment(taBottomRight);
  QImage anchoredLow = panel.grab().toImage();
  // Tiles now end on the form's bottom-right corner: form pixel (332, 176) is the picture's
  // last pixel, so panel pixel (x, y) shows ((x + 40 - 333) mod 30 + 30) mod 30.
  auto expected = [](int formPos, int extent, int size) { return ((formPos - extent) % size + size) % size; };
  // In C++ % keeps the sign of a negative dividend, hence the second step in expected: 40 - 333 =
  // -293 gives -23, then 7; 10 - 177 = -167 gives -7, then 13.
  EXPECT_EQ(anchoredLow.pixel(0, 0), qRgb(expected(40, 333, 30), expected(10, 177, 20), 0));
}

TEST(EPanel, WithoutAPictureItIsAPlainPanel) {
  QWidget form;
  form.resize(100, 100);
  TEBackImage back(&form);
  back.SetPicture(Coordinates(30, 20));
  TEPanel panel(&form);
  panel.setGeometry(0, 0, 50, 50);
  panel.SetBackImage(&back);
  // Row 25 is row 5 of the second tile. Seeing the pattern first proves that the plain colour
  // below comes from taking the picture away.
  EXPECT_EQ(panel.grab().toImage().pixel(25, 25), qRgb(25, 5, 0));
  back.SetPicture(QImage());
  EXPECT_EQ(panel.grab().toImage().pixel(25, 25), panel.palette().window().color().rgb());
}

TEST(EPanel, BindingsFollowThePanelsAndThePicture) {
  auto back = std::make_unique<TEBackImage>();
  auto one = std::make_unique<TEPanel>();
  TEPanel two;
  one->SetBackImage(back.get());
  one->SetBackImage(back.get());
  two.SetBackImage(back.get());
  EXPECT_EQ(back->Panels().size(), 2u) << "no duplicates";
  // The picture outlives this panel, so an entry left in its list would point to a destroyed
  // object.
  one.reset();
  EXPECT_EQ(back->Panels().size(), 1u) << "a destroyed panel leaves the list";
  // Now the picture goes first, while a panel is still bound to it.
  back.reset();
  EXPECT_EQ(two.BackImage(), nullptr) << "a destroyed picture unbinds its panels";
}

TEST(BalloonGeometry, StemOnEachSide) {
  struct Case {
    TBalloonStemPos pos;
    // Right and bottom edges are exclusive, so the stem's base sits one less, on the body's last
    // column or row: 88 - 1 = 87, 38 - 1 = 37. Along the side the tip is at the middle plus the
    // shift, 25 + 3 = 28, and the base 4 either side, 24 and 32.
    int bl, bt, br, bb;
    QPoint tip, b1, b2;
  } cases[] = {
      // 100 x 50, stem 12 long, 4 wide either side, shifted by 3.
      {spLeft, 12, 0, 100, 50, {0, 28}, {12, 24}, {12, 32}},
      {spTop, 0, 12, 100, 50, {53, 0}, {49, 12}, {57, 12}},
      {spRight, 0, 0, 88, 50, {100, 28}, {87, 24}, {87, 32}},
      {spBottom, 0, 0, 100, 38, {53, 49}, {49, 37}, {57, 37}},
  };
  for (const Case& c : cases) {
    BalloonShape s = BalloonGeometry(0, 0, 100, 50, c.pos, 12, 4, 3);
    EXPECT_EQ(s.bodyLeft, c.bl) << c.pos;
    EXPECT_EQ(s.bodyTop, c.bt) << c.pos;
    EXPECT_EQ(s.bodyRight, c.br) << c.pos;
    EXPECT_EQ(s.bodyBottom, c.bb) << c.pos;
    EXPECT_EQ(s.tip, c.tip) << c.pos;
    EXPECT_EQ(s.base1, c.b1) << c.pos;
    EXPECT_EQ(s.base2, c.b2) << c.pos;
  }
  // Width adds a margin on both sides and the stem, 100 + 2 * 8 + 12; height adds only the
  // margins, 26 + 2 * 8.
  EXPECT_EQ(BalloonWidthFor(100, 8, 12), 128);
  EXPECT_EQ(BalloonHeightFor(26, 8), 42);
}

TEST(Balloon, ColoursComeFromTheSettingsWhenItIsCreated) {
  Registry& reg = Registry::User();
  // Values left in the user's settings would hide the defaults, white body and black pen, that are
  // checked first.
  reg.DeleteValue(kCompanyKey, "BalloonBknd");
  reg.DeleteValue(kCompanyKey, "BalloonPen");
  TBalloon before;
  EXPECT_EQ(before.BackgroundColor(), 0xFFFFFFu);
  EXPECT_EQ(before.PenColor(), 0u);
  RegIniFile("Software").WriteInteger("Marrowfine", "BalloonBknd", 0x00FFFF);  // yellow, red low
  RegIniFile("Software").WriteInteger("Marrowfine", "BalloonPen", 0x0000FF);   // red
  TBalloon after;
  after.resize(100, 50);
  EXPECT_EQ(after.BackgroundColor(), 0x00FFFFu);
  EXPECT_EQ(before.BackgroundColor(), 0xFFFFFFu) << "balloons already made keep their colour";
  QImage shown = after.grab().toImage();
  EXPECT_EQ(shown.pixel(50, 25), qRgb(255, 255, 0)) << "yellow body";
  EXPECT_EQ(shown.pixel(0, 25), qRgb(255, 0, 0)) << "the stem's tip in the pen colour";
  reg.DeleteValue(kCompanyKey, "BalloonBknd");
  reg.DeleteValue(kCompanyKey, "BalloonPen");
}

TEST(Balloon, CaptionIsMeasuredAndShownAsGiven) {
  TBalloon b;
  b.resize(200, 60);
  b.SetCaption("Save & exit");
  EXPECT_EQ(b.DisplayText(), "Save & exit") << "\"&\" is literal without accelerators";
  b.SetShowAccelChar(true);
  // The single "&" is dropped as an accelerator mark and the spaces on both sides of it stay; a
  // doubled "&&" stands for one literal "&".
  EXPECT_EQ(b.DisplayText(), "Save  exit");
  b.SetCaption("&&Fish");
  EXPECT_EQ(b.DisplayText(), "&Fish");
  int oneLine = b.TextHeight();
  b.SetCaption("");
  EXPECT_EQ(b.TextHeight(), oneLine) << "an empty caption still measures one line";
  b.SetCaption(QString(600, 'x'));
  EXPECT_EQ(b.DisplayText().size(), 256);
}

}  // namespace
