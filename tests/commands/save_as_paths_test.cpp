// Save As through the main window's save selector: a name typed with ".." steps is saved where
// it points and shown by its own path (caption, window list, recent files), and a write the
// system refuses is reported with what failed and why, not as a missing file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "browse/selector_dialog.h"
#include "commands/file_choosers.h"
#include "commands/main_form_commands.h"
#include "common/error_report.h"
#include "editor/child_form.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "shell/mru_file_list.h"
#include "tests/commands/save_road.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class SaveAsPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    RegIniFile(kSettingsKey).EraseSection("Browser");
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    form->UseMFStyle = true;
    InstallDocumentCommands(*form);
    form->show();
    QApplication::processEvents();
    fs::create_directories(dir.File("folder/fmt"));
    child = dynamic_cast<TChildForm*>(form->NewFile("untitled", 16, 16, 4, 0));
    ASSERT_NE(child, nullptr);
    child->doc.Modified = true;
    QApplication::processEvents();
  }
  void TearDown() override { CloseSaveTestWindow(form); }
  // File > Save As with the name typed into the selector, started in folder/fmt, and OK.
  void SaveAs(const std::string& typed) {
    SetFileChooserRunner([this, typed](QDialog& d) {
      auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
      if (!save) return int(QDialog::Rejected);
      ++dialogs;
      save->show();
      save->FName->setFocus();
      save->FName->selectAll();
      QTest::keyClicks(save->FName, QString::fromStdString(typed));
      QTest::keyClick(save->FName, Qt::Key_Return);
      if (save->result() != QDialog::Accepted) save->reject();
      return save->result();
    });
    form->ImageDir = form->SaveImageDir = dir.File("folder/fmt");
    QAction* saveAs = form->MenuItem("SaveAs1");
    form->RefreshCommandStates();
    ASSERT_TRUE(saveAs->isEnabled());
    saveAs->trigger();
    QApplication::processEvents();
    SetFileChooserRunner(nullptr);
    ASSERT_EQ(dialogs, 1);
    dialogs = 0;
  }
  QStringList WindowList() {
    QMenu* window = form->Menu("Window1");
    emit window->aboutToShow();
    QStringList titles;
    for (QAction* a : window->actions())
      if (a->property("windowEntry").toBool()) titles << a->text();
    return titles;
  }

  TempDir dir;
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  TChildForm* child = nullptr;
  int dialogs = 0;
};

}  // namespace

TEST_F(SaveAsPaths, DotDotNameIsSavedAndShownByItsOwnPath) {
  SaveAs("../up_rel.ico");
  const std::string expected = dir.File("folder/up_rel.ico");
  ASSERT_TRUE(fs::exists(expected)) << (messages.alerts.empty() ? "" : messages.alerts.front().text);
  EXPECT_FALSE(fs::exists(dir.File("folder/fmt/up_rel.ico")));
  EXPECT_EQ(child->Caption().toStdString(), expected);
  EXPECT_EQ(child->parentWidget()->windowTitle().toStdString(), expected);
  ASSERT_EQ(WindowList().size(), 1);
  EXPECT_EQ(WindowList().front().toStdString(), "&1 " + expected);
  ASSERT_FALSE(form->MRUFileList1->Items().empty());
  EXPECT_EQ(form->MRUFileList1->Items().front(), expected);
  EXPECT_TRUE(messages.alerts.empty());
}

// A folder reached through a link: its ".." leads out of where the link points, and the path
// shown names the file that was written.
TEST(TidyFilePath, KeepsLinksAndFollowsDotDotOutOfThem) {
  TempDir dir;
  fs::create_directories(dir.File("real/inner"));
  fs::create_directories(dir.File("other"));
  fs::create_directory_symlink(dir.File("real/inner"), dir.File("other/link"));
  const struct {
    std::string given, tidy;
  } kCases[] = {
      {dir.File("real/inner/../a.ico"), dir.File("real/a.ico")},
      {dir.File("real/./inner//b.ico"), dir.File("real/inner/b.ico")},
      {dir.File("other/link/c.ico"), dir.File("other/link/c.ico")},  // a link stays as named
      {dir.File("other/link/../d.ico"), fs::weakly_canonical(dir.File("real/d.ico")).string()},
      {dir.File("missing/../e.ico"), dir.File("missing/../e.ico")},  // nothing to check it against
      {"plain.ico", "plain.ico"},
  };
  for (const auto& c : kCases) EXPECT_EQ(TidyFilePath(c.given), c.tidy) << c.given;
}

TEST_F(SaveAsPaths, RefusedWriteSaysWhatFailedAndWhy) {
  const QString before = child->Caption();
  SaveAs("/proc/refused.ico");
  ASSERT_EQ(messages.alerts.size(), 1u);
  const std::string text = messages.alerts.front().text;
  EXPECT_EQ(text.find("File not found"), std::string::npos) << text;
  EXPECT_NE(text.find("Unable to save /proc/refused.ico"), std::string::npos) << text;
  EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << text;
  // Nothing was saved: the document keeps its changes and its name.
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_EQ(child->Caption(), before);
}

// Other failures of a write keep the system's reason too.
TEST(SaveFailureText, NamesTheFileAndTheSystemsReason) {
  const struct {
    EInOutError error;
    std::string text;
  } kCases[] = {
      {EInOutError(ioAccessDenied, "/x/a.ico: Permission denied", "/x/a.ico"),
       "Unable to save /x/a.ico:\r\rPermission denied"},
      {EInOutError(ioDiskFull, "", "/x/b.ico"), "Unable to save /x/b.ico:\r\r" + IoErrorMessage(ioDiskFull)},
      {EInOutError(ioFileNotFound, "no room for the name", "/x/c.ico"),
       "Unable to save /x/c.ico:\r\rno room for the name"},
  };
  for (const auto& c : kCases) EXPECT_EQ(SaveFailureText(c.error), c.text);
  // Without a file there is nothing better than the usual text.
  EXPECT_EQ(SaveFailureText(EInOutError(ioFileNotFound)), IoErrorMessage(ioFileNotFound));
}
