#include "commands/skinned_choosers.h"

#include "browse/skin_picture_dialog.h"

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

// A picture dialog whose window runs through the chooser runner, and that remembers whether
// any tile was picked: without a pick the image list still starts with image 0, the same as
// a pick of the first tile alone.
template <class Dialog>
class RunnableDialog : public Dialog {
 public:
  explicit RunnableDialog(const ChooserWindowRunner& run) : run_(run) {
    const SkinnedChooserState& s = State();
    this->ViewStyle = s.ViewStyle;
    this->DialogWidth = s.DialogWidth;
    this->DialogHeight = s.DialogHeight;
    this->PreviewWidth = s.PreviewWidth;
    this->StretchState = s.StretchState;
  }
  ~RunnableDialog() override {
    SkinnedChooserState& s = State();
    s.ViewStyle = this->ViewStyle;
    s.DialogWidth = this->DialogWidth;
    s.DialogHeight = this->DialogHeight;
    s.PreviewWidth = this->PreviewWidth;
    s.StretchState = this->StretchState;
  }
  bool TilePicked() const { return tilePicked_; }

 protected:
  int RunForm(TspOpenDlgForm& form) override { return run_ ? run_(form) : form.exec(); }
  void AfterClose(TspOpenDlgForm& base, bool accepted) override {
    Dialog::AfterClose(base, accepted);
    int index = 0, found = 0;
    tilePicked_ = accepted && static_cast<TspOpenPictureDlgForm&>(base).NextSelectedTile(index, found);
  }

 private:
  ChooserWindowRunner run_;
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
  RunnableDialog<TspSkinOpenPictureDialog> dialog(run);
  Fill(dialog, request);
  dialog.MultiSelection = request.MultiSelect;
  if (request.ImageIndices) request.ImageIndices->clear();
  if (!dialog.Execute(request.Parent)) return {};
  std::vector<std::string> chosen;
  for (const std::string& f : dialog.Files)
    if (!f.empty()) chosen.push_back(f);
  if (request.ImageIndices && dialog.TilePicked())
    request.ImageIndices->assign(dialog.ImageIndices.begin(), dialog.ImageIndices.end());
  return chosen;
}

TSaveChoice ChooseFileToSaveSkinned(const FileChooserRequest& request, const ChooserWindowRunner& run) {
  RunnableDialog<TspSkinSavePictureDialog> dialog(run);
  Fill(dialog, request);
  TSaveChoice choice;
  if (dialog.Execute(request.Parent)) choice.FileName = dialog.FileName;
  return choice;
}
