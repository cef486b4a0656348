// "Set Cursor Hot Spot" and "Set Drawing Grid" through the real main window's menus.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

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
  made.AddImage(24, 24, 16);
  WriteDocumentFile(made, file);
  form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(form->CommandAvailable("SetCursorHotSpot1"));
  EXPECT_TRUE(form->CommandAvailable("SetGrid1"));

  int offered = -1;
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
  EXPECT_EQ(child->doc.HotSpotY, 12);
  EXPECT_TRUE(child->doc.Modified);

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
  SetDocumentDialogRunner(nullptr);
  EXPECT_EQ(form->GridX, 4);
  EXPECT_EQ(form->GridY, 100);
  EXPECT_TRUE(form->MenuItem("SnaptoGrid1")->isChecked());
  EXPECT_EQ(Host().Tools().GridY, 100);
  EXPECT_TRUE(Host().Tools().SnapToGrid);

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
  EXPECT_TRUE(dialog.CancelButton->isHidden());
  EXPECT_EQ(dialog.CancelButton->text(), "Close");
  EXPECT_EQ(TMediaform::kHelpContext, 3320);
}
