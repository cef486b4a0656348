/*
 * Lists folders and files as one flat folder or as a tree, holding the data in entries_, ordered
 * by entry text, and the shown names in the widget's rows at the same indexes. ReadDirectory
 * settles the folder and AddEntries scans it; AddItem and InsertSorted then place each find by its
 * text. In tree view SetDirectory adds a folder's contents to the rows present, CollapseFolder
 * removes them, and RebuildTree opens the path again step by step. These steps share directory_,
 * TreeLevel and groupNumber_, so their order matters. Painting comes back through the delegate to
 * DrawItem.
 */
#include "browse/tree_file_list.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>
#include <set>

#include "browse/zicon.h"
#include "common/shared_helpers.h"

namespace {

// With the closing slash a prefix test stops at whole names: "/usr/lib/" is no prefix of
// "/usr/lib64/".
std::string WithSlash(const std::string& path) { return (!path.empty() && path.back() == '/') ? path : path + "/"; }

// "/usr/lib/" gives "lib". The root gives an empty text, which ReadDirectory tests before it looks
// at the first character.
std::string LastComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool IsFolderOrFile(char kind) { return kind == 'G' || kind == 'H'; }

// Hands the painting of every row to the list's own DrawItem.
class TreeFileListDelegate : public QStyledItemDelegate {
 public:
  explicit TreeFileListDelegate(tspskintreefilelist* list) : QStyledItemDelegate(list), list_(list) {}
  // DrawItem paints only the icon, the texts and the column lines, so the background and the pen
  // for the selection state are set here. Save and restore keep that pen from reaching the next
  // row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    list_->DrawItem(*painter, index.row(), option.rect, selected);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // 25 is the distance from the row's left edge to the text in DrawItem, and 18 leaves room for
    // the 16-pixel icon.
    return QSize(size.width() + 25, std::max(size.height(), 18));
  }

 private:
  tspskintreefilelist* list_;
};

// Groups the rows' rebuild of one listing into one repaint.
class UpdateBracket {
 public:
  // Remembers the former state, so brackets can nest: ReadDirectory inside SetDirectory leaves
  // updates off, and only the outermost bracket turns them on again.
  explicit UpdateBracket(QWidget* w) : w_(w), was_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
  ~UpdateBracket() { w_->setUpdatesEnabled(was_); }

 private:
  QWidget* w_;
  bool was_;
};

}  // namespace

tspskintreefilelist::tspskintreefilelist(QWidget* parent) : QListWidget(parent) {
  std::error_code ec;
  std::string current = std::filesystem::current_path(ec).string();
  // The current folder can be gone or unreadable, and current_path then gives an empty path.
  directory_ = current.empty() ? std::string("/") : current;
  RootFolder = directory_;
  Drives = MountedDrives();
  resize(121, 97);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // In this mode the scroll bar counts rows and not pixels, which the code that sets it to a row
  // index relies on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setItemDelegate(new TreeFileListDelegate(this));
}

tspskintreefilelist::~tspskintreefilelist() = default;

// ---- entries -------------------------------------------------------------------------------

std::string tspskintreefilelist::FormatItem(char kind, const std::string& name, int iconGroup, int attr, int64_t time,
                                            int64_t size, int open, int level) const {
  // The text depends on TreeView and groupNumber_ as they are now, so the same fields give another
  // text once either has changed.
  return ::FormatItem(kind, name, iconGroup, attr, time, size, open, level, TreeView, groupNumber_);
}

// A file that matches two mask tokens arrives twice with identical texts, and the second is
// dropped with -1 in at. The entry goes into entries_ before the row gets its text, because
// ShownName reads it back by row.
void tspskintreefilelist::InsertSorted(TreeFileEntry entry, int* at) {
  auto pos = std::lower_bound(entries_.begin(), entries_.end(), entry.Text,
                              [](const TreeFileEntry& e, const std::string& t) { return ItemTextLess(e.Text, t); });
  if (pos != entries_.end() && pos->Text == entry.Text) {
    if (at) *at = -1;  // the same entry twice is listed once
    return;
  }
  int row = static_cast<int>(pos - entries_.begin());
  entries_.insert(pos, std::move(entry));
  auto* item = new QListWidgetItem();
  insertItem(row, item);
  item->setText(ShownName(row));
  if (at) *at = row;
}

bool tspskintreefilelist::AddItem(char kind, const std::string& name, int iconGroup, int attr, int64_t time,
                                  int64_t size, int open, int level) {
  TreeFileEntry e{kind, name, iconGroup, attr, time, size, open, level, {}};
  e.Text = FormatItem(kind, name, iconGroup, attr, time, size, open, level);
  int at = -1;
  InsertSorted(std::move(e), &at);
  // Only rows really inserted count, and drives, the desktop and the navigation entries stay out
  // of the totals.
  if (at >= 0 && IsFolderOrFile(kind)) {
    ++FileCount;
    TotalSize += size;
  }
  return true;
}

// A changed field changes the sort text, so the entry is taken out and inserted anew, possibly at
// another row; the caller's index may then mean a different entry. Pass a copy: DeleteItem erases
// the old element before entry is read. The totals stay as they are, since this does not go
// through AddItem.
void tspskintreefilelist::ReplaceItem(int index, const TreeFileEntry& entry) {
  if (index < 0 || index >= ItemCount()) return;
  bool wasSelected = item(index)->isSelected();
  bool wasCurrent = currentRow() == index;
  DeleteItem(index);
  TreeFileEntry e = entry;
  e.Text = FormatItem(e.Kind, e.Name, e.IconGroup, e.Attr, e.Time, e.Size, e.Open, e.Level);
  int at = -1;
  InsertSorted(std::move(e), &at);
  if (at < 0) return;
  // NoUpdate moves the current row alone; whether it is selected is restored separately below.
  if (wasCurrent) setCurrentRow(at, QItemSelectionModel::NoUpdate);
  item(at)->setSelected(wasSelected);
}

void tspskintreefilelist::DeleteItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  entries_.erase(entries_.begin() + index);
  // takeItem hands the row's ownership to the caller, so it has to be deleted here.
  delete takeItem(index);
}

void tspskintreefilelist::ClearItems() {
  entries_.clear();
  clear();
}

// The pointer lasts only until the next insertion or deletion in entries_. Null for an index out
// of range lets the readers below return their defaults.
const TreeFileEntry* tspskintreefilelist::Entry(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return &entries_[index];
}

std::vector<std::string> tspskintreefilelist::ItemTexts() const {
  std::vector<std::string> texts;
  for (const TreeFileEntry& e : entries_) texts.push_back(e.Text);
  return texts;
}

QString tspskintreefilelist::ShownName(int index) const {
  const TreeFileEntry* e = Entry(index);
  if (!e) return {};
  std::string name = GetItemName(index);
  // Only names from the file system follow the text case; drive roots and the navigation tokens
  // are shown as stored.
  if (IsFolderOrFile(e->Kind)) name = ApplyTextCase(name, textCase_);
  return QString::fromStdString(name);
}

// ---- readers -------------------------------------------------------------------------------

char tspskintreefilelist::GetItemKind(int index) const {
  const TreeFileEntry* e = Entry(index);
  // This letter differs from the Kind field in tree view, where FormatItem writes 'G' for files
  // too. GetTreeKind tells them apart.
  return e ? e->Text[0] : 0;
}

// Reads the marker at the deepest level of the path. Outside tree view the answer is 'D' for any
// entry, so callers ask for it only when TreeView is set.
char tspskintreefilelist::GetTreeKind(int index) const {
  const TreeFileEntry* e = Entry(index);
  if (!e) return 0;
  char kind = 'D';
  ItemTextPath(e->Text, TreeView, &kind);
  return kind;
}

std::string tspskintreefilelist::GetItemPath(int index) const {
  const TreeFileEntry* e = Entry(index);
  if (!e) return {};
  // The struct holds the real path; the text would do too, but names may hold anything.
  std::string path = e->Name;
  // The tree stores folders with a closing slash for sorting; it is removed here so that both
  // views give the same path. The root keeps its slash.
  if (TreeView && e->Kind == 'G' && path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string tspskintreefilelist::GetItemName(int index) const {
  const TreeFileEntry* e = Entry(index);
  if (!e) return {};
  std::string path = GetItemPath(index);
  return IsFolderOrFile(e->Kind) ? LastComponent(path) : path;
}

int tspskintreefilelist::GetItemIconGroup(int index) const {
  const TreeFileEntry* e = Entry(index);
  return e ? e->IconGroup : 0;
}
int tspskintreefilelist::GetItemAttr(int index) const {
  const TreeFileEntry* e = Entry(index);
  return e ? e->Attr : 0;
}
int64_t tspskintreefilelist::GetItemTime(int index) const {
  const TreeFileEntry* e = Entry(index);
  return e ? e->Time : 0;
}
int64_t tspskintreefilelist::GetItemSize(int index) const {
  const TreeFileEntry* e = Entry(index);
  return e ? e->Size : 0;
}
int tspskintreefilelist::GetItemOpen(int index) const {
  const TreeFileEntry* e = Entry(index);
  return e ? e->Open : 0;
}
int tspskintreefilelist::GetItemLevel(int index) const {
  const TreeFileEntry* e = Entry(index);
  return e ? e->Level : 0;
}

// When there is no such entry only Index is written, and the other fields of info keep what they
// held.
bool tspskintreefilelist::FillItemRecord(int index, TspskinItemInfo& info) const {
  const TreeFileEntry* e = Entry(index);
  if (!e) {
    info.Index = -1;
    return false;
  }
  info.Index = index;
  info.Kind = TreeView ? GetTreeKind(index) : e->Text[0];
  info.Time = e->Time;
  info.Attr = e->Attr;
  info.IconGroup = e->IconGroup;
  info.Size = e->Size;
  info.Name = GetItemName(index);
  // Folder and file entries carry their full path, also those a recursive search found in a
  // sub-folder, so the path never depends on where the list stands.
  info.Path = IsFolderOrFile(e->Kind) ? GetItemPath(index) : info.Name;
  return true;
}

// Call it repeatedly with the same index variable, starting at 0 or below. It is left one past the
// row found: with rows 2 and 5 selected it becomes 3, then 6, and the next call returns false with
// info.Index at -1. Selected drives and navigation entries are passed over.
bool tspskintreefilelist::NextSelected(int& index, TspskinItemInfo& info) const {
  info.Index = -1;
  if (index < 0) index = 0;
  while (index < ItemCount()) {
    int i = index++;
    if (!item(i)->isSelected() || !IsFolderOrFile(entries_[i].Kind)) continue;
    if (FillItemRecord(i, info)) return true;
  }
  return false;
}

std::vector<std::string> tspskintreefilelist::GetDetailTexts(int index) const {
  // Five texts come back even without an entry, in the column order of columnWidths_, so a caller
  // may index them unchecked.
  std::vector<std::string> texts(5);
  const TreeFileEntry* e = Entry(index);
  if (!e) return texts;
  texts[0] = ShownName(index).toStdString();
  texts[1] = FormatThousands(e->Size);
  DosDateTimeTexts(e->Time, texts[2], texts[3]);
  texts[4] = AttributeLetters(e->Attr);
  return texts;
}

int tspskintreefilelist::GetColumnWidth(int column) const {
  return (column >= 0 && column < 5) ? columnWidths_[column] : 0;
}

void tspskintreefilelist::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= 5) return;
  width = std::max(width, 0);
  // The name column keeps at least 30 pixels, while the others may shrink to nothing.
  if (column == 0) width = std::max(width, 30);
  columnWidths_[column] = width;
  UpdateHorizontalExtent();
}

void tspskintreefilelist::UpdateHorizontalExtent() {
  int extent = 0;
  if (fileDetails_ == fdsName) {
    QFontMetrics metrics(font());
    for (int i = 0; i < ItemCount(); ++i) {
      extent = metrics.horizontalAdvance(ShownName(i)) + 20;
      if (extent > viewport()->width()) break;
    }
  } else {
    // The flags stand in column order, so c selects a flag and its width together. DrawItem has
    // the same table, and the two must agree.
    const int bits[5] = {fdsName, fdsSize, fdsDate, fdsTime, fdsAttr};
    for (int c = 0; c < 5; ++c)
      if (fileDetails_ & bits[c]) extent += columnWidths_[c];
  }
  horizontalExtent_ = extent;
}

// ---- properties ----------------------------------------------------------------------------

void tspskintreefilelist::SetFileMask(const std::string& value) {
  if (value == fileMask_) return;
  fileMask_ = value;
  if (TreeView)
    RebuildTree();
  else
    Reload();
}

// A row's text is fixed when it is inserted, so another case takes a new listing.
void tspskintreefilelist::SetTextCase(TspskinTreeTextCase value) {
  textCase_ = value;
  if (TreeView)
    RebuildTree();
  else
    Reload();
}

void tspskintreefilelist::SetFileDetails(int value) {
  if (value == fileDetails_) return;
  fileDetails_ = value;
  UpdateHorizontalExtent();
  // Details are read from the entries while painting, so a repaint is enough here.
  viewport()->update();
}

// ---- navigation ----------------------------------------------------------------------------

bool tspskintreefilelist::IsDriveRoot(const std::string& path) const {
  if (path == "/") return true;
  for (const DriveInfo& d : Drives)
    if (d.root == path) return true;
  return false;
}

// A drive without an entry in the map counts as allowed; only an explicit false shuts it out.
bool tspskintreefilelist::DriveAllowed(const std::string& path) const {
  auto it = DriveEnabled.find(DriveRootOf(path, Drives));
  return it == DriveEnabled.end() || it->second;
}

std::string tspskintreefilelist::ParentOf(const std::string& folder) const {
  std::string parent = ExtractFolder(folder);
  // With "/" as the last resort, climbing by ParentOf ends at a folder that IsDriveRoot accepts.
  return parent.empty() ? "/" : parent;
}

// A flat list always rereads. In a tree the same call can open a folder, close it when it is the
// selected open row, or climb. The tokens ".." and "\" skip the drive checks, which apply to named
// targets.
void tspskintreefilelist::SetDirectory(const std::string& value) {
  if (value.empty()) return;
  if (directory_.empty()) directory_ = ResolveFolder("/", value);
  bool token = value == ".." || value == "\\";
  if (!token) {
    std::string target = ResolveFolder(directory_, value);
    if (!AllowDriveChange && DriveRootOf(target, Drives) != DriveRootOf(directory_, Drives)) return;
    if (!DriveAllowed(target)) return;
  }
  UpdateBracket bracket(this);
  if (!isEnabled()) {
    // A disabled list only notes where it should stand and reads nothing.
    if (!token) directory_ = ResolveFolder(directory_, value);
    return;
  }
  if (!TreeView) {
    ReadDirectory(value);
    return;
  }
  if (value == "..") {
    // CollapseFolder works from directory_ and TreeLevel, so both may move up only after it has
    // run.
    CollapseFolder();
    --TreeLevel;
    directory_ = ParentOf(directory_);
    return;
  }
  if (value == "\\") {
    while (!IsDriveRoot(directory_)) {
      // At level 1 the collapse removes everything deeper than the top rows in each pass, while
      // the loop climbs to the drive root.
      TreeLevel = 1;
      CollapseFolder();
      directory_ = ParentOf(directory_);
    }
    return;
  }
  int current = currentRow();
  if (ItemCount() > 0 && current >= 0 && current < ItemCount() && GetItemKind(current) == 'G') {
    bool selected = item(current)->isSelected();
    TreeFileEntry e = entries_[current];
    if (e.Open == 1 && selected) {
      // Choosing an open folder again closes it. It becomes the current folder just long enough
      // for CollapseFolder to act on it, and then its parent takes over.
      directory_ = ResolveFolder(directory_, value);
      CollapseFolder();
      directory_ = ParentOf(directory_);
      return;
    }
    if (selected) {
      // The row is marked open before its contents are read. Open 1 goes with icon group 29 and
      // Open 0 with group 8 wherever a folder is toggled.
      e.Open = 1;
      e.IconGroup = 29;
      e.Name = WithSlash(GetItemPath(current));
      ReplaceItem(current, e);
    }
  }
  ReadDirectory(value);
}

// Closes directory_ in the tree: rows below it at TreeLevel or deeper go, and its own row stays,
// marked closed. With "/usr" and level 1, "/usr/lib" at level 1 is deleted and "/usr" at level 0
// gets icon group 8.
void tspskintreefilelist::CollapseFolder() {
  UpdateBracket bracket(this);
  int top = verticalScrollBar()->value();
  std::string dir = AsciiUpper(WithSlash(directory_));
  // Going from the end upwards, a deletion shifts only rows that have been visited already.
  for (int i = ItemCount() - 1; i >= 0; --i) {
    if (entries_[i].Kind != 'G' && entries_[i].Kind != 'H') continue;
    std::string path = WithSlash(GetItemPath(i));
    // rfind from position 0 tests for a prefix only. Upper-casing byte by byte keeps the length,
    // so the sizes can be compared afterwards.
    if (AsciiUpper(path).rfind(dir, 0) != 0) continue;
    if (path.size() == dir.size()) {
      if (entries_[i].Kind != 'G') continue;
      TreeFileEntry e = entries_[i];
      e.Open = 0;
      e.IconGroup = 8;
      e.Name = path;
      ReplaceItem(i, e);
    } else if (entries_[i].Level >= TreeLevel) {
      DeleteItem(i);
    }
  }
  verticalScrollBar()->setValue(top);
}

void tspskintreefilelist::Reload() {
  // Cleared even for a disabled list, so Refresh does not take an earlier failure for a new one.
  LastError = 0;
  if (!isEnabled()) return;
  UpdateBracket bracket(this);
  ReadDirectory(directory_);
}

int tspskintreefilelist::Refresh(const std::string& mask, const std::string& folder) {
  std::string oldMask = fileMask_, oldDir = directory_;
  if (!mask.empty() && AsciiUpper(mask) != AsciiUpper(fileMask_)) fileMask_ = mask;
  if (!folder.empty() && AsciiUpper(folder) != AsciiUpper(directory_)) directory_ = ResolveFolder(directory_, folder);
  auto list = [this] {
    if (TreeView)
      RebuildTree();
    else
      Reload();
  };
  list();
  // Kept aside because listing again with the old mask and folder overwrites LastError; the caller
  // gets the error of the attempt it asked for.
  int error = LastError;
  if (error != 0) {
    fileMask_ = oldMask;
    directory_ = oldDir;
    list();
  }
  return error;
}

// Works out the target, falls back when it cannot be entered, fills the list and reports the
// change. The inner block ends the UpdateBracket before Change calls the handler. No return may be
// added between setting the override cursor and restoring it, since Qt stacks these cursors.
void tspskintreefilelist::ReadDirectory(const std::string& path) {
  if (path.empty()) return;
  QApplication::setOverrideCursor(QCursor(ListCursor));
  {
    UpdateBracket bracket(this);
    groupNumber_ = 0;
    // A tree keeps its rows, and the new folder's contents are sorted in among them.
    if (!TreeView) {
      ClearItems();
      setCurrentRow(-1);
    }
    // The totals cover this reading only, in tree view too.
    FileCount = 0;
    TotalSize = 0;

    const std::string from = directory_;
    std::string target;
    if (path == "..")
      target = ParentOf(directory_);
    else if (path == "\\")
      target = DriveRootOf(directory_, Drives);
    else
      target = ResolveFolder(directory_, path);
    int error = 0;
    std::string last = LastComponent(target);
    if (!ShowSystemFiles && target != "/" && !last.empty() && last[0] == '.') {
      target = directory_;  // hidden folders are not entered while they are not shown
    } else if ((error = CheckFolder(target)) != 0) {
      // An unusable target leaves the list where it was, or at "/" when the current folder has
      // gone as well. The error of the wanted target is still reported through LastError.
      target = CheckFolder(directory_) == 0 ? directory_ : "/";
    }
    directory_ = target;

    try {
      AddEntries();
    } catch (...) {
      // What was added so far stays; a folder that fails midway still shows its first part.
    }

    // After going up, the folder just left is selected. Its name gets the text case first because
    // shown names are compared.
    if (path == ".." || path == "\\") SelectEntryNamed(ApplyTextCase(LastComponent(from), textCase_));
    LastError = error;
    if (!TreeView && ListOrder == flsInverted) RenumberInverted();
    // Renumbering leaves its last number behind, and entry texts built later must have the zero
    // key again.
    groupNumber_ = 0;
  }
  QApplication::restoreOverrideCursor();
  UpdateHorizontalExtent();
  Change();
}

// The order of these calls does not set the order of the rows: in normal view the kind letters 'A'
// to 'H' sort the fixed entries before folders and folders before files. A recursive search lists
// files only.
void tspskintreefilelist::AddEntries() {
  if (ListDetails & ldsNewFile) AddItem('A', "NEW", 9, 0, 0, 0, 0, 0);
  if (ListDetails & ldsdesktop) AddItem('B', "Desktop", 45, 0, 0, 0, 0, 0);
  if ((ListDetails & ldsDrives) && AllowDriveChange)
    for (const DriveInfo& d : Drives)
      if (DriveAllowed(d.root)) AddItem('D', d.root, d.group, 0, 0, 0, 0, 0);
  if (!TreeView && ShowParentEntries && !IsDriveRoot(directory_) &&
      (FreeNavigation || AsciiUpper(directory_).find(AsciiUpper(RootFolder)) != std::string::npos)) {
    if (FreeNavigation) AddItem('E', "\\", 6, 0, 0, 0, 0, 0);
    AddItem('F', "..", 7, 0, 0, 0, 0, 0);
  }
  std::vector<std::string> tokens = MaskTokens(fileMask_);
  auto addFile = [this](const ScannedName& s) { AddScanned(s, ExtensionIconGroup(s.name)); };
  if (SearchMode == smsNormal) {
    if (ListDetails & ldsDirectories)
      ScanFolders(directory_, ShowSystemFiles, [this](const ScannedName& s) { AddScanned(s, 8); });
    if (ListDetails & ldsFiles)
      for (const std::string& token : tokens) ScanFiles(directory_, token, ShowSystemFiles, addFile);
  } else if (ListDetails & ldsFiles) {
    ScanFilesRecursive(directory_, tokens, ShowSystemFiles, addFile);
  }
}

void tspskintreefilelist::AddScanned(const ScannedName& s, int group) {
  char kind = s.isFolder ? 'G' : 'H';
  std::string name = (TreeView && s.isFolder) ? WithSlash(s.path) : s.path;
  // The level is the depth at the time of reading. DrawItem indents by it and CollapseFolder
  // decides by it what to remove, so TreeLevel must be right before a scan starts.
  AddItem(kind, name, group, s.attr, s.time, s.size, 0, TreeLevel);
}

void tspskintreefilelist::RenumberInverted() {
  // The file entries get falling numbers in their keys, so sorting again reverses them while
  // every other entry keeps its key of zeros and stays in front.
  int n = ItemCount();
  for (int i = 0; i < n; ++i) {
    // With a folder, a and b in rows 0 to 2, a gets number 2 and b number 1. Their keys begin
    // "0002" and "0001", so b sorts before a, while the folder's text is left alone.
    groupNumber_ = n - i;
    TreeFileEntry& e = entries_[i];
    if (e.Kind == 'H') e.Text = FormatItem(e.Kind, e.Name, e.IconGroup, e.Attr, e.Time, e.Size, e.Open, e.Level);
  }
  // Moved out first, because ClearItems empties entries_ along with the rows.
  std::vector<TreeFileEntry> all = std::move(entries_);
  ClearItems();
  std::stable_sort(all.begin(), all.end(),
                   [](const TreeFileEntry& a, const TreeFileEntry& b) { return ItemTextLess(a.Text, b.Text); });
  entries_ = std::move(all);
  for (int i = 0; i < ItemCount(); ++i) addItem(ShownName(i));
}

void tspskintreefilelist::SelectEntryNamed(const std::string& name) {
  for (int i = 0; i < ItemCount(); ++i) {
    if (entries_[i].Text[0] != 'G' || ShownName(i).toStdString() != name) continue;
    if (selectionMode() == QAbstractItemView::SingleSelection)
      setCurrentRow(i);
    else
      setCurrentRow(i, QItemSelectionModel::NoUpdate);
    // The lower bound of 1 keeps the division below valid when the view has no row height to give.
    int rowHeight = std::max(1, sizeHintForRow(0));
    int top = verticalScrollBar()->value();
    if (i >= top + height() / rowHeight) verticalScrollBar()->setValue(top + 1);
    return;
  }
}

// Starts from an empty list and opens the path from the top. For "/usr/lib" it reads "/" at level
// 0, "/usr/" at level 1 and "/usr/lib" at level 2, marking each step's row open after reading it.
// TreeLevel goes up only after a step is done, so contents lie one level below their folder.
void tspskintreefilelist::RebuildTree() {
  UpdateBracket bracket(this);
  int keptIndex = currentRow();
  ClearItems();
  TreeLevel = 0;
  std::string path = directory_;
  // A folder that no longer exists is replaced by the root of its drive.
  if (CheckFolder(path) != 0) path = DriveRootOf(path, Drives);
  int newTop = -1;
  auto toggle = [&](const std::string& built) {
    for (int i = 0; i < ItemCount(); ++i) {
      if (GetTreeKind(i) != 'G' || entries_[i].Kind != 'G') continue;
      if (AsciiUpper(WithSlash(GetItemPath(i))) != AsciiUpper(WithSlash(built))) continue;
      TreeFileEntry e = entries_[i];
      bool opening = e.Open == 0;
      e.Open = opening ? 1 : 0;
      e.IconGroup = opening ? 29 : 8;
      e.Name = WithSlash(GetItemPath(i));
      ReplaceItem(i, e);
      if (opening) {
        // ReplaceItem does not tell where the row went, so it is found again by building the text
        // it must have now.
        for (int j = 0; j < ItemCount(); ++j)
          if (entries_[j].Text == FormatItem('G', e.Name, 29, e.Attr, e.Time, e.Size, 1, e.Level)) newTop = j;
      }
      return;
    }
  };
  if (path == "/") {
    SetDirectory("/");
  } else {
    std::string built;
    size_t start = 0, slash;
    while ((slash = path.find('/', start)) != std::string::npos) {
      built = path.substr(0, slash + 1);
      SetDirectory(built);
      toggle(built);
      ++TreeLevel;
      start = slash + 1;
    }
    std::string rest = path.substr(start);
    if (!rest.empty()) {
      built += rest;
      SetDirectory(built);
      toggle(built);
    }
  }
  // The view is scrolled to the last opened folder only if a row was current before the rebuild.
  if (keptIndex >= 0 && keptIndex < ItemCount() && newTop >= 0 && newTop < ItemCount())
    verticalScrollBar()->setValue(newTop);
}

void tspskintreefilelist::Change() {
  if (OnChange) OnChange();
}

// ---- drawing -------------------------------------------------------------------------------

void tspskintreefilelist::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) {
  (void)selected;
  const TreeFileEntry* e = Entry(index);
  if (!e) return;
  char kind = TreeView ? GetTreeKind(index) : GetItemKind(index);
  int group = e->IconGroup;
  // Hidden entries get icon groups of their own: 30 for an open folder in the tree, 27 for other
  // folders, 28 for files of group 10 and 20 for the rest. Only the local group changes, not the
  // entry.
  if (e->Attr & faHidden) {
    if (e->Attr & faDirectory)
      group = (TreeView && e->Open) ? 30 : 27;
    else
      group = group == 10 ? 28 : 20;
  }
  int level = TreeView && kind != 'B' ? e->Level : 0;
  // Each level indents by 20 pixels: at level 2 in a row starting at 0, the icon is drawn at 44
  // and the text at 65.
  int x = rect.left() + level * 20;
  int iconTop = rect.top() + rect.height() / 2 - 8;
  static QFileIconProvider provider;
  QIcon icon;
  std::string path = GetItemPath(index);
  if (kind == 'B') {
    icon = ZIcon(45);
  } else if ((kind == 'D' || kind == 'G' || kind == 'H') && !PlainIcons) {
    // Folders along the path to the current directory show the open icon, whatever their own Open
    // flag says.
    if (kind == 'G' && TreeView &&
        AsciiUpper(WithSlash(directory_)).find(AsciiUpper(WithSlash(path))) != std::string::npos)
      group = 29;
    QIcon own = ZIcon(group);
    // The system's icon normally wins and the list's own is the fallback. For these groups it is
    // the other way round, since the system cannot know, for one, that a folder is open in this
    // list.
    bool preferOwn = group == 12 || group == 27 || group == 29 || group == 30;
    QIcon shell = provider.icon(QFileInfo(QString::fromStdString(path)));
    icon = (preferOwn && !own.isNull()) || shell.isNull() ? own : shell;
  } else if (kind == 'G' || kind == 'H') {
    icon = ZIcon(44);
  } else if (kind == 'E' || kind == 'F') {
    icon = ZIcon(group);
    if (icon.isNull()) icon = provider.icon(QFileIconProvider::Folder);
    iconTop -= 2;
  }
  if (!icon.isNull()) icon.paint(&painter, QRect(x + 4, iconTop, 16, 16));

  if (fileDetails_ == fdsName) {
    painter.drawText(QRect(x + 25, rect.top(), rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     ShownName(index));
    return;
  }
  std::vector<std::string> texts = GetDetailTexts(index);
  // When a scrolled header is wider than its visible sections, the row shifts left by the gap: 500
  // pixels with 420 in use moves it by 80.
  if (Header && Header->offset() > 0) {
    int shown = 0;
    for (int s = 0; s < std::min(6, Header->count()); ++s)
      if (!Header->isSectionHidden(s)) shown += Header->sectionSize(s);
    int diff = Header->width() - shown;
    if (diff > 0) x -= diff;
  }
  const int bits[5] = {fdsName, fdsSize, fdsDate, fdsTime, fdsAttr};
  bool folder = e->Attr & faDirectory;
  for (int c = 0; c < 5; ++c) {
    if (!(fileDetails_ & bits[c])) continue;
    int w = columnWidths_[c];
    if (c == 0) {
      painter.drawText(QRect(x + 25, rect.top(), w - level * 20 - 27, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdString(texts[0]));
      // Takes the indent back so that the other columns line up on every level. At level 1 with a
      // 200-pixel column the name runs from 45 to 198, and the next column still starts at 200.
      x -= level * 20;
    } else if (IsFolderOrFile(kind) && !(folder && c == 1)) {
      painter.drawText(QRect(x, rect.top(), w - 2, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromStdString(texts[c]));
    }
    x += w;
    // Drawn two pixels beyond the row at both ends, so the column lines of neighbouring rows join.
    painter.drawLine(x - 1, rect.top() - 2, x - 1, rect.bottom() + 2);
  }
}
