#include "commands/file_choosers.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>

#include "browse/selector_dialog.h"
#include "browse/selector_preview.h"
#include "browse/skin_picture_dialog.h"
#include "browse/tree_file_list.h"
#include "commands/skinned_choosers.h"
#include "common/main_window_services.h"
#include "common/shared_helpers.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace {

std::function<int(QDialog&)>& Runner() {
  static std::function<int(QDialog&)> runner;
  return runner;
}

int Run(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }

bool UseSelectors() { return MainWindow() && MainWindow()->UseMFStyle(); }

std::string S(const QString& s) { return s.toStdString(); }

// The extension a mask like "*.ICO" gives a name, "" for masks with wildcards after the dot.
std::string DefaultExtension(const QStringList& masks) {
  for (const QString& m : masks) {
    if (!m.startsWith("*.")) continue;
    QString ext = m.mid(1);
    if (!ext.contains('*') && !ext.contains('?')) return S(ext);
  }
  return {};
}

// The images marked in the Open selector's tiles, then -1s up to the reader's table size;
// nothing when none was marked (the reader then asks or takes them all).
std::vector<int> PickedTiles(const TOpenSelectorDialog& dialog) {
  std::vector<int> picked;
  const TSelectorPreview* preview = dialog.Previewer();
  if (!preview) return picked;
  const size_t count = kImageIndexCount;
  int index = 0, image = -1;
  while (picked.size() < count && preview->NextSelectedImage(index, image)) picked.push_back(image);
  if (!picked.empty()) picked.resize(count, -1);
  return picked;
}

QStringList MasksOf(const QString& field) { return field.split(QRegularExpression("[; ]"), Qt::SkipEmptyParts); }

}  // namespace

std::string SelectorFilterOf(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  std::string out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks = MasksOf(parts[i + 1]);
    if (masks.isEmpty()) continue;
    std::string entry = S(parts[i]) + "|" + S(masks.join(' '));
    std::string ext = DefaultExtension(masks);
    if (!ext.empty()) entry += "|" + ext;
    out += (out.empty() ? "" : ";") + entry;
  }
  return out;
}

QString QtFilterOf(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks;
    for (const QString& m : MasksOf(parts[i + 1])) {
      masks << m;
      if (m != "*.*" && m.toLower() != m) masks << m.toLower();
    }
    if (!masks.isEmpty()) out << parts[i] + " (" + masks.join(' ') + ")";
  }
  return out.join(";;");
}

void SetFileChooserRunner(std::function<int(QDialog&)> runner) { Runner() = std::move(runner); }

std::vector<std::string> ChooseFilesToOpen(const FileChooserRequest& request) {
  std::vector<std::string> chosen;
  if (UseSelectors()) {
    TOpenSelectorDialog dialog(request.Parent);
    dialog.setWindowTitle(QString::fromStdString(request.Title));
    dialog.InitialDir = request.InitialDir;
    dialog.Filter = request.SelectorFilter.empty() ? SelectorFilterOf(request.Filter) : request.SelectorFilter;
    dialog.MultiSelect = request.MultiSelect;
    if (!request.FileName.empty()) dialog.FName->setText(QString::fromStdString(request.FileName));
    if (Run(dialog) != QDialog::Accepted) return chosen;
    if (request.ImageIndices) *request.ImageIndices = PickedTiles(dialog);
    // Each file whole: a name may hold "|". With no file marked the name box's one counts.
    chosen = request.MultiSelect ? dialog.FilesOrTypedName() : dialog.Files;
  } else {
    chosen = ChooseFilesToOpenSkinned(request, Run);
  }
  // A typed "../name" is joined to the dialog's folder; the window, the window list and the
  // recent files show the file's own path, as after Save As.
  for (std::string& file : chosen) file = TidyFilePath(file);
  return chosen;
}

TSaveChoice ChooseFileToSave(const FileChooserRequest& request) {
  TSaveChoice choice;
  if (UseSelectors()) {
    TSaveSelectorDialog dialog(request.Parent);
    dialog.setWindowTitle(QString::fromStdString(request.Title));
    dialog.InitialDir = request.InitialDir;
    dialog.Filter = request.SelectorFilter.empty() ? SelectorFilterOf(request.Filter) : request.SelectorFilter;
    dialog.FName->setText(QString::fromStdString(request.FileName));
    if (Run(dialog) != QDialog::Accepted || dialog.FileName.empty()) return choice;
    // A typed "../name" is joined to the dialog's folder; the window, the window list and the
    // recent files show the file's own path.
    choice.FileName = TidyFilePath(dialog.FileName);
    choice.SaveOptions = dialog.SaveOptions;
    // Without its option strip the selector has no word to give, and the save routines ask
    // their questions as after a plain dialog.
    choice.FromSelector = static_cast<bool>(dialog.ReadSaveOptions);
    choice.ShowSaveOptions = RegIniFile(kSettingsKey).ReadBool("Browser", "ShowSaveOptions", true);
    return choice;
  }
  choice = ChooseFileToSaveSkinned(request, Run);
  if (!choice.FileName.empty()) choice.FileName = TidyFilePath(choice.FileName);
  return choice;
}
