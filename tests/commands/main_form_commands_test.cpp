// The commands installed in the real main window: its open hook, its menu items and its Undo,
// Redo and Save buttons follow the active document.

#include "commands/main_form_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QToolButton>
#include <filesystem>
#include <sstream>

#include "browse/save_option_strip.h"
#include "browse/selector_dialog.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/formats_bridge.h"
#include "common/jpg_form.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/app_entry.h"
#include "shell/handover.h"
#include "shell/instance.h"
#include "shell/main_form.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A main window with the document commands, shown and settled; it saves no settings. The
// test deletes the window.
struct ShownMainWindow {
  TMainForm* form = new TMainForm({"tessarine"});
  TDocumentCommands& commands = Install(*form);
  explicit ShownMainWindow(QSize size = QSize()) {
    if (size.isValid()) form->resize(size);
    form->show();
    QApplication::processEvents();
  }
  static TDocumentCommands& Install(TMainForm& form) {
    form.DontSaveSettings = true;
    return InstallDocumentCommands(form);
  }
};

// a.ico, b.ico and c.ico in `dir`, one 16 x 16 image each, for File > Open to choose.
QStringList ThreeIcons(const TempDir& dir) {
  QStringList files;
  for (const char* name : {"a.ico", "b.ico", "c.ico"}) {
    Document made;
    made.AddImage(16, 16, 32);
    WriteDocumentFile(made, dir.File(name));
    files << QString::fromStdString(dir.File(name));
  }
  return files;
}

}  // namespace

TEST(MainFormCommands, OpenDrawUndoSaveThroughTheMainWindow) {
  TempDir dir;
  ScriptedMessages messages;
  ShownMainWindow main(QSize(1000, 760));
  TMainForm* form = main.form;
  TDocumentCommands& commands = main.commands;

  const std::string file = dir.File("road.ico");
  Document made;
  made.AddImage(16, 16, 32);
  WriteDocumentFile(made, file);

  form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  ASSERT_EQ(form->MDIChildCount(), 1);
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->DocumentCaption().toStdString(), file);
  EXPECT_FALSE(form->ToolButton(5)->isEnabled());

  // The paint brush's variant menu on its tool-list arrow.
  QToolButton* arrow = nullptr;
  for (QToolButton* b : form->ToolListButtons)
    if (b->objectName() == "SpeedButton7") arrow = b;
  ASSERT_TRUE(arrow && arrow->menu());
  for (QAction* a : arrow->menu()->actions())
    if (a->text() == "Pencil") a->trigger();
  EXPECT_EQ(form->ToolBoxButtons["DrawingTool"]->property("Tag").toInt(), int(bvPencil));
  EXPECT_EQ(child->ToolVariant, int(bvPencil));
  form->LineWidth = 1;
  child->SetMagnification(1);
  child->PaintBox1MouseDown(Qt::LeftButton, 0, 2, 2);
  child->PaintBox1MouseMove(Qt::NoModifier, 9, 2);
  child->PaintBox1MouseUp(Qt::LeftButton, 0, 9, 2);
  EXPECT_EQ(child->doc.Canvas.Pixel(5, 2), 0xFF000000u);
  EXPECT_TRUE(form->ToolButton(5)->isEnabled());
  EXPECT_TRUE(form->ToolButton(3)->isEnabled());
  EXPECT_TRUE(child->DocumentModified());

  form->RunCommand("Undo2");
  EXPECT_EQ(child->doc.Canvas.Pixel(5, 2), 0x00FFFFFFu & form->PaperColor);
  EXPECT_FALSE(form->ToolButton(5)->isEnabled());
  EXPECT_TRUE(form->ToolButton(6)->isEnabled());
  form->RunCommand("Redo1");
  EXPECT_EQ(child->doc.Canvas.Pixel(5, 2), 0xFF000000u);

  messages.Answer(mrYes);  // "Replace existing" when the save prompt is on
  form->RunCommand("Save1");
  EXPECT_FALSE(child->DocumentModified());
  EXPECT_TRUE(messages.alerts.empty());

  // The eraser from the tool box.
  form->ToolBoxButtons["EraseTool"]->setChecked(true);
  child->PaintBox1MouseDown(Qt::LeftButton, 0, 5, 2);
  child->PaintBox1MouseUp(Qt::LeftButton, 0, 5, 2);
  EXPECT_EQ(AlphaOf(child->doc.Canvas.Pixel(5, 2)), 0);

  // New from the menu makes a second window.
  commands.AskNewImage = [](const std::string&, int& w, int& h, int& d) {
    w = h = 24;
    d = 4;
    return true;
  };
  form->RunCommand("NewIcon1");
  QApplication::processEvents();
  EXPECT_EQ(form->MDIChildCount(), 2);
  (void)commands;
  for (QMdiSubWindow* sub : form->MDIArea()->subWindowList())
    if (auto* f = qobject_cast<TChildForm*>(sub->widget())) f->doc.Modified = false;
  // Close the documents first: the main window's own handlers must not see document windows
  // while it is being torn down.
  form->MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
  delete form;
  QApplication::processEvents();
}

TEST(MainFormCommands, MainWindowGoesAwayWithDocumentsStillOpen) {
  // The program ending (or a test) destroys the main window while document windows are open;
  // their going must not call back into the half-destroyed main window.
  TempDir dir;
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->show();
  const std::string file = dir.File("open.ico");
  Document made;
  made.AddImage(16, 16, 32);
  WriteDocumentFile(made, file);
  form->OpenImageFile(file, std::vector<int>(901, -1));
  form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  ASSERT_EQ(form->MDIChildCount(), 2);
  delete form;
  QApplication::processEvents();
  SUCCEED();
}

TEST(MainFormCommands, CanvasMenuSettingsReachTheMainWindowAndBack) {
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->AutoResize = true;
  form->bkColor = 0x0000FF;  // red, as a device colour
  ToolBoxState& tools = Host().Tools();
  EXPECT_TRUE(tools.AutoResize);
  EXPECT_EQ(tools.BkColor, 0xFFFF0000u);

  // The canvas menu changes them: the main window keeps the new values for saving.
  tools.AutoResize = false;
  tools.BkColor = 0xFF00FF00u;
  Host().Tools();
  EXPECT_FALSE(form->AutoResize);
  EXPECT_EQ(form->bkColor, 0x00FF00);
  delete form;
}

TEST(MainFormCommands, ARelativeNameOnTheCommandLineKeepsTheStartingFolder) {
  TempDir dir;
  TempDir elsewhere;
  ScriptedMessages messages;
  Document made;
  for (int size : {16, 24, 32}) made.AddImage(size, size, 32);
  WriteDocumentFile(made, dir.File("multi.ico"));
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  auto* form = new TMainForm({"tessarine", "multi.ico"});
  // Dialogs move the process's folder about before the files are opened.
  fs::current_path(elsewhere.Path());
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->show();
  form->FormActivate();
  QApplication::processEvents();
  fs::current_path(before);
  ASSERT_EQ(form->MDIChildCount(), 1) << (messages.alerts.empty() ? "" : messages.alerts.front().text);
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->DocumentCaption().toStdString(), dir.File("multi.ico"));
  EXPECT_EQ(child->doc.FileName, dir.File("multi.ico"));
  delete form;
  QApplication::processEvents();
}

// "module,N" on the command line opens icon group N of the module and no other; the groups and
// their entries as pefile lists them.
TEST(MainFormCommands, AnIconNumberOnTheCommandLineOpensThatGroupAlone) {
  REQUIRE_MODULE_TOOLS();
  const std::string dll = BuiltTestModules().dll64;
  std::string listing;
  ASSERT_EQ(
      RunCommand(std::string(kPython) + " " TESS_SOURCE_DIR "/tests/formats/dump_pe_icons.py '" + dll + "'", &listing),
      0);
  std::vector<std::vector<QSize>> groups;
  std::istringstream lines(listing);
  for (std::string kind; lines >> kind;) {
    std::string rest;
    std::getline(lines, rest);
    std::istringstream fields(rest);
    int w = 0, h = 0;
    if (kind == "G") groups.emplace_back();
    if (kind == "E" && fields >> w >> h && !groups.empty()) groups.back().push_back(QSize(w ? w : 256, h ? h : 256));
  }
  ASSERT_GE(groups.size(), 3u);

  ScriptedMessages messages;
  for (size_t n = 0; n < groups.size(); ++n) {
    SCOPED_TRACE(n);
    auto* form = new TMainForm({"tessarine", dll + "," + std::to_string(n)});
    form->DontSaveSettings = true;
    InstallDocumentCommands(*form);
    form->show();
    form->FormActivate();
    QApplication::processEvents();
    ASSERT_EQ(form->MDIChildCount(), 1) << (messages.alerts.empty() ? "" : messages.alerts.front().text);
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    ASSERT_NE(child, nullptr);
    std::vector<QSize> sizes;
    for (const auto& img : child->doc.Images) sizes.push_back(QSize(img->Image.Width(), img->Image.Height()));
    EXPECT_EQ(sizes, groups[n]);
    delete form;
    QApplication::processEvents();
  }
  EXPECT_TRUE(messages.alerts.empty());
}

TEST(MainFormCommands, ADamagedIconHandedToTheRunningCopyIsReportedAsFileOpenReportsIt) {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/tessarine";
  if (!fs::exists(program)) GTEST_SKIP() << "editor not built: " << program;
  TempDir dir;
  TempDir runtime;
  fs::permissions(runtime.Path(), fs::perms::owner_all);
  // One image whose bytes lie past the end of the file.
  WriteBytes(dir.File("damaged.ico"), {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 0xE8, 3, 0, 0});
  ScriptedMessages messages;
  ShownMainWindow main;
  TMainForm* form = main.form;
  TDocumentCommands& commands = main.commands;

  commands.ChooseFilesToOpen = [&] { return QStringList{QString::fromStdString(dir.File("damaged.ico"))}; };
  commands.ToolButton2Click();
  ASSERT_EQ(messages.alerts.size(), 1u);
  const ScriptedMessages::Shown byOpen = messages.alerts.front();
  messages.alerts.clear();

  // The running copy is this process; the later start is the program, named relatively.
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = oldRuntime ? oldRuntime : "";
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen());
    bool shown = false;
    server.SetHandler([&](const HandOverRequest& r) {
      ReceiveHandOver(*form, r);
      if (r.kind == HandOverRequest::Kind::Show) shown = true;
    });
    QProcess second;
    second.setWorkingDirectory(QString::fromStdString(dir.Path()));
    second.start(QString::fromStdString(program.string()), {"damaged.ico"});
    ASSERT_TRUE(second.waitForStarted(kTestPatienceMs));
    EXPECT_TRUE(WaitForEvents([&] { return second.state() == QProcess::NotRunning && shown; }));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  }
  if (oldRuntime)
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts.front().caption, byOpen.caption);
  EXPECT_EQ(messages.alerts.front().text, byOpen.text);
  EXPECT_EQ(form->MDIChildCount(), 0);
  delete form;
  QApplication::processEvents();
}

TEST(MainFormCommands, TheSaveSelectorsJpegPreviewShowsTheActiveDocument) {
  TempDir dir;
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  form->UseMFStyle = true;
  InstallDocumentCommands(*form);
  form->show();
  QApplication::processEvents();
  Document made;
  tMultiRec& image = made.AddImage(32, 32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) image.Image.SetPixel(x, y, MakeColor32(uint8_t(x * 8), uint8_t(y * 8), 128));
  WriteDocumentFile(made, dir.File("shown.ico"));
  form->OpenImageFile(dir.File("shown.ico"), std::vector<int>(901, -1));
  QApplication::processEvents();
  ASSERT_EQ(form->MDIChildCount(), 1);

  QSize shown;
  QString size;
  SetFileChooserRunner([&](QDialog& d) {
    auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
    if (!save || !save->OptionStrip()) return int(QDialog::Rejected);
    save->show();
    std::unique_ptr<Tjpgform> preview = save->OptionStrip()->PrepareJpegPreview();
    shown = preview->Picture().size();
    if (preview->Label1->isVisibleTo(preview.get())) size = preview->Label1->text();
    return int(QDialog::Rejected);
  });
  ChooseFileToSave(
      {.Parent = form, .Title = "Save Icon", .Filter = "JPG|*.JPG", .InitialDir = dir.Path(), .FileName = "shown.jpg"});
  SetFileChooserRunner(nullptr);
  EXPECT_EQ(shown, QSize(32, 32));
  EXPECT_TRUE(size.startsWith("File size: ")) << size.toStdString();
  for (DocumentWindow* d : form->DocumentWindows())
    if (auto* child = dynamic_cast<TChildForm*>(d)) child->doc.Modified = false;
  delete form;
  QApplication::processEvents();
  RegIniFile(kSettingsKey).EraseSection("Browser");
}

// Files opened together through File > Open have the menus brought in step once, after the last
// window is built; a file from the recent list has them brought in step once more.
TEST(MainFormCommands, FilesOpenedTogetherRefreshTheMenusOnce) {
  TempDir dir;
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  TDocumentCommands& commands = InstallDocumentCommands(*form);
  form->SetCommand("Paste1", [] {});
  form->show();
  QApplication::processEvents();
  int refreshes = 0;  // every refresh asks the clipboard once while a paste command is in
  form->ClipboardHasBitmap = [&] {
    ++refreshes;
    return false;
  };

  const QStringList files = ThreeIcons(dir);
  commands.ChooseFilesToOpen = [&] { return files; };
  commands.ToolButton2Click();
  EXPECT_EQ(form->MDIChildCount(), 3);
  EXPECT_EQ(refreshes, 1);
  // The menus follow the last window opened.
  EXPECT_TRUE(form->MenuItem("SaveAs1")->isEnabled());
  // One more from the recent list: one more refresh.
  commands.MRUFileList1MRUItemClick(dir.File("a.ico"));
  EXPECT_EQ(form->MDIChildCount(), 4);
  EXPECT_EQ(refreshes, 2);
  // A new picture too; each window brought the main window in step once, as it became the
  // active one.
  TChildForm* made = commands.NewFile("", 32, 32, 2, nkSingleIcon);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(form->ActiveDocument(), made);
  for (DocumentWindow* d : form->DocumentWindows())
    EXPECT_EQ(dynamic_cast<TChildForm*>(d)->ActivationCount(), 1u) << d->DocumentCaption().toStdString();
  EXPECT_TRUE(messages.alerts.empty());
  for (DocumentWindow* d : form->DocumentWindows()) d->SetCloseAnswered(true);
  delete form;
}

// A document window's system menu claims no keys (its Close would take Ctrl+W from Image >
// Skew/Shear), for windows opened together and for one opened later; the option bands show
// once a document is open.
TEST(MainFormCommands, DocumentWindowsSystemMenusClaimNoKeys) {
  TempDir dir;
  ScriptedMessages messages;
  ShownMainWindow main;
  TMainForm* form = main.form;
  TDocumentCommands& commands = main.commands;
  const QStringList files = ThreeIcons(dir);
  auto keysClaimed = [&] {
    int claimed = 0, actions = 0;
    for (QMdiSubWindow* sub : form->MDIArea()->subWindowList())
      for (QAction* a : sub->systemMenu()->actions()) {
        ++actions;
        claimed += a->shortcuts().isEmpty() ? 0 : 1;
      }
    EXPECT_GT(actions, 0);
    return claimed;
  };
  commands.ChooseFilesToOpen = [&] { return files.mid(0, 2); };
  commands.ToolButton2Click();
  ASSERT_TRUE(WaitForEvents([&] { return keysClaimed() == 0; }));
  EXPECT_FALSE(form->EPanel4->isHidden());
  commands.ChooseFilesToOpen = [&] { return files.mid(2); };
  commands.ToolButton2Click();
  EXPECT_EQ(form->MDIChildCount(), 3);
  ASSERT_TRUE(WaitForEvents([&] { return keysClaimed() == 0; }));
  EXPECT_TRUE(messages.alerts.empty());
  for (DocumentWindow* d : form->DocumentWindows()) d->SetCloseAnswered(true);
  delete form;
}
