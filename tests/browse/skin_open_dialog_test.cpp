/*
 * Drives the open and save dialogs through their real window, using a small folder tree made anew
 * for each test. A callback given to WhenModal types names, presses keys and clicks buttons while
 * Execute runs, and the results are read from the dialog object afterwards. The list of files is
 * filled in the background, so its contents are read through Listed, which waits for the listing
 * first. The cases cover what survives from one call to the next, how a typed name is resolved,
 * folder history, unreadable files and the background picture.
 */
#include "browse/skin_open_dialog.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/folders.h"
#include "platform/messages.h"
#include "tests/browse/skin_test_helpers.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The event goes straight to the widget, with no need for focus, and sendEvent returns only after
// it was handled, so a test can check the outcome on its next line.
void PressKey(QWidget* target, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

// Sorting makes the result independent of the view's own order. The sort is case-sensitive, so
// capitals come first: "A.ICO", "Sub", "b.ico".
QStringList Listed(TspShellListView* list) {
  list->WaitForListing(kTestPatienceMs);
  QStringList names;
  for (int i = 0; i < list->ItemCount(); ++i) names << list->ItemName(i);
  names.sort();
  return names;
}

TspOpenDlgForm* Form(QWidget* w) {
  auto* form = qobject_cast<TspOpenDlgForm*>(w);
  // ASSERT_NE cannot be used in a function that returns a value, so a wrong widget is recorded as
  // a failure here and null goes back to the caller.
  EXPECT_NE(form, nullptr);
  return form;
}

TEST(SkinDialogFilter, PairsOfDescriptionAndMask) {
  struct {
    QString filter;
    std::vector<std::pair<QString, QString>> entries;
  } cases[] = {
      {"All files|*.*", {{"All files", "*.*"}}},
      {"Icons|*.ico;*.cur|Bitmaps|*.bmp", {{"Icons", "*.ico;*.cur"}, {"Bitmaps", "*.bmp"}}},
      {"Dangling|*.a|Odd", {{"Dangling", "*.a"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto entries = ParseDialogFilter(c.filter);
    // The sizes must agree before the loop, which uses one index for both lists. A last
    // description without a mask, such as "Odd", yields no entry.
    ASSERT_EQ(entries.size(), c.entries.size()) << c.filter.toStdString();
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].Description, c.entries[i].first);
      EXPECT_EQ(entries[i].Mask, c.entries[i].second);
    }
  }
  // Masks are split at semicolons and spaces, and each letter becomes a pair that matches both
  // cases. Wildcards, dots and digits stay as they are, so "a?.b1" turns into "[aA]?.[bB]1".
  EXPECT_EQ(CaseFreeNameFilters("*.ico;*.Cur a?.b1"), QStringList({"*.[iI][cC][oO]", "*.[cC][uU][rR]", "[aA]?.[bB]1"}));
}

class SkinOpenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.File("Pictures/Sub"));
    WriteText(dir_.File("Pictures/logo.bmp"), "x");
    WriteText(dir_.File("Pictures/A.ICO"), "x");
    WriteText(dir_.File("Pictures/b.ico"), "x");
    WriteText(dir_.File("Pictures/notes.txt"), "x");
    // The order matters to the tests: the first entry hides logo.bmp and notes.txt, the second one
    // shows every file.
    dialog_.Filter = "Icons|*.ico|All files|*.*";
  }
  TempDir dir_;
  TspSkinOpenDialog dialog_;
};

TEST_F(SkinOpenDialogTest, KeepsSizeViewStyleAndFilterAcrossCallsButNotTheNameOnCancel) {
  // FileName and Files are filled beforehand so that a cancelled call can be seen to leave both
  // alone.
  dialog_.FileName = "kept.ico";
  dialog_.Files = {"kept.ico"};
  dialog_.InitialDir = dir_.File("Pictures");
  WhenModal([&](QWidget* w) {
    TspOpenDlgForm* form = Form(w);
    EXPECT_EQ(form->size(), QSize(450, 290));
    EXPECT_EQ(form->windowTitle(), "Open file");
    EXPECT_EQ(form->OpenButton->text(), "&Open");
    EXPECT_TRUE(form->ViewItems[2]->isChecked());
    EXPECT_EQ(form->FileList->Folder(), dir_.File("Pictures"));
    EXPECT_EQ(form->NameEdit->text(), "kept.ico");
    // Masks match without regard to case; folders stay listed.
    EXPECT_EQ(Listed(form->FileList), QStringList({"A.ICO", "Sub", "b.ico"}));
    EXPECT_EQ(form->OpenButton->x(), 450 - 110);
    // 450 - 110 - 70 - 10 leaves 260 for the edit. After the resize to 600 the same sum gives 410,
    // so the edit and the filter box take up the added width while the button moves with the right
    // edge.
    EXPECT_EQ(form->NameEdit->width(), 450 - 110 - 70 - 10);
    form->ViewItems[3]->trigger();
    form->FilterBox->setCurrentIndex(1);
    EXPECT_EQ(Listed(form->FileList), QStringList({"A.ICO", "Sub", "b.ico", "logo.bmp", "notes.txt"}));
    form->resize(600, 400);
    EXPECT_EQ(form->OpenButton->x(), 600 - 110);
    EXPECT_EQ(form->FilterBox->width(), 600 - 110 - 70 - 10);
    PressKey(form->NameEdit, Qt::Key_Escape);
  });
  EXPECT_FALSE(dialog_.Execute());
  EXPECT_EQ(dialog_.FileName, "kept.ico");
  EXPECT_EQ(dialog_.Files, std::vector<std::string>{"kept.ico"});
  EXPECT_EQ(dialog_.DialogWidth, 600);
  EXPECT_EQ(dialog_.DialogHeight, 400);
  EXPECT_EQ(dialog_.ViewStyle, 3);
  // FilterIndex counts from 1 and the combo box from 0, so box index 1 is stored as 2.
  EXPECT_EQ(dialog_.FilterIndex, 2);
  // A second call on the same dialog object has to open with the size, view style and filter that
  // the cancelled call left behind.
  WhenModal([&](QWidget* w) {
    TspOpenDlgForm* form = Form(w);
    EXPECT_EQ(form->size(), QSize(600, 400));
    EXPECT_TRUE(form->ViewItems[3]->isChecked());
    EXPECT_EQ(form->FilterBox->currentIndex(), 1);
    form->reject();
  });
  EXPECT_FALSE(dialog_.Execute());
}

// A folder inside FileName wins over InitialDir; the first case gives two different folders to
// show it. A bare name leaves the choice to InitialDir, and a missing or empty InitialDir falls
// back to the program folder.
TEST_F(SkinOpenDialogTest, FileNameWithFolderOpensItsFolderOtherwiseInitialDirOrProgramFolder) {
  struct Case {
    std::string fileName, initialDir, folder;
    QString shown;
  } cases[] = {
      {dir_.File("Pictures/logo.bmp"), dir_.Path(), dir_.File("Pictures"), "logo.bmp"},
      {"logo.bmp", dir_.File("Pictures/Sub"), dir_.File("Pictures/Sub"), "logo.bmp"},
      {"", dir_.File("missing"), ProgramFolder(), ""},
      {"", "", ProgramFolder(), ""},
  };
  for (const Case& c : cases) {
    dialog_.FileName = c.fileName;
    dialog_.InitialDir = c.initialDir;
    WhenModal([&](QWidget* w) {
      TspOpenDlgForm* form = Form(w);
      EXPECT_EQ(form->FileList->Folder(), c.folder) << c.fileName;
      EXPECT_EQ(form->NameEdit->text(), c.shown);
      form->reject();
    });
    // Only the state on opening matters here, so the result of the cancelled call is not looked
    // at.
    dialog_.Execute();
  }
}

TEST_F(SkinOpenDialogTest, DirSelectionListsFoldersOnlyAndReturnsTheCurrentFolder) {
  dialog_.DirSelection = true;
  dialog_.InitialDir = dir_.File("Pictures");
  WhenModal([&](QWidget* w) {
    TspOpenDlgForm* form = Form(w);
    EXPECT_EQ(Listed(form->FileList), QStringList({"Sub"}));
    for (QWidget* row : {static_cast<QWidget*>(form->NameEdit), static_cast<QWidget*>(form->NameLabel),
                         static_cast<QWidget*>(form->FilterBox), static_cast<QWidget*>(form->TypeLabel)})
      EXPECT_FALSE(row->isVisible());
    // Nothing is selected or typed, so Open returns the folder being shown. It comes back in
    // FileName alone, and Files stays empty.
    form->OpenButton->click();
  });
  ASSERT_TRUE(dialog_.Execute());
  EXPECT_EQ(dialog_.FileName, dir_.File("Pictures"));
  EXPECT_TRUE(dialog_.Files.empty());
}

// Enter treats the text by what it is: a mask replaces the filter and keeps the window open, a
// folder is entered, an existing file is accepted, and a missing one does nothing. The steps build
// on each other, because a bare name is looked up in the folder currently shown.
TEST_F(SkinOpenDialogTest, NameEditEnterFiltersOpensFoldersAndAcceptsExistingFilesOnly) {
  dialog_.InitialDir = dir_.File("Pictures");
  dialog_.FilterIndex = 2;
  WhenModal([&](QWidget* w) {
    TspOpenDlgForm* form = Form(w);
    form->NameEdit->setText("*.txt");
    PressKey(form->NameEdit, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Listed(form->FileList), QStringList({"Sub", "notes.txt"}));
    // A missing file keeps the window open with no result.
    form->NameEdit->setText("missing.ico");
    PressKey(form->NameEdit, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->ResultText.empty());
    form->NameEdit->setText(QString::fromStdString(dir_.File("Pictures/Sub")));
    PressKey(form->NameEdit, Qt::Key_Return);
    EXPECT_EQ(form->FileList->Folder(), dir_.File("Pictures/Sub"));
    // Going up first matters: "notes.txt" lies in Pictures, not in Sub.
    form->FileList->Up();
    EXPECT_EQ(form->FileList->Folder(), dir_.File("Pictures"));
    form->NameEdit->setText("notes.txt");
    PressKey(form->NameEdit, Qt::Key_Return);
  });
  ASSERT_TRUE(dialog_.Execute());
  EXPECT_EQ(dialog_.FileName, dir_.File("Pictures/notes.txt"));
  EXPECT_EQ(dialog_.Files, std::vector<std::string>{dir_.File("Pictures/notes.txt")});
}

// A folder without read permission listed as empty, and a file typed inside it did nothing.
// Root reads every folder, so the permission cases run only for other users; a socket is
// refused to root as well and shows the typed-file road.
TEST_F(SkinOpenDialogTest, AFolderOrFileThatCannotBeReadIsNamed) {
  // Collects the alerts, so the callback can count and compare them; it empties the list after
  // each one to keep the counts at 1.
  ScriptedMessages messages;
  const std::string socketPath = dir_.File("Pictures/socket.ico");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The comparison is strict because strcpy also writes the closing zero, which needs one more
  // byte in sun_path.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding is what creates the socket's file in the folder. The name then exists, but it cannot
  // be opened as an ordinary file.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  const std::string locked = dir_.File("Pictures/Locked");
  fs::create_directories(locked);
  WriteText(locked + "/inside.ico", "x");
  fs::permissions(locked, fs::perms::none);
  // Asks the system itself whether the folder is closed to this user, which is what decides
  // between the two branches below.
  const bool refused = ::access(locked.c_str(), R_OK) != 0;

  dialog_.InitialDir = dir_.File("Pictures");
  WhenModal([&](QWidget* w) {
    TspOpenDlgForm* form = Form(w);
    form->NameEdit->setText("socket.ico");
    PressKey(form->NameEdit, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->ResultText.empty());
    ASSERT_EQ(messages.alerts.size(), 1u);
    // Position 0 means that the alert begins with this text. The reason after the colon is left
    // open here, while the permission cases below compare the whole message.
    EXPECT_EQ(messages.alerts[0].text.find("The file\r" + socketPath + "\rcannot be read: "), 0u)
        << messages.alerts[0].text;
    messages.alerts.clear();

    form->NameEdit->setText("Locked/inside.ico");
    PressKey(form->NameEdit, Qt::Key_Return);
    if (refused) {
      ASSERT_EQ(messages.alerts.size(), 1u);
      EXPECT_EQ(messages.alerts[0].text,
                "The file\r" + locked + "/inside.ico\rcannot be read: " + std::strerror(EACCES) + ".");
      EXPECT_TRUE(form->isVisible());
      messages.alerts.clear();
      form->NameEdit->setText(QString::fromStdString(locked));
      PressKey(form->NameEdit, Qt::Key_Return);
      ASSERT_EQ(messages.alerts.size(), 1u);
      EXPECT_EQ(messages.alerts[0].text, "The folder\r" + locked + "\rcannot be read: " + std::strerror(EACCES) + ".");
      EXPECT_EQ(form->FileList->Folder(), dir_.File("Pictures"));  // the list stays where it was
      form->reject();
    } else {
      EXPECT_TRUE(messages.alerts.empty());  // root reads it: the file is opened
    }
  });
  // The result depends on the user: the callback rejects the window when access is refused, while
  // for root the typed file is accepted.
  dialog_.Execute();
  ::close(sock);
  // Removing what lies in a folder needs write and search permission on it, so the rights come
  // back before the fixture is torn down.
  fs::permissions(locked, fs::perms::owner_all);
  // The skip comes last, after the socket case and the clean-up have run for root as well.
  if (!refused) GTEST_SKIP() << "running as root: a folder without read permission is readable";
}

TEST_F(SkinOpenDialogTest, SelectingCopiesTheNameAndMultiSelectionGivesEveryFile) {
  dialog_.InitialDir = dir_.File("Pictures");
  dialog_.MultiSelection = true;
  WhenModal([&](QWidget* w) {
    TspOpenDlgForm* form = Form(w);
    TspShellListView* list = form->FileList;
    // On a loaded machine the model may report the folder read before every entry is in.
    QElapsedTimer waited;
    waited.start();
    while (!Listed(list).contains("b.ico") && waited.elapsed() < kTestPatienceMs) QThread::msleep(5);
    // The first entry has the focus, nothing is selected.
    EXPECT_EQ(list->CurrentView()->currentIndex().row(), 0);
    EXPECT_TRUE(list->SelectedPaths().empty());
    list->SelectItem(list->FindItem("b.ico"));
    EXPECT_EQ(form->NameEdit->text(), "b.ico");
    // Select without a clearing flag adds A.ICO to the selection and leaves b.ico selected. It
    // also leaves the current item as it was.
    list->CurrentView()->selectionModel()->select(
        list->Model()->index(QString::fromStdString(dir_.File("Pictures/A.ICO"))), QItemSelectionModel::Select);
    form->OpenButton->click();
  });
  ASSERT_TRUE(dialog_.Execute());
  // FileName holds the name picked first, while Files lists both in the order A.ICO, b.ico.
  // FileName therefore need not be the first of Files.
  EXPECT_EQ(dialog_.FileName, dir_.File("Pictures/b.ico"));
  EXPECT_EQ(dialog_.Files, (std::vector<std::string>{dir_.File("Pictures/A.ICO"), dir_.File("Pictures/b.ico")}));
}

TEST_F(SkinOpenDialogTest, HistoryBackUpAndNewFolder) {
  dialog_.InitialDir = dir_.File("Pictures");
  WhenModal([&](QWidget* w) {
    TspOpenDlgForm* form = Form(w);
    TspShellListView* list = form->FileList;
    form->BackButton->click();  // one entry only: nothing happens
    EXPECT_EQ(list->Folder(), dir_.File("Pictures"));
    // Going up is recorded in the history like any other change of folder, which is why Back can
    // return from it later.
    form->UpButton->click();
    EXPECT_EQ(list->Folder(), dir_.Path());
    EXPECT_EQ(form->FolderCombo->currentData().toString().toStdString(), dir_.Path());
    list->SetFolder(dir_.File("Pictures/Sub"));
    list->SetFolder(dir_.File("Pictures/Sub"));  // the same folder is recorded once
    EXPECT_EQ(list->History(),
              (std::vector<std::string>{dir_.File("Pictures"), dir_.Path(), dir_.File("Pictures/Sub")}));
    form->BackButton->click();
    EXPECT_EQ(list->Folder(), dir_.Path());
    // The second Back reaches Pictures instead of returning to Sub, so going back must not record
    // a step of its own.
    form->BackButton->click();
    EXPECT_EQ(list->Folder(), dir_.File("Pictures"));
    // The folder is made while the model may still be reading the folder it went back to; a
    // reading that started before the new folder existed can hide it until the file watcher's
    // next turn. Let the reading end first, then wait by the clock for the listing to show it.
    list->WaitForListing(kTestPatienceMs);
    form->NewFolderButton->click();
    form->NewFolderButton->click();  // an existing "New Folder" is left alone
    EXPECT_TRUE(fs::is_directory(dir_.File("Pictures/New Folder")));
    QElapsedTimer waited;
    waited.start();
    while (!Listed(list).contains("New Folder") && waited.elapsed() < kTestPatienceMs) QThread::msleep(5);
    // The icon filter still applies to files, while the new folder is listed whatever its name.
    EXPECT_EQ(Listed(list), QStringList({"A.ICO", "New Folder", "Sub", "b.ico"}));
    form->reject();
  });
  EXPECT_FALSE(dialog_.Execute());
}

TEST_F(SkinOpenDialogTest, SaveModeJoinsTheTypedNameAndRefusesMasks) {
  TspSkinSaveDialog save;
  save.InitialDir = dir_.File("Pictures");
  WhenModal([&](QWidget* w) {
    TspOpenDlgForm* form = Form(w);
    EXPECT_EQ(form->windowTitle(), "Save file");
    EXPECT_EQ(form->OpenButton->text(), "&Save");
    form->NameEdit->setText("new*.ico");
    // Called directly because Enter on a mask would filter the list. Accepting a name with a
    // wildcard must leave the window open.
    form->AcceptFile();
    EXPECT_TRUE(form->isVisible());
    form->NameEdit->setText("new.ico");
    form->OpenButton->click();
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, dir_.File("Pictures/new.ico"));
  // Saving accepts a name that does not exist yet, and the dialog only returns the path without
  // creating the file.
  EXPECT_FALSE(fs::exists(save.FileName));
}

// The throw-away copy a caller hands over goes after loading; a picture of the user's stays.
TEST_F(SkinOpenDialogTest, BackgroundPictureDeletedOnlyWhenItIsOurs) {
  TspSkinSaveDialog save;
  struct {
    std::string file;
    QRgb colour;
    bool remains;
  } cases[] = {{OwnTempPicture(0xFF102030), 0xFF102030, false},
               {KeptPicture(dir_.Path(), 0xFF405060), 0xFF405060, true}};
  // The two pictures differ in colour, so the second pass cannot succeed with the picture left
  // from the first.
  for (const auto& c : cases) {
    save.SetBkg(c.file);
    WhenModal([&](QWidget* w) {
      TspOpenDlgForm* form = Form(w);
      EXPECT_EQ(form->EPanel1->BackImage(), form->EBackImage1);
      EXPECT_EQ(form->EBackImage1->Picture().pixel(1, 1), c.colour);
      form->reject();
    });
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(fs::exists(c.file), c.remains);
  }
}

}  // namespace
