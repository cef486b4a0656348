// File > Save over a file keeps the file as it was in the temporary folder, as the preferences'
// "Save Backup of icon into temp directory" promises; it is on for a new user.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>

#include "browse/pick_icon_form.h"
#include "commands/document_commands.h"
#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct MainWindowWithDefaults {
  MainWindowWithDefaults() {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
    form->DontSaveSettings = true;
    form->TempDir = temp.Path();
    commands = &InstallDocumentCommands(*form);
    commands->ShowPickIcon = [](TPickIconForm& picker) {
      picker.SRCheckBox1->SetChecked(true);
      return 1;
    };
    form->show();
    QApplication::processEvents();
  }
  ~MainWindowWithDefaults() {
    for (QMdiSubWindow* sub : form->MDIArea()->subWindowList())
      if (auto* f = qobject_cast<TChildForm*>(sub->widget())) f->doc.Modified = false;
    form->close();
  }
  TChildForm* Open(const std::string& file) {
    form->OpenImageFile(file, std::vector<int>(101, -1));
    QApplication::processEvents();
    return dynamic_cast<TChildForm*>(form->ActiveDocument());
  }
  std::string BackupOf(const std::string& name) const { return temp.File("Backup of " + name); }

  TempDir temp;
  std::unique_ptr<TMainForm> form;
  TDocumentCommands* commands = nullptr;
};

void Draw(TChildForm& f, TColor32 colour) {
  f.doc.Canvas.SetPixel(3, 4, colour);
  f.doc.StoreCurrentImage();
  f.doc.Modified = true;
}

}  // namespace

TEST(SaveBackup, SaveOverADocumentsOwnFileKeepsTheOldFileInTheTemporaryFolder) {
  struct Case {
    const char* name;
    TDocKind kind;
    bool backupOnSaveAs;  // libraries keep every file they replace
  } cases[] = {
      {"x.ico", dkIcon, false}, {"x.cur", dkIcon, false}, {"x.ani", dkAnimation, false}, {"x.icl", dkLibrary, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ScriptedMessages messages;
    messages.defaultAnswer = mrYes;  // "Replace existing", asked as the save prompt is on
    MainWindowWithDefaults w;
    ASSERT_TRUE(w.form->SaveBackUp) << "backups are on for a new user";

    const std::string file = dir.File(c.name);
    Document made;
    made.DocKind = c.kind;
    made.AddImage(16, 16, 32).Image.Clear(0xFF204060u);
    if (c.kind != dkIcon) made.AddImage(16, 16, 32).Image.Clear(0xFF604020u);
    if (c.kind == dkLibrary)
      for (int i = 0; i < made.ImageCount(); ++i) made.Images.At(i)->Name = "ICON" + std::to_string(i);
    WriteDocumentFile(made, file);
    const std::vector<uint8_t> original = ReadBytes(file);

    TChildForm* f = w.Open(file);
    ASSERT_NE(f, nullptr);
    Draw(*f, 0xFF112233u);
    ASSERT_TRUE(w.commands->Save1Click());
    EXPECT_TRUE(messages.alerts.empty()) << messages.alerts[0].text;
    const std::vector<uint8_t> first = ReadBytes(file);
    EXPECT_NE(first, original);
    ASSERT_TRUE(fs::exists(w.BackupOf(c.name)));
    EXPECT_EQ(ReadBytes(w.BackupOf(c.name)), original);

    // The next save replaces the backup with the file as that save found it.
    Draw(*f, 0xFF445566u);
    ASSERT_TRUE(w.commands->Save1Click());
    EXPECT_EQ(ReadBytes(w.BackupOf(c.name)), first);

    // Save As over another file.
    const std::string other = dir.File(std::string("other") + fs::path(c.name).extension().string());
    WriteText(other, "other file");
    w.commands->ChooseSaveAsFile = [&](TChildForm&) { return other; };
    Draw(*f, 0xFF778899u);
    ASSERT_TRUE(w.commands->ToolButton4Click());
    EXPECT_EQ(fs::exists(w.BackupOf(fs::path(other).filename().string())), c.backupOnSaveAs);

    // Switched off in the preferences: no backup.
    w.form->SaveBackUp = false;
    fs::remove(w.BackupOf(fs::path(other).filename().string()));
    Draw(*f, 0xFF000000u);
    ASSERT_TRUE(w.commands->Save1Click());
    EXPECT_FALSE(fs::exists(w.BackupOf(fs::path(other).filename().string())));
  }
}
