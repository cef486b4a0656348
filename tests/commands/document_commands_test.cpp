/*
 * Runs the document commands of a CommandWindow without real dialogs: opening by extension, making
 * new documents, saving, closing, undo and the history pop-ups. The user's choices come from
 * callbacks set on the commands object, such as ChooseFilesToOpen and ChooseSaveAsFile, and from
 * ScriptedMessages, which answers questions from a queue and then by a default, and records
 * questions and alerts. Drawing is a left-button press and release on the child window, which adds
 * one dot and one undo step and marks the document modified. The save tests follow that flag, the
 * caption and the file on disk through refusals, failures and successes.
 */
#include "commands/document_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>

#include "commands/formats_bridge.h"
#include "dump_codec.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "tests/commands/command_window.h"
#include "tests/support/test_support.h"

namespace {

using MainWindow = CommandWindow;

}  // namespace

TEST(OpenDispatcher, RoutesByTheExactExtensionOnly) {
  TempDir dir;
  std::vector<std::string> read;
  MainWindow w;
  // A stand-in icon reader takes over from the real one for this test.
  TFormatRegistration ico(std::make_unique<TFunctionFormat>(
      std::vector<std::string>{".ICO", ".CUR"},
      [&](const std::string& f, Document& d, const std::vector<int>&) {
        // The recorded path proves that this reader was used, and with which file; the added image
        // gives the new document something to show.
        read.push_back(f);
        d.AddImage(4, 4, 32);
      },
      nullptr));
  struct Case {
    std::string name;
    bool opens;
    std::string message;  // part of the error text when it does not open
  } cases[] = {
      {"a.ico", true, ""},
      {"B.ICO", true, ""},
      {"c.Cur", true, ""},
      {"d.C", false, "files of this kind"},
      {"e.TX", false, "files of this kind"},
      {"f.EX", false, "files of this kind"},
      {"g.ic", false, "files of this kind"},
      {"noext", false, "files of this kind"},
      {"h.icon", false, "files of this kind"},
      {"i.dicom", false, "no medical image"},  // too short for any scanner header
      {"j.eps", false, "PostScript"},
      {"k.dll", false, ""},  // the module reader refuses it
  };
  for (const Case& c : cases) {
    std::string path = dir.File(c.name);
    WriteText(path, "xx");
    read.clear();
    if (c.opens) {
      EXPECT_NO_THROW(w.commands.OpenImageFile(path)) << c.name;
      EXPECT_EQ(read, std::vector<std::string>{path}) << c.name;
      EXPECT_NE(w.commands.ChildForm, nullptr);
    } else {
      try {
        w.commands.OpenImageFile(path);
        ADD_FAILURE() << c.name << " opened";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
      }
      // A refused extension must not reach the icon reader even when it is the beginning of a
      // known one, as .ic is of .ico.
      EXPECT_TRUE(read.empty()) << c.name;
    }
  }
  // An icon that is really a bitmap goes to the import window, not to the icon reader.
  WriteText(dir.File("bm.ico"), "BM....");
  read.clear();
  EXPECT_THROW(w.commands.OpenImageFile(dir.File("bm.ico")), std::exception);
  EXPECT_TRUE(read.empty());
  // A missing file is ignored without a message.
  EXPECT_NO_THROW(w.commands.OpenImageFile(dir.File("missing.ico")));
  // Earlier files left a window in ChildForm; after a call that opened nothing it must be null, so
  // a caller cannot take an older window for the result.
  EXPECT_EQ(w.commands.ChildForm, nullptr);
  // c.Cur was the last file opened before this point; the refused files and the missing one have
  // not moved to the front of the list.
  EXPECT_EQ(w.commands.MRUFileList1.front(), dir.File("c.Cur"));
  // A text file opens as a Palm date-book icon (here 2 digits: a 3 x 3 picture).
  WriteText(dir.File("i.txt"), "icon=F0");
  read.clear();
  EXPECT_NO_THROW(w.commands.OpenImageFile(dir.File("i.txt")));
  ASSERT_NE(w.commands.ChildForm, nullptr);
  EXPECT_EQ(w.commands.ChildForm->doc.ImageWidth(), 3);
  EXPECT_TRUE(read.empty());
}

// Runs the open command on a damaged file, a missing one and a good one, in that order, so the
// good file opens only if the two failures do not end the loop.
TEST(OpenDispatcher, FileOpenShowsEachFailureAndGoesOn) {
  TempDir dir;
  auto dump = RegisterDump({".DMP"});
  MainWindow w;
  ScriptedMessages messages;
  Document doc;
  doc.AddImage(8, 8, 32);
  WriteDump(doc, dir.File("good.dmp"));
  WriteText(dir.File("bad.dmp"), "garbage");
  w.commands.ChooseFilesToOpen = [&] {
    return QStringList{QString::fromStdString(dir.File("bad.dmp")), QString::fromStdString(dir.File("gone.dmp")),
                       QString::fromStdString(dir.File("good.dmp"))};
  };
  w.commands.ToolButton2Click();
  ASSERT_EQ(messages.alerts.size(), 2u);
  EXPECT_NE(messages.alerts[0].text.find("not a dump"), std::string::npos);
  EXPECT_EQ(messages.alerts[1].caption, "Error");
  // Chosen in the dialog, a missing file gets an alert of its own, unlike in OpenImageFile, which
  // passes over it silently.
  EXPECT_EQ(messages.alerts[1].text, "Unable to open file " + dir.File("gone.dmp"));
  EXPECT_EQ(w.Windows(), 1);
}

TEST(NewFile, EveryKindMakesItsImages) {
  MainWindow w;
  // colorIndex selects the Colors value: 0 gives 2, 1 gives 16, 2 gives 256, 3 gives 257 and 4
  // gives 32. It applies to the image of the requested 48 x 48 size; the favicon and Windows CE
  // kinds put images of fixed sizes before that one.
  struct Case {
    int kind, colorIndex;
    TDocKind docKind;
    std::vector<std::tuple<int, int, int>> images;  // width, height, colours, head first
  } cases[] = {
      {nkSingleIcon, 4, dkIcon, {{48, 48, 32}}},
      {nkSingleCursor, 1, dkIcon, {{48, 48, 16}}},
      {nkMultiIcon, 2, dkIcon, {{48, 48, 256}}},
      {nkFavicon2, 1, dkIcon, {{16, 16, 256}, {48, 48, 16}}},
      {nkFavicon4, 1, dkIcon, {{32, 32, 256}, {32, 32, 16}, {16, 16, 256}, {48, 48, 16}}},
      {nkLibrary, 3, dkLibrary, {{48, 48, 257}}},
      {nkAnimation, 0, dkAnimation, {{48, 48, 2}}},
      {nkWindowsCE, 1, dkIcon, {{32, 32, 16}, {48, 48, 16}}},
  };
  // The number is taken as it stands and advanced once per case, so the captions must follow
  // without a gap; the name passed to NewFile does not reach them.
  int counter = w.commands.UntitledCounter;
  for (const Case& c : cases) {
    TChildForm* f = w.commands.NewFile("ignored", 48, 48, c.colorIndex, c.kind);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption().toStdString(), "Untitled " + std::to_string(counter++));
    EXPECT_EQ(f->doc.DocKind, c.docKind);
    ASSERT_EQ(f->doc.ImageCount(), int(c.images.size())) << c.kind;
    for (size_t i = 0; i < c.images.size(); ++i) {
      auto [iw, ih, colors] = c.images[i];
      EXPECT_EQ(f->doc.Images[i]->Width, iw) << c.kind << " image " << i;
      EXPECT_EQ(f->doc.Images[i]->Height, ih);
      EXPECT_EQ(f->doc.Images[i]->Colors, colors);
      EXPECT_EQ(f->doc.Images[i]->Image.Pixel(0, 0), 0x00FFFFFFu);  // transparent paper
    }
    EXPECT_EQ(f->doc.CurrentIndex(), 0);
    EXPECT_FALSE(f->doc.Modified);
    EXPECT_FALSE(f->doc.CanUndo());
  }
  EXPECT_EQ(w.Windows(), int(std::size(cases)));
  // A cursor has the document kind of an icon, as the table shows, so MadeAsCursor is what tells
  // them apart. This window is made after the count above and does not disturb it.
  EXPECT_EQ(w.commands.NewFile("", 16, 16, 1, nkSingleCursor)->doc.MadeAsCursor, true);
}

TEST(NewFile, TheSameDepthGetsTheSamePalette) {
  MainWindow w;
  // The reference palette is copied by value from a 256-colour icon, so it stays valid while
  // further documents are made.
  const LogPalette full = w.commands.NewFile("", 32, 32, 2, nkMultiIcon)->doc.Images[0]->Palette;
  for (int kind : {nkFavicon2, nkFavicon4}) {
    TChildForm* f = w.commands.NewFile("", 16, 16, 1, kind);
    int seen256 = 0;
    for (const auto& img : f->doc.Images) {
      if (img->Colors != 256) continue;
      ++seen256;
      EXPECT_EQ(img->Palette.count, full.count) << "kind " << kind << " image " << img->Width;
      for (int i = 0; i < 256; ++i)
        EXPECT_EQ(img->Palette.Color32(i), full.Color32(i)) << "kind " << kind << " entry " << i;
    }
    // Without this the test would pass when no 256-colour image had been made and the loop
    // compared nothing.
    EXPECT_GT(seen256, 0) << kind;
  }
}

TEST(NewFile, GetNewNameTakesTheFirstFreeNumber) {
  MainWindow w;
  w.commands.NewFile("", 16, 16, 1, nkMultiIcon)->SetCaption("Favicon 1");
  w.commands.NewFile("", 16, 16, 1, nkMultiIcon)->SetCaption("Favicon 3");
  // The small f matters: names are compared with case, so this one does not occupy number 2, and
  // with 1 and 3 taken the answer is 2.
  w.commands.NewFile("", 16, 16, 1, nkMultiIcon)->SetCaption("favicon 2");
  EXPECT_EQ(w.commands.GetNewName("Favicon "), "Favicon 2");
}

TEST(SaveCommands, FailedSaveShowsTheErrorAndKeepsTheDocumentModified) {
  TempDir dir;
  auto dump = RegisterDump({".DMP"});
  MainWindow w;
  ScriptedMessages messages;
  TChildForm* f = w.commands.NewFile("", 16, 16, 4, nkMultiIcon);
  f->PaintBox1MouseDown(Qt::LeftButton, 0, 1, 1);
  f->PaintBox1MouseUp(Qt::LeftButton, 0, 1, 1);
  ASSERT_TRUE(f->doc.Modified);
  // The target's folder is a plain file: no write can succeed, whoever runs the test.
  WriteText(dir.File("plain"), "not a folder");
  const std::string target = dir.File("plain/doc.ico");
  f->SetCaption(QString::fromStdString(target));
  // Whether Save uses the caption or asks for a name, it ends up at the same unwritable path.
  w.commands.ChooseSaveAsFile = [&](TChildForm&) { return target; };
  EXPECT_FALSE(w.commands.Save1Click());
  ASSERT_GE(messages.alerts.size(), 1u);
  EXPECT_FALSE(messages.alerts.back().text.empty());
  const size_t alerts = messages.alerts.size();
  EXPECT_TRUE(f->doc.Modified);
  EXPECT_TRUE(w.host.SaveEnabled());
  EXPECT_TRUE(w.commands.File1Click().Save);

  // Closing asks; Yes tries to save, fails, and the window stays open.
  messages.Answer(mrYes);
  w.commands.Close2Click();
  EXPECT_EQ(w.Windows(), 1);
  EXPECT_GT(messages.alerts.size(), alerts);

  // Cancel keeps it open too; No closes it without writing.
  messages.Answer(mrCancel);
  w.commands.Close2Click();
  EXPECT_EQ(w.Windows(), 1);
  messages.Answer(mrNo);
  w.commands.Close2Click();
  EXPECT_EQ(w.Windows(), 0);
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Save and Save As of an icon, and Save As of a document written by its own kind's writer, ask
// before replacing a file nobody may write; No leaves it as it was.
TEST(SaveCommands, ReadOnlyTargetsAreReplacedOnlyWhenTheUserAgrees) {
  TempDir dir;
  auto dump = RegisterDump({".DMP"});
  MainWindow w;
  ScriptedMessages messages;
  struct Case {
    const char* name;
    bool saveAs;
  } cases[] = {{"as.ico", true}, {"saved.ico", false}, {"doc.dmp", true}};
  for (const Case& c : cases) {
    TChildForm* f = w.commands.NewFile("", 8, 8, 4, nkMultiIcon);
    f->PaintBox1MouseDown(Qt::LeftButton, 0, 2, 2);
    f->PaintBox1MouseUp(Qt::LeftButton, 0, 2, 2);
    const std::string target = dir.File(c.name);
    WriteText(target, "old");
    ::chmod(target.c_str(), 0444);
    if (!c.saveAs) {
      // Plain Save goes to the document's own file, so the document is made to look as if it came
      // from target.
      f->SetCaption(QString::fromStdString(target));
      f->doc.FileName = target;
    }
    w.commands.ChooseSaveAsFile = [&](TChildForm&) { return target; };
    auto save = [&] { return c.saveAs ? w.commands.ToolButton4Click() : w.commands.Save1Click(); };

    messages.questions.clear();
    messages.defaultAnswer = mrYes;
    int readOnlyAsked = 0;
    messages.answers.clear();
    // The questions before the read-only one (Replace existing, the kind's own) get Yes, that
    // one No: each attempt answers one more with Yes until the read-only question comes.
    for (int attempt = 0; attempt < 3 && readOnlyAsked == 0; ++attempt) {
      messages.questions.clear();
      // Attempt 0 queues No, attempt 1 Yes and No, attempt 2 Yes, Yes and No. The loop ends at the
      // attempt whose No meets the read-only question, so any question before it has been refused
      // once too, and that must also stop the save.
      messages.answers.assign(attempt, mrYes);
      messages.answers.push_back(mrNo);
      EXPECT_FALSE(save()) << c.name;
      for (const auto& q : messages.questions)
        if (q.text.find("set to Read Only") != std::string::npos) ++readOnlyAsked;
    }
    EXPECT_EQ(readOnlyAsked, 1) << c.name;
    // An unchanged length of three bytes, the word old, shows that the refused attempts did not
    // write the icon.
    EXPECT_EQ(ReadBytes(target).size(), 3u) << c.name;
    EXPECT_TRUE(f->doc.Modified) << c.name;

    // With the queue empty the default answer Yes meets each question, and the same save now goes
    // through.
    messages.answers.clear();
    EXPECT_TRUE(save()) << c.name;
    EXPECT_GT(ReadBytes(target).size(), 3u) << c.name;
    EXPECT_FALSE(f->doc.Modified) << c.name;
    messages.defaultAnswer = mrNo;
  }
}

TEST(SaveCommands, SaveAsWritesAndClearsModifiedAndSaveAsksForUntitled) {
  TempDir dir;
  auto dump = RegisterDump({".DMP"});
  MainWindow w;
  ScriptedMessages messages;
  TChildForm* f = w.commands.NewFile("", 8, 8, 4, nkMultiIcon);
  f->PaintBox1MouseDown(Qt::LeftButton, 0, 2, 2);
  f->PaintBox1MouseUp(Qt::LeftButton, 0, 2, 2);
  std::string asked;
  // The assignment records that the callback ran and also yields the path it returns.
  w.commands.ChooseSaveAsFile = [&](TChildForm&) { return asked = dir.File("out.ico"); };
  EXPECT_TRUE(w.commands.Save1Click());  // untitled: asks for a name
  EXPECT_EQ(asked, dir.File("out.ico"));
  EXPECT_FALSE(f->doc.Modified);
  EXPECT_EQ(f->Caption().toStdString(), dir.File("out.ico"));
  EXPECT_FALSE(w.commands.File1Click().Save);
  Document back;
  ReadDocumentFile(dir.File("out.ico"), back);
  EXPECT_EQ(back.Images[0]->Image.Pixel(2, 2), 0xFF000000u);
  EXPECT_TRUE(messages.alerts.empty());
  // Close All with nothing modified closes without a question.
  w.commands.CloseAll1Click();
  EXPECT_EQ(w.Windows(), 0);
  EXPECT_TRUE(messages.questions.empty());
  TFileMenuState none = w.commands.File1Click();
  EXPECT_FALSE(none.Save || none.SaveAs || none.Close || none.CloseAll || none.Print);
}

TEST(UndoCommands, UndoRedoUndoAllAndTheUndoSwitch) {
  MainWindow w;
  TChildForm* f = w.commands.NewFile("", 8, 8, 4, nkMultiIcon);
  for (int x : {1, 2, 3}) {
    f->PaintBox1MouseDown(Qt::LeftButton, 0, x, 1);
    f->PaintBox1MouseUp(Qt::LeftButton, 0, x, 1);
  }
  w.commands.Undo2Click();
  EXPECT_EQ(f->doc.Canvas.Pixel(3, 1), 0x00FFFFFFu);
  w.commands.ToolButton6Click();
  EXPECT_EQ(f->doc.Canvas.Pixel(3, 1), 0xFF000000u);
  w.commands.UndoAll1Click();
  EXPECT_EQ(f->doc.Canvas.Pixel(1, 1), 0x00FFFFFFu);
  EXPECT_FALSE(w.host.UndoEnabled());
  EXPECT_TRUE(w.host.RedoEnabled());
  w.commands.UndoOn1Click();  // off: the chain is emptied
  EXPECT_FALSE(w.commands.UndoOnChecked());
  EXPECT_TRUE(f->doc.Undo.Empty());
  EXPECT_FALSE(w.host.UndoEnabled() || w.host.RedoEnabled());
  w.commands.UndoOn1Click();  // on again: the present state is the only step
  EXPECT_EQ(f->doc.Undo.Size(), 1u);
}

TEST(NewFile, DialogCommandsUseTheAnswerAndCancelMakesNothing) {
  MainWindow w;
  std::string asked;
  bool ok = false;
  w.commands.AskNewImage = [&](const std::string& prompt, int& width, int& height, int& depth) {
    asked = prompt;
    // The sizes are filled in on Cancel too, so a NewFromDialog that ignored the result would make
    // a window and fail the test.
    width = 24;
    height = 48;
    depth = 4;
    return ok;
  };
  EXPECT_EQ(w.commands.NewFromDialog(nkAnimation, "frames?"), nullptr);
  EXPECT_EQ(asked, "frames?");
  EXPECT_EQ(w.Windows(), 0);
  ok = true;
  TChildForm* f = w.commands.NewFromDialog(nkAnimation, "");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->doc.DocKind, dkAnimation);
  EXPECT_EQ(f->doc.Canvas.Width(), 24);
  EXPECT_EQ(f->doc.Canvas.Height(), 48);
  EXPECT_EQ(f->doc.DepthIndex, 4);
}

TEST(UndoCommands, HistoryPopUpsStepToTheChosenRow) {
  MainWindow w;
  TChildForm* f = w.commands.NewFile("", 8, 8, 4, nkMultiIcon);
  for (int x : {1, 2, 3}) {
    f->PaintBox1MouseDown(Qt::LeftButton, 0, x, 1);
    f->PaintBox1MouseUp(Qt::LeftButton, 0, x, 1);
  }
  int rowsSeen = 0;
  w.commands.ChooseHistoryRow = [&](int rows) {
    rowsSeen = rows;
    return 1;  // the second-oldest state: the first dot only
  };
  w.commands.ShowHistory(false, true, QPoint(0, 0));
  // Four rows: the blank state and three dots. Row 1 is two undo steps back from the newest state,
  // row 3.
  EXPECT_EQ(rowsSeen, 4);
  EXPECT_EQ(f->doc.Canvas.Pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(f->doc.Canvas.Pixel(2, 1), 0x00FFFFFFu);
  w.commands.ChooseHistoryRow = [&](int rows) {
    rowsSeen = rows;
    return 0;  // the first redo step
  };
  w.commands.ShowHistory(true, true, QPoint(0, 0));
  // The undo above left two steps ahead, the dots at x 2 and 3; row 0 takes the nearer one.
  EXPECT_EQ(rowsSeen, 2);
  EXPECT_EQ(f->doc.Canvas.Pixel(2, 1), 0xFF000000u);
  EXPECT_EQ(f->doc.Canvas.Pixel(3, 1), 0x00FFFFFFu);
  // Undo rows run from oldest to newest, so row r of n is n - 1 - r steps back: 2 for row 0 of 3,
  // 0 for the last. Redo rows start at the next step, so row r is r + 1 steps forward, 3 for row
  // 2.
  EXPECT_EQ(TDocumentCommands::HistorySteps(false, 3, 0), 2);
  EXPECT_EQ(TDocumentCommands::HistorySteps(false, 3, 2), 0);
  EXPECT_EQ(TDocumentCommands::HistorySteps(true, 3, 2), 3);
}
