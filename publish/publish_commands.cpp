/*
 * Ties the main window to the distribution dialog, the printing and group commands, and the import
 * window for pictures. When the distribution dialog is accepted with CheckBox8 ticked, its fields
 * become script lines, which are written to Setup.ini, read back into Memo1 and compiled from
 * there. Pictures take a separate path: they are loaded into a TBitMapForm and handed over to the
 * document commands. The installed handlers keep a reference to the form and read its folders each
 * time they run, so the form has to outlive them.
 */
#include "publish/publish_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>

#include "commands/document_commands.h"
#include "commands/import_handover.h"
#include "commands/print_command.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"
#include "editor/editor_host.h"
#include "platform/binary_file.h"
#include "platform/folders.h"
#include "publish/bitmap_form.h"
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

// An empty folder stays empty, so a folder that is not set does not turn into the root "/". "/a"
// becomes "/a/", and "/a/" is left alone.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The script lives with the user's data: the program folder is read-only once installed.
std::string InstallerScriptPath() { return JoinFsPath(DataFolder(), "Marrowfine/Tessarine/Setup.ini"); }

// Nothing is raised here when the folder cannot be created, because ec takes that error. An
// exception before Commit leaves the function without committing the new text.
void WriteScript(const std::string& path, const std::vector<std::string>& lines) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  AtomicFileWriter writer(path);
  for (const std::string& line : lines) {
    writer.File().Write(line.data(), line.size());
    // The last line gets its CR LF too. CreateInstaller turns the pairs into single line feeds for
    // the memo.
    writer.File().Write("\r\n", 2);
  }
  writer.Commit();
}

// Writes Setup.ini for the dialog's collection and compiles it from Memo1.
void CreateInstaller(TMainForm& form, const TSlideForm& dialog, const TSlideFormHost& host) {
  // The path the dialog has already built to wins. Only without one is the text of Edit1 resolved
  // against the documents folder.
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
  // The script gets the bare file name, while the folder travels through SetDefaultSetupOutputDir.
  // For "/home/u/Set.exe" that is "Set.exe" here and "/home/u/" there.
  v.ExeName = targetPath.filename().string();
  std::vector<std::string> lines;
  try {
    // Values the script cannot express are refused here, before Setup.ini or the output folder
    // setting is touched.
    lines = InstallerScriptLines(v);
  } catch (const EInstallerScriptError& e) {
    AlertMessage(kCaption, e.what());
    return;
  }
  // This has to come before the compile, because TSetupCompiler::Reset copies the default into its
  // OutputDir. The setting is process-wide and stays in force afterwards.
  SetDefaultSetupOutputDir(WithSlash(targetPath.parent_path().string()));
  const std::string script = InstallerScriptPath();
  // A failed compile takes the installer of an earlier one with it; the user is told, so that
  // nobody hands out a setup.exe that does not hold these files.
  const std::filesystem::path oldInstaller = targetPath.parent_path() / "setup.exe";
  std::error_code ec;
  // Noted before the compile, so that removedNote can tell a file that has gone from one that was
  // never there.
  const bool hadInstaller = std::filesystem::exists(oldInstaller, ec);
  auto removedNote = [&] {
    std::error_code gone;
    return hadInstaller && !std::filesystem::exists(oldInstaller, gone)
               ? "\rThe installer of an earlier compile was removed: " + oldInstaller.string()
               : std::string();
  };
  try {
    WriteScript(script, lines);
    std::vector<uint8_t> bytes = ReadFileBytes(script);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // Each script line becomes one text block, so line N of a compile error is block N - 1 of the
    // memo. The final line feed leaves an empty last block, which the compiler skips as a blank
    // line.
    form.Memo1->setPlainText(text.replace("\r\n", "\n"));
    // With false the lines come from Memo1, and the script path only supplies the folder.
    // CompileFile reports success itself, so only failures are reported here.
    CompileFile(&form, form.Memo1, script, false, form.ProgramDir);
  } catch (const ESetupCompilerError& e) {
    std::string text = "The installer could not be made:\r" + std::string(e.what());
    // A LineNumber of 0 means that the error belongs to no line, as when the user stops the
    // compile.
    if (e.LineNumber > 0) text += "\r(line " + std::to_string(e.LineNumber) + " of " + script + ")";
    AlertMessage(kCaption, text + removedNote());
  } catch (const std::exception& e) {
    AlertMessage(kCaption, std::string("The installer could not be made:\r") + e.what() + removedNote());
  }
}

// commands may be null. AddToMru is then left unset and the rest of the settings are still filled.
TBitMapFormSettings BitMapFormSettingsOf(TMainForm& form, TDocumentCommands* commands) {
  TBitMapFormSettings s;
  s.TempDir = form.TempDir;
  s.SaveImageDir = form.SaveImageDir;
  s.TextureDir = form.TextureDir;
  s.PluginDir = form.PluginDir;
  s.Deffileext = form.Deffileext;
  s.OptPal = form.OptPal;
  s.PaperColor = Host().Tools().PaperColor;
  s.PanelColor = TColor(form.bkColor);
  s.Interlace = form.Interlace;
  s.JPegQuality = form.JPegQuality;
  s.JPegSmoothing = form.JPegSmoothing;
  if (commands)
    s.AddToMru = [commands](const std::string& file) {
      // Erasing first moves a known file to the front instead of listing it twice: b, a, c becomes
      // a, b, c when a is used again.
      std::erase(commands->MRUFileList1, file);
      commands->MRUFileList1.push_front(file);
      if (commands->OnAddToMru) commands->OnAddToMru(file, false);
    };
  return s;
}

// A copy of a file that is removed when the scope ends, whatever happened.
struct TTemporaryCopy {
  std::string Path;
  ~TTemporaryCopy() {
    std::error_code ec;
    // The error_code form is used because a destructor must not throw. An empty Path means that no
    // copy was made.
    if (!Path.empty()) std::filesystem::remove(Path, ec);
  }
};

// The import window's road from the open dispatcher: the file in the window, then the document
// through the hand-over. A bitmap named as an icon is read from a copy in TempDir, which is
// deleted afterwards.
bool ImportPictureFile(TMainForm& form, TDocumentCommands& commands, const std::string& file, bool disguised) {
  // Declared before the window, so it is destroyed after it: the copy stays on disk for as long as
  // the window exists.
  TTemporaryCopy copy;
  std::string source = file;
  if (disguised) {
    std::string folder = form.TempDir.empty() ? std::filesystem::temp_directory_path().string() : form.TempDir;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Path is filled before the copying starts, so a copy_file that throws halfway still has its
    // file removed.
    if (!NumberedFileName(folder, "BMP", copy.Path)) throw Exception("No temporary file could be made in " + folder);
    std::filesystem::copy_file(file, copy.Path, std::filesystem::copy_options::overwrite_existing);
    source = copy.Path;
  }
  TBitMapForm window(&form, &commands, BitMapFormSettingsOf(form, &commands));
  window.LoadSourceFile(source, disguised ? ".BMP" : "");
  TImportFile info;
  // The document gets the name of the original file, since the temporary copy is gone once this
  // function returns.
  info.FileName = file;
  return NewFileFromImport(commands, window, *window.Picture(), info) != nullptr;
}

}  // namespace

void InstallImportWindow(TMainForm& form) {
  // May be null. The window factory is installed even so, but the ImportPicture handler needs the
  // commands object.
  TDocumentCommands* commands = form.findChild<TDocumentCommands*>();
  SetImportWindowFactory([&form, commands](QWidget* owner) -> std::unique_ptr<TImportWindow> {
    // The settings are gathered for each new window, so folders changed in the meantime apply to
    // the next one. Without an owner the main window becomes the parent.
    return std::make_unique<TBitMapForm>(owner ? owner : &form, commands, BitMapFormSettingsOf(form, commands));
  });
  if (commands) {
    commands->ImportPicture = [&form, commands](const std::string& file, const TFileFormat&, bool disguised) {
      return ImportPictureFile(form, *commands, file, disguised);
    };
    QObject::connect(&form, &QObject::destroyed, [] { SetImportWindowFactory(nullptr); });
  }
}

// Starts from the default host and replaces only the folders that the main window has set, so an
// empty one never wipes out a default.
TSlideFormHost SlideFormHostOf(const TMainForm& form) {
  TSlideFormHost host = DefaultSlideFormHost();
  if (!form.ProgramDir.empty()) host.ProgramFolder = form.ProgramDir;
  if (!form.ImageDir.empty()) host.ImageDir = form.ImageDir;
  if (!form.SlideShowDir.empty()) host.SlideShowDir = form.SlideShowDir;
  return host;
}

void InstallPublishCommands(TMainForm& form) {
  InstallImportWindow(form);
  InstallPrintCommand(form, MakeLayoutForm);
  InstallGroupCommands(form);
  form.SetCommand("CreateExecutableLibrary1", [&form] {
    TSlideFormHost host = SlideFormHostOf(form);
    TSlideForm dialog(host, &form);
    if (dialog.exec() != QDialog::Accepted) return;
    // The installer branch shows its own messages, including the one for success, so the plain
    // success text belongs to the other branch alone.
    if (dialog.CheckBox8->isChecked()) {
      CreateInstaller(form, dialog, host);
    } else {
      AlertMessage(kCaption,
                   "The icons have been successfully compiled and the result has been stored in the file:\r\"" +
                       S(dialog.Edit1->text()) + "\"");
    }
  });
}
