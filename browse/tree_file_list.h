#pragma once
// tspskintreefilelist: the program's list of a folder's contents, as a flat list (normal
// view) or as an indented tree of folders opened from the root (tree view), owner-drawn with
// file-type icons and optional detail columns. The selectors, the directory selector and the
// attachment and conversion lists use it.
//
// Port rules (see also browse/tree_file_entry.h):
// - Entries are TreeFileEntry structs kept in the order of their FormatItem texts (compared
//   without regard to case); the rows of the list widget mirror them one to one.
// - The process's current folder is never changed: names resolve against Directory().
// - Masks compare without regard to case; recursion skips symlink loops.
// - The drives are "/" and the mounted file systems (no pseudo ones); DriveEnabled is keyed
//   by drive root.
// - Dot-files are hidden; the packed date is the DOS date-time of the local mtime.
// - TextCase changes only the shown names; paths keep the real names, so every entry opens.

#include <QListWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "browse/folder_scan.h"
#include "browse/tree_file_entry.h"

class QHeaderView;

enum tspskintreefilelistOrder { flsNormal, flsInverted };
enum TspskinTreeListDetailItem {
  ldsDrives = 1,
  ldsSystemDirectories = 2,
  ldsDirectories = 4,
  ldsFiles = 8,
  ldsNewFile = 16,
  ldsdesktop = 32
};
enum TspskinTreeFileDetailItem { fdsName = 1, fdsSize = 2, fdsDate = 4, fdsTime = 8, fdsAttr = 16 };
enum TspskinTreeSearchModeTypes { smsNormal, smsSubDirectories };

struct TspskinItemInfo {
  int Index = -1;
  std::string Name;
  std::string Path;
  char Kind = 0;
  int IconGroup = 0;
  int Attr = 0;
  int64_t Time = 0;
  int64_t Size = 0;
};

class tspskintreefilelist : public QListWidget {
  Q_OBJECT
 public:
  explicit tspskintreefilelist(QWidget* parent = nullptr);
  ~tspskintreefilelist() override;

  // Published properties.
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& value);
  const std::string& FileMask() const { return fileMask_; }
  void SetFileMask(const std::string& value);
  tspskintreefilelistOrder ListOrder = flsNormal;
  int ListDetails = ldsDrives | ldsSystemDirectories | ldsDirectories | ldsFiles;
  int FileDetails() const { return fileDetails_; }
  void SetFileDetails(int value);
  TspskinTreeTextCase TextCase() const { return textCase_; }
  void SetTextCase(TspskinTreeTextCase value);
  TspskinTreeSearchModeTypes SearchMode = smsNormal;
  bool ShowSystemFiles = false;
  bool TreeView = false;
  QHeaderView* Header = nullptr;
  std::function<void()> OnChange;

  // Public members.
  int TreeLevel = 0;
  int LastError = 0;
  bool AllowDriveChange = true;
  bool FreeNavigation = true;
  bool ShowParentEntries = true;
  bool PlainIcons = false;
  std::string RootFolder;
  std::map<std::string, bool> DriveEnabled;  // drive root -> listed and entered; missing = true
  int FileCount = 0;
  int64_t TotalSize = 0;
  Qt::CursorShape ListCursor = Qt::WaitCursor;

  void Reload();
  int Refresh(const std::string& mask, const std::string& folder);
  void ReadDirectory(const std::string& path);
  void RebuildTree();
  void CollapseFolder();

  std::string FormatItem(char kind, const std::string& name, int iconGroup, int attr, int64_t time, int64_t size,
                         int open, int level) const;
  bool AddItem(char kind, const std::string& name, int iconGroup, int attr, int64_t time, int64_t size, int open,
               int level);
  // Replaces entry index with new fields (its place in the order may change).
  void ReplaceItem(int index, const TreeFileEntry& entry);
  void DeleteItem(int index);
  void ClearItems();
  int ItemCount() const { return static_cast<int>(entries_.size()); }
  const TreeFileEntry* Entry(int index) const;
  // The sort-key texts of all entries, in list order.
  std::vector<std::string> ItemTexts() const;

  char GetItemKind(int index) const;
  char GetTreeKind(int index) const;
  std::string GetItemPath(int index) const;
  std::string GetItemName(int index) const;
  int GetItemIconGroup(int index) const;
  int GetItemAttr(int index) const;
  int64_t GetItemTime(int index) const;
  int64_t GetItemSize(int index) const;
  int GetItemOpen(int index) const;
  int GetItemLevel(int index) const;
  bool FillItemRecord(int index, TspskinItemInfo& info) const;
  bool NextSelected(int& index, TspskinItemInfo& info) const;
  std::vector<std::string> GetDetailTexts(int index) const;
  int GetColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  void UpdateHorizontalExtent();
  int HorizontalExtent() const { return horizontalExtent_; }
  void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);

  // The drives the listing offers; tests replace them.
  std::vector<DriveInfo> Drives;

 protected:
  virtual void Change();

 private:
  bool IsDriveRoot(const std::string& path) const;
  bool DriveAllowed(const std::string& path) const;
  std::string ParentOf(const std::string& folder) const;
  void AddScanned(const ScannedName& s, int group);
  void AddEntries();
  void RenumberInverted();
  void SelectEntryNamed(const std::string& name);
  void InsertSorted(TreeFileEntry entry, int* at);
  QString ShownName(int index) const;

  std::string directory_;
  std::string fileMask_ = "*.*";
  int fileDetails_ = fdsName;
  TspskinTreeTextCase textCase_ = tcLowerCase;
  std::vector<TreeFileEntry> entries_;
  int columnWidths_[5] = {150, 75, 70, 90, 45};
  int horizontalExtent_ = 0;
  int groupNumber_ = 0;
  int updateDepth_ = 0;
};
