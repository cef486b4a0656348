// Pictures of the skinned dialogs for review, written when TESS_SCREENSHOT_DIR is set
// (tests/browse/screenshot_skin_dialogs.sh): the picture dialog with icon tiles and with a
// library's group tiles, the save dialog on its background picture, and the font dialog.
#include "formats/icon_library.h"
// clang-format off
#include "browse/skin_font_dialog.h"
#include "browse/skin_picture_dialog.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "common/app_palette.h"
#include "tests/browse/skin_test_helpers.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Does not show the widget itself, since it is called on dialogs that are already open in their
// modal loop.
void Shoot(QWidget* w, const char* name) {
  const char* dir = std::getenv("TESS_SCREENSHOT_DIR");
  QApplication::processEvents();
  QImage picture = w->grab().toImage();
  EXPECT_FALSE(picture.isNull());
  if (dir) picture.save(QString(dir) + "/" + name);
}

// Draws coloured rings in a circle and leaves the corners transparent, for any of the bit depths
// used here. Palette channels are cut to a byte, so they wrap round instead of stopping at 255.
fixtures::BmpImage Rings(int size, int bits) {
  fixtures::BmpImage image(size, size, bits);
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i)
      image.palette.push_back({uint8_t(i * 53), uint8_t(255 - i * 29), uint8_t(i * 97)});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Scales the squared distance from the centre so that 0 to 7 lie inside the circle. At size
      // 32 the middle of the left edge gives 256 * 8 / 257 = 7, and the top left corner gives 15,
      // which is outside.
      int dx = x - size / 2, dy = y - size / 2, r = (dx * dx + dy * dy) * 8 / (size * size / 4 + 1);
      // For ring 7 the colour sum is 0x100B128. The carry lands in the alpha byte, which is
      // already full, so the colour stays opaque.
      uint32_t v =
          bits <= 8 ? uint32_t(r % (1 << bits)) : (r > 7 ? 0u : 0xFF000000u | uint32_t(0x2040F0 + r * 0x201008));
      image.pixels.push_back(bits == 24 ? (v & 0xFFFFFF) : v);
      // Up to 24 bits the mask makes the corners transparent; at 32 bits the alpha of 0 does that
      // and the mask stays clear.
      image.andBits.push_back(bits != 32 && r > 7);
    }
  return image;
}

TEST(SkinDialogShots, Screenshot) {
  StartAppPalette();
  TempDir dir;
  WriteBytes(dir.File("rings.ico"),
             fixtures::IconFile(1, {fixtures::MakeEntry(Rings(16, 4)), fixtures::MakeEntry(Rings(32, 8)),
                                    fixtures::MakeEntry(Rings(48, 24)), fixtures::MakeEntry(Rings(32, 32))}));
  std::vector<LibraryImage> images;
  for (int i = 0; i < 12; ++i) {
    LibraryImage image;
    image.data = Rings(32, i % 2 ? 8 : 4).Bytes();
    image.width = image.height = 32;
    image.colors = i % 2 ? 256 : 16;
    image.bitCount = i % 2 ? 8 : 4;
    // A different key for each image puts each in a group of its own.
    image.groupKey = i;
    images.push_back(image);
  }
  WriteBytes(dir.File("set.icl"), BuildDocumentLibrary(images));

  TspSkinOpenPictureDialog picture;
  picture.InitialDir = dir.Path();
  picture.Filter = "All|*.*";
  for (const char* file : {"rings.ico", "set.icl"}) {
    // Set up before Execute, which blocks until the dialog closes. The callback therefore has to
    // end by rejecting the dialog.
    WhenModal([&](QWidget* w) {
      auto* form = qobject_cast<TspOpenPictureDlgForm*>(w);
      ASSERT_NE(form, nullptr);
      // The file list fills in the background, so the item can be looked up only once the listing
      // is done.
      form->FileList->WaitForListing(kTestPatienceMs);
      form->FileList->SelectItem(form->FileList->FindItem(file));
      ASSERT_FALSE(form->Tiles().empty());
      form->TileClick(form->Tiles()[1]);
      Shoot(form, std::string(file) == "set.icl" ? "skin_picture_module.png" : "skin_picture_icon.png");
      form->reject();
    });
    picture.Execute();
  }

  TspSkinSaveDialog save;
  save.InitialDir = dir.Path();
  save.SetBkg(OwnTempPicture(0xFF4060A0));
  WhenModal([&](QWidget* w) {
    Shoot(w, "skin_save.png");
    static_cast<QDialog*>(w)->reject();
  });
  save.Execute();

  TspSkinFontDialog font;
  font.Font.Name = "DejaVu Sans";
  font.Font.Size = 14;
  font.Font.Style = fsBold;
  font.SetBkg(OwnTempPicture(0xFF80A040));
  WhenModal([&](QWidget* w) {
    Shoot(w, "skin_font.png");
    static_cast<QDialog*>(w)->reject();
  });
  font.Execute();
}

}  // namespace
