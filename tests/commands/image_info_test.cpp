// Image > Info and Image > Preview: the facts of unsaved pictures and saved files, the long
// caption cut from the left, and the windows as the main window fills them.

#include "commands/image_info.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <filesystem>

#include "commands/main_form_commands.h"
#include "common/info_form.h"
#include "common/jpg_form.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "formats/imageio_bridge.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Checks the facts ImageInfoOf reports, the caption shortening of CutFromLeft and what the Info
// and Preview commands put into their windows. Unsaved pictures are described from the canvas and
// depth index, saved ones from the file on disk. The window test replaces the dialog runner, so
// each dialog is read in code as soon as the main window has filled it. The file count here serves
// to show that measuring a picture leaves nothing in its temporary directory.
int FilesIn(const std::string& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(ImageInfo, UnsavedPicturesAreDescribedByDepthAndBitmapSize) {
  TempDir temp;
  struct Case {
    int w, h, depth;
    const char *bits, *planes;
    // The size is that of a 24-bit file whatever the depth: the 10 x 3 picture has rows of 30
    // bytes padded to 32, which gives 54 + 3 * 32 = 150, although its depth is reported as 8 bits.
    int64_t bytes;
  };
  // A 24-bit bitmap file: 54 header bytes, rows padded to 4 bytes.
  for (const Case& c : {Case{32, 32, 1, "4", "1", 54 + 32 * 96}, Case{16, 16, 0, "1", "1", 54 + 16 * 48},
                        Case{10, 3, 2, "8", "1", 54 + 3 * 32}, Case{5, 5, 4, "8", "3", 54 + 5 * 16},
                        Case{1300, 20, 3, "8", "3", 54 + 20 * 3900}}) {
    SCOPED_TRACE(c.w);
    TBitmap32 canvas(c.w, c.h);
    TImageInfoSource source{"Untitled 3", "x", "y", c.depth, &canvas, temp.Path(), "now"};
    const TImageInfo info = ImageInfoOf(source);
    EXPECT_EQ(info.BitsPerPixel, c.bits);
    EXPECT_EQ(info.Planes, c.planes);
    EXPECT_EQ(info.Compression, "Unknown");
    EXPECT_EQ(info.DateTime, "now");
    EXPECT_EQ(info.FileName, "Untitled 3");
    EXPECT_EQ(info.Size, std::to_string(c.bytes) + " bytes");
    // The large picture was measured through a file that is gone again.
    EXPECT_EQ(FilesIn(temp.Path()), 0);
  }
}

TEST(ImageInfo, SavedFilesAreDescribedByTheirReader) {
  TempDir dir;
  TBitmap32 picture(7, 4);
  picture.Clear(0xFF336699u);
  const std::string file = dir.File("picture.bmp");
  WriteImageFile(file, BitmapToRasterImage(picture, 24));
  // The name is that of an existing file, so the facts must come from it. "now" is a marker:
  // finding it in the result would mean the date was copied from here.
  TImageInfoSource source{file, "7 x 4", "16M Colors", 3, &picture, dir.Path(), "now"};
  const TImageInfo info = ImageInfoOf(source);
  EXPECT_EQ(info.Size, std::to_string(fs::file_size(file)) + " bytes");
  EXPECT_EQ(info.BitsPerPixel, "8");
  EXPECT_EQ(info.Planes, "3");
  EXPECT_NE(info.DateTime, "now");
  EXPECT_FALSE(info.DateTime.empty());
  EXPECT_NE(info.Compression, "Unknown");
  EXPECT_EQ(info.Dimension, "7 x 4");
}

TEST(ImageInfo, LongCaptionsLoseTheirLeadingCharacters) {
  // Ten units per character make the limit of 280 exactly 28 characters. The 76-character name
  // keeps its last 28: 24 times 'a' and ".ico".
  auto tenEach = [](const std::string& s) { return int(s.size()) * 10; };
  const std::string longName = "/home/someone/pictures/holidays/" + std::string(40, 'a') + ".ico";
  const std::string cut = CutFromLeft(longName, tenEach, 280);
  EXPECT_EQ(cut.size(), 28u);
  EXPECT_EQ(cut, longName.substr(longName.size() - 28));
  EXPECT_EQ(CutFromLeft("short.ico", tenEach, 280), "short.ico");
}

TEST(ImageInfo, WindowsShowTheActiveDocument) {
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->show();
  QApplication::processEvents();
  std::map<std::string, std::string> shown;
  // Starts false, so that a true value after the first Preview1 also proves the runner was called.
  bool empty = false;
  SetDocumentDialogRunner([&](QDialog& d) {
    if (auto* info = dynamic_cast<TInfoForm*>(&d)) {
      // Labels 1 to 8 hold the captions and 9 to 16 the values beside them, so label 1 is paired
      // with label 9.
      for (int n = 1; n <= 8; ++n)
        shown[info->Label(n)->text().toStdString()] = info->Label(n + 8)->text().toStdString();
    } else if (auto* preview = dynamic_cast<Tjpgform*>(&d)) {
      empty = preview->Picture().isNull();
    }
    return 1;
  });
  // No document is open yet, so the preview must come up without a picture.
  form->RunCommand("Preview1");
  EXPECT_TRUE(empty);
  auto* child = dynamic_cast<TChildForm*>(form->NewFile("x", 32, 32, 1, 1));
  ASSERT_NE(child, nullptr);
  form->RunCommand("Info1");
  EXPECT_EQ(shown["Bits per Pixel"], "4");
  EXPECT_EQ(shown["Planes"], "1");
  EXPECT_EQ(shown["Compression"], "Unknown");
  EXPECT_EQ(shown["Dimension:"], "32 x 32");
  // 54 + 32 * 96 = 3126, the 24-bit size, even though the document has 16 colours.
  EXPECT_EQ(shown["Size"], "3126 bytes");
  EXPECT_EQ(shown["File Name"], child->Caption().toStdString());
  form->RunCommand("Preview1");
  EXPECT_FALSE(empty);
  // The runner refers to shown and empty, which end with this test, so it is removed before they
  // go.
  SetDocumentDialogRunner(nullptr);
  child->doc.Modified = false;
  delete form;
  QApplication::processEvents();
}

}  // namespace
