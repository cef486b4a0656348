#include "commands/skinned_choosers.h"

#include <QWidget>
#include <array>
#include <filesystem>
#include <system_error>

#include "browse/browser_settings.h"
#include "browse/skin_dialog_common.h"
#include "browse/skin_picture_dialog.h"
#include "common/dialog_background.h"
#include "common/main_window_services.h"

namespace {

// What the user last made of the window, kept for the next one in this run of the program.
struct SkinnedChooserState {
  int ViewStyle = 2;
  int DialogWidth = 0;
  int DialogHeight = 0;
  int PreviewWidth = 190;
  bool StretchState = false;
};

SkinnedChooserState& State() {
  static SkinnedChooserState state;
  return state;
}

constexpr int kMaxSide = 16384;

// Where File > Open's dialog stands when the browser's Window setting has no value: at the
// main window's corner, at the size the dialog has now (none yet: its default size).
std::array<int, 4> UnstoredWindow(const QWidget* parent, int width, int height) {
  if (!parent) return {0, 0, width, height};
  const QWidget* w = parent->window();
  return {w->x(), w->y(), width, height};
}

// A picture dialog whose window runs through the chooser runner, and that remembers whether
// any tile was picked: without a pick the image list still starts with image 0, the same as
// a pick of the first tile alone.
template <class Dialog>
class RunnableDialog : public Dialog {
 public:
  RunnableDialog(const ChooserWindowRunner& run, const FileChooserRequest& request) : run_(run), size_(request.Size) {
    const SkinnedChooserState& s = State();
    this->ViewStyle = s.ViewStyle;
    this->DialogWidth = s.DialogWidth;
    this->DialogHeight = s.DialogHeight;
    this->PreviewWidth = s.PreviewWidth;
    this->StretchState = s.StretchState;
    // The view is the main window's setting, so it outlives this run; without a main window
    // (the test tools) the dialog's own from the last call stands in.
    if (MainWindow()) this->ViewStyle = MainWindow()->WinFileView();
    if (size_ != TChooserSize::KeptThisRun) {
      window_ = ReadBrowserWindow(UnstoredWindow(request.Parent, this->DialogWidth, this->DialogHeight));
      // A size the user's settings spoil (none, negative, absurd) gives the default window.
      const bool usable = window_[2] > 0 && window_[3] > 0 && window_[2] <= kMaxSide && window_[3] <= kMaxSide;
      this->DialogWidth = usable ? window_[2] : 0;
      this->DialogHeight = usable ? window_[3] : 0;
    }
    this->SetBkg(BackgroundPictureCopy());
  }
  ~RunnableDialog() override {
    SkinnedChooserState& s = State();
    s.ViewStyle = this->ViewStyle;
    s.DialogWidth = this->DialogWidth;
    s.DialogHeight = this->DialogHeight;
    s.PreviewWidth = this->PreviewWidth;
    s.StretchState = this->StretchState;
    // The window deletes the copy when it loads it; one it never reached must not stay behind.
    std::error_code ec;
    if (IsProgramTempFile(this->bkg())) std::filesystem::remove(this->bkg(), ec);
  }
  bool TilePicked() const { return tilePicked_; }

  bool Run(QWidget* parent) {
    if (!this->Execute(parent)) return false;
    if (MainWindow()) MainWindow()->SetWinFileView(this->ViewStyle);
    if (size_ == TChooserSize::BrowserWindow)
      WriteBrowserWindow({window_[0], window_[1], this->DialogWidth, this->DialogHeight});
    return true;
  }

 protected:
  int RunForm(TspOpenDlgForm& form) override { return run_ ? run_(form) : form.exec(); }
  void AfterClose(TspOpenDlgForm& base, bool accepted) override {
    Dialog::AfterClose(base, accepted);
    int index = 0, found = 0;
    tilePicked_ = accepted && static_cast<TspOpenPictureDlgForm&>(base).NextSelectedTile(index, found);
  }

 private:
  ChooserWindowRunner run_;
  TChooserSize size_;
  std::array<int, 4> window_{};
  bool tilePicked_ = false;
};

template <class Dialog>
void Fill(RunnableDialog<Dialog>& dialog, const FileChooserRequest& request) {
  if (!request.Title.empty()) dialog.Title = QString::fromStdString(request.Title);
  if (!request.Filter.empty()) dialog.Filter = QString::fromStdString(request.Filter);
  dialog.InitialDir = request.InitialDir;
  dialog.FileName = request.FileName;
}

}  // namespace

std::vector<std::string> ChooseFilesToOpenSkinned(const FileChooserRequest& request, const ChooserWindowRunner& run) {
  RunnableDialog<TspSkinOpenPictureDialog> dialog(run, request);
  Fill(dialog, request);
  dialog.MultiSelection = request.MultiSelect;
  if (request.ImageIndices) request.ImageIndices->clear();
  if (!dialog.Run(request.Parent)) return {};
  std::vector<std::string> chosen;
  for (const std::string& f : dialog.Files)
    if (!f.empty()) chosen.push_back(f);
  if (request.ImageIndices && dialog.TilePicked())
    request.ImageIndices->assign(dialog.ImageIndices.begin(), dialog.ImageIndices.end());
  return chosen;
}

TSaveChoice ChooseFileToSaveSkinned(const FileChooserRequest& request, const ChooserWindowRunner& run) {
  RunnableDialog<TspSkinSavePictureDialog> dialog(run, request);
  Fill(dialog, request);
  TSaveChoice choice;
  if (dialog.Run(request.Parent)) choice.FileName = dialog.FileName;
  return choice;
}
