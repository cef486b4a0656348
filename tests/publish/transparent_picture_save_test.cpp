// File > Save As to a GIF or PNG answered Yes to "Save as a transparent GIF / PNG?": the pixels
// of alpha 0 are transparent in the file whatever colour they hide, with the opaque pixels of
// the paper colour, for a picture edited from the import window ("32 bit xp") and for icons of
// every depth opened in the editor; a 32-bit picture saved as PNG keeps its own alpha alone.
// The import window's export, asked the same, writes the same. Pillow reads what was written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <set>
#include <string>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "publish/bitmap_form.h"
#include "publish/publish_commands.h"
#include "tests/commands/save_road.h"
#include "tests/formats/clear_corner_pictures.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/masked_icon_pictures.h"
#include "tests/formats/pil_pictures.h"
#include "tests/publish/main_with_documents.h"
#include "tests/support/test_support.h"

namespace {

struct ExportCase {
  const char* name;
  int colors;  // the import window's colour choice: 2 256 colours, 3 16M colours, 4 32 bit xp
};

// Opens the clear-corner picture in the import window and exports it once a case through the
// window's Export button, answering each question with `answer`; returns the questions'
// captions in the order asked.
std::vector<std::string> ExportFromTheImportWindow(MainWithDocuments& main, const TempDir& dir,
                                                   const std::vector<ExportCase>& cases, bool answer) {
  main.form->PaperColor = clear_corner::kWhite;
  main.form->OptPal = false;
  InstallImportWindow(*main.form);
  const std::string png = dir.File("alpha.png");
  WriteBytes(png, clear_corner::RgbaPng());
  std::vector<std::string> asked;
  TBitMapForm::SetRunner([&](TBitMapForm& w) {
    w.Ask = [&](const std::string& caption, const std::string&) {
      asked.push_back(caption);
      return answer;
    };
    for (const ExportCase& c : cases) {
      w.ChooseExportFile = [&] { return dir.File(c.name); };
      w.ComboBox2->setCurrentIndex(c.colors);
      w.BitBtn5Click();
    }
    return int(irCancel);
  });
  main.form->OpenImageFile(png, std::vector<int>(901, -1));
  QApplication::processEvents();
  TBitMapForm::SetRunner(nullptr);
  return asked;
}

TEST(TransparentPictureSave, YesWritesTheClearPixelsAndThePaperColourTransparent) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  MainWithDocuments main{{}};
  const TColor32 paper = clear_corner::kWhite;
  main.SetUpPictureSaves(dir.Path(), paper);  // Yes to "GIF Format", "PNG Format"

  struct Source {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* depth;  // as the editor's colour label shows it
  };
  const Source sources[] = {{"alpha.png", clear_corner::RgbaPng(), "32 bit xp"},
                            {"alpha.ico", clear_corner::Icon(32), "32 bit xp"},
                            {"true.ico", clear_corner::Icon(24), "16M Colors"},
                            {"eight.ico", clear_corner::Icon(8), "256 Colors"},
                            {"four.ico", clear_corner::Icon(4), "16 Colors"}};
  TBitMapForm::SetRunner([](TBitMapForm&) { return int(irEdit); });  // " Edit" takes the whole picture
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    const std::string file = dir.File(source.name);
    WriteBytes(file, source.bytes);
    main.form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    auto* child = dynamic_cast<TChildForm*>(main.form->ActiveDocument());
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->Caption().toStdString(), file);
    EXPECT_EQ(child->ColorLabel->text().toStdString(), source.depth);
    const bool alpha = std::string(source.depth) == "32 bit xp";
    for (const char* type : {"gif", "png"}) {
      SCOPED_TRACE(type);
      const std::string name = std::string(source.name) + "." + type;
      const size_t asked = main.messages.questions.size();
      SaveAsInPictureSelector(*main.form, name);
      ASSERT_EQ(main.messages.questions.size(), asked + 1);
      const bool gif = std::string(type) == "gif";
      EXPECT_EQ(main.messages.questions.back().caption, gif ? "GIF Format" : "PNG Format");
      // A 32-bit PNG carries the picture's own alpha, where an opaque paper-coloured pixel stays
      // opaque; elsewhere the paper colour is transparent too, and a GIF's transparent entry
      // holds it.
      const bool paperClear = gif || !alpha;
      EXPECT_EQ(clear_corner::Differences(
                    dir.File(name),
                    [paperClear](int x, int y) {
                      return clear_corner::Clear(x, y) || (paperClear && clear_corner::PaperRow(y));
                    },
                    gif ? &paper : nullptr),
                "");
    }
    child->doc.Modified = false;
  }
  TBitMapForm::SetRunner(nullptr);
  EXPECT_TRUE(main.messages.alerts.empty()) << main.messages.alerts.front().text;
}

// A picture of 256 colours, none of them the paper colour, saved as a transparent GIF: the
// transparent entry takes one of the 256 entries, so 255 of the picture's colours fit and only
// its nearest two colours may merge (the PNG of the same picture keeps 255 too).
TEST(TransparentPictureSave, AGifOf256ColoursKeeps255OfThem) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  MainWithDocuments main{{}};
  main.SetUpPictureSaves(dir.Path(), clear_corner::kWhite);  // Yes to "GIF Format"
  // Each of 256 colours on 4 pixels of a 32 x 32 picture.
  const std::vector<uint32_t> shades = masked::Shades(256);
  std::vector<uint32_t> argb;
  for (int i = 0; i < 32 * 32; ++i) argb.push_back(0xFF000000u | shades[size_t((i * 5) % 256)]);
  const std::string png = dir.File("many.png");
  WriteBytes(png, fixtures::PngBytes(32, 32, argb));
  TBitMapForm::SetRunner([](TBitMapForm&) { return int(irEdit); });
  main.form->OpenImageFile(png, std::vector<int>(901, -1));
  QApplication::processEvents();
  TBitMapForm::SetRunner(nullptr);
  auto* child = dynamic_cast<TChildForm*>(main.form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  SaveAsInPictureSelector(*main.form, "many.gif");
  ASSERT_FALSE(main.messages.questions.empty());
  EXPECT_EQ(main.messages.questions.back().caption, "GIF Format");
  const TPilPicture read = DecodeWithPil(dir.File("many.gif"));
  ASSERT_TRUE(read.Error.empty()) << read.Error;
  std::set<TColor32> colours;
  int changed = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const TColor32 c = read.Rgba.Pixel(x, y);
      colours.insert(c);
      changed += c != argb[size_t(y * 32 + x)];
    }
  EXPECT_EQ(colours.size(), 255u);
  EXPECT_LE(changed, 8) << "only the nearest pair of colours merges";
  child->doc.Modified = false;
  EXPECT_TRUE(main.messages.alerts.empty()) << main.messages.alerts.front().text;
}

// File > Save As to a TIFF or a TGA asks nothing and keeps an icon's transparent pixels, and
// those that invert the screen, transparent in an alpha channel, at every depth below 32 bits,
// and a 32-bit icon's own alpha; the opaque pixels keep their colours, the paper colour's (grey
// here) too.
TEST(TransparentPictureSave, ATiffOrTgaKeepsAnIconsTransparentPixelsInItsAlpha) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  MainWithDocuments main{{}};
  main.SetUpPictureSaves(dir.Path(), 0xFF808080u);
  main.form->TifCompression = 6;  // LZW
  struct Source {
    const char* name;
    int bits;
  };
  for (const std::string type : {".tif", ".tga"})
    for (const Source& source :
         {Source{"four.ico", 4}, Source{"eight.ico", 8}, Source{"true.ico", 24}, Source{"alpha.ico", 32}}) {
      SCOPED_TRACE(source.name + type);
      const std::string file = dir.File(source.name);
      WriteBytes(file, clear_corner::Icon(source.bits, /*inverting=*/true));
      main.form->OpenImageFile(file, std::vector<int>(901, -1));
      QApplication::processEvents();
      auto* child = dynamic_cast<TChildForm*>(main.form->ActiveDocument());
      ASSERT_NE(child, nullptr);
      ASSERT_EQ(child->Caption().toStdString(), file);
      const std::string name = std::string(source.name) + type;
      const size_t asked = main.messages.questions.size();
      SaveAsInPictureSelector(*main.form, name);
      EXPECT_EQ(main.messages.questions.size(), asked);
      // A 32-bit icon has no screen-inverting pixels: only its corner is clear.
      const bool inverting = source.bits < 32;
      EXPECT_EQ(clear_corner::Differences(dir.File(name),
                                          [inverting](int x, int y) {
                                            return clear_corner::Clear(x, y) ||
                                                   (inverting && clear_corner::Inverting(x, y));
                                          }),
                "");
      child->doc.Modified = false;
    }
  EXPECT_TRUE(main.messages.alerts.empty()) << main.messages.alerts.front().text;
}

// The import window's own export answered Yes writes the same: the clear corner transparent,
// not in the blue it hides, with the paper-coloured rows.
TEST(TransparentPictureSave, TheImportWindowsExportWritesTheClearPixelsTransparent) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  MainWithDocuments main{{}};
  const TColor32 paper = clear_corner::kWhite;
  const std::vector<ExportCase> cases = {
      {"export256.gif", 2}, {"export32.gif", 4}, {"export256.png", 2}, {"export24.png", 3}, {"export32.png", 4}};
  const std::vector<std::string> asked = ExportFromTheImportWindow(main, dir, cases, true);
  EXPECT_EQ(asked, (std::vector<std::string>{"GIF Format", "GIF Format", "PNG Format", "PNG Format", "PNG Format"}));
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool gif = std::string(c.name).ends_with(".gif");
    EXPECT_EQ(clear_corner::Differences(
                  dir.File(c.name), [](int x, int y) { return clear_corner::Clear(x, y) || clear_corner::PaperRow(y); },
                  gif ? &paper : nullptr),
              "");
  }
  EXPECT_TRUE(main.messages.alerts.empty()) << main.messages.alerts.front().text;
}

// The import window's export answered No, and to the formats that ask nothing and hold no
// alpha, writes the clear corner in the paper colour the window shows there, never in the blue
// it hides. A TIFF asks nothing either but keeps the clear corner transparent in its alpha at
// every depth, as Save As writes it.
TEST(TransparentPictureSave, TheImportWindowsExportAnsweredNoWritesThePaperColour) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  MainWithDocuments main{{}};
  const TColor32 paper = clear_corner::kWhite;
  const std::vector<ExportCase> cases = {{"no256.gif", 2},   {"no32.gif", 4},   {"no256.png", 2}, {"no24.png", 3},
                                         {"no32.png", 4},    {"plain.bmp", 3},  {"plain.tga", 3}, {"plain256.tif", 2},
                                         {"plain24.tif", 3}, {"plain32.tif", 4}};
  const std::vector<std::string> asked = ExportFromTheImportWindow(main, dir, cases, false);
  EXPECT_EQ(asked, (std::vector<std::string>{"GIF Format", "GIF Format", "PNG Format", "PNG Format", "PNG Format"}));
  for (const ExportCase& c : cases) {
    if (std::string(c.name).ends_with(".tif")) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(clear_corner::Differences(dir.File(c.name), clear_corner::Clear), "");
      continue;
    }
    SCOPED_TRACE(c.name);
    const TPilPicture read = DecodeWithPil(dir.File(c.name));
    ASSERT_EQ(read.Error, "");
    ASSERT_EQ(read.Rgba.Width(), clear_corner::kSide);
    std::string first;
    for (int y = 0; y < clear_corner::kSide && first.empty(); ++y)
      for (int x = 0; x < clear_corner::kSide && first.empty(); ++x) {
        const TColor32 want = clear_corner::Clear(x, y) ? paper : clear_corner::Shown(x, y);
        if (read.Rgba.Pixel(x, y) != want)
          first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(read.Rgba.Pixel(x, y));
      }
    EXPECT_EQ(first, "");
  }
  EXPECT_TRUE(main.messages.alerts.empty()) << main.messages.alerts.front().text;
}

}  // namespace
