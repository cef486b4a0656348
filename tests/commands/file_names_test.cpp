// The names documents are opened and saved under, through the real main window: a typed name
// is read against the folder the dialog shows, every road in gives the file's own path, and a
// save that wrote nothing leaves no trace in the recent list or the save folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "browse/selector_dialog.h"
#include "browse/skin_dialog_common.h"
#include "browse/skin_picture_dialog.h"
#include "browse/tree_file_list.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/app_entry.h"
#include "shell/handover.h"
#include "shell/instance.h"
#include "shell/main_form.h"
#include "shell/mru_file_list.h"
#include "tests/commands/save_road.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Folder A holds good.ico and anim.ani; A/icons holds other.ico only. The process works in A,
// as when the editor was started from there.
struct Folders {
  TempDir root;
  std::string a = root.File("A");
  std::string icons = a + "/icons";
  fs::path previous = fs::current_path();
  Folders() {
    fs::create_directories(icons);
    Document made;
    made.AddImage(16, 16, 32);
    WriteDocumentFile(made, a + "/good.ico");
    WriteDocumentFile(made, icons + "/other.ico");
    WriteText(a + "/anim.ani", "not opened");
    fs::current_path(a);
  }
  ~Folders() { fs::current_path(previous); }
};

struct MainWindow {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands* commands = nullptr;
  explicit MainWindow(bool enhanced) {
    form->DontSaveSettings = true;
    form->UseMFStyle = enhanced;
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
  }
  ~MainWindow() { CloseSaveTestWindow(form); }
  std::vector<std::string> Captions() {
    QApplication::processEvents();
    std::vector<std::string> captions;
    for (DocumentWindow* d : form->DocumentWindows()) captions.push_back(d->DocumentCaption().toStdString());
    std::sort(captions.begin(), captions.end());
    return captions;
  }
};

}  // namespace

TEST(FileNames, ANameTypedInTheEnhancedOpenSelectorIsOneOfTheListedFolder) {
  struct Case {
    const char* typed;
    std::string opened;  // the document's caption, "" when nothing opens
    std::string alert;
  };
  Folders f;
  const Case cases[] = {
      // anim.ani lies in the working folder, not in the one listed.
      {"./anim.ani", "", "Unable to open file " + f.icons + "/anim.ani"},
      {"../good.ico", f.a + "/good.ico", ""},
      {"./other.ico", f.icons + "/other.ico", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    MainWindow w(true);
    w.commands->ImageDir = f.icons;
    std::string listed;
    SetFileChooserRunner([&](QDialog& d) {
      auto* open = dynamic_cast<TOpenSelectorDialog*>(&d);
      if (!open) return int(QDialog::Rejected);
      open->show();
      listed = open->TreeFileList1->Directory();
      open->FName->setFocus();
      open->FName->selectAll();
      QTest::keyClicks(open->FName, c.typed);
      QTest::keyClick(open->FName, Qt::Key_Return);
      if (open->result() != QDialog::Accepted) open->reject();
      return open->result();
    });
    w.form->RunCommand("Open1");
    EXPECT_EQ(listed, f.icons);
    const std::vector<std::string> none;
    EXPECT_EQ(w.Captions(), c.opened.empty() ? none : std::vector<std::string>{c.opened});
    EXPECT_EQ(w.form->MRUFileList1->Items(), c.opened.empty() ? none : std::vector<std::string>{c.opened});
    ASSERT_EQ(w.messages.alerts.size(), c.alert.empty() ? 0u : 1u);
    if (!c.alert.empty()) EXPECT_EQ(w.messages.alerts[0].text, c.alert);
  }
}

// The skinned Open dialog and a later start's names: the caption, the window list and the
// recent list name the file by its own path, once.
TEST(FileNames, EveryRoadInNamesTheFileByItsOwnPath) {
  Folders f;
  MainWindow w(false);
  w.commands->ImageDir = f.icons;
  SetFileChooserRunner([](QDialog& d) {
    auto* form = qobject_cast<TspOpenPictureDlgForm*>(&d);
    if (!form) return int(QDialog::Rejected);
    form->show();
    form->FileList->WaitForListing(kTestPatienceMs);
    form->NameEdit->setText("../good.ico");
    form->OpenButton->click();
    return form->result();
  });
  w.form->RunCommand("Open1");
  const std::string good = f.a + "/good.ico";
  EXPECT_EQ(w.Captions(), std::vector<std::string>{good});
  EXPECT_EQ(w.form->MRUFileList1->Items(), std::vector<std::string>{good});

  // A later start in A/icons names the files relatively; its names arrive made absolute.
  const std::vector<std::string> later = {"tessarine", AbsoluteArgument("../good.ico", f.icons),
                                          AbsoluteArgument("./other.ico", f.icons)};
  for (const std::string& text : BuildHandOverTexts(later))
    ReceiveHandOver(*w.form, HandOverRequest{HandOverRequest::Kind::Text, text});
  EXPECT_EQ(w.Captions(), (std::vector<std::string>{good, good, f.icons + "/other.ico"}));
  // Each frame shows its document's caption, and the active one is the last opened.
  for (QMdiSubWindow* sub : w.form->MDIArea()->subWindowList())
    EXPECT_EQ(sub->windowTitle(), sub->widget()->windowTitle());
  ASSERT_NE(w.form->MDIArea()->activeSubWindow(), nullptr);
  EXPECT_EQ(w.form->MDIArea()->activeSubWindow()->windowTitle().toStdString(), f.icons + "/other.ico");
  EXPECT_EQ(w.form->MRUFileList1->Items(), (std::vector<std::string>{f.icons + "/other.ico", good}));
  EXPECT_TRUE(w.messages.alerts.empty());
}

TEST(FileNames, AFailedSaveAsLeavesNoTrace) {
  Folders f;
  MainWindow w(true);
  w.form->SaveImageDir = f.a;
  w.form->OpenImageFile(f.a + "/good.ico", std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* child = dynamic_cast<TChildForm*>(w.form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  const std::vector<std::string> recent = w.form->MRUFileList1->Items();
  SetFileChooserRunner([&](QDialog& d) {
    auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
    if (!save) return int(QDialog::Rejected);
    save->show();
    save->FName->setFocus();
    save->FName->selectAll();
    QTest::keyClicks(save->FName, "/proc/x.ico");
    QTest::keyClick(save->FName, Qt::Key_Return);
    if (save->result() != QDialog::Accepted) save->reject();
    return save->result();
  });
  w.form->RunCommand("SaveAs1");
  ASSERT_EQ(w.messages.alerts.size(), 1u);
  EXPECT_EQ(w.messages.alerts[0].text.rfind("Unable to save /proc/x.ico:", 0), 0u) << w.messages.alerts[0].text;
  EXPECT_FALSE(fs::exists("/proc/x.ico"));
  EXPECT_EQ(child->Caption().toStdString(), f.a + "/good.ico");
  EXPECT_EQ(w.form->MRUFileList1->Items(), recent);
  EXPECT_EQ(w.form->SaveImageDir, f.a);
}
