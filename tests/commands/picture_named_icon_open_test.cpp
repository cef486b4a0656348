// A favicon.ico that is a PNG inside opens through File > Open and through the main window's
// open seam (the one the hand-over, the command line, the recent files and the library window
// call) as a one-image document with Pillow's pixels; a real icon still opens the same way and
// junk named like an icon is refused with the icon reader's error.

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/commands/command_window.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace {

// Finds a window by its caption, which must equal the full path exactly; the result is null when
// no window has it, so callers assert on it.
TChildForm* WindowOf(CommandWindow& w, const std::string& file) {
  for (TChildForm* child : w.commands.Children())
    if (child->Caption().toStdString() == file) return child;
  return nullptr;
}

TEST(PictureNamedLikeIconOpen, FileOpenTakesPngFaviconsRealIconsAndRefusesJunk) {
  TempDir dir;
  const std::string favicon = dir.File("favicon.ico");
  const std::string real = dir.File("real.ico");
  const std::string junk = dir.File("junk.ico");
  const TPilPicture png = SavePilPicture(favicon, "PNG");
  ASSERT_TRUE(png.Error.empty()) << png.Error;
  // The bmp format keeps Pillow from storing PNG data in this icon, so it is the ordinary kind,
  // and the two sizes give the two images checked at the end.
  const TPilPicture icon = SavePilPicture(real, "ICO", "bitmap_format='bmp', sizes=[(16, 16), (32, 32)]");
  ASSERT_TRUE(icon.Error.empty()) << icon.Error;
  // An icon file starts with two zero bytes, which 0x5A 0x5A cannot pass for.
  WriteBytes(junk, std::vector<uint8_t>(200, 0x5A));

  CommandWindow w;
  // The junk file stands between the good ones, so the real icon opens only if the refusal does
  // not end the list.
  w.commands.ChooseFilesToOpen = [&] {
    return QStringList{QString::fromStdString(favicon), QString::fromStdString(junk), QString::fromStdString(real)};
  };
  w.commands.ToolButton2Click();
  EXPECT_EQ(w.Windows(), 2);
  ASSERT_EQ(w.messages.alerts.size(), 1u);
  EXPECT_NE(w.messages.alerts[0].text.find("junk.ico: not an icon or cursor file"), std::string::npos)
      << w.messages.alerts[0].text;

  TChildForm* picture = WindowOf(w, favicon);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->doc.ImageCount(), 1);
  const TBitmap32& image = picture->doc.Images.Head()->Image;
  // The size is asserted first because the loop below reads 32 x 32 pixels from both pictures.
  ASSERT_EQ(image.Width(), 32);
  ASSERT_EQ(image.Height(), 32);
  // The && keeps the count to pixels that differ, and differing++ < 5 reports just the first five,
  // so a wholly wrong picture does not log 1024 failures.
  int differing = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (image.Pixel(x, y) != png.Rgba.Pixel(x, y) && differing++ < 5)
        ADD_FAILURE() << x << "," << y << std::hex << ": Pillow " << png.Rgba.Pixel(x, y) << " ours "
                      << image.Pixel(x, y);
  // The whole list is searched, since the real icon opened afterwards may stand ahead of this
  // file.
  EXPECT_NE(std::find(w.commands.MRUFileList1.begin(), w.commands.MRUFileList1.end(), favicon),
            w.commands.MRUFileList1.end());

  TChildForm* iconWindow = WindowOf(w, real);
  ASSERT_NE(iconWindow, nullptr);
  EXPECT_EQ(iconWindow->doc.ImageCount(), 2);
  EXPECT_EQ(iconWindow->doc.DocKind, dkIcon);
}

TEST(PictureNamedLikeIconOpen, TheMainWindowsOpenSeamTakesAPngFavicon) {
  TempDir dir;
  const std::string favicon = dir.File("favicon.ico");
  const TPilPicture png = SavePilPicture(favicon, "PNG");
  ASSERT_TRUE(png.Error.empty()) << png.Error;
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->show();
  QApplication::processEvents();
  // With -1 in every slot no icon is named, so the file is opened as a whole.
  form->OpenImageFile(favicon, std::vector<int>(101, -1));
  QApplication::processEvents();
  ASSERT_EQ(form->MDIChildCount(), 1);
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->DocumentCaption().toStdString(), favicon);
  ASSERT_EQ(child->doc.ImageCount(), 1);
  // The last pixel of the 32 x 32 picture is enough here, as the test above compares all of them.
  EXPECT_EQ(child->doc.Images.Head()->Image.Pixel(31, 31), png.Rgba.Pixel(31, 31));
  EXPECT_TRUE(messages.alerts.empty());
  delete form;
}

}  // namespace
