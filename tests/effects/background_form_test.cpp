// The background dialog: brush pictures split into picture and mask, the import rule that
// decides whether a file is such a pair, the background re-placed on the image, and effects
// that keep the background's transparency.

#include "effects/background_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include "paint/bitmap_layer.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

// Picture and mask side by side: the left half red, the right half in the mask colour.
TBitmap32 Pair(int width, int height, TColor32 mask) {
  TBitmap32 p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.SetPixel(x, y, x < width / 2 ? 0xFFFF0000 : mask);
  return p;
}

}  // namespace

TEST(BackgroundForm, BrushPicturesAreSplitIntoPictureAndMask) {
  const struct {
    TColor32 mask;
    int alpha;
  } cases[] = {{0xFF000000, 0}, {0xFFFFFFFF, 255}, {0xFF808080, 128}};
  for (const auto& c : cases) {
    const TBitmap32 b = SplitPictureAndMask(Pair(64, 32, c.mask));
    ASSERT_EQ(b.Width(), 32);
    ASSERT_EQ(b.Height(), 32);
    EXPECT_EQ(b.Pixel(31, 31), 0x00FF0000u | (TColor32(c.alpha) << 24)) << std::hex << c.mask;
  }
}

// The pixel tested is the bottom-left one, also on pictures that are not square.
TEST(BackgroundForm, ImportSplitsOnlyWhenTheBottomLeftPixelIsBlack) {
  struct Case {
    const char* name;
    int width, height;
    TPoint black;  // the one black pixel (-1: none)
    int wantWidth;
  } cases[] = {
      {"square, bottom-left white", 32, 32, {-1, -1}, 32}, {"square, bottom-left black", 32, 32, {0, 31}, 16},
      {"wide, bottom-left black", 40, 20, {0, 19}, 20},    {"tall, black only at row width - 1", 20, 40, {0, 19}, 20},
      {"tall, bottom-left black", 20, 40, {0, 39}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap32 p(c.width, c.height);
    p.Clear(0xFFFFFFFF);
    if (c.black.X >= 0) p.SetPixel(c.black.X, c.black.Y, 0xFF000000);
    const TBitmap32 b = ImportedBackground(p);
    EXPECT_EQ(b.Width(), c.wantWidth);
    EXPECT_EQ(b.Height(), c.height);
  }
  EXPECT_TRUE(ImportedBackground(TBitmap32()).Empty());
}

TEST(BackgroundForm, ListImportCentreAndEffects) {
  ScriptedMessages messages;
  TempDir dir;
  const std::string brush = dir.File("brush.bmp");
  Pair(64, 32, 0xFFFFFFFF).SaveBmpFile(brush);
  TBitmap32 image(8, 8);
  image.Clear(0xFF00FF00);
  TbkgIconform f;
  f.SetBrushList({brush, dir.File("gone.bmp")});
  f.Prepare({&image, 0xFFFFFFFF});
  f.show();
  QApplication::processEvents();
  // No background yet: the empty picture on the image's rectangle.
  EXPECT_EQ(AlphaOf(f.BackgroundLayer->Bitmap->Pixel(0, 0)), 0);
  f.ListBox1->setCurrentRow(0);
  f.ListBox1Click();
  ASSERT_EQ(f.BackgroundLayer->Bitmap->Width(), 32);
  EXPECT_EQ(f.BackgroundLayer->Bitmap->Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(f.BackgroundLayer->Location(), (TFloatRect{0, 0, 8, 8}));  // kept: shown stretched
  f.ListBox1->setCurrentRow(1);
  EXPECT_ANY_THROW(f.ListBox1Click());  // a file gone is the picture class's error
  // Chosen with the mouse, the error is reported, not thrown through the window system.
  emit f.ListBox1->itemClicked(f.ListBox1->item(1));
  EXPECT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(f.BackgroundLayer->Bitmap->Width(), 32);  // the background stays

  // Import: the title and both file-type lists, and the picture read by the program's reader.
  std::string title, own, skinned;
  f.ChooseImportFile = [&](const std::string& t, const std::string& o, const std::string& s) {
    title = t, own = o, skinned = s;
    return std::string("picked.png");
  };
  f.ReadImage = [](const std::string& path) {
    EXPECT_EQ(path, "picked.png");
    TBitmap32 p(10, 6);
    p.Clear(0xFF0000FF);
    return p;
  };
  f.BitBtn7Click();
  EXPECT_EQ(title, "Select a Background Image");
  EXPECT_EQ(own.substr(0, 26), "Tessarine files|*.BMP *.PC");
  EXPECT_EQ(skinned.substr(0, 26), "Tessarine files|*.BMP;*.TG");
  EXPECT_EQ(f.BackgroundLayer->Bitmap->Width(), 10);

  // Moved and resized, then "Center icon": the image's rectangle again.
  f.BackgroundLayer->SetLocation({-3, 2, 30, 40});
  f.SpeedButton3Click();
  EXPECT_EQ(f.BackgroundLayer->Location(), f.IconLayer->Location());
  EXPECT_EQ(f.BackgroundLayer->Location(), (TFloatRect{0, 0, 8, 8}));

  // Effects see the picture opaque and hand back colours; the background keeps its alpha.
  TBitmap32 halfClear(2, 1);
  halfClear.SetPixel(0, 0, 0x80FF0000);
  halfClear.SetPixel(1, 0, 0x00FF0000);
  f.SetBackground(halfClear);
  f.RunEffects = [](const TBitmap32& picture) {
    EXPECT_EQ(AlphaOf(picture.Pixel(1, 0)), 255);
    TBitmap32 out(picture.Width(), picture.Height());
    out.Clear(0xFF00FFFF);
    return std::optional(out);
  };
  f.BitBtn4Click();
  EXPECT_EQ(f.BackgroundLayer->Bitmap->Pixel(0, 0), 0x8000FFFFu);
  EXPECT_EQ(f.BackgroundLayer->Bitmap->Pixel(1, 0), 0x0000FFFFu);

  // The answer composes the image over its background.
  f.GaugeBar4->setValue(255);
  const BackgroundAnswer a = f.Answer();
  TBitmap32 canvas(8, 8);
  ComposeBackground(canvas, a, 0xFFFFFFFF);
  EXPECT_EQ(canvas.Pixel(4, 4), 0xFF00FF00u);
}

// The merge of two document windows starts with the other window's image as background.
TEST(BackgroundForm, StartsWithAGivenBackgroundOnTheImagesRectangle) {
  TBitmap32 image(4, 4), other(16, 16);
  image.Clear(0);
  other.Clear(0xFF123456);
  TbkgIconform f;
  f.Prepare({&image, 0xFFFFFFFF}, &other);
  EXPECT_TRUE(f.BackgroundLayer->Bitmap->EqualsBitmap(&other));
  EXPECT_EQ(f.BackgroundLayer->Location(), (TFloatRect{0, 0, 4, 4}));
  TBitmap32 canvas(4, 4);
  ComposeBackground(canvas, f.Answer(), 0xFFFFFFFF);
  EXPECT_EQ(canvas.Pixel(3, 3), 0xFF123456u);
}
