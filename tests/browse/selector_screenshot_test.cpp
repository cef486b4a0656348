// Pictures of the browsing dialogs as a user sees them, written where TESS_SCREENSHOT_DIR
// names (tests/browse/screenshot_selectors.sh). Without it the dialogs are still built,
// shown and drawn, so a failure to lay them out shows up here too.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "browse/dir_selector_dialog.h"
#include "browse/favorites_editor.h"
#include "browse/selector_dialog.h"
#include "browse/tree_file_list.h"
#include "platform/registry.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Shows the window and lets its events run before grabbing it, so the picture has the final
// layout. Saving does not create the folder, so the one named by the variable must already exist.
void Shoot(QWidget& window, const std::string& name) {
  window.show();
  QApplication::processEvents();
  QImage shot = window.grab().toImage();
  EXPECT_GE(shot.width(), window.minimumWidth());
  EXPECT_FALSE(shot.isNull());
  if (const char* dir = std::getenv("TESS_SCREENSHOT_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/" + name + ".png")));
  }
}

class SelectorScreens : public ::testing::Test {
 protected:
  // Starts from an empty section so that settings left by an earlier run cannot change the
  // pictures. DirCount has to match the number of Dir entries, each of which is a label and a path
  // separated by a bar.
  void SetUp() override {
    RegIniFile ini(kSettingsKey);
    ini.EraseSection("Browser");
    ini.WriteInteger("Browser", "DirCount", 2);
    ini.WriteString("Browser", "Dir0", "Icons|" + dir_.Path());
    ini.WriteString("Browser", "Dir1", "Work|" + dir_.Path() + "/work");
    // Only the names and sizes matter for the list: each file is 1000 letters and not a real
    // image.
    for (const char* name : {"app.ico", "arrow.cur", "busy.ani", "library.icl", "logo.png", "photo.jpg"})
      WriteText(dir_.File(name), std::string(1000, 'x'));
    // Creating work/old also creates work, the folder that the second favourite points to.
    for (const char* folder : {"work/old", "cursors", "toolbar"}) fs::create_directories(dir_.Path() + "/" + folder);
  }
  // The settings outlive the fixture, so the section is removed again for the tests that follow.
  void TearDown() override { RegIniFile(kSettingsKey).EraseSection("Browser"); }
  TempDir dir_;
};

TEST_F(SelectorScreens, Screenshot) {
  {
    // Written in a scope of its own before the dialog is built, so the settings are in place when
    // it opens.
    RegIniFile ini(kSettingsKey);
    ini.WriteBool("Browser", "SelTreeView", true);
    ini.WriteBool("Browser", "ShowFileDetails", true);
    ini.WriteBool("Browser", "Preview", true);
  }
  {
    TOpenSelectorDialog open;
    // A single fixed drive keeps the pictures independent of what is mounted on the machine.
    open.TreeFileList1->Drives = {{"/", 2}};
    open.InitialDir = dir_.Path();
    open.Filter = "Icon files|*.ICO *.CUR *.ANI *.ICL|.ICO;All files (*.*)|*.*";
    open.resize(760, 480);
    Shoot(open, "open_selector");
    open.reject();
  }
  {
    RegIniFile ini(kSettingsKey);
    ini.WriteBool("Browser", "SelTreeView", false);
    ini.WriteBool("Browser", "ShowFileDetails", false);
  }
  {
    TSaveSelectorDialog save;
    save.TreeFileList1->Drives = {{"/", 2}};
    save.InitialDir = dir_.Path();
    save.Filter = "Icon File (ICO)|*.ICO|.ICO;BitMap File (PNG)|*.Png|.Png";
    save.FName->setText("app.ico");
    save.resize(760, 520);
    Shoot(save, "save_selector");
    save.reject();
  }
  {
    TAssociateDialog favourites;
    favourites.LoadFavorites();
    Shoot(favourites, "favorites_editor");
    favourites.hide();
  }
  {
    TDirSelectorDialog folders;
    folders.TreeFileList1->Drives = {{"/", 2}};
    folders.TreeFileList1->SetDirectory(dir_.Path());
    folders.ReadSettings();
    folders.FillDriveBox();
    folders.TreeFileList1->Reload();
    Shoot(folders, "directory_selector");
    folders.hide();
  }
}

}  // namespace
