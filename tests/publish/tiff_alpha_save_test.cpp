// A TIFF with an alpha channel opened for editing (Edit in the import window) and saved again
// with File > Save (Ctrl+S) keeps its transparent corner and its translucent band: Pillow reads the file the
// editor wrote, and tiffinfo names its alpha unassociated. tess-roundtrip writes the same.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <filesystem>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "publish/bitmap_form.h"
#include "publish/publish_commands.h"
#include "tests/publish/main_with_documents.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The fixture (fuzz/seeds/fuzz_imageio_tiff/rgba_band.tif): 64 x 48, colour (4x, 5y, 255 - 2x),
// clear in the 10 x 10 top-left corner, alpha 255x/63 in rows 30..37, else opaque.
TColor32 FixturePixel(int x, int y) {
  const TColor32 rgb = MakeColor32(uint8_t(4 * x), uint8_t(5 * y), uint8_t(255 - 2 * x)) & 0x00FFFFFFu;
  if (x < 10 && y < 10) return rgb;
  if (y >= 30 && y < 38) return rgb | uint32_t(x * 255 / 63) << 24;
  return rgb | 0xFF000000u;
}

void ExpectFixturePixels(const std::string& file) {
  // Pillow's RGBA decoding, size first.
  const std::string raw = file + ".rgba";
  std::string said;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
                       "Image.open(sys.argv[1]).convert('RGBA'); print(im.size[0], im.size[1]); "
                       "open(sys.argv[2], 'wb').write(im.tobytes())\" '" +
                           file + "' '" + raw + "' 2>&1",
                       &said),
            0)
      << said;
  ASSERT_EQ(said, "64 48\n");
  const std::vector<uint8_t> rgba = ReadBytes(raw);
  ASSERT_EQ(rgba.size(), 64u * 48u * 4u);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t* p = rgba.data() + 4 * (y * 64 + x);
      const TColor32 want = FixturePixel(x, y), got = MakeColor32(p[0], p[1], p[2], p[3]);
      if (AlphaOf(want) == 0)
        ASSERT_EQ(AlphaOf(got), 0) << file << " at " << x << "," << y;
      else
        ASSERT_EQ(got, want) << file << " at " << x << "," << y;
    }
  std::string info;
  RunCommand("tiffinfo '" + file + "' 2>&1", &info);
  EXPECT_NE(info.find("unassoc-alpha"), std::string::npos) << info;
}

TEST(TiffAlphaSave, EditAndSaveKeepTheAlphaChannel) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("tiffinfo");
  TempDir dir;
  MainWithDocuments main{{}};
  main.form->TempDir = dir.File("temp");
  fs::create_directories(main.form->TempDir);
  main.form->PaperColor = 0xFF808080u;
  main.form->SavePrompt = true;
  main.form->SaveBackUp = false;
  InstallImportWindow(*main.form);
  auto* commands = main.form->findChild<TDocumentCommands*>();
  ASSERT_NE(commands, nullptr);

  const std::string tif = dir.File("band.tif");
  fs::copy_file(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_tiff/rgba_band.tif", tif);
  ExpectFixturePixels(tif);
  TBitMapForm::SetRunner([](TBitMapForm&) { return int(irEdit); });
  commands->OpenImageFile(tif);
  TBitMapForm::SetRunner(nullptr);
  TChildForm* child = commands->ChildForm;
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->ColorLabel->text(), "32 bit xp");
  EXPECT_EQ(child->Caption().toStdString(), tif);
  child->doc.Modified = true;
  main.form->RefreshCommandStates();

  main.messages.defaultAnswer = mrYes;  // "Replace existing"
  fs::resize_file(tif, 0);
  // File > Save, the action Ctrl+S runs.
  QAction* save = main.form->MenuItem("Save1");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
  ASSERT_TRUE(save->isEnabled());
  save->trigger();
  QApplication::processEvents();
  ASSERT_FALSE(main.messages.questions.empty());
  EXPECT_EQ(main.messages.questions.back().text, "Replace existing: " + tif + "?");
  EXPECT_FALSE(child->DocumentModified());
  ExpectFixturePixels(tif);
  EXPECT_TRUE(main.messages.alerts.empty()) << main.messages.alerts.front().text;

  // The command-line road writes the same picture.
  const std::string out = dir.File("roundtrip.tif");
  std::string said;
  ASSERT_EQ(RunCommand("'" + std::string(TESS_ROUNDTRIP) + "' '" + tif + "' '" + out + "' 2>&1", &said), 0) << said;
  ExpectFixturePixels(out);
}

}  // namespace
