#pragma once
// TResForm, "Extract Resource List from Executable File": the bitmaps, cursors and icons of a
// 32- or 64-bit executable in a tree with a preview; Extract hands the selected one to the
// caller. The Acquire command creates it, shows it modally and on result 1 reads the choice
// (PreviewKind, SaveSelectedIcon, the preview picture for a bitmap).

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/pe_resources.h"

class MessageService;

class TResForm : public QDialog {
  Q_OBJECT
 public:
  explicit TResForm(QWidget* parent = nullptr);
  ~TResForm() override;

  std::unique_ptr<TExeImage> ExeImage;
  uint32_t ResourceAddress = 0;
  uint32_t ResourceSize = 0;
  // The first choice of an executable was cancelled; the window closed with Cancel.
  bool CancelledAtStart = false;
  int32_t PreviewKind = 0;  // 0 icon, 1 cursor, 2 bitmap
  std::string ChosenFile;
  std::vector<int> ImageIndices = std::vector<int>(101, 0);
  // Where the executable was last chosen from; follows each choice.
  std::string ImageDir;

  // Asks for the executable; an empty name is a cancel. Without it the main window's own
  // Open selector is used when "Enhanced Style" is on, else the Qt file dialog.
  std::function<std::string()> ChooseExecutable;
  // Where errors go; null uses the installed message service.
  MessageService* Messages = nullptr;

  // Reload: asks for an executable and shows its resources. The first choice (fromClick
  // false) closes the window with Cancel when it is cancelled; a later cancel keeps the tree.
  void BitBtn1Click(bool fromClick = true);
  void FormShow();
  void TreeViewChange();
  // Every 10 ms from creation until a Reload click: closes the window once the first choice
  // was cancelled, so only the choice made while opening can close it.
  void Timer1Timer();
  // Writes the selected icon or cursor image as a one-image ICO or CUR file and records its
  // data address and size; false (nothing written) when no such image is selected.
  bool SaveSelectedIcon(const std::string& fileName);
  // The item of the selected node, or null.
  TResourceItem* SelectedItem() const;
  // The picture shown by the preview (the bitmap the caller saves for PreviewKind 2).
  const QImage& Picture() const { return picture_; }

  QPushButton* BitBtn1 = nullptr;  // Reload
  QPushButton* ExtractButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;
  QTreeWidget* TreeView = nullptr;
  QLabel* ImageViewer = nullptr;
  QTimer* Timer1 = nullptr;

  // The filter of the program's own Open selector ("Description|masks" entries at ";").
  static const char* const kSelectorFilter;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowResources();
  void FillTree(TResourceList& list, QTreeWidgetItem* parent);
  std::string AskForExecutable();
  MessageService& Msg() const;
  QImage picture_;
  bool shown_ = false;
};
