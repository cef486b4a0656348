#pragma once
// The file list of the skinned file dialogs: one folder of the file system shown in four view
// styles (large icons, small icons, list, details) over a QFileSystemModel, filtered by a
// mask, with a history of the folders it opened. It stands where the dialogs expect a shell
// list view: it gives the current folder, the selected paths, the mask and the view style.

#include <QFileSystemModel>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <set>
#include <string>
#include <vector>

// A mask list ("*.bmp;*.ico" or "*.bmp *.ico") as name filters that match without regard to
// case, as names on the systems the masks come from do ("*.ico" also takes "A.ICO").
QStringList CaseFreeNameFilters(const QString& masks);

class TspShellListView : public QStackedWidget {
  Q_OBJECT
 public:
  explicit TspShellListView(QWidget* parent = nullptr);

  // Opens a folder (an existing one only) and records it in the history unless it is the
  // last entry already. False when the folder does not exist.
  bool SetFolder(const std::string& folder);
  std::string Folder() const { return folder_; }
  const std::vector<std::string>& History() const { return history_; }
  // Goes back to the folder visited before the current one; nothing with fewer than two.
  void Back();
  // Opens the parent folder.
  void Up();

  void SetMask(const QString& masks);
  const QString& Mask() const { return mask_; }
  void SetFoldersOnly(bool foldersOnly);
  void SetMultiSelection(bool multi);
  // 0 large icons, 1 small icons, 2 list, 3 details.
  void SetViewStyle(int style);
  int ViewStyle() const { return viewStyle_; }

  QAbstractItemView* CurrentView() const;
  QFileSystemModel* Model() const { return model_; }
  // Rows of the current folder as listed now, in the order shown.
  int ItemCount() const;
  QString ItemName(int row) const;
  bool ItemIsFolder(int row) const;
  // Selects (and makes current) the row; -1 clears the selection.
  void SelectItem(int row);
  // The first row whose name equals name, or -1.
  int FindItem(const QString& name) const;
  // The current item's full path (empty without one) and every selected file's path.
  std::string SelectedPath() const;
  std::vector<std::string> SelectedPaths() const;
  // Makes a folder inside the current one; false when it could not be made.
  bool MakeFolder(const QString& name);
  // Runs the event loop until the folder's listing is complete (the model lists in a thread),
  // for at most timeoutMs.
  bool WaitForListing(int timeoutMs = 5000);

 signals:
  void folderChanged(const QString& folder);
  void selectionChanged();
  void itemActivated(const QString& path);  // double click on a file
  void enterPressed();
  void listingDone();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QModelIndex RootIndex() const;
  QModelIndex RowIndex(int row) const;
  QModelIndexList SelectedItems() const;
  void ApplyFilters();
  void Activated(const QModelIndex& index);

  QFileSystemModel* model_;
  QListView* listView_;
  QTreeView* detailView_;
  std::string folder_;
  std::vector<std::string> history_;
  QString mask_ = "*";
  bool foldersOnly_ = false;
  int viewStyle_ = 2;
  bool listing_ = false;
  std::set<std::string> listed_;
};
