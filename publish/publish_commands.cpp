#include "publish/publish_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>

#include "commands/print_command.h"
#include "common/message_boxes.h"
#include "platform/binary_file.h"
#include "platform/folders.h"
#include "publish/collection_builder.h"
#include "publish/group_commands.h"
#include "publish/installer_script.h"
#include "publish/layout_form.h"
#include "publish/setup_compile_file.h"
#include "publish/setup_compiler.h"
#include "publish/slide_form.h"
#include "shell/main_form.h"

namespace {

const char kCaption[] = "Create Distribution File";

std::string S(const QString& s) { return s.toUtf8().toStdString(); }

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The script lives with the user's data: the program folder is read-only once installed.
std::string InstallerScriptPath() { return JoinFsPath(DataFolder(), "Marrowfine/Tessarine/Setup.ini"); }

void WriteScript(const std::string& path, const std::vector<std::string>& lines) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  AtomicFileWriter writer(path);
  for (const std::string& line : lines) {
    writer.File().Write(line.data(), line.size());
    writer.File().Write("\r\n", 2);
  }
  writer.Commit();
}

// Writes Setup.ini for the dialog's collection and compiles it from Memo1.
void CreateInstaller(TMainForm& form, const TSlideForm& dialog, const TSlideFormHost& host) {
  const std::string target = !dialog.BuiltPath().empty()
                                 ? dialog.BuiltPath()
                                 : ResolveCollectionTarget(S(dialog.Edit1->text().trimmed()), host.DocumentsFolder);
  const std::filesystem::path targetPath(target);
  TInstallerScriptValues v;
  v.Title = S(dialog.Edit10->text());
  v.Version = S(dialog.Edit13->text());
  v.Notice = S(dialog.Edit11->text());
  v.Folder = S(dialog.Edit2->text());
  v.Group = S(dialog.Edit9->text());
  v.DiskSpanning = dialog.CheckBox2->isChecked();
  v.Uninstaller = dialog.CheckBox1->isChecked();
  v.DesktopIcon = dialog.CheckBox3->isChecked();
  v.ProgramFolder = WithSlash(form.ProgramDir);
  v.LogoColour = S(dialog.ComboBox2->currentText());
  v.BackColour = S(dialog.ComboBox1->currentText());
  v.Logo = S(dialog.Edit12->text().trimmed());
  v.Licence = S(dialog.Edit14->text().trimmed());
  for (int i = 0; i < dialog.Splitlist->Count(); ++i) v.Files.push_back(dialog.Splitlist->GetItemPath(i));
  v.ExeName = targetPath.filename().string();
  std::vector<std::string> lines;
  try {
    lines = InstallerScriptLines(v);
  } catch (const EInstallerScriptError& e) {
    AlertMessage(kCaption, e.what());
    return;
  }
  SetDefaultSetupOutputDir(WithSlash(targetPath.parent_path().string()));
  const std::string script = InstallerScriptPath();
  try {
    WriteScript(script, lines);
    std::vector<uint8_t> bytes = ReadFileBytes(script);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    form.Memo1->setPlainText(text.replace("\r\n", "\n"));
    CompileFile(&form, form.Memo1, script, false, form.ProgramDir);
  } catch (const ESetupCompilerError& e) {
    std::string text = "The installer could not be made:\r" + std::string(e.what());
    if (e.LineNumber > 0) text += "\r(line " + std::to_string(e.LineNumber) + " of " + script + ")";
    AlertMessage(kCaption, text);
  } catch (const std::exception& e) {
    AlertMessage(kCaption, std::string("The installer could not be made:\r") + e.what());
  }
}

}  // namespace

TSlideFormHost SlideFormHostOf(const TMainForm& form) {
  TSlideFormHost host = DefaultSlideFormHost();
  if (!form.ProgramDir.empty()) host.ProgramFolder = form.ProgramDir;
  if (!form.ImageDir.empty()) host.ImageDir = form.ImageDir;
  if (!form.SlideShowDir.empty()) host.SlideShowDir = form.SlideShowDir;
  return host;
}

void InstallPublishCommands(TMainForm& form) {
  InstallPrintCommand(form, MakeLayoutForm);
  InstallGroupCommands(form);
  form.SetCommand("CreateExecutableLibrary1", [&form] {
    TSlideFormHost host = SlideFormHostOf(form);
    TSlideForm dialog(host, &form);
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.CheckBox8->isChecked()) {
      CreateInstaller(form, dialog, host);
    } else {
      AlertMessage(kCaption,
                   "The icons have been successfully compiled and the result has been stored in the file:\r\"" +
                       S(dialog.Edit1->text()) + "\"");
    }
  });
}
