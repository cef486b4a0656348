// OK of the preferences on real document windows: a new paper colour reaches every fully
// transparent pixel of every open document, drawn pixels keep theirs.
#include <gtest/gtest.h>

#include <QApplication>

#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "shell/pref_form.h"
#include "tests/support/test_support.h"

TEST(PreferencesOnDocuments, NewPaperColourRecoloursTransparentPixels) {
  TempDir dir;
  ScriptedMessages messages;
  auto form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
  form->DontSaveSettings = true;
  form->TempDir = dir.Path();
  InstallDocumentCommands(*form);
  form->show();
  QApplication::processEvents();

  const std::string file = dir.File("paper.ico");
  Document made;
  made.AddImage(16, 16, 32);
  made.AddImage(8, 8, 32);
  for (int i = 0; i < made.ImageCount(); ++i) {
    TBitmap32& image = made.Images.At(i)->Image;
    image.Clear(0x00000000u);
    image.SetPixel(1, 1, 0xFF112233u);  // one drawn pixel
  }
  WriteDocumentFile(made, file);
  form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.ImageCount(), 2);

  TPrefForm prefs(*form);
  prefs.FormCreate();
  prefs.SetPaperColor(0xFF00C000u);
  prefs.Apply();
  EXPECT_EQ(form->PaperColor, 0xFF00C000u);
  for (int i = 0; i < child->doc.ImageCount(); ++i) {
    SCOPED_TRACE(i);
    const TBitmap32& image = child->doc.Images.At(i)->Image;
    // The colour changes under alpha 0; the pixel stays transparent.
    EXPECT_EQ(image.Pixel(0, 0), 0x0000C000u);
    EXPECT_EQ(image.Pixel(1, 1), 0xFF112233u);
  }
  EXPECT_EQ(child->doc.Canvas.Pixel(0, 0), 0x0000C000u);
  EXPECT_EQ(child->CanvasImage().size(), QSize(16, 16));
  child->doc.Modified = false;
  form->close();
}
