// OK of the preferences on real document windows: a new paper colour reaches every fully
// transparent pixel of every open document, drawn pixels keep theirs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/brush_bitmaps.h"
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

namespace {

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

}  // namespace

// With the pen tip shown, OK rebuilds every document's brush preview from the current brush
// (the brush list's first picture), not from the document's default brush.
TEST(PreferencesOnDocuments, PenTipPreviewComesFromTheCurrentBrush) {
  TempDir dir;
  ScriptedMessages messages;
  auto form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
  form->DontSaveSettings = true;
  form->TempDir = dir.Path();
  InstallDocumentCommands(*form);
  form->show();
  QApplication::processEvents();
  const std::string file = dir.File("tip.ico");
  Document made;
  made.AddImage(16, 16, 32);
  WriteDocumentFile(made, file);
  form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);

  // A tip large enough to show its brush's shape.
  form->LineWidth = 20;
  if (form->Edit7) form->Edit7->setText("20");
  // A brush unlike the default round one: a bar lit only in its left half.
  TBitmap32& current = Bitmap32List1(0);
  const TBitmap32 saved = current;
  current.SetSize(100, 100);
  current.Clear(0xFF000000u);
  for (int y = 40; y < 60; ++y)
    for (int x = 0; x < 50; ++x) current.SetPixel(x, y, 0xFFFFFFFFu);
  child->SetBrushTip(current);
  const TBitmap32 expected = child->Tip();
  child->RebuildBrush();
  ASSERT_FALSE(SamePixels(child->Tip(), expected)) << "the default brush differs from the chosen one";

  TPrefForm prefs(*form);
  prefs.FormCreate();
  prefs.CheckBox5->setChecked(true);  // "Show Pen Tip"
  prefs.Apply();
  EXPECT_TRUE(SamePixels(child->Tip(), expected));
  current = saved;
  child->doc.Modified = false;
  form->close();
}
