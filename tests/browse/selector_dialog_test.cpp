/*
 * Drives the open and save selector dialogs over a small temporary folder and checks what they
 * list, return and store. The fixture clears the stored "Browser" settings, fills the folder and
 * gives the dialog its drives and start folder; a test then adds its own settings or callbacks and
 * calls Show, which is when they are applied. User actions are mostly played by setting a widget
 * and calling its handler directly. Closing the dialog produces the chosen names and writes the
 * settings back, so tests on stored values read them after reject. Message boxes and child dialogs
 * are answered through ScriptedMessages and the RunChildDialog callback.
 */
#include "browse/selector_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QtTest/QTest>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "browse/dir_form.h"
#include "browse/search_form.h"
#include "browse/selector_names.h"
#include "browse/tree_file_list.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(SelectorNames, FilterSplitsAtSemicolonsWithoutTheEmptyRest) {
  struct Case {
    std::string filter;
    std::vector<std::string> entries;
  } cases[] = {
      {"A|*.a;B|*.b;", {"A|*.a", "B|*.b"}},
      {"A|*.a", {"A|*.a"}},
      {"A|*.a;B|*.b", {"A|*.a", "B|*.b"}},
      {"", {}},
      {";A|*.a", {"", "A|*.a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitSelectorFilter(c.filter), c.entries) << c.filter;
}

TEST(SelectorNames, EntryPartsExtensionsAndCase) {
  // An entry reads name|masks|default extension, and the masks are the middle part, which may hold
  // several separated by spaces. The third part is optional.
  EXPECT_EQ(SelectorEntryMasks("Icon Library (ICL)|*.ICL *.CUL|.ICL"), "*.ICL *.CUL");
  EXPECT_EQ(SelectorEntryMasks("A|*.a"), "*.a");
  EXPECT_EQ(SelectorEntryMasks("*.ico"), "*.ico");  // a typed mask is the whole entry
  struct Case {
    std::string path, ext, changedToPcx, withoutExt;
  } cases[] = {
      {"icon1.ico", ".ico", "icon1.Pcx", "icon1"},
      {"/a.b/name", "", "/a.b/name.Pcx", "/a.b/name"},
      {"/x/archive.tar.gz", ".gz", "/x/archive.tar.Pcx", "/x/archive.tar"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectorExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(SelectorChangeExtension(c.path, ".Pcx"), c.changedToPcx) << c.path;
    EXPECT_EQ(SelectorChangeExtension(c.path, ""), c.withoutExt) << c.path;
  }
  // The case codes are 1 for upper, 0 for lower and 2 for unchanged. Only the last path part is
  // altered, since folders on a case-sensitive file system must keep their spelling.
  EXPECT_EQ(SelectorNameInCase("/Home/Me/Icon.ICO", 1), "/Home/Me/ICON.ICO");
  EXPECT_EQ(SelectorNameInCase("/Home/Me/Icon.ICO", 0), "/Home/Me/icon.ico");
  EXPECT_EQ(SelectorNameInCase("/Home/Me/Icon.ICO", 2), "/Home/Me/Icon.ICO");
}

// A selector over a temporary folder: a.ico, b.ico, c.png and the folder "sub" holding
// d.ico, with "/" as the only drive.
template <class Dialog>
class SelectorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dialogs store their settings on closing, so what an earlier test left must go first. dialog_
    // is already constructed at this point; the tests rely on the settings being read when it is
    // shown.
    RegIniFile(kSettingsKey).EraseSection("Browser");
    for (const char* name : {"a.ico", "b.ico", "c.png"}) WriteText(dir_.File(name), "x");
    fs::create_directories(dir_.Path() + "/sub");
    WriteText(dir_.File("sub/d.ico"), "x");
    // A fixed drive list keeps the machine's own mounts out of the rows and the drive box.
    dialog_.TreeFileList1->Drives = {{"/", 2}};
    dialog_.InitialDir = dir_.Path();
  }
  void Show(const std::string& filter = "Icons|*.ico|.ico;All|*.*") {
    // The filter has to be in place before show, because showing the dialog fills the file-type
    // box and the list from it.
    dialog_.Filter = filter;
    dialog_.show();
    dialog_.activateWindow();
    // Lets the pending show and activation events run, so that later focus changes take effect on
    // an active window.
    QApplication::processEvents();
  }
  // Finds an entry by its full path, not its bare name, and gives the first match or -1 when the
  // path is not listed.
  int Row(const std::string& path) const {
    for (int i = 0; i < dialog_.TreeFileList1->ItemCount(); ++i)
      if (dialog_.TreeFileList1->GetItemPath(i) == path) return i;
    return -1;
  }
  void Click(const std::string& path) {
    int row = Row(path);
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_GE(row, 0) << path;
    dialog_.TreeFileList1->setCurrentRow(row);
    dialog_.TreeFileList1ListBoxClick();
  }
  void DoubleClick(const std::string& path) {
    int row = Row(path);
    ASSERT_GE(row, 0) << path;
    dialog_.TreeFileList1->setCurrentRow(row);
    dialog_.TreeFileList1DblClick();
  }
  std::vector<std::string> ListedFiles() const {
    // Kind 'H' marks a file row. Drives and folders have other kinds and are left out, so the
    // result holds bare file names in list order.
    std::vector<std::string> names;
    for (int i = 0; i < dialog_.TreeFileList1->ItemCount(); ++i)
      if (dialog_.TreeFileList1->GetItemKind(i) == 'H') names.push_back(dialog_.TreeFileList1->GetItemName(i));
    return names;
  }
  void PressEscape() {
    // Sent straight to the dialog, whichever child has the focus, and handled before the call
    // returns, so the outcome can be checked at once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog_, &press);
  }

  // Declared before the dialog and so destroyed after it: the folder still exists while the dialog
  // is torn down.
  TempDir dir_;
  Dialog dialog_;
};

using OpenSelectorTest = SelectorFixture<TOpenSelectorDialog>;
using SaveSelectorTest = SelectorFixture<TSaveSelectorDialog>;

TEST_F(OpenSelectorTest, ShowingSetsUpFileTypesDrivesAndTheList) {
  Show("A|*.ico;B|*.png;");
  ASSERT_EQ(dialog_.FilterList->count(), 2);
  EXPECT_EQ(dialog_.FilterList->itemText(0), "A");
  EXPECT_EQ(dialog_.FilterList->itemText(1), "B");
  EXPECT_EQ(dialog_.FilterBox->text(), "*.ico");
  EXPECT_EQ(ListedFiles(), (std::vector<std::string>{"a.ico", "b.ico"}));
  EXPECT_EQ(dialog_.LocationBox->text().toStdString(), dir_.Path());
  // The drives, then Root, Up and the two user folders.
  QStringList drives;
  for (int i = 0; i < dialog_.ComboBox1->count(); ++i) drives << dialog_.ComboBox1->itemText(i);
  EXPECT_EQ(drives, (QStringList{"/", "Root", "Up", "My Documents", "My Pictures"}));
  EXPECT_FALSE(dialog_.Initializing);
  EXPECT_EQ(dialog_.minimumSize(), QSize(526, 300));
  EXPECT_EQ(dialog_.windowTitle(), "Open Selector");

  // Choosing another file type lists the folder again at once, without a separate handler call.
  dialog_.FilterList->setCurrentIndex(1);
  EXPECT_EQ(ListedFiles(), (std::vector<std::string>{"c.png"}));
}

TEST_F(OpenSelectorTest, TypedLocationWithWildcardsAndAnInvalidOne) {
  // Must exist before the dialog raises a message: it records the alerts so that they can be
  // checked afterwards.
  ScriptedMessages script;
  Show("All|*.*");
  // The typed text is split at its last part: the folder goes to the list, while the wildcard
  // becomes the mask in the filter box and replaces the one from the file type.
  dialog_.LocationBox->setText(QString::fromStdString(dir_.Path() + "/sub/*.ico"));
  EXPECT_TRUE(dialog_.LocationBoxExit());
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path() + "/sub");
  EXPECT_EQ(dialog_.FilterBox->text(), "*.ico");
  EXPECT_EQ(dialog_.FilterText(), "*.ico");
  EXPECT_EQ(ListedFiles(), (std::vector<std::string>{"d.ico"}));

  std::string nowhere = dir_.Path() + "/nowhere";
  dialog_.LocationBox->setText(QString::fromStdString(nowhere));
  // A refused location returns false and changes neither folder nor mask, so the list stays on
  // "sub" with "*.ico" from the step before.
  EXPECT_FALSE(dialog_.LocationBoxExit());
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_EQ(script.alerts[0].caption, "Invalid Location");
  EXPECT_EQ(script.alerts[0].text,
            nowhere + " is not a valid location!\rA location must point to an existing DOS directory.");
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path() + "/sub");
  EXPECT_EQ(dialog_.TreeFileList1->FileMask(), "*.ico");
}

TEST_F(OpenSelectorTest, MultiSelectListsTheChosenFilesOnly) {
  dialog_.MultiSelect = true;
  Show("All|*.*");
  // The folder is selected along with the files to show that it is skipped. Each file in the
  // result is followed by "|", the last one too, unlike a single choice, which has no bar.
  for (const char* name : {"a.ico", "b.ico", "sub"}) {
    int row = Row(dir_.Path() + "/" + name);
    ASSERT_GE(row, 0) << name;
    dialog_.TreeFileList1->item(row)->setSelected(true);
  }
  dialog_.reject();  // the list is built whatever the result
  EXPECT_EQ(dialog_.FileList, dir_.File("a.ico") + "|" + dir_.File("b.ico") + "|");
}

TEST_F(OpenSelectorTest, ClickAndDoubleClickBothGiveTheFullPath) {
  Show();
  Click(dir_.File("a.ico"));
  // With no OnFileClicked set, a click fills the name box with the full path. A double click goes
  // further and accepts the dialog, with that file as the result.
  EXPECT_EQ(dialog_.FName->text().toStdString(), dir_.File("a.ico"));
  DoubleClick(dir_.File("b.ico"));
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(dialog_.FileList, dir_.File("b.ico"));
}

TEST_F(OpenSelectorTest, TypedBareNameMeansAFileOfTheListedFolder) {
  Show();
  // OkButtonClick depends on the focus: while the file-type box has it, the call moves on to the
  // list and does not accept. The name box is focused here so that the name is taken.
  dialog_.FName->setFocus();
  dialog_.FName->setText("a.ico");
  dialog_.OkButtonClick();
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(dialog_.FileList, dir_.File("a.ico"));
}

TEST_F(OpenSelectorTest, FileClickGoesToThePreviewsWhenTheyListen) {
  QString clicked;
  // With this callback set, the click goes to it and the name box stays empty, in contrast to a
  // dialog without one.
  dialog_.OnFileClicked = [&clicked](const QString& path) { clicked = path; };
  Show();
  Click(dir_.File("a.ico"));
  EXPECT_EQ(clicked.toStdString(), dir_.File("a.ico"));
  EXPECT_TRUE(dialog_.FName->text().isEmpty());
  ASSERT_NE(dialog_.PreviewHost(), nullptr);
  EXPECT_NE(dialog_.PreviewHost()->layout(), nullptr);
}

TEST_F(OpenSelectorTest, OkNeedsANameAndEscapeKeepsTheFileTypeBox) {
  Show();
  dialog_.OkButton->setFocus();
  dialog_.OkButtonClick();  // empty name box: a beep, the dialog stays
  EXPECT_TRUE(dialog_.isVisible());

  dialog_.FilterList->setFocus();
  QApplication::processEvents();
  // The next two steps mean something only with the focus in this box, so the test stops here if
  // the focus did not arrive.
  ASSERT_TRUE(dialog_.FilterList->hasFocus());
  PressEscape();
  EXPECT_TRUE(dialog_.isVisible());
  dialog_.OkButtonClick();  // Enter in the file-type box moves on to the list
  EXPECT_TRUE(dialog_.TreeFileList1->hasFocus());
  EXPECT_TRUE(dialog_.isVisible());

  dialog_.ShowPreview1Click();
  dialog_.ProgressGauge->setVisible(true);  // a preview is being built
  // While the progress gauge is visible, Escape asks the listing to stop by setting StopListing
  // and leaves the dialog open. Once the gauge is hidden, the same key closes it as rejected.
  PressEscape();
  EXPECT_TRUE(dialog_.StopListing);
  EXPECT_TRUE(dialog_.isVisible());
  dialog_.ProgressGauge->setVisible(false);
  PressEscape();
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(dialog_.result(), QDialog::Rejected);
}

TEST_F(OpenSelectorTest, FoldersDrivesAndTheRememberedFolderOfADrive) {
  // A folder inside the temporary one serves as a second drive, so its rows can be opened without
  // a real mount.
  std::string mount = dir_.Path() + "/mnt";
  fs::create_directories(mount + "/work");
  dialog_.TreeFileList1->Drives = {{"/", 2}, {mount, 1}};
  Show();
  DoubleClick(dir_.Path() + "/sub");
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path() + "/sub");
  EXPECT_EQ(dialog_.LocationBox->text().toStdString(), dir_.Path() + "/sub");
  // DriveList runs parallel to Drives: entry 0 holds the last folder opened on "/", entry 1 that
  // of the mount.
  EXPECT_EQ(dialog_.DriveList[0], dir_.Path() + "/sub");

  dialog_.DriveList[1] = mount + "/work";
  // The list shows "sub" now, where the mount is no subfolder, so the row found is the drive's.
  // Opening a drive goes to its remembered folder, not to its root.
  DoubleClick(mount);
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), mount + "/work");
  // Two steps up: from mnt/work to mnt, then to the temporary folder.
  dialog_.spSkinSpeedButton1Click();
  dialog_.spSkinSpeedButton1Click();
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path());
  fs::remove(mount + "/work");
  DoubleClick(mount);
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), mount);  // the remembered folder is gone
}

// The Enhanced Style selector passed over a folder without read permission in silence. Root
// reads every folder, so the refusal can be shown only when the tests run as another user.
TEST_F(OpenSelectorTest, AFolderWithoutReadPermissionIsNamed) {
  ScriptedMessages messages;
  const std::string locked = dir_.Path() + "/locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::none);
  // Asks the system instead of comparing user ids, and must be done while the permissions are
  // still removed.
  const bool refused = ::access(locked.c_str(), R_OK) != 0;
  Show();
  DoubleClick(locked);
  // Restored before any check: a failing ASSERT or the skip below returns early, and the temporary
  // folder could then not be cleared out.
  fs::permissions(locked, fs::perms::owner_all);
  // When the folder is readable after all, it must simply open without a message; the refusal
  // itself cannot be shown, so the rest is skipped.
  if (!refused) {
    EXPECT_TRUE(messages.alerts.empty());
    EXPECT_EQ(dialog_.TreeFileList1->Directory(), locked);
    GTEST_SKIP() << "running as root: a folder without read permission is readable";
  }
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].text, "The folder\r" + locked + "\rcannot be read: " + std::strerror(EACCES) + ".");
  // After the refusal the list still shows the folder it came from.
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path());
}

TEST_F(OpenSelectorTest, DriveBoxUpRootAndUserFolders) {
  Show();
  auto choose = [this](const QString& caption) {
    // The index is set first because the handler works on the chosen entry. One call of "Up" goes
    // one level, from "sub" to its parent.
    dialog_.ComboBox1->setCurrentIndex(dialog_.ComboBox1->findText(caption));
    dialog_.ComboBox1Change();
    return dialog_.TreeFileList1->Directory();
  };
  DoubleClick(dir_.Path() + "/sub");
  EXPECT_EQ(choose("Up"), dir_.Path());
  EXPECT_EQ(dialog_.LocationBox->text().toStdString(), dir_.Path());
  EXPECT_EQ(choose("Root"), "/");
  // "My Pictures" is the user's XDG pictures folder, listed when it exists.
  std::string pictures = UserPicturesFolder();
  if (fs::is_directory(pictures)) {
    EXPECT_EQ(choose("My Pictures"), pictures);
  }
}

TEST_F(OpenSelectorTest, ViewSwitchAndShowDrives) {
  Show();
  dialog_.TreeViewBtnClick();
  EXPECT_TRUE(dialog_.TreeFileList1->TreeView);
  // Only the button leading to the other view is shown: in the tree view that is the one for the
  // normal list. isHidden reads the button's own state and does not depend on its parents being
  // visible.
  EXPECT_FALSE(dialog_.NormViewBtn->isHidden());
  EXPECT_TRUE(dialog_.TreeViewBtn->isHidden());
  EXPECT_GE(Row(dir_.File("a.ico")), 0);
  dialog_.NormViewBtnClick();
  EXPECT_FALSE(dialog_.TreeFileList1->TreeView);
  EXPECT_EQ(dialog_.TreeFileList1->GetItemKind(0), 'D');
  // setChecked does not send a click, so the handler is called by hand. Without the drives, the
  // first row is no longer of kind 'D'.
  dialog_.CheckBox1->setChecked(false);
  dialog_.CheckBox1Click();
  EXPECT_NE(dialog_.TreeFileList1->GetItemKind(0), 'D');
}

TEST_F(OpenSelectorTest, DeleteAsksAndCreateFolderMakesParents) {
  ScriptedMessages script;
  Show();
  dialog_.FName->setText("a.ico");
  // A bare name is looked up in the listed folder, and the delete button is enabled because that
  // file exists there.
  EXPECT_TRUE(dialog_.SpeedButton1->isEnabled());
  // Answers are set before the click that raises the question. No leaves the file alone; Yes
  // deletes it, clears the name box and takes its row off the list.
  script.Answer(mrNo);
  dialog_.SpeedButton1Click();
  EXPECT_TRUE(fs::exists(dir_.File("a.ico")));
  script.Answer(mrYes);
  dialog_.SpeedButton1Click();
  ASSERT_EQ(script.questions.size(), 2u);
  EXPECT_EQ(script.questions[1].caption, "Delete File");
  EXPECT_EQ(script.questions[1].text, "Are you sure that you want to delete\ra.ico?");
  EXPECT_FALSE(fs::exists(dir_.File("a.ico")));
  EXPECT_TRUE(dialog_.FName->text().isEmpty());
  EXPECT_EQ(Row(dir_.File("a.ico")), -1);

  std::string target = dir_.Path() + "/new/deeper";
  // Takes the place of running the child dialog, so nothing waits for a user. It fills in the form
  // and returns the code with which the user would have closed it.
  dialog_.RunChildDialog = [&target](QDialog& child) {
    auto* form = dynamic_cast<TDirForm*>(&child);
    if (!form) return int(QDialog::Rejected);
    EXPECT_FALSE(form->Edit1->text().isEmpty());  // starts with the location
    form->Edit1->setText(QString::fromStdString(target));
    return int(QDialog::Accepted);
  };
  // Neither "new" nor "new/deeper" exists yet, so both have to be created in one go.
  dialog_.CreateDirectoryFolder1Click();
  EXPECT_TRUE(fs::is_directory(target));
}

TEST_F(OpenSelectorTest, CreateFolderStartsWithTheFolderOfAMaskedLocation) {
  ScriptedMessages script;
  Show("All|*.*");
  // A location shown as typed with its mask, and one that is the folder alone.
  for (const std::string& location : {dir_.Path() + "/sub/*.*", dir_.Path() + "/sub"}) {
    dialog_.LocationBox->setText(QString::fromStdString(location));
    ASSERT_TRUE(dialog_.LocationBoxExit());
    // Set once more so that the box holds the location as typed, mask included, whatever the exit
    // check left in it.
    dialog_.LocationBox->setText(QString::fromStdString(location));
    std::string start;
    dialog_.RunChildDialog = [&start](QDialog& child) {
      auto* form = dynamic_cast<TDirForm*>(&child);
      if (!form) return int(QDialog::Rejected);
      // The start value ends in a slash and carries no mask, so a name typed after it lands
      // inside: ".../sub/" plus "made" gives ".../sub/made".
      start = form->Edit1->text().toStdString();
      form->Edit1->setText(form->Edit1->text() + "made");  // a name typed after it
      return int(QDialog::Accepted);
    };
    dialog_.CreateDirectoryFolder1Click();
    EXPECT_EQ(start, dir_.Path() + "/sub/") << location;
    EXPECT_TRUE(fs::is_directory(dir_.Path() + "/sub/made")) << location;
    // Removed so that the second round has to create the folder itself and cannot pass on the
    // first round's result.
    fs::remove(dir_.Path() + "/sub/made");
  }
  EXPECT_TRUE(script.alerts.empty());
}

TEST_F(OpenSelectorTest, SearchListsMatchesOfEverySubFolder) {
  Show();
  dialog_.RunChildDialog = [this](QDialog& child) {
    auto* form = dynamic_cast<TSearchform*>(&child);
    if (!form) return int(QDialog::Rejected);
    EXPECT_EQ(form->ComboBox1->count(), 3);  // "/" and the two user folders
    // The form takes the mask and the start folder separately. The search goes below that folder
    // too, which is how d.ico from "sub" is found while c.png is left out.
    form->Edit1->setText("*.ico");
    form->Edit2->setText(QString::fromStdString(dir_.Path()));
    return int(QDialog::Accepted);
  };
  dialog_.SearchAllClick();
  std::vector<std::string> found = ListedFiles();
  // Sorted because the test does not fix the order in which the search finds files.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"a.ico", "b.ico", "d.ico"}));
  // The search mode applies during the search only and is back to normal when the results are
  // listed.
  EXPECT_EQ(dialog_.TreeFileList1->SearchMode, smsNormal);
}

TEST_F(OpenSelectorTest, NameCaseMenuKeepsTheFolders) {
  Show();
  Click(dir_.File("a.ico"));
  dialog_.SetNameCase(1);
  EXPECT_EQ(dialog_.FName->text().toStdString(), dir_.Path() + "/A.ICO");
  // Upper case loses the original spelling, so it cannot be worked out from the box; it has to
  // come from the chosen entry.
  dialog_.SetNameCase(2);  // "Normal" goes back to the chosen entry's own path
  EXPECT_EQ(dialog_.FName->text().toStdString(), dir_.File("a.ico"));
}

TEST_F(SaveSelectorTest, FileTypeRenamesAndTheNameSelectsTheFormat) {
  std::vector<std::string> formats;
  // Set before showing, because the format of the first file type is already announced then.
  dialog_.OnFormatExtension = [&formats](const std::string& ext) { formats.push_back(ext); };
  dialog_.FName->setText("icon1.ico");
  Show("Icons|*.ico|.ico;BitMap File (PCX)|*.Pcx|.Pcx;Any|*.*");
  EXPECT_EQ(dialog_.FName->text(), "icon1.ico");  // not renamed while showing
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(formats.back(), ".ico");
  // The third part of the entry, ".Pcx", is its default extension: it replaces the one in the name
  // box and is announced as the new format.
  dialog_.FilterList->setCurrentIndex(1);
  EXPECT_EQ(dialog_.FName->text(), "icon1.Pcx");
  EXPECT_EQ(formats.back(), ".Pcx");
  dialog_.FilterList->setCurrentIndex(2);  // no default extension: the extension goes
  EXPECT_EQ(dialog_.FName->text(), "icon1");
  // The name drives the format as well: a new extension in the box is announced without any change
  // of the file type.
  dialog_.FName->setText("x.png");
  EXPECT_EQ(formats.back(), ".png");
  dialog_.FName->setText(QString::fromStdString(dir_.File("y.bmp")));
  EXPECT_EQ(dialog_.FName->text(), "y.bmp");  // the folder part is dropped
  // A wildcard is no name to save under, so the box is emptied.
  dialog_.FName->setText("*.ico");
  EXPECT_TRUE(dialog_.FName->text().isEmpty());
  ASSERT_NE(dialog_.OptionStripHost(), nullptr);
}

TEST_F(SaveSelectorTest, FileNameJoinsTheLocationAndTheOptionsAreRead) {
  // The dialog does not interpret the option word. It asks this callback for it and passes the
  // value on unchanged in SaveOptions.
  dialog_.ReadSaveOptions = [] { return 0x1234u; };
  Show();
  EXPECT_EQ(dialog_.windowTitle(), "Save Selector");
  DoubleClick(dir_.Path() + "/sub");
  dialog_.FName->setFocus();
  dialog_.FName->setText("new.ico");
  dialog_.OkButtonClick();
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  // The name box holds a bare name; the folder opened by the double click is put in front of it on
  // accepting.
  EXPECT_EQ(dialog_.FileName, dir_.Path() + "/sub/new.ico");
  EXPECT_EQ(dialog_.SaveOptions, 0x1234u);
}

// Typed key by key, as a user does: every "/" passes through the name box on its own.
TEST_F(SaveSelectorTest, TypedPathIsTakenWholeAndARelativeOneStartsAtTheShownFolder) {
  Show();
  const std::string shown = dir_.Path();
  struct Case {
    std::string typed, saved;
    bool existing;  // the delete button follows the typed path
  } cases[] = {
      {shown + "/sub/name.ico", shown + "/sub/name.ico", false},
      {"sub/name.ico", shown + "/sub/name.ico", false},
      {"sub/d.ico", shown + "/sub/d.ico", true},
  };
  for (const Case& c : cases) {
    // An accepted dialog is finished, so each case gets a new one, set up as the fixture does. It
    // is put on the same folder, from which the relative names start.
    TSaveSelectorDialog dialog;
    dialog.TreeFileList1->Drives = {{"/", 2}};
    dialog.InitialDir = shown;
    dialog.Filter = "Icons|*.ico|.ico;All|*.*";
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();
    dialog.FName->setFocus();
    // Key strokes and setText are not the same to a line edit: only typing emits textEdited. The
    // typed path has to stay whole in the box, slashes included, until OK.
    QTest::keyClicks(dialog.FName, QString::fromStdString(c.typed));
    EXPECT_EQ(dialog.FName->text().toStdString(), c.typed);
    EXPECT_EQ(dialog.SpeedButton1->isEnabled(), c.existing) << c.typed;
    dialog.OkButtonClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
    // An absolute path is taken as it is, while "sub/name.ico" is joined to the shown folder. Both
    // give the same file.
    EXPECT_EQ(dialog.FileName, c.saved);
  }
  // A path the program gives the box is still cut to its name.
  dialog_.FName->setText(QString::fromStdString(dir_.File("sub/d.ico")));
  EXPECT_EQ(dialog_.FName->text(), "d.ico");
}

TEST_F(OpenSelectorTest, TypedRelativePathStartsAtTheListedFolder) {
  Show();
  dialog_.FName->setFocus();
  QTest::keyClicks(dialog_.FName, "sub/d.ico");
  // The relative path is resolved before OK as well: the delete button is enabled because
  // sub/d.ico exists under the listed folder.
  EXPECT_TRUE(dialog_.SpeedButton1->isEnabled());
  dialog_.OkButtonClick();
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(dialog_.FileList, dir_.File("sub/d.ico"));
}

TEST_F(SaveSelectorTest, DoubleClickOnAFileSavesOverThatFile) {
  Show();
  DoubleClick(dir_.File("a.ico"));
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  // The box keeps the bare name even though the double click supplied a full path; FileName has
  // the folder.
  EXPECT_EQ(dialog_.FName->text(), "a.ico");
  EXPECT_EQ(dialog_.FileName, dir_.File("a.ico"));
}

TEST_F(SaveSelectorTest, StoredFavouriteIsListedWhenNoFolderIsGiven) {
  {
    RegIniFile ini(kSettingsKey);
    ini.WriteInteger("Browser", "DirCount", 1);
    // A favourite is stored as name|folder under "Dir" plus its index, and DirCount tells how many
    // there are.
    ini.WriteString("Browser", "Dir0", "Sub|" + dir_.Path() + "/sub");
  }
  // The fixture set a start folder, which must be cleared for the favourite to decide where the
  // list opens.
  dialog_.InitialDir.clear();
  Show();
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path() + "/sub");
  // The box shows the favourite's name in upper case, although it is stored as "Sub".
  EXPECT_EQ(dialog_.ComboBox2->itemText(0), "SUB");
  EXPECT_EQ(dialog_.Favorite1->actions().size(), 1);
  dialog_.FName->setText("n.ico");
  // Closing through accept, without the OK handler, must build the full file name too.
  dialog_.accept();
  EXPECT_EQ(dialog_.FileName, dir_.Path() + "/sub/n.ico");
}

// ---- remembered settings ------------------------------------------------------------------

TEST_F(OpenSelectorTest, FirstRunDefaultsAndWhatTheFirstCloseStores) {
  Show();
  EXPECT_FALSE(dialog_.TreeFileList1->TreeView);
  EXPECT_EQ(dialog_.TreeFileList1->TextCase(), tcNone);
  EXPECT_TRUE(dialog_.Normal1->isChecked());
  EXPECT_TRUE(dialog_.Normal2->isChecked());
  EXPECT_TRUE(dialog_.CheckBox1->isChecked());
  EXPECT_TRUE(dialog_.SplitVertical);
  EXPECT_FALSE(dialog_.Preview->isChecked());
  EXPECT_TRUE(dialog_.ViewerPanel->isHidden());
  // With nothing stored, the box gets one default favourite, while the menu has none.
  ASSERT_EQ(dialog_.ComboBox2->count(), 1);
  EXPECT_TRUE(dialog_.Favorite1->actions().isEmpty());
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(dialog_.TreeFileList1->GetColumnWidth(c), (std::array<int, 5>{150, 75, 70, 90, 45})[c]);
  // Read before closing, since it is the value that reject is expected to store as the split
  // position.
  int listHeight = dialog_.FileListPanel->height();
  dialog_.reject();
  RegIniFile ini(kSettingsKey);
  // The default of -1 is none of the expected values, so a key that was never written makes the
  // check fail.
  EXPECT_EQ(ini.ReadInteger("Browser", "DirCount", -1), 1);
  EXPECT_EQ(ini.ReadString("Browser", "Dir0", ""), DefaultFavoriteEntry());
  EXPECT_EQ(ini.ReadInteger("Browser", "SplitPos", -1), listHeight);
  EXPECT_EQ(ini.ReadString("Browser", "SplitDir", ""), "Vert");
}

TEST_F(OpenSelectorTest, StoredSettingsAreAppliedAndComeBack) {
  {
    RegIniFile ini(kSettingsKey);
    // 7 is no known text case: the list falls back to tcNone, and none of the four menu items is
    // checked.
    ini.WriteInteger("Browser", "TextCase", 7);
    ini.WriteInteger("Browser", "FileNameCase", 1);
    ini.WriteBool("Browser", "SelTreeView", true);
    ini.WriteBool("Browser", "ShowFileDetails", true);
    ini.WriteBool("Browser", "Preview", true);
    ini.WriteString("Browser", "SplitDir", "horz");
    ini.WriteInteger("Browser", "SplitPos", 100000);
    // Only two of the five widths are stored. The other columns keep their defaults, so column 2
    // is still 70, and closing writes all five.
    ini.WriteString("Browser", "DetailWidth", "120,60");
    ini.WriteBool("Browser", "ActualSize", true);
    ini.WriteString("Browser", "DriveList0", "/somewhere");
  }
  Show();
  EXPECT_EQ(dialog_.TreeFileList1->TextCase(), tcNone);
  for (QAction* a : {dialog_.Normal1, dialog_.UpperCase1, dialog_.LowerCase1, dialog_.CapitalizedFirstLetter1})
    EXPECT_FALSE(a->isChecked());
  EXPECT_TRUE(dialog_.UpperCase2->isChecked());
  EXPECT_TRUE(dialog_.TreeFileList1->TreeView);
  EXPECT_FALSE(dialog_.NormViewBtn->isHidden());
  EXPECT_TRUE(dialog_.ShowDetail->isChecked());
  EXPECT_FALSE(dialog_.Panel4->isHidden());
  EXPECT_EQ(dialog_.TreeFileList1->FileDetails(), fdsName | fdsSize | fdsDate | fdsTime | fdsAttr);
  EXPECT_FALSE(dialog_.ViewerPanel->isHidden());
  EXPECT_TRUE(dialog_.SplitVertical);  // only "Horz" turns the split
  // Too large a split position is cut to what leaves the preview its least width.
  EXPECT_EQ(dialog_.ListExtent() + dialog_.MainPanel->handleWidth() + dialog_.ViewerPanel->width(),
            dialog_.MainPanel->width());
  EXPECT_EQ(dialog_.ViewerPanel->width(), dialog_.ViewerPanel->minimumSizeHint().width());
  EXPECT_EQ(dialog_.TreeFileList1->GetColumnWidth(0), 120);
  EXPECT_EQ(dialog_.TreeFileList1->GetColumnWidth(2), 70);
  EXPECT_TRUE(dialog_.ActualSize1->isChecked());
  // The remembered folder of a drive is kept as stored, although it does not exist here and the
  // list opened elsewhere.
  EXPECT_EQ(dialog_.DriveList[0], "/somewhere");

  // Turning the split and choosing a valid text case replace the stored "horz" and 7. The settings
  // left alone must come back as they were read.
  dialog_.SplitHButtonClick();
  dialog_.SetListTextCase(1);
  dialog_.reject();
  RegIniFile ini(kSettingsKey);
  EXPECT_EQ(ini.ReadString("Browser", "SplitDir", ""), "Horz");
  EXPECT_EQ(ini.ReadInteger("Browser", "TextCase", -1), 1);
  EXPECT_EQ(ini.ReadInteger("Browser", "FileNameCase", -1), 1);
  EXPECT_TRUE(ini.ReadBool("Browser", "SelTreeView", false));
  EXPECT_TRUE(ini.ReadBool("Browser", "Preview", false));
  EXPECT_EQ(ini.ReadString("Browser", "DetailWidth", ""), "120,60,70,90,45");
  EXPECT_EQ(ini.ReadString("Browser", "DriveList0", ""), "/somewhere");
}

TEST_F(OpenSelectorTest, NegativeSplitPositionLeavesTheListItsLeastWidth) {
  {
    RegIniFile ini(kSettingsKey);
    ini.WriteBool("Browser", "Preview", true);
    ini.WriteInteger("Browser", "SplitPos", -40);
  }
  Show();
  // Neither pane can be put out of sight.
  EXPECT_EQ(dialog_.ListExtent(), dialog_.FileListPanel->minimumSizeHint().width());
  EXPECT_GT(dialog_.ListExtent(), 0);
}

TEST_F(OpenSelectorTest, PreviewSwitchSplitsAtHalfAndTheMenuFollowsIt) {
  Show();
  dialog_.ShowPreview1Click();
  EXPECT_TRUE(dialog_.Preview->isChecked());
  EXPECT_FALSE(dialog_.ViewerPanel->isHidden());
  // The splitter lays out its panes through events, so the sizes are right only after these have
  // run.
  QApplication::processEvents();
  // The list does not get exactly half: the handle takes some pixels and halving rounds, hence the
  // tolerance of 4.
  EXPECT_NEAR(dialog_.ListExtent(), dialog_.MainPanel->width() / 2, 4);
  // The menu item takes its check mark from the preview switch when the menu opens, so the popup
  // handler has to run before it is read.
  dialog_.PopupMenu1Popup();
  EXPECT_TRUE(dialog_.ShowPreview1->isChecked());
  dialog_.ShowPreview1Click();
  EXPECT_TRUE(dialog_.ViewerPanel->isHidden());
}

TEST_F(OpenSelectorTest, AddedFavouriteIsStoredAtOnce) {
  Show();
  DoubleClick(dir_.Path() + "/sub");
  dialog_.AddtoFavoriteFolderlist1Click();
  RegIniFile ini(kSettingsKey);
  // The default favourite counts as the first, so the new one is the second, stored as Dir1 and
  // named after its folder. The menu leaves the default out and shows one action.
  EXPECT_EQ(ini.ReadInteger("Browser", "DirCount", 0), 2);
  EXPECT_EQ(ini.ReadString("Browser", "Dir1", ""), "sub|" + dir_.Path() + "/sub");
  ASSERT_EQ(dialog_.Favorite1->actions().size(), 1);
  // Leaves "sub" first, so that being there again can only be the work of the menu action.
  dialog_.spSkinSpeedButton1Click();
  dialog_.Favorite1->actions()[0]->trigger();
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path() + "/sub");

  // After the editor the box holds what it stored; none stored leaves box and menu empty.
  dialog_.RunFavoritesEditor = [] { RegIniFile(kSettingsKey).WriteInteger("Browser", "DirCount", 0); };
  dialog_.SpeedButton2Click();
  EXPECT_EQ(dialog_.ComboBox2->count(), 0);
  EXPECT_TRUE(dialog_.Favorite1->actions().isEmpty());
}

}  // namespace
