/*
 * Runs the open and save choosers without a user and checks what they return, report and remember.
 * A script object installs a global runner; when a chooser call opens its dialog, the runner shows
 * the form, waits for its file list, lets the test's lambda click, type or resize, and hands the
 * form's result back to the waiting call. The script must therefore exist before the chooser is
 * called and live until it returns. Settings pass from one chooser to the next through process
 * state, the main window and the registry, so the fixtures clear or swap that store around a test.
 * The last fixture goes through the real main window's commands and restarts it in between.
 */
#include "commands/skinned_choosers.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <set>

#include "browse/skin_dialog_common.h"
#include "browse/skin_picture_dialog.h"
#include "commands/main_form_commands.h"
#include "common/dialog_background.h"
#include "common/epanel.h"
#include "common/main_window_services.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using fixtures::BmpImage;
using fixtures::MakeEntry;

// The product wraps in 32 bits and the shift leaves 24 bits of it for the colour, so the alpha
// byte stays FF and the picture is opaque. For seed 16, pixel 1 is 9E3779B1 + 10 = 9E3779C1 in
// hex, which gives FF9E3779.
BmpImage Square(int size, int seed) {
  BmpImage image(size, size, 32);
  for (int i = 0; i < size * size; ++i) image.pixels.push_back(0xFF000000u | uint32_t(i * 2654435761u + seed) >> 8);
  return image;
}

// Five images told apart by their sizes.
const int kSizes[] = {16, 20, 24, 32, 48};

// Writes the sizes in the order of kSizes, which the tile numbers in the tests rely on: tile 1 is
// the 20 pixel image and tile 3 the 32 pixel one.
void WriteFiveImageIcon(const std::string& path) {
  std::vector<fixtures::Entry> entries;
  for (int size : kSizes) entries.push_back(MakeEntry(Square(size, size)));
  WriteBytes(path, fixtures::IconFile(1, entries));
}

// Puts a script in place of every chooser window and keeps the forms' titles.
struct WindowScript {
  // The runner keeps a pointer to this object, so the script must stay where it was built while it
  // is installed; a copy or a move would leave the runner filling the titles of the old one.
  explicit WindowScript(std::function<void(TspOpenPictureDlgForm&)> act) {
    SetFileChooserRunner([this, act](QDialog& d) {
      // A dialog of another class fails the test but still answers as cancelled, so the chooser
      // call returns instead of waiting for a user.
      auto* form = qobject_cast<TspOpenPictureDlgForm*>(&d);
      EXPECT_NE(form, nullptr);
      if (!form) return int(QDialog::Rejected);
      titles.push_back(form->windowTitle().toStdString());
      form->show();
      // The listing may still be running once the form shows; without this wait a script that
      // looks for a file by name could find an empty list.
      form->FileList->WaitForListing(kTestPatienceMs);
      act(*form);
      // The form is shown, not executed, so there is no modal loop: the script has already
      // accepted or rejected it, and that result stands in for the return value of exec.
      return form->result();
    });
  }
  // There is one runner for the whole process. Clearing it here keeps a later chooser from calling
  // a lambda whose captured locals are gone.
  ~WindowScript() { SetFileChooserRunner(nullptr); }
  std::vector<std::string> titles;
};

void SelectFile(TspOpenPictureDlgForm& form, const QString& name) {
  int row = form.FileList->FindItem(name);
  // A failed ASSERT leaves only this function. The script that called it goes on, so its next
  // click acts on whatever selection the form had.
  ASSERT_GE(row, 0) << name.toStdString();
  form.FileList->SelectItem(row);
}

// The erased section holds settings that choosers share through the registry. It is cleared before
// a test, so that earlier runs don't decide the outcome, and again after it, so that nothing is
// left for later tests.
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
    // The 9 is a marker: a call that left the vector alone would fail both the rows that expect
    // picks and the rows that expect an empty vector.
    std::vector<int> indices{9};
    std::vector<std::string> files = ChooseFilesToOpen({.Title = "Select an Icon",
                                                        .Filter = "Icons|*.ico",
                                                        .InitialDir = dir_.Path(),
                                                        .MultiSelect = true,
                                                        .ImageIndices = &indices});
    EXPECT_EQ(files, (std::vector<std::string>{dir_.File("five.ico")}));
    std::vector<int> expected;
    // Picks fill the front of a list of fixed length and -1 fills the rest: clicks on 3 and then 1
    // give 1, 3, -1 and so on. Without a pick the list is empty rather than full of -1s, which is
    // how a caller tells the whole file from chosen images.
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
    // The order in which the selected files come back is not part of what is tested, so both sides
    // are compared sorted.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{dir_.File("a.ico"), dir_.File("b.ico")}));
    // With several files selected there is no single file that image numbers could refer to, so
    // the marker must be gone and nothing put in its place.
    EXPECT_TRUE(indices.empty());
  }
  // One script serves both calls below. It picks a file and a tile before it cancels, so the empty
  // results show that a choice already made is dropped. The first call passes no title, hence the
  // default "Open picture" in the titles kept.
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

// The rows start from the folder "shown", so a result elsewhere can only come from the typed text.
// The relative row climbs out of "shown" and must come back without the "..", since the paths are
// compared as plain strings.
TEST_F(SkinnedChoosersTest, SaveTakesATypedPathWholeAndReportsAMissingFolder) {
  fs::create_directories(dir_.File("shown"));
  fs::create_directories(dir_.File("other/folder"));
  // typed: what the user types before Save; expected: "" when the dialog stays open.
  struct Case {
    std::string typed, expected;
    bool reported;
  } cases[] = {
      {dir_.File("other/folder/saved.ico"), dir_.File("other/folder/saved.ico"), false},
      {"../other/folder/rel.ico", dir_.File("other/folder/rel.ico"), false},  // the same file, by its own path
      {dir_.File("missing/saved.ico"), "", true},
  };
  for (const Case& c : cases) {
    ScriptedMessages messages;
    WindowScript script([&](TspOpenPictureDlgForm& form) {
      form.NameEdit->setText(QString::fromStdString(c.typed));
      form.OpenButton->click();
      // For the missing folder the Save click reports an alert and leaves the dialog open.
      // Rejecting it here ends the call, which is why that row expects an empty name.
      if (form.result() != QDialog::Accepted) form.reject();
    });
    TSaveChoice choice = ChooseFileToSave(
        {.Title = "Save Icon", .Filter = "Icon File|*.ico", .InitialDir = dir_.File("shown"), .FileName = "logo.ico"});
    EXPECT_EQ(choice.FileName, c.expected) << c.typed;
    EXPECT_EQ(messages.alerts.size(), c.reported ? 1u : 0u) << c.typed;
  }
}

TEST_F(SkinnedChoosersTest, SaveTakesAFolderAndAMaskTypedAtOnce) {
  fs::create_directories(dir_.File("shown"));
  fs::create_directories(dir_.File("anims"));
  WriteText(dir_.File("anims/walk.ani"), "x");
  WriteText(dir_.File("anims/still.ico"), "x");
  std::string folder, mask;
  // Both flags start at the value that fails the test, so a script that never ran can't pass for
  // one that found the right files.
  bool listed = false, stillListed = true;
  WindowScript script([&](TspOpenPictureDlgForm& form) {
    form.NameEdit->setText(QString::fromStdString(dir_.File("anims") + "/*.ani"));
    QTest::keyClick(form.NameEdit, Qt::Key_Return);
    // Return starts a new listing for the typed folder and mask; the wait in the runner covered
    // only the first one. Reading the list without waiting again could show the old folder's
    // files.
    form.FileList->WaitForListing(kTestPatienceMs);
    folder = form.FileList->Folder();
    mask = form.FileList->Mask().toStdString();
    listed = form.FileList->FindItem("walk.ani") >= 0;
    stillListed = form.FileList->FindItem("still.ico") >= 0;
    form.reject();
  });
  ChooseFileToSave({.Title = "Save", .Filter = "All|*.*", .InitialDir = dir_.File("shown"), .FileName = "x.ani"});
  EXPECT_EQ(folder, dir_.File("anims"));
  EXPECT_EQ(mask, "*.ani");
  EXPECT_TRUE(listed);
  EXPECT_FALSE(stillListed);
}

// Both choosers are cancelled and no main window is made here, so size and view pass on within the
// process even without an accepted answer. The first pass records the form before it changes it;
// the second, a save chooser, must open at 620 x 380 in style 3.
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

// A main window with a background picture (or none) and a view setting of its own.
class ViewKeepingMainWindow : public FakeMainWindow {
 public:
  // The base class holds a plain pointer while this class owns the picture. The member
  // initialisers run before this body, so the object already exists when its address is taken.
  ViewKeepingMainWindow() { backImage = back.get(); }
  int WinFileView() const override { return winFileView; }
  void SetWinFileView(int style) override { winFileView = style; }

  std::unique_ptr<TEBackImage> back = std::make_unique<TEBackImage>();
  int winFileView = 2;
};

std::set<std::string> TempFiles() {
  std::set<std::string> names;
  std::error_code ec;
  // With the error code a missing folder gives an empty set instead of an exception, so two
  // snapshots can be compared even if the folder was not there.
  for (const auto& e : std::filesystem::directory_iterator(UserTempFolder(), ec)) names.insert(e.path().string());
  return names;
}

QImage Solid(QRgb colour) { return SolidImage(6, 4, colour); }

TEST_F(SkinnedChoosersTest, EachCallGetsAFreshNumberedCopyOfTheBackground) {
  ViewKeepingMainWindow main;
  main.back->SetPicture(Solid(0xFF2080C0));
  std::filesystem::create_directories(UserTempFolder());
  const std::set<std::string> before = TempFiles();
  // Both copies exist at the same time, so the second call can't reuse the first name. The caller
  // owns the files, and the loop deletes them so that the last comparison with the earlier
  // snapshot can hold.
  const std::string first = BackgroundPictureCopy(), second = BackgroundPictureCopy();
  EXPECT_NE(first, second);
  for (const std::string& copy : {first, second}) {
    EXPECT_TRUE(IsProgramTempFile(copy)) << copy;
    EXPECT_EQ(std::filesystem::path(copy).extension(), ".bmp");
    QImage back(QString::fromStdString(copy));
    EXPECT_EQ(back.size(), QSize(6, 4));
    EXPECT_EQ(back.pixel(5, 3), 0xFF2080C0u);
    std::filesystem::remove(copy);
  }
  // Three ways to have no background: an empty picture, a window without a background object, and
  // no main window at all. All give an empty name, and the final snapshot shows that none of them
  // left a file.
  main.back->SetPicture(QImage());
  EXPECT_EQ(BackgroundPictureCopy(), "");
  main.backImage = nullptr;
  EXPECT_EQ(BackgroundPictureCopy(), "");
  SetMainWindowServices(nullptr);
  EXPECT_EQ(BackgroundPictureCopy(), "");
  SetMainWindowServices(&main);
  EXPECT_EQ(TempFiles(), before);
}

// The open and save choosers show the main window's background behind their lower area and
// leave no copy of it behind, whatever the user answers.
TEST_F(SkinnedChoosersTest, TheBackgroundShowsAndItsCopyIsGoneAfterTheDialog) {
  ViewKeepingMainWindow main;
  struct Case {
    const char* name;
    bool picture, save, accept;
  } cases[] = {
      {"open, accepted", true, false, true},
      {"open, cancelled", true, false, false},
      {"save, accepted", true, true, true},
      {"no picture", false, false, true},
  };
  WriteFiveImageIcon(dir_.File("five.ico"));
  std::filesystem::create_directories(UserTempFolder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main.back->SetPicture(c.picture ? Solid(0xFF40A060) : QImage());
    const std::set<std::string> before = TempFiles();
    // The checks on the panel sit inside the script, so a chooser that never opened would skip
    // them silently; this flag catches that.
    bool shown = false;
    WindowScript script([&](TspOpenPictureDlgForm& form) {
      shown = true;
      if (c.picture) {
        EXPECT_EQ(form.EPanel1->BackImage(), form.EBackImage1);
        EXPECT_EQ(form.EBackImage1->Picture().pixel(0, 0), 0xFF40A060u);
      } else {
        EXPECT_EQ(form.EPanel1->BackImage(), nullptr);
      }
      // Loaded and deleted before the window shows.
      EXPECT_EQ(TempFiles(), before);
      if (!c.accept) return form.reject();
      SelectFile(form, "five.ico");
      form.OpenButton->click();
    });
    if (c.save)
      EXPECT_FALSE(ChooseFileToSave({.Filter = "Icons|*.ico", .InitialDir = dir_.Path(), .FileName = "five.ico"})
                       .FileName.empty());
    else
      EXPECT_EQ(ChooseFilesToOpen({.Filter = "Icons|*.ico", .InitialDir = dir_.Path()}).empty(), !c.accept);
    EXPECT_TRUE(shown);
    EXPECT_EQ(TempFiles(), before);
  }
}

// The view the user leaves in an accepted dialog becomes the main window's setting, and every
// dialog opens with the setting; a cancelled one leaves it.
TEST_F(SkinnedChoosersTest, TheViewComesFromAndGoesToTheMainWindowsSetting) {
  ViewKeepingMainWindow main;
  WriteFiveImageIcon(dir_.File("five.ico"));
  struct Case {
    int setting, chosen;
    bool accept;
    int after;
  } cases[] = {
      {0, 3, true, 3}, {1, 0, false, 1}, {3, 3, true, 3}, {7, 1, true, 1},  // a setting out of range opens as a list
  };
  for (const Case& c : cases) {
    main.winFileView = c.setting;
    int opened = -1;
    WindowScript script([&](TspOpenPictureDlgForm& form) {
      opened = form.FileList->ViewStyle();
      form.SetViewStyle(c.chosen);
      if (!c.accept) return form.reject();
      SelectFile(form, "five.ico");
      form.OpenButton->click();
    });
    ChooseFilesToOpen({.Filter = "Icons|*.ico", .InitialDir = dir_.Path()});
    EXPECT_EQ(opened, c.setting >= 0 && c.setting <= 3 ? c.setting : 2) << c.setting;
    EXPECT_EQ(main.winFileView, c.after) << c.setting;
  }
}

// File > Open and Open Icon Library of the real main window: the view and the size the user
// left survive the program's restart; the library command reads the size but keeps it.
class SkinnedOpenCommandsTest : public SkinnedChoosersTest {
 protected:
  void SetUp() override {
    SkinnedChoosersTest::SetUp();
    // The base class clears the ordinary store first; then the file name is kept and a store
    // inside the temporary folder takes over, so the real window reads and writes its settings
    // there. TearDown goes the other way round: the ordinary store must be back before the base
    // class erases its section.
    store_ = Registry::User().File();
    Registry::SetUserFile(dir_.File("registry.conf"));
    WriteFiveImageIcon(dir_.File("five.ico"));
  }
  void TearDown() override {
    Registry::SetUserFile(store_);
    SkinnedChoosersTest::TearDown();
  }
  std::unique_ptr<TMainForm> Start() {
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
    // The scripts pick five.ico by name, so the choosers have to start in the folder where SetUp
    // wrote it.
    form->ImageDir = dir_.Path();
    InstallDocumentCommands(*form);
    form->show();
    QApplication::processEvents();
    return form;
  }
  // Closes the documents the commands opened, then the window, which stores its settings.
  void Stop(std::unique_ptr<TMainForm> form) {
    form->MDIArea()->closeAllSubWindows();
    QApplication::processEvents();
    form->close();
    form.reset();
    QApplication::processEvents();
    Registry::User().Reload();
  }
  static std::string StoredWindow() { return RegIniFile(kSettingsKey).ReadString("Browser", "Window", "<none>"); }
  ScriptedMessages messages_;
  std::string store_;
};

TEST_F(SkinnedOpenCommandsTest, ViewAndSizeSurviveARestart) {
  std::unique_ptr<TMainForm> form = Start();
  const std::string left = std::to_string(form->x()) + "," + std::to_string(form->y());
  struct Seen {
    int style;
    QSize size;
  };
  std::vector<Seen> seen;
  // The script is returned as a temporary and so built directly in the caller's variable, which
  // keeps the runner's pointer to it valid. The arguments are captured by value because they end
  // with this call, but only the pointer of the typed text is copied: the string behind it must
  // outlive the script.
  auto open = [&](bool accept, int style, QSize size, const char* typed = nullptr) {
    return WindowScript([&seen, accept, style, size, typed](TspOpenPictureDlgForm& form) {
      // Recorded before the script changes anything, so an entry tells how the dialog opened, not
      // how it was left.
      seen.push_back({form.FileList->ViewStyle(), form.size()});
      form.SetViewStyle(style);
      form.resize(size);
      if (!accept) return form.reject();
      if (typed)
        form.NameEdit->setText(typed);
      else
        SelectFile(form, "five.ico");
      form.OpenButton->click();
    });
  };
  {
    // Nothing stored: the dialog opens at the size it has in this run (here its default size,
    // which earlier tests of this process may have changed), whatever the main window's.
    {
      // A cancelled chooser still passes its size on within the process, so leaving this one at
      // 550 x 290 settles the size at which the next must open.
      WindowScript reset([](TspOpenPictureDlgForm& f) {
        f.resize(550, 290);
        f.reject();
      });
      ChooseFilesToOpen({.Filter = "Icons|*.ico", .InitialDir = dir_.Path()});
    }
    form->resize(1500, 940);
    auto script = open(true, 3, QSize(640, 400));
    form->RunCommand("Open1");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].style, 2);
    EXPECT_EQ(seen[0].size, QSize(550, 290));
    EXPECT_EQ(form->MDIArea()->subWindowList().size(), 1);
  }
  EXPECT_EQ(form->winfileview, 3);
  EXPECT_EQ(StoredWindow(), left + ",640,400");
  Stop(std::move(form));

  form = Start();
  EXPECT_EQ(form->winfileview, 3);
  {
    // A cancelled Open keeps both.
    auto script = open(false, 1, QSize(700, 500));
    form->RunCommand("Open1");
  }
  {
    // The library command opens at the stored size and stores nothing.
    const std::string typed = dir_.File("five.ico");
    // The whole path is typed instead of selected, so the script doesn't depend on the library
    // chooser listing five.ico.
    auto script = open(true, 0, QSize(500, 300), typed.c_str());
    form->RunCommand("OpenIconLibrary1");
  }
  ASSERT_EQ(seen.size(), 3u);
  // Entry 1 is the cancelled Open after the restart and entry 2 the library command. The cancelled
  // dialog was left at 700 x 500 in style 1, yet the next one opens at 640 x 400 in style 3, so
  // the stored values win over those just dropped.
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(seen[i].style, 3) << i;
    EXPECT_EQ(seen[i].size, QSize(640, 400)) << i;
  }
  EXPECT_EQ(StoredWindow(), left + ",640,400");
  // The library command was accepted at 500 x 300 in style 0: its view reaches the main window's
  // setting, while the stored size above is still the one from the first Open.
  EXPECT_EQ(form->winfileview, 0);
  Stop(std::move(form));
}

}  // namespace
