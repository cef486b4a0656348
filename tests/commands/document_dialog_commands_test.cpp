// "Set Cursor Hot Spot" and "Set Drawing Grid" through the real main window's menus.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/hot_spot_form.h"
#include "editor/set_grid_form.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

TEST(DocumentDialogCommands, HotSpotAndGridFromTheMenus) {
  TempDir dir;
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->show();
  QApplication::processEvents();

  // Both items have their commands and are enabled once a cursor is open.
  const std::string file = dir.File("pointer.cur");
  Document made;
  // Hot spots run from 0 to the size less one, so 24 pixels make the limit offered by the dialog
  // 23.
  made.AddImage(24, 24, 16);
  WriteDocumentFile(made, file);
  form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(form->CommandAvailable("SetCursorHotSpot1"));
  EXPECT_TRUE(form->CommandAvailable("SetGrid1"));

  int offered = -1;
  // The runner is handed the dialog and plays the user: it notes the limit, fills in both values
  // and answers OK. The reference cast throws if a dialog of another type comes up.
  SetDocumentDialogRunner([&](QDialog& d) {
    auto& f = dynamic_cast<THotSpotForm&>(d);
    offered = f.SpinEdit1->maximum();
    f.SpinEdit1->setValue(11);
    f.SpinEdit2->setValue(12);
    return int(mrOk);
  });
  form->MenuItem("SetCursorHotSpot1")->trigger();
  EXPECT_EQ(offered, 23);
  EXPECT_EQ(child->doc.Current()->HotSpotX, 11);
  // X is read from the current image and Y from the document, so the answer has to reach both.
  EXPECT_EQ(child->doc.HotSpotY, 12);
  EXPECT_TRUE(child->doc.Modified);

  // These values differ from the answers given further down, so the dialog must be filled from the
  // form and its answers must be carried back.
  form->GridX = 8;
  form->GridY = 9;
  form->MenuItem("SnaptoGrid1")->setChecked(false);
  SetDocumentDialogRunner([&](QDialog& d) {
    auto& f = dynamic_cast<TSetGridForm&>(d);
    EXPECT_EQ(f.SpinEdit1->value(), 8);
    EXPECT_EQ(f.SpinEdit2->value(), 9);
    EXPECT_FALSE(f.snapgrid->isChecked());
    f.SpinEdit1->setValue(4);
    f.SpinEdit2->setValue(100);
    f.snapgrid->setChecked(true);
    return int(mrOk);
  });
  form->MenuItem("SetGrid1")->trigger();
  // Taken out again so that later tests do not get this runner.
  SetDocumentDialogRunner(nullptr);
  EXPECT_EQ(form->GridX, 4);
  EXPECT_EQ(form->GridY, 100);
  EXPECT_TRUE(form->MenuItem("SnaptoGrid1")->isChecked());
  EXPECT_EQ(Host().Tools().GridY, 100);
  EXPECT_TRUE(Host().Tools().SnapToGrid);

  // Drops the change made by the hot spot, so that closing the window has nothing to ask about.
  child->doc.Modified = false;
  form->MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
  delete form;
  QApplication::processEvents();
}

TEST(DocumentDialogCommands, SaveOptionsShowItsTextsAndHideClose) {
  TMediaform dialog;
  EXPECT_EQ(dialog.spSkinStdLabel3->text().toStdString(),
            "Because you are attempting to save a paletted icon, You may have Tessarine either create a palette for "
            "you based on the colors being used by that icon or use the default palette.");
  EXPECT_EQ(dialog.spSkinStdLabel7->text().toStdString(),
            "Note: Palette optimization may be changed under the Set Preferences menu option");
  EXPECT_EQ(dialog.FindButton->text(), "Continue");
  EXPECT_TRUE(dialog.FindButton->isDefault());
  // The Close button keeps its text but is hidden, which leaves Continue, the default button, as
  // the way on.
  EXPECT_TRUE(dialog.CancelButton->isHidden());
  EXPECT_EQ(dialog.CancelButton->text(), "Close");
  EXPECT_EQ(TMediaform::kHelpContext, 3320);
}

// A new user saving a 16- or 256-colour icon is asked which palette to write with, on Save As
// and again on Save (the prompt stays on while "Do not prompt me again" is not offered); a
// true-colour icon is not asked. The colours drawn are the colours written.
TEST(DocumentDialogCommands, SavingAPalettedIconAsksForThePaletteWithFreshSettings) {
  // The asked field counts the palette dialogs over two saves, first as Save As and then over the
  // same file: 2 for colour indexes 1 and 2, whatever the extension, and 0 for index 4.
  struct Case {
    int colorIndex;
    const char* name;
    int asked;
  } cases[] = {{1, "sixteen.ico", 2}, {2, "many.ico", 2}, {2, "many.cur", 2}, {1, "sixteen.bmp", 2}, {4, "deep.ico", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScriptedMessages messages;
    messages.defaultAnswer = mrYes;  // "Replace existing"
    auto* form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    TDocumentCommands& commands = InstallDocumentCommands(*form);
    form->show();
    ASSERT_TRUE(form->PalPrompt) << "the palette question is on for a new user";
    const std::string file = dir.File(c.name);
    commands.ChooseSaveAsFile = [&](TChildForm&) { return file; };

    int asked = 0;
    SetDocumentDialogRunner([&](QDialog& d) {
      auto* options = dynamic_cast<TMediaform*>(&d);
      // Any other dialog is cancelled and left out of the count.
      if (!options) return int(mrCancel);
      ++asked;
      EXPECT_TRUE(options->spSkinCheckRadioBox2->isChecked()) << "optimise, as the settings say";
      EXPECT_TRUE(options->spSkinCheckRadioBox1->isHidden());
      return int(mrOk);
    });
    TChildForm* child = commands.NewFile("", 16, 16, c.colorIndex, nkMultiIcon);
    ASSERT_NE(child, nullptr);
    QApplication::processEvents();
    // Columns 0 to 4 are red; of the rest, rows 0 to 7 are navy and those below white. Three
    // colours fit in a 16-colour palette, so an optimised one can hold them exactly.
    const TColor32 red = 0xFFFF0000u, navy = 0xFF000080u, white = 0xFFFFFFFFu;
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y) child->doc.Canvas.SetPixel(x, y, x < 5 ? red : y < 8 ? navy : white);
    // The pixels were set on the canvas directly, past the mouse handlers, so the image is stored
    // and Modified set by hand.
    child->doc.StoreCurrentImage();
    child->doc.Modified = true;
    EXPECT_TRUE(commands.Save1Click());  // untitled: Save As
    // Modified is set again so that the second save has a change to write.
    child->doc.Modified = true;
    EXPECT_TRUE(commands.Save1Click());  // over its own file
    // The runner holds a reference to asked, a variable of this loop pass, so it must not outlive
    // the pass.
    SetDocumentDialogRunner(nullptr);
    EXPECT_EQ(asked, c.asked);
    EXPECT_TRUE(form->PalPrompt);
    EXPECT_TRUE(messages.alerts.empty()) << messages.alerts[0].text;

    Document back;
    ReadDocumentFile(file, back);
    ASSERT_GE(back.ImageCount(), 1);
    const TBitmap32& written = back.Images[0]->Image;
    // One point from each area: (1, 1) is red, (9, 2) navy and (12, 13) white. The alpha byte is
    // forced on, so the comparison is of colour alone.
    for (auto [x, y, want] : {std::tuple{1, 1, red}, {9, 2, navy}, {12, 13, white}})
      EXPECT_EQ(written.Pixel(x, y) | 0xFF000000u, want) << x << "," << y;

    child->doc.Modified = false;
    form->MDIArea()->closeAllSubWindows();
    QApplication::processEvents();
    delete form;
    QApplication::processEvents();
  }
}
