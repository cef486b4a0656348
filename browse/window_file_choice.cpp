#include "browse/window_file_choice.h"

#include <filesystem>
#include <memory>

#include "browse/browser_settings.h"
#include "browse/selector_dialog.h"
#include "browse/skin_open_dialog.h"
#include "browse/skin_picture_dialog.h"
#include "browse/tree_file_list.h"
#include "common/main_window_services.h"
#include "common/shared_helpers.h"
#include "platform/folders.h"

namespace {

std::function<int(QDialog&)>& Runner() {
  static std::function<int(QDialog&)> runner;
  return runner;
}

int Run(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }

// The skinned dialogs build their window on every call; this routes that window through the
// runner so a script can answer it.
template <class Dialog>
class RunnableSkinnedDialog : public Dialog {
 protected:
  int RunForm(TspOpenDlgForm& form) override { return Run(form); }
};

std::vector<std::string> AskSelector(const WindowFileQuestion& q) {
  TOpenSelectorDialog dialog(q.Parent);
  dialog.setWindowTitle(QString::fromStdString(q.Title));
  dialog.InitialDir = q.InitialDir;
  dialog.Filter = q.SelectorFilter;
  dialog.MultiSelect = q.MultiSelect;
  if (Run(dialog) != QDialog::Accepted) return {};
  // Each file whole (a name may hold "|").
  std::vector<std::string> chosen = dialog.FilesOrTypedName();
  if (!q.MultiSelect && chosen.size() > 1) chosen.resize(1);
  return chosen;
}

std::vector<std::string> AskSkinned(const WindowFileQuestion& q) {
  std::unique_ptr<TspSkinOpenDialog> dialog;
  if (q.PictureDialog)
    dialog = std::make_unique<RunnableSkinnedDialog<TspSkinOpenPictureDialog>>();
  else
    dialog = std::make_unique<RunnableSkinnedDialog<TspSkinOpenDialog>>();
  dialog->Title = QString::fromStdString(q.Title);
  dialog->Filter = QString::fromStdString(q.DialogFilter);
  dialog->InitialDir = q.InitialDir;
  dialog->FileName = q.FileName;
  dialog->MultiSelection = q.MultiSelect;
  if (q.BrowserWindowSize) {
    const std::array<int, 4> window = ReadBrowserWindow({0, 0, 0, 0});
    // A stored size the settings spoil (none, negative, absurd) gives the default window.
    constexpr int kMaxSide = 16384;
    if (window[2] > 0 && window[3] > 0 && window[2] <= kMaxSide && window[3] <= kMaxSide) {
      dialog->DialogWidth = window[2];
      dialog->DialogHeight = window[3];
    }
  }
  MainWindowServices* main = MainWindow();
  int view = main ? main->WinFileView() : dialog->ViewStyle;
  const bool accepted = ExecuteWithMainWindowLook(*dialog, view, q.Parent);
  // The view the user left is the main window's, however the dialog closed.
  if (main) main->SetWinFileView(view);
  if (!accepted) return {};
  std::vector<std::string> chosen;
  for (const std::string& f : dialog->Files)
    if (!f.empty()) chosen.push_back(f);
  if (chosen.empty() && !dialog->FileName.empty()) chosen.push_back(dialog->FileName);
  if (!q.MultiSelect && chosen.size() > 1) chosen.resize(1);
  return chosen;
}

}  // namespace

void SetWindowFileRunner(std::function<int(QDialog&)> runner) { Runner() = std::move(runner); }

namespace {

std::vector<std::string> AskAnyWindow(const WindowFileQuestion& question) {
  MainWindowServices* main = MainWindow();
  // A single file is asked through the main window's own selector when it offers one.
  if (main && !question.MultiSelect)
    if (std::optional<std::string> chosen =
            main->ChooseOpenFile(question.Title, question.SelectorFilter, question.InitialDir))
      return chosen->empty() ? std::vector<std::string>{} : std::vector<std::string>{*chosen};
  if (main && main->UseMFStyle()) return AskSelector(question);
  return AskSkinned(question);
}

}  // namespace

std::vector<std::string> AskWindowFiles(const WindowFileQuestion& question) {
  std::vector<std::string> chosen = AskAnyWindow(question);
  // A typed "../name" is a file of the dialog's folder, listed and shown by its own path.
  for (std::string& file : chosen) file = TidyFilePath(file);
  return chosen;
}
