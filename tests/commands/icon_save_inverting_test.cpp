// A one-image icon whose pixels invert the screen keeps them through the editor's Save As (the
// file selector, "Use the default Palette which came with the icon") and Ctrl+S ("Replace
// existing" answered Yes where asked), on a real main window. Pillow reads what was written: an inverting
// pixel is white with alpha 0, a transparent one black with alpha 0, opaque white stays opaque.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <filesystem>

#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The fixture (fuzz/seeds/fuzz_ico/inverting_16.ico): 16 x 16 at 16 colours, red, with a 4 x 4
// block at (4, 4) that inverts the screen, one at (8, 4) of opaque white and one at (4, 10)
// transparent.
void ExpectFixturePixels(const std::string& file) {
  const TPilPicture read = DecodeWithPil(file);
  ASSERT_TRUE(read.Error.empty()) << read.Error;
  ASSERT_EQ(read.Rgba.Width(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      TColor32 want = 0xFFFF0000u;
      if (x >= 4 && x < 8 && y >= 4 && y < 8) want = 0x00FFFFFFu;
      if (x >= 8 && x < 12 && y >= 4 && y < 8) want = 0xFFFFFFFFu;
      if (x >= 4 && x < 8 && y >= 10 && y < 14) want = 0x00000000u;
      ASSERT_EQ(read.Rgba.Pixel(x, y), want) << file << " at " << x << "," << y;
    }
}

class IconSaveInverting : public SavingMainWindowTest {
 protected:
  IconSaveInverting() : SavingMainWindowTest(true) {}
  void AnswerSaveOptions(TMediaform& options) override {
    options.spSkinCheckRadioBox3->setChecked(true);  // "Use the default Palette which came with the icon"
  }
};

TEST_F(IconSaveInverting, SaveAsAndCtrlSKeepPixelsThatInvertTheScreen) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  const std::string icon = dir.File("inverting.ico");
  fs::copy_file(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_ico/inverting_16.ico", icon);
  ExpectFixturePixels(icon);
  form->OpenImageFile(icon, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.ImageCount(), 1);
  ASSERT_EQ(child->doc.DepthIndex, 1);

  // File > Save As, the name typed into the picture file selector.
  const std::string saved = dir.File("saved.ico");
  SaveAsInPictureSelector(*form, saved);
  ASSERT_TRUE(fs::exists(saved)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
  EXPECT_EQ(paletteQuestions, 1);
  ExpectFixturePixels(saved);

  // Ctrl+S over the file just written.
  ASSERT_NO_FATAL_FAILURE(SaveWithCtrlS(*child, saved));
  EXPECT_FALSE(child->DocumentModified());
  ExpectFixturePixels(saved);
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

}  // namespace
