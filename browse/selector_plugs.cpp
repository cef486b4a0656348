// What the selectors plug into their panes: the preview of the clicked file and, in the Save
// selector, the strip of per-format options bound to the name box.

#include <QAction>
#include <QLayout>
#include <QLineEdit>

#include "browse/save_option_strip.h"
#include "browse/selector_dialog.h"
#include "browse/selector_preview.h"
#include "browse/tree_file_list.h"

void TSelectorDialog::PlugPreview() {
  preview_ = new TSelectorPreview(twin_.optionStrip, previewHost_);
  previewHost_->layout()->addWidget(preview_);
  const QColor back = BackColor();
  preview_->BackgroundColor = 0xFF000000u | (static_cast<uint32_t>(back.rgb()) & 0xFFFFFFu);
  if (ActualSize1) {
    preview_->ActualSize = ActualSize1->isChecked();
    connect(ActualSize1, &QAction::toggled, preview_, [this](bool on) {
      if (preview_) preview_->ActualSize = on;
    });
  }
  // A double-clicked tile is the user's choice made: the dialog closes as with OK.
  connect(preview_, &TSelectorPreview::TileAccepted, this, [this] { OkButtonClick(); });
  OnFileClicked = [this](const QString& path) {
    FillNameFromClick(path);
    if (preview_) preview_->ShowFile(path.toStdString());
  };
  OnFileListChange = [this] {
    if (preview_) preview_->FileListChange(CurrentFilePath());
  };
  // The list's own handler keeps running; a file that left the list leaves the preview too.
  std::function<void()> listed = TreeFileList1->OnChange;
  TreeFileList1->OnChange = [this, listed] {
    if (listed) listed();
    if (preview_ && preview_->FName != CurrentFilePath()) preview_->FileListChange(CurrentFilePath());
  };
}

void TSelectorDialog::UnplugPreview() {
  if (!preview_) return;
  OnFileClicked = nullptr;
  OnFileListChange = nullptr;
  delete preview_;
  preview_ = nullptr;
}

std::string TSelectorDialog::CurrentFilePath() const {
  const tspskintreefilelist* list = TreeFileList1;
  const int index = list->currentRow();
  if (index < 0 || index >= list->ItemCount()) return {};
  const char kind = list->TreeView ? list->GetTreeKind(index) : list->GetItemKind(index);
  return kind == 'H' ? list->GetItemPath(index) : std::string();
}

TSaveSelectorDialog::TSaveSelectorDialog(QWidget* parent) : TSelectorDialog(kSaveSelectorTwin, parent) {
  strip_ = new TSaveOptionStrip(optionStripHost_);
  optionStripHost_->layout()->addWidget(strip_);
  strip_->BindNameBox(FName);
  strip_->SetTabColor(BackColor());
  OnFormatExtension = [this](const std::string& extension) {
    if (strip_) strip_->SelectTabForFile("x" + extension);
  };
  OnFileClicked = [this](const QString& path) {
    FillNameFromClick(path);
    if (strip_) strip_->SelectTabForFile(path.toStdString());
    if (preview_) preview_->ShowFile(path.toStdString());
  };
  // BuildResults has joined the name before the word is read, and the word depends on it.
  ReadSaveOptions = [this] { return strip_ ? strip_->Choice(FileName).SaveOptions : 0u; };
}

void TSaveSelectorDialog::UnplugOptionStrip() {
  if (!strip_) return;
  OnFormatExtension = nullptr;
  ReadSaveOptions = nullptr;
  delete strip_;
  strip_ = nullptr;
}
