/*
 * Drives the folder selector by calling its handlers directly, without putting its window on the
 * screen. Each test of the dialog starts in a temporary folder with one subfolder and an erased
 * "Browser" section, then types a location, picks a favourite or closes the dialog and looks at
 * the folder listed, the messages asked and the values stored. Two short tests at the end cover
 * the search form and the folder creation form.
 */
#include "browse/dir_selector_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>

#include "browse/dir_form.h"
#include "browse/search_form.h"
#include "browse/tree_file_list.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class DirSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegIniFile(kSettingsKey).EraseSection("Browser");
    fs::create_directories(dir_.Path() + "/Temp");
    // One fixed drive makes the drive box's count the same on any machine.
    dialog_.TreeFileList1->Drives = {{"/", 2}};
  }
  // Brings the dialog to its opening state without showing it. The list is reloaded last, so that
  // it follows the settings just read, such as whether drives are listed.
  void Show(const std::string& folder) {
    dialog_.TreeFileList1->SetDirectory(folder);
    dialog_.ReadSettings();
    dialog_.FillDriveBox();
    dialog_.TreeFileList1->Reload();
  }

  // Declared before the dialog, so it is destroyed after it and the folder outlives the list that
  // shows it.
  TempDir dir_;
  TDirSelectorDialog dialog_;
};

TEST_F(DirSelectorTest, ListsFoldersOnlyAndDriveBoxEndsWithRootAndUp) {
  WriteText(dir_.File("a.ico"), "x");
  Show(dir_.Path());
  for (int i = 0; i < dialog_.TreeFileList1->ItemCount(); ++i) EXPECT_NE(dialog_.TreeFileList1->GetItemKind(i), 'H');
  // One drive, then "Root" and "Up".
  ASSERT_EQ(dialog_.ComboBox1->count(), 3);
  EXPECT_EQ(dialog_.ComboBox1->itemText(1), "Root");
  EXPECT_EQ(dialog_.ComboBox1->itemText(2), "Up");
  EXPECT_EQ(dialog_.LocationBox->text().toStdString(), dir_.Path());
  EXPECT_EQ(dialog_.minimumSize(), QSize(490, 275));
}

TEST_F(DirSelectorTest, TypedLocationWithWildcardsListsItsFolder) {
  // Takes the messages in place of real boxes, so it must exist before the location is checked.
  ScriptedMessages script;
  Show(dir_.Path());
  dialog_.LocationBox->setText(QString::fromStdString(dir_.Path() + "/Temp/*.bmp"));
  EXPECT_TRUE(dialog_.LocationBoxExit());
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path() + "/Temp");
  // A folder that doesn't exist gives one alert and false, and the list stays at the last good
  // folder.
  dialog_.LocationBox->setText(QString::fromStdString(dir_.Path() + "/missing"));
  EXPECT_FALSE(dialog_.LocationBoxExit());
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_NE(script.alerts[0].text.find("is not a valid location!"), std::string::npos);
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path() + "/Temp");
}

TEST_F(DirSelectorTest, AskCreateMakesTheFolderAndCloses) {
  ScriptedMessages script;
  script.Answer(mrYes);
  dialog_.AskCreate = true;
  Show(dir_.Path());
  // Neither level exists yet, so the parent has to be made as well.
  std::string target = dir_.Path() + "/new/deeper";
  dialog_.LocationBox->setText(QString::fromStdString(target));
  EXPECT_TRUE(dialog_.LocationBoxExit());
  ASSERT_EQ(script.questions.size(), 1u);
  EXPECT_NE(script.questions[0].text.find("does not exist! Do you want to create it?"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(dialog_.result(), QDialog::Accepted);
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), target);
}

TEST_F(DirSelectorTest, SettingsAreReadClampedAndWrittenOnCancel) {
  {
    RegIniFile ini(kSettingsKey);
    // 7 is out of range and is expected to come back as tcNone.
    ini.WriteInteger("Browser", "TextCase", 7);
    ini.WriteInteger("Browser", "DirCount", 2);
    ini.WriteString("Browser", "Dir0", "Icons|" + dir_.Path() + "/Temp");
    // An entry without a bar still counts, so the favourites box holds two.
    ini.WriteString("Browser", "Dir1", "no bar");
    ini.WriteBool("Browser", "ShowDrives", false);
  }
  Show(dir_.Path());
  EXPECT_EQ(dialog_.TreeFileList1->TextCase(), tcNone);
  EXPECT_EQ(dialog_.ComboBox2->count(), 2);
  EXPECT_FALSE(dialog_.CheckBox1->isChecked());
  EXPECT_EQ(dialog_.TreeFileList1->GetItemKind(0), 'E');  // no drive entries
  dialog_.ComboBox2->setCurrentIndex(0);
  dialog_.ComboBox2Change();
  EXPECT_EQ(dialog_.TreeFileList1->Directory(), dir_.Path() + "/Temp");

  dialog_.TreeViewBtnClick();
  // This size is above the minimum of 490 x 275; a smaller one would be enlarged and the stored
  // text would differ.
  dialog_.setGeometry(100, 120, 500, 300);
  dialog_.reject();
  // Settings are written although the dialog was rejected: cancelling drops the chosen folder, not
  // the view and window state.
  dialog_.WriteSettings();
  RegIniFile ini(kSettingsKey);
  EXPECT_TRUE(ini.ReadBool("Browser", "SelTreeView", false));
  // The default is the opposite of the expected value, so a value that was never written fails the
  // check.
  EXPECT_FALSE(ini.ReadBool("Browser", "ShowDrives", true));
  EXPECT_EQ(ini.ReadString("Browser", "WindowPos", ""), "100,120,500,300");
}

// "My Documents" is turned into the user's documents folder; a path is copied as it stands.
TEST(SearchFormTest, LookInChoicesFillTheFolder) {
  TSearchform form;
  EXPECT_EQ(form.Edit1->text(), "*.ico");
  form.ComboBox1->addItems({"My Documents", "/usr"});
  form.ComboBox1->setCurrentIndex(0);
  form.ComboBox1Change();
  EXPECT_EQ(form.Edit2->text().toStdString(), UserDocumentsFolder());
  form.ComboBox1->setCurrentIndex(1);
  form.ComboBox1Change();
  EXPECT_EQ(form.Edit2->text(), "/usr");
}

TEST(DirFormTest, CaptionsAsShown) {
  TDirForm form;
  EXPECT_EQ(form.windowTitle(), "Create Directory Folder");
  EXPECT_EQ(form.Label2->text(), "Folder to Create:");
}

}  // namespace
