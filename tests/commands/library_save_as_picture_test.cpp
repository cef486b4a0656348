// File > Save As of an icon library under a picture name is the Save As of an icon document: a
// 32-bit icon of a library saved as .png gets the "PNG Format" question, Yes keeps its alpha
// (read back by Pillow), and the window is an icon document of that name afterwards. No keeps
// the library as it was when nothing is written.

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "browse/pick_icon_form.h"
#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/editor_host.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A 64 x 64 picture: its top rows transparent, a band of alpha 160, the rest opaque.
TColor32 LibraryPixel(int x, int y) {
  if (y < 16) return 0x00000000u;
  const uint8_t alpha = y < 32 ? 160 : 255;
  return MakeColor32(uint8_t(x * 4), uint8_t(y * 4), 90, alpha);
}

class LibrarySaveAsPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegIniFile(kSettingsKey).EraseSection("Browser");
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    form->UseMFStyle = false;
    form->SavePrompt = true;
    form->SaveBackUp = false;
    form->SaveImageDir = dir.Path();
    InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
    commands = form->findChild<TDocumentCommands*>();
    ASSERT_NE(commands, nullptr);
  }
  void TearDown() override { CloseSaveTestWindow(form); }

  // The library file, opened with every icon taken in the picker.
  TChildForm* OpenLibrary() {
    Document made;
    made.DocKind = dkLibrary;
    tMultiRec& image = made.AddImage(64, 64, 32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) image.Image.SetPixel(x, y, LibraryPixel(x, y));
    image.Name = "ALPHA";
    const std::string library = dir.File("set.icl");
    WriteDocumentFile(made, library);
    commands->ShowPickIcon = [](TPickIconForm& picker) {
      picker.SRCheckBox1->SetChecked(true);
      return 1;
    };
    commands->OpenImageFile(library);
    QApplication::processEvents();
    return dynamic_cast<TChildForm*>(form->ActiveDocument());
  }

  TempDir dir;
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
};

TEST_F(LibrarySaveAsPicture, PngAsksAndKeepsAlphaAndTheWindowBecomesAnIconDocument) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TChildForm* child = OpenLibrary();
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.DocKind, dkLibrary);
  ASSERT_EQ(child->doc.DepthIndex, 4);

  // No to the transparency question still writes the picture (without alpha) as an icon
  // document would.
  const std::string flat = dir.File("flat.png");
  messages.Answer(mrNo);
  SaveAsInPictureSelector(*form, flat);
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "PNG Format");
  ASSERT_TRUE(fs::exists(flat));
  EXPECT_EQ(child->doc.DocKind, dkIcon);

  // Back to a library window for the Yes road.
  child->doc.Modified = false;
  child = OpenLibrary();
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.DocKind, dkLibrary);
  messages.questions.clear();
  const std::string png = dir.File("icon64.png");
  messages.Answer(mrYes);
  SaveAsInPictureSelector(*form, png);
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "PNG Format");
  ASSERT_TRUE(fs::exists(png)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;

  const TPilPicture read = DecodeWithPil(png);
  ASSERT_TRUE(read.Error.empty()) << read.Error;
  ASSERT_EQ(read.Rgba.Width(), 64);
  int transparent = 0, soft = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const TColor32 want = LibraryPixel(x, y), got = read.Rgba.Pixel(x, y);
      ASSERT_EQ(AlphaOf(got), AlphaOf(want)) << x << "," << y;
      if (AlphaOf(want) != 0) {
        ASSERT_EQ(got & 0x00FFFFFFu, want & 0x00FFFFFFu) << x << "," << y;
      }
      transparent += AlphaOf(got) == 0;
      soft += AlphaOf(got) == 160;
    }
  EXPECT_EQ(transparent, 16 * 64);
  EXPECT_EQ(soft, 16 * 64);

  EXPECT_EQ(child->doc.DocKind, dkIcon);
  EXPECT_EQ(child->Caption().toStdString(), png);
  EXPECT_FALSE(child->doc.Modified);
}

}  // namespace
