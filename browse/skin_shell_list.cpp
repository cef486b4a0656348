/*
 * Shows one folder through a single QFileSystemModel that feeds an icon or list view and a detail
 * view, stacked so that one is visible at a time. Double clicks on folders, Back and Up all lead
 * to SetFolder, which moves the root of both views, empties the selection and extends the history.
 * The model reads folders in a thread of its own, so rows arrive after SetFolder returns; listing_
 * marks that gap until directoryLoaded or WaitForListing ends it. Row numbers are positions below
 * the current root and shift when the model sorts, filters or reloads.
 */
#include "browse/skin_shell_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <filesystem>

#include "browse/folder_scan.h"
#include "common/message_boxes.h"
#include "common/shared_helpers.h"

namespace fs = std::filesystem;

// Each letter with two cases becomes a two-character set, so "*.ico" turns into "*.[iI][cC][oO]";
// digits, dots and wildcards pass through. Since a blank separates masks, a single mask cannot
// contain one.
QStringList CaseFreeNameFilters(const QString& masks) {
  QStringList filters;
  for (const QString& mask : masks.split(QRegularExpression("[; ]"), Qt::SkipEmptyParts)) {
    QString pattern;
    for (QChar c : mask) {
      if (c.isLetter() && c.toLower() != c.toUpper())
        pattern += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
      else
        pattern += c;
    }
    filters << pattern;
  }
  return filters;
}

TspShellListView::TspShellListView(QWidget* parent) : QStackedWidget(parent) {
  setObjectName("spShellListView1");
  model_ = new QFileSystemModel(this);
  // Files that fail the mask vanish from the list; with the model's default they would stay
  // visible but greyed out.
  model_->setNameFilterDisables(false);
  model_->setReadOnly(true);
  listView_ = new QListView(this);
  detailView_ = new QTreeView(this);
  detailView_->setRootIsDecorated(false);
  detailView_->setItemsExpandable(false);
  detailView_->setSortingEnabled(true);
  detailView_->sortByColumn(0, Qt::AscendingOrder);
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(listView_), static_cast<QAbstractItemView*>(detailView_)}) {
    view->setModel(model_);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::doubleClicked, this, &TspShellListView::Activated);
    addWidget(view);
  }
  // Both views show one selection, so a style change keeps what the user picked.
  detailView_->setSelectionModel(listView_->selectionModel());
  connect(listView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { emit selectionChanged(); });
  // The current item can move without any change of the selection, and SelectedPath depends on
  // both. One click may therefore emit selectionChanged twice.
  connect(listView_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit selectionChanged(); });
  // Answers also come in for folders that have been left meanwhile. They are remembered in
  // listed_, but only the one whose path equals folder_ ends the listing, which is why folder_ has
  // to be kept in normal form.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    listed_.insert(path.toStdString());
    if (path.toStdString() != folder_) return;
    model_->sort(0, Qt::AscendingOrder);
    listing_ = false;
    emit listingDone();
  });
  ApplyFilters();
  SetViewStyle(2);
}

// Looked up from folder_ on each use, because a plain QModelIndex must not be kept across changes
// of the model.
QModelIndex TspShellListView::RootIndex() const { return model_->index(QString::fromStdString(folder_)); }

QModelIndex TspShellListView::RowIndex(int row) const { return model_->index(row, 0, RootIndex()); }

// All checks run before any member changes, so a refused folder leaves the list, the history and
// the selection as they were.
bool TspShellListView::SetFolder(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return false;
  // A folder without read permission would list as empty: it is named instead, and the
  // list stays where it was.
  if (const int error = ReadError(folder)) {
    AlertMessage("Folder Not Read", CannotReadText(folder, error));
    return false;
  }
  // Brings different spellings of a folder to one text: "/a/b/../c/" becomes "/a/c/" and then
  // "/a/c", while the root keeps its only slash. The history, listed_ and the directoryLoaded
  // handler compare these texts directly.
  std::string normal = fs::path(folder).lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  folder_ = normal;
  // The model keeps folders it listed once and announces them only the first time.
  listing_ = !listed_.count(folder_);
  QModelIndex root = model_->setRootPath(QString::fromStdString(folder_));
  listView_->setRootIndex(root);
  detailView_->setRootIndex(root);
  // A new root does not touch the selection model, so without this SelectedPaths could still
  // return files of the folder just left.
  listView_->selectionModel()->clear();
  if (history_.empty() || history_.back() != folder_) history_.push_back(folder_);
  emit folderChanged(QString::fromStdString(folder_));
  return true;
}

// With the history /a, /b, /c this drops /c and opens /b. SetFolder finds /b at the end already
// and does not add it again, so repeated calls keep walking back.
void TspShellListView::Back() {
  if (history_.size() < 2) return;
  history_.pop_back();
  SetFolder(history_.back());
}

// The parent of "/" is "/" itself, and the comparison stops there. The step up counts as a visit,
// so Back leads down again.
void TspShellListView::Up() {
  fs::path parent = fs::path(folder_).parent_path();
  if (!parent.empty() && parent.string() != folder_) SetFolder(parent.string());
}

// AllDirs exempts folders from the name filters, so the user can still walk through them under a
// mask such as "*.ico".
void TspShellListView::ApplyFilters() {
  QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
  if (!foldersOnly_) filters |= QDir::Files;
  model_->setFilter(filters);
  model_->setNameFilters(foldersOnly_ ? QStringList() : CaseFreeNameFilters(mask_));
}

void TspShellListView::SetMask(const QString& masks) {
  mask_ = masks.isEmpty() ? QString("*") : masks;
  ApplyFilters();
}

void TspShellListView::SetFoldersOnly(bool foldersOnly) {
  foldersOnly_ = foldersOnly;
  ApplyFilters();
}

void TspShellListView::SetMultiSelection(bool multi) {
  auto mode = multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  listView_->setSelectionMode(mode);
  detailView_->setSelectionMode(mode);
}

// A style outside 0 to 3 falls back to the list. Style 3 leaves the list view's icon and grid
// settings alone, since the detail view is shown instead.
void TspShellListView::SetViewStyle(int style) {
  viewStyle_ = style < 0 || style > 3 ? 2 : style;
  switch (viewStyle_) {
    case 0:
      listView_->setViewMode(QListView::IconMode);
      listView_->setIconSize(QSize(32, 32));
      listView_->setGridSize(QSize(80, 64));
      listView_->setFlow(QListView::LeftToRight);
      break;
    case 1:
      listView_->setViewMode(QListView::IconMode);
      listView_->setIconSize(QSize(16, 16));
      listView_->setGridSize(QSize(120, 22));
      listView_->setFlow(QListView::LeftToRight);
      break;
    case 2:
      listView_->setViewMode(QListView::ListMode);
      listView_->setIconSize(QSize(16, 16));
      // An empty size switches the grid off; the one set by an icon style would otherwise remain
      // in force.
      listView_->setGridSize(QSize());
      listView_->setFlow(QListView::TopToBottom);
      break;
    default:
      break;
  }
  listView_->setWrapping(viewStyle_ != 3);
  listView_->setResizeMode(QListView::Adjust);
  listView_->setMovement(QListView::Static);
  setCurrentWidget(viewStyle_ == 3 ? static_cast<QWidget*>(detailView_) : listView_);
}

QAbstractItemView* TspShellListView::CurrentView() const {
  return viewStyle_ == 3 ? static_cast<QAbstractItemView*>(detailView_) : listView_;
}

// Without a folder the root index would be invalid, which the model takes as the top of the whole
// file system, hence the explicit 0.
int TspShellListView::ItemCount() const { return folder_.empty() ? 0 : model_->rowCount(RootIndex()); }

QString TspShellListView::ItemName(int row) const { return model_->fileName(RowIndex(row)); }

bool TspShellListView::ItemIsFolder(int row) const { return model_->isDir(RowIndex(row)); }

void TspShellListView::SelectItem(int row) {
  auto* selection = listView_->selectionModel();
  if (row < 0 || row >= ItemCount()) {
    selection->clear();
    return;
  }
  QModelIndex index = RowIndex(row);
  selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  CurrentView()->scrollTo(index);
}

int TspShellListView::FindItem(const QString& name) const {
  for (int row = 0; row < ItemCount(); ++row)
    if (ItemName(row) == name) return row;
  return -1;
}

// A selected row of the detail view yields one index per column, and column 0 stands for the row.
// The selection model promises no order, so the items are sorted into the order shown.
QModelIndexList TspShellListView::SelectedItems() const {
  QModelIndexList items;
  for (const QModelIndex& index : listView_->selectionModel()->selectedIndexes())
    if (index.column() == 0) items << index;
  std::sort(items.begin(), items.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  return items;
}

// The current item wins only while it is selected, as a Ctrl+click can deselect it and leave it
// current. Otherwise the topmost selected row counts. Unlike SelectedPaths, this may return a
// folder.
std::string TspShellListView::SelectedPath() const {
  QModelIndex current = listView_->selectionModel()->currentIndex().siblingAtColumn(0);
  if (!current.isValid() || !listView_->selectionModel()->isSelected(current)) {
    QModelIndexList items = SelectedItems();
    if (items.isEmpty()) return {};
    current = items.first();
  }
  return model_->filePath(current).toStdString();
}

std::vector<std::string> TspShellListView::SelectedPaths() const {
  std::vector<std::string> paths;
  for (const QModelIndex& index : SelectedItems())
    if (!model_->isDir(index)) paths.push_back(model_->filePath(index).toStdString());
  return paths;
}

bool TspShellListView::MakeFolder(const QString& name) {
  // Made through the model, so the list shows it at once instead of after the watcher's turn.
  model_->setReadOnly(false);
  QModelIndex made = model_->mkdir(RootIndex(), name);
  model_->setReadOnly(true);
  return made.isValid();
}

// Events are handled in slices of at most 20 ms, so slots of any widget, including those of
// listingDone, can run inside this call.
bool TspShellListView::WaitForListing(int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (listing_ && timer.elapsed() < timeoutMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // The model may have listed the folder before (it keeps its cache): then no signal comes.
  QApplication::processEvents();
  model_->sort(0, Qt::AscendingOrder);
  listing_ = false;
  return true;
}

void TspShellListView::Activated(const QModelIndex& index) {
  if (model_->isDir(index)) {
    SetFolder(model_->filePath(index).toStdString());
    return;
  }
  emit itemActivated(model_->filePath(index));
}

// Installed on both views. Returning true keeps Return and the keypad's Enter from the view, so
// they reach the dialog only as enterPressed.
bool TspShellListView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      emit enterPressed();
      return true;
    }
  }
  return QStackedWidget::eventFilter(watched, event);
}
