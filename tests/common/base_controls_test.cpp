/*
 * Checks the small painted controls and the drawing code under them by reading single pixels and
 * states. A painted control is set up, RenderFace draws it into its face, and FaceColor reads the
 * result as a device colour; a later property change needs another RenderFace before the face is
 * read again. The backdrop colour set beforehand shows where a control painted nothing. Mouse and
 * enter or leave events are sent straight to the widget, and the timer runs on a clock the test
 * moves by hand.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QWidget>

#include "common/accu_timer.h"
#include "common/label3d.h"
#include "common/mf_header.h"
#include "common/mf_panel.h"
#include "common/neo_image.h"
#include "paint/patterns.h"
#include "paint/picture.h"
#include "tests/common/control_test_helpers.h"

namespace {

// A colour no test here paints with, so a pixel that still has it was left uncovered. It is
// compared with the raw pixel, alpha included, not through FaceColor.
constexpr TColor32 kBackdrop = 0xFF102030;

TEST(Patterns, TableLookups) {
  struct Case {
    const char* name;
    int number;
    bool exists;
    uint8_t firstRow, lastRow;
  } cases[] = {
      {"P1", 1, true, 0x7F, 0xFF},   {"P16", 16, true, 0x88, 0x77}, {"P33", 33, true, 0xD5, 0x9E},
      {"P48", 48, true, 0x00, 0xAA}, {"P0", 0, false, 0, 0},        {"P49", 49, false, 0, 0},
  };
  // Lookup by name must give the very same pointer as lookup by number, null included. Numbers run
  // from 1 to 48, and rows 0 and 7 stand for the whole pattern.
  for (const Case& c : cases) {
    const TPatternRows* rows = PatternRows(c.number);
    EXPECT_EQ(rows != nullptr, c.exists) << c.name;
    EXPECT_EQ(PatternByName(c.name), rows) << c.name;
    if (rows) {
      EXPECT_EQ((*rows)[0], c.firstRow) << c.name;
      EXPECT_EQ((*rows)[7], c.lastRow) << c.name;
    }
  }
  // Names are matched strictly: no leading zero, no small letter, and no bare P without a number.
  EXPECT_EQ(PatternByName("P01"), nullptr);
  EXPECT_EQ(PatternByName("p1"), nullptr);
  EXPECT_EQ(PatternByName("P"), nullptr);
  EXPECT_EQ(PatternRows(255), nullptr);
}

// Pixels with an odd x + y get a, the others b, so (0, 0) is b. In a red and lime board (31, 30)
// has the sum 61 and is red.
TBitmap Checker(int w, int h, TColor a, TColor b) {
  TBitmap bmp(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.SetPixelColor(x, y, WinColorToColor32(((x + y) % 2) ? a : b));
  return bmp;
}

TEST(Picture, KindsAndChangeNotification) {
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&] { ++changes; };
  EXPECT_TRUE(picture.Empty());
  picture.Bitmap() = Checker(4, 3, clRed, clBlue);
  picture.Bitmap().Changed();
  EXPECT_EQ(picture.Kind(), TPictureKind::Bitmap);
  EXPECT_EQ(picture.Width(), 4);
  // A lower bound, so further notifications during the assignment do no harm.
  EXPECT_GE(changes, 2);
  TBitmap32 icon(2, 2);
  icon.Clear(0x80FF0000);
  picture.Icon().SetImage(icon);
  EXPECT_EQ(picture.Kind(), TPictureKind::Icon);
  // BitmapIfAny only looks and leaves the icon in place, unlike Bitmap(), which converts the
  // picture as shown below.
  EXPECT_EQ(picture.BitmapIfAny(), nullptr);
  TPicture copy;
  copy.Assign(picture);
  EXPECT_EQ(copy.Kind(), TPictureKind::Icon);
  EXPECT_EQ(copy.ToBitmap32().Pixel(1, 1), 0x80FF0000u);
  // Asking an icon picture for its bitmap replaces the icon by an empty bitmap.
  picture.Bitmap();
  EXPECT_EQ(picture.Kind(), TPictureKind::Bitmap);
  EXPECT_TRUE(picture.Empty());
}

TEST(Picture, IconDrawsWithItsAlpha) {
  TBitmap32 target(3, 1);
  target.Clear(0xFF000000);
  TBitmap32 icon(3, 1);
  icon.SetPixel(0, 0, 0x00FFFFFF);  // transparent
  icon.SetPixel(1, 0, 0xFFFFFFFF);  // opaque
  icon.SetPixel(2, 0, 0x80FFFFFF);  // half
  DrawAlphaImage(target.Canvas(), {0, 0, 3, 1}, icon);
  EXPECT_EQ(target.Pixel(0, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(target.Pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
  // White at alpha 0x80 over black gives 255 * 128 / 255 = 128, which is 0x80 in each channel.
  EXPECT_EQ(target.Pixel(2, 0) & 0xFFFFFF, 0x808080u);
}

TEST(NeoImage, NaturalSizeAutoSizeTileAndOpacity) {
  TNeoImage image;
  image.SetBackdropColor(kBackdrop);
  EXPECT_EQ(image.width(), 105);
  EXPECT_EQ(image.height(), 105);
  EXPECT_EQ(image.color(), -1);
  image.Picture().Bitmap() = Checker(32, 32, clRed, clLime);
  image.Picture().Bitmap().Changed();
  image.RenderFace();
  EXPECT_EQ(FaceColor(image.Face(), 0, 0), clLime);
  EXPECT_EQ(FaceColor(image.Face(), 31, 30), clRed);
  // Column 32 is the first one past the 32 pixel wide picture.
  EXPECT_EQ(image.Face().Pixel(32, 0), kBackdrop);
  EXPECT_EQ(image.Face().Pixel(40, 40), kBackdrop);
  // The picture covers only a part of the 105 x 105 control, so the backdrop still shows; once
  // auto size shrinks the control to the picture, it counts as opaque.
  EXPECT_FALSE(image.Opaque());

  image.SetAutoSize(true);
  EXPECT_EQ(image.width(), 32);
  EXPECT_EQ(image.height(), 32);
  EXPECT_TRUE(image.Opaque());
  image.SetTile(true);
  // Tiling turns auto size off, but the control keeps the size that auto size gave it.
  EXPECT_FALSE(image.AutoSize());
  EXPECT_EQ(image.width(), 32);
}

TEST(NeoImage, LayoutsTable) {
  // An expected 0 is the black backdrop, as FaceColor drops the alpha. The control is 105 pixels
  // wide and the picture 10, so centring starts at (105 - 10) / 2 = 47, rounded down, and column
  // 46 is still backdrop. Stretching must reach the last pixel, 104, and tiling starts a new copy
  // at 100.
  struct Case {
    const char* what;
    bool center, stretch, tile;
    int x, y;
    TColor expected;
  } cases[] = {
      {"natural, inside", false, false, false, 3, 3, clRed},
      {"natural, beyond", false, false, false, 12, 3, 0},
      {"centred: picture at (47, 47)", true, false, false, 47, 47, clRed},
      {"centred: left of it", true, false, false, 46, 47, 0},
      {"stretched fills the corner", false, true, false, 104, 104, clRed},
      {"tiled repeats", false, false, true, 100, 100, clRed},
  };
  for (const Case& c : cases) {
    TNeoImage image;
    image.SetBackdropColor(0xFF000000);
    TBitmap red(10, 10, pf24bit);
    red.Canvas().Brush.Color = clRed;
    red.Canvas().FillRect({0, 0, 10, 10});
    image.Picture().Bitmap() = red;
    image.SetCenter(c.center);
    image.SetStretch(c.stretch);
    image.SetTile(c.tile);
    image.RenderFace();
    EXPECT_EQ(FaceColor(image.Face(), c.x, c.y), c.expected) << c.what;
  }
}

TEST(NeoImage, TransparentKeysOnTheTopLeftPixel) {
  TNeoImage image;
  image.Setcolor(clYellow);
  image.Picture().Bitmap() = Checker(4, 4, clRed, clLime);  // (0, 0) is lime
  image.SetTransparent(true);
  image.RenderFace();
  // Lime at (0, 0) is the key colour, so every lime pixel, also the one at (1, 1), gives way to
  // the control's own yellow.
  EXPECT_EQ(FaceColor(image.Face(), 0, 0), clYellow);
  EXPECT_EQ(FaceColor(image.Face(), 1, 0), clRed);
  EXPECT_EQ(FaceColor(image.Face(), 1, 1), clYellow);
}

TEST(NeoImage, GetCanvas) {
  TNeoImage image;
  image.resize(20, 10);
  // Asking an empty picture for its canvas creates a bitmap of the control's size, here 20 x 10.
  TCanvas& canvas = image.GetCanvas();
  EXPECT_EQ(canvas.Width(), 20);
  EXPECT_EQ(canvas.Height(), 10);
  EXPECT_EQ(image.Picture().Kind(), TPictureKind::Bitmap);

  TBitmap32 icon(16, 16);
  icon.Clear(0xFF00FF00);
  image.Picture().Icon().SetImage(icon);
  // An icon is not silently replaced here, as Picture().Bitmap() would do; the call throws
  // instead.
  try {
    image.GetCanvas();
    FAIL() << "an icon has no canvas";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "The image canvas needs a bitmap");
  }
}

// The ring glyph's hollow centre shows whichever shifted copy was drawn last.
TEST(Label3D, CopiesAndTheirOrder) {
  // Declared before the label, so the ring text is in place while the label lives and is removed
  // only after it is gone.
  RingTextScope text;
  TLabel3D label;
  label.resize(9, 9);
  label.SetBackdropColor(0xFF0000FF);
  label.SetAlignment(tfCenter);
  label.SetColor(clWhite);
  label.Font().Color = clRed;
  label.SetCaption("A");
  EXPECT_EQ(label.Offset(), -1);
  label.RenderFace();
  // The text cell is at x 3..5, y 0..2.
  const TBitmap32& f = label.Face();
  EXPECT_EQ(FaceColor(f, 3, 0), clRed);
  EXPECT_EQ(FaceColor(f, 6, 3), clWhite) << "light copy one pixel right and down";
  EXPECT_EQ(FaceColor(f, 2, 0), clBlack) << "dark copy one pixel left (and up)";
  // The hole of the red ring is at (4, 1). The dark copy, moved to x 2..4, has its lower right
  // corner there, and the light copy, moved to x 4..6, its upper left one, so the later of the two
  // decides the colour.
  EXPECT_EQ(FaceColor(f, 4, 1), clBlack) << "raised: the dark copy lies on top";

  label.SetLabelStyle(lsLowered);
  EXPECT_EQ(label.Offset(), 1);
  label.RenderFace();
  EXPECT_EQ(FaceColor(f, 6, 3), clWhite);
  EXPECT_EQ(FaceColor(f, 2, 0), clBlack);
  EXPECT_EQ(FaceColor(f, 4, 1), clWhite) << "lowered: the light copy lies on top";
}

TEST(Label3D, AsButtonPressMoveRelease) {
  TLabel3D label;
  label.resize(40, 20);
  int clicks = 0;
  QObject::connect(&label, &TLabel3D::OnClick, [&] { ++clicks; });
  label.SetLabelStyle(lsLowered);
  label.SetAsButton(true);
  // Becoming a button raises a label that was lowered before.
  EXPECT_EQ(label.LabelStyle(), lsRaised);
  struct Step {
    const char* what;
    int kind;  // 0 press, 1 move, 2 release
    QPoint at;
    TLabelStyle after;
  } steps[] = {
      {"press lowers", 0, {5, 5}, lsLowered},
      {"out raises", 1, {41, 5}, lsRaised},
      {"edge counts inside", 1, {40, 20}, lsLowered},
      {"release inside raises", 2, {10, 10}, lsRaised},
  };
  // The steps build on each other: the press of the first one is held until the release in the
  // last. The label is 40 x 20, so (40, 20) lies one past its last pixel and still counts as
  // inside, while x = 41 does not.
  for (const Step& s : steps) {
    if (s.kind == 0) Press(&label, s.at);
    if (s.kind == 1) MoveHeld(&label, s.at);
    if (s.kind == 2) Release(&label, s.at);
    EXPECT_EQ(label.LabelStyle(), s.after) << s.what;
  }
  // Only the release inside counts as a click; moving out and back in adds none.
  EXPECT_EQ(clicks, 1);
  label.setEnabled(false);
  Press(&label, {5, 5});
  EXPECT_EQ(label.LabelStyle(), lsRaised) << "a disabled label stays raised";
}

TEST(AccuTimer, AddsMeasuredIntervals) {
  // The counter starts 256 ticks before its wrap, so after 500 more it reads 244. The unsigned
  // difference is still 500, and with the later 250 the total is 750.
  uint32_t now = 0xFFFFFF00u;  // across the counter's wrap
  TAccuTimer timer;
  timer.SetClock([&] { return now; });
  EXPECT_EQ(timer.Total(), 0u);
  timer.Start();
  EXPECT_TRUE(timer.Running());
  now += 500;
  timer.Stop();
  EXPECT_FALSE(timer.Running());
  now += 1000;  // not measured
  timer.Start();
  now += 250;
  timer.Stop();
  EXPECT_EQ(timer.Total(), 750u);
  EXPECT_EQ(timer.EndTick(), now);
}

TEST(MFPanel, ReportsEnterAndExit) {
  TMFPanel panel;
  std::vector<std::string> log;
  // The signal passes its sender; a question mark in the log would mean that another object was
  // named.
  QObject::connect(&panel, &TMFPanel::OnMouseEnter, [&](QObject* s) { log.push_back(s == &panel ? "enter" : "?"); });
  QObject::connect(&panel, &TMFPanel::OnMouseExit, [&](QObject* s) { log.push_back(s == &panel ? "exit" : "?"); });
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&panel, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&panel, &leave);
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
}

TEST(MFHeader, SectionsWithoutBackground) {
  QWidget form;
  form.resize(200, 40);
  form.setStyleSheet("background: rgb(0, 0, 255);");
  TMFHeader header(&form);
  header.setGeometry(0, 0, 200, 20);
  header.SetSections({"Name", "Size"}, {120, 60});
  EXPECT_EQ(header.count(), 2);
  EXPECT_EQ(header.sectionSize(0), 120);
  EXPECT_EQ(header.SectionText(1), "Size");
  // The header and its viewport are separate widgets, and either one filling its background would
  // cover the form's blue.
  EXPECT_FALSE(header.autoFillBackground());
  EXPECT_FALSE(header.viewport()->autoFillBackground());
}

}  // namespace
