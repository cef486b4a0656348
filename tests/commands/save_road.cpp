/*
 * Drives the real main window through its save commands, with test code standing in for the person
 * at the dialogs. Set-up installs a runner that answers document dialogs, fixes the window's save
 * settings and shows it; a test then saves through the picture selector or by Ctrl+S. The chooser
 * and dialog runners, the paper colour and the "Browser" settings outlive a window, so each is put
 * back or cleared for the next test.
 */
#include "tests/commands/save_road.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "browse/skin_picture_dialog.h"
#include "browse/skin_shell_list.h"
#include "commands/file_choosers.h"
#include "commands/main_form_commands.h"
#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/editor_host.h"
#include "platform/registry.h"
#include "shell/main_form.h"

namespace fs = std::filesystem;

void SaveAsInPictureSelector(TMainForm& form, const std::string& name) {
  SetFileChooserRunner([name](QDialog& d) {
    auto* skinned = qobject_cast<TspOpenPictureDlgForm*>(&d);
    EXPECT_NE(skinned, nullptr);
    if (!skinned) return int(QDialog::Rejected);
    skinned->show();
    // The name goes in after the wait for the folder listing, so filling the list does not overlap
    // with the typing.
    skinned->FileList->WaitForListing(kTestPatienceMs);
    skinned->NameEdit->setText(QString::fromStdString(name));
    skinned->OpenButton->click();
    return skinned->result();
  });
  form.RunCommand("SaveAs1");
  QApplication::processEvents();
  SetFileChooserRunner(nullptr);
}

void ShowSaveTestWindow(TMainForm& form) {
  InstallDocumentCommands(form);
  form.resize(1000, 760);
  form.show();
  form.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form, kTestPatienceMs));
  QApplication::processEvents();
}

void CloseSaveTestWindow(TMainForm* form) {
  SetFileChooserRunner(nullptr);
  // Clears the change marks first, so that no child form counts as unsaved when the window is
  // destroyed. The caller's pointer is dead afterwards.
  for (DocumentWindow* d : form->DocumentWindows())
    if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
  delete form;
  QApplication::processEvents();
  RegIniFile(kSettingsKey).EraseSection("Browser");
}

void SavingMainWindowTest::SetUp() {
  RegIniFile(kSettingsKey).EraseSection("Browser");
  SetDocumentDialogRunner([this](QDialog& d) {
    if (auto* options = qobject_cast<TMediaform*>(&d)) {
      AnswerSaveOptions(*options);
      ++paletteQuestions;
    }
    // Other document dialogs are accepted too, but not counted.
    return int(mrOk);
  });
  paper = Host().Tools().PaperColor;
  Host().Tools().PaperColor = 0xFF808080u;
  form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  // With this on, Save As brings up TSaveSelectorDialog, which SaveAsInPictureSelector would
  // reject.
  form->UseMFStyle = false;
  form->OptPal = optimizePalette_;
  form->PalPrompt = true;
  form->SavePrompt = true;
  form->SaveBackUp = false;
  form->SaveImageDir = dir.Path();
  ShowSaveTestWindow(*form);
  messages.defaultAnswer = mrYes;  // "Replace existing"
}

void SavingMainWindowTest::TearDown() {
  SetDocumentDialogRunner(nullptr);
  CloseSaveTestWindow(form);
  Host().Tools().PaperColor = paper;
}

void SavingMainWindowTest::SaveWithCtrlS(TChildForm& child, const std::string& saved) {
  child.doc.Modified = true;
  form->RefreshCommandStates();
  ASSERT_TRUE(form->MenuItem("Save1")->isEnabled());
  // Emptying the file makes the size check prove a new write: a 1000-byte file left as it was
  // would pass without one. The file must already exist, or this throws.
  fs::resize_file(saved, 0);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form, kTestPatienceMs));
  QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_GT(fs::file_size(saved), 0u) << "Ctrl+S wrote the file again";
}
