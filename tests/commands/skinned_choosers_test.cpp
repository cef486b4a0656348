#include "commands/skinned_choosers.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <algorithm>

#include "browse/skin_picture_dialog.h"
#include "platform/registry.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using fixtures::BmpImage;
using fixtures::MakeEntry;

BmpImage Square(int size, int seed) {
  BmpImage image(size, size, 32);
  for (int i = 0; i < size * size; ++i) image.pixels.push_back(0xFF000000u | uint32_t(i * 2654435761u + seed) >> 8);
  return image;
}

// Five images told apart by their sizes.
const int kSizes[] = {16, 20, 24, 32, 48};

void WriteFiveImageIcon(const std::string& path) {
  std::vector<fixtures::Entry> entries;
  for (int size : kSizes) entries.push_back(MakeEntry(Square(size, size)));
  WriteBytes(path, fixtures::IconFile(1, entries));
}

// Puts a script in place of every chooser window and keeps the forms' titles.
struct WindowScript {
  explicit WindowScript(std::function<void(TspOpenPictureDlgForm&)> act) {
    SetFileChooserRunner([this, act](QDialog& d) {
      auto* form = qobject_cast<TspOpenPictureDlgForm*>(&d);
      EXPECT_NE(form, nullptr);
      if (!form) return int(QDialog::Rejected);
      titles.push_back(form->windowTitle().toStdString());
      form->show();
      form->FileList->WaitForListing();
      act(*form);
      return form->result();
    });
  }
  ~WindowScript() { SetFileChooserRunner(nullptr); }
  std::vector<std::string> titles;
};

void SelectFile(TspOpenPictureDlgForm& form, const QString& name) {
  int row = form.FileList->FindItem(name);
  ASSERT_GE(row, 0) << name.toStdString();
  form.FileList->SelectItem(row);
}

class SkinnedChoosersTest : public ::testing::Test {
 protected:
  void SetUp() override { RegIniFile(kSettingsKey).EraseSection("Browser"); }
  void TearDown() override { RegIniFile(kSettingsKey).EraseSection("Browser"); }
  TempDir dir_;
};

TEST_F(SkinnedChoosersTest, TheTilesPickedBecomeTheImagesToOpen) {
  WriteFiveImageIcon(dir_.File("five.ico"));
  struct Case {
    std::vector<int> clicks;   // tile numbers from 0
    std::vector<int> indices;  // before the -1s; empty: the whole file
  } cases[] = {
      {{1, 3}, {1, 3}},
      {{3, 1}, {1, 3}},  // the file's order, not the clicks'
      {{}, {}},          // no pick: the whole file
      {{2, 2}, {}},      // a second click takes the pick back
  };
  for (const Case& c : cases) {
    WindowScript script([&](TspOpenPictureDlgForm& form) {
      SelectFile(form, "five.ico");
      ASSERT_EQ(form.Tiles().size(), 5u);
      for (int tile : c.clicks) form.TileClick(form.Tiles()[tile]);
      form.OpenButton->click();
    });
    std::vector<int> indices{9};
    std::vector<std::string> files = ChooseFilesToOpen({.Title = "Select an Icon",
                                                        .Filter = "Icons|*.ico",
                                                        .InitialDir = dir_.Path(),
                                                        .MultiSelect = true,
                                                        .ImageIndices = &indices});
    EXPECT_EQ(files, (std::vector<std::string>{dir_.File("five.ico")}));
    std::vector<int> expected;
    if (!c.indices.empty()) {
      expected.assign(kImageIndexCount, -1);
      std::copy(c.indices.begin(), c.indices.end(), expected.begin());
    }
    EXPECT_EQ(indices, expected) << ::testing::PrintToString(c.clicks);
    EXPECT_EQ(script.titles, (std::vector<std::string>{"Select an Icon"}));
  }
}

TEST_F(SkinnedChoosersTest, OpenGivesEverySelectedFileAndCancelGivesNothing) {
  for (const char* name : {"a.ico", "b.ico"}) WriteFiveImageIcon(dir_.File(name));
  std::vector<int> indices{9};
  {
    WindowScript script([](TspOpenPictureDlgForm& form) {
      QAbstractItemView* view = form.FileList->CurrentView();
      EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
      view->selectAll();
      form.OpenButton->click();
    });
    std::vector<std::string> files = ChooseFilesToOpen({.Title = "Open",
                                                        .Filter = "Icons|*.ico",
                                                        .InitialDir = dir_.Path(),
                                                        .MultiSelect = true,
                                                        .ImageIndices = &indices});
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{dir_.File("a.ico"), dir_.File("b.ico")}));
    EXPECT_TRUE(indices.empty());
  }
  WindowScript cancel([](TspOpenPictureDlgForm& form) {
    SelectFile(form, "a.ico");
    form.TileClick(form.Tiles()[1]);
    form.reject();
  });
  indices = {9};
  EXPECT_TRUE(
      ChooseFilesToOpen({.Filter = "Icons|*.ico", .InitialDir = dir_.Path(), .ImageIndices = &indices}).empty());
  EXPECT_TRUE(indices.empty());
  TSaveChoice none =
      ChooseFileToSave({.Title = "Save", .Filter = "Icons|*.ico", .InitialDir = dir_.Path(), .FileName = "x.ico"});
  EXPECT_TRUE(none.FileName.empty());
  EXPECT_EQ(cancel.titles, (std::vector<std::string>{"Open picture", "Save"}));
}

TEST_F(SkinnedChoosersTest, SaveGivesTheTypedNameInTheFolderShown) {
  WindowScript script([](TspOpenPictureDlgForm& form) {
    EXPECT_TRUE(form.SaveMode());
    EXPECT_EQ(form.NameEdit->text(), "logo.ico");
    form.NameEdit->setText("typed.ico");
    form.OpenButton->click();
  });
  TSaveChoice choice = ChooseFileToSave({.Title = "Save Icon",
                                         .Filter = "Icon File|*.ico|Cursor File|*.cur",
                                         .InitialDir = dir_.Path(),
                                         .FileName = "logo.ico"});
  EXPECT_EQ(choice.FileName, dir_.File("typed.ico"));
  EXPECT_FALSE(choice.FromSelector);
  EXPECT_EQ(script.titles, (std::vector<std::string>{"Save Icon"}));
}

TEST_F(SkinnedChoosersTest, ViewStyleAndSizeCarryOverToTheNextChooser) {
  int call = 0;
  std::vector<QSize> sizes;
  std::vector<int> styles;
  WindowScript script([&](TspOpenPictureDlgForm& form) {
    sizes.push_back(form.size());
    styles.push_back(form.FileList->ViewStyle());
    if (call++ == 0) {
      form.resize(620, 380);
      form.SetViewStyle(3);
    }
    form.reject();
  });
  ChooseFilesToOpen({.Filter = "All|*", .InitialDir = dir_.Path()});
  ChooseFileToSave({.Filter = "All|*", .InitialDir = dir_.Path(), .FileName = "x"});
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1], QSize(620, 380));
  EXPECT_EQ(styles[1], 3);
}

}  // namespace
