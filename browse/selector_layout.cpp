// The selectors' remembered settings applied to and read from the controls, and the layout
// they drive: the split between list and preview, the detail columns and the letter cases.

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <algorithm>

#include "browse/selector_dialog.h"
#include "browse/selector_names.h"
#include "browse/tree_file_list.h"
#include "common/main_window_services.h"

namespace {

// The checked item of a case menu in its stored numbering, -1 for none.
int CheckedItem(std::initializer_list<QAction*> items) {
  int n = 0;
  for (QAction* a : items) {
    if (a->isChecked()) return n;
    ++n;
  }
  return -1;
}

// The position of an action in the braces is its stored number, so each call must list its actions
// in the same order as the matching CheckedItem call. With item 1 the second action is set checked
// and the others unchecked; -1 matches no position and unchecks them all.
void CheckItem(std::initializer_list<QAction*> items, int item) {
  int n = 0;
  for (QAction* a : items) a->setChecked(n++ == item);
}

}  // namespace

BrowserSettings TSelectorDialog::CurrentSettings() const {
  BrowserSettings s;
  QRect g = geometry();
  // geometry() leaves out the window frame. ApplySettings compares with geometry() and restores
  // through setGeometry, so the same kind of rectangle has to be stored here, or the dialog would
  // drift by the frame at each opening.
  s.Window = {g.left(), g.top(), g.width(), g.height()};
  s.AllowDelete = AllowDelete;
  for (int c = 0; c < 5; ++c) s.DetailWidth[c] = TreeFileList1->GetColumnWidth(c);
  s.SelTreeView = TreeFileList1->TreeView;
  s.GenericIcon = TreeFileList1->PlainIcons;
  s.TextCase = TreeFileList1->TextCase();
  s.TextCaseItem = CheckedItem({LowerCase1, UpperCase1, CapitalizedFirstLetter1, Normal1});
  s.ActualSize = ActualSize1 && ActualSize1->isChecked();
  s.DropDownCount = ComboBox2->maxVisibleItems();
  s.FileNameCaseItem = CheckedItem({LowerCase2, UpperCase2, Normal2});
  s.DriveList = DriveList;
  s.ShowFileDetails = ShowDetail->isChecked();
  s.InvertFileList = TreeFileList1->ListOrder == flsInverted;
  s.Preview = Preview->isChecked();
  s.SplitHorizontal = !SplitVertical;
  // Beside the preview the list's width counts; below it, or alone, its height.
  s.SplitPos = Preview->isChecked() && SplitVertical ? FileListPanel->width() : FileListPanel->height();
  // The item data is the whole favourite entry. The shown caption would not do, since
  // ApplySettings may upper-case it and folder names are case sensitive.
  for (int i = 0; i < ComboBox2->count(); ++i) s.Favorites.push_back(ComboBox2->itemData(i).toString().toStdString());
  s.ShowDrives = CheckBox1->isChecked();
  s.ShowSystemFiles = TreeFileList1->ShowSystemFiles;
  s.FontName = TreeFileList1->font().family().toStdString();
  s.FontSize = TreeFileList1->font().pointSize();
  return s;
}

// The form's present state goes in as the defaults and comes back with the stored values laid over
// it. The leading :: is needed: without it the name would find this method, which takes no
// arguments.
void TSelectorDialog::LoadBrowserSettings() {
  BrowserSettings s = CurrentSettings();
  // After a failure (already shown) the rest keeps the form's own values, which s holds.
  ::LoadBrowserSettings(s, twin_.kind);
  ApplySettings(s);
}

// The order of the steps counts. The window gets its size before the split is measured, the column
// widths are set before the header copies them, and the window size is settled again at the end,
// when the visible panes are known.
void TSelectorDialog::ApplySettings(const BrowserSettings& s) {
  tspskintreefilelist* list = TreeFileList1;
  QRect want(s.Window[0], s.Window[1], s.Window[2], s.Window[3]);
  // Unchanged means nothing was stored: the dialog then keeps the platform's placement.
  const bool stored = want != geometry();
  if (stored) setGeometry(want);
  // Centring moves the dialog but leaves its size. On a free area of 1920 x 1040 at the origin, a
  // 600 x 400 dialog goes to (659, 319): the centre (959, 519) less half the size.
  if (MainWindow() && MainWindow()->AlwaysCenter()) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  AllowDelete = s.AllowDelete;
  for (int c = 0; c < 5; ++c) list->SetColumnWidth(c, s.DetailWidth[c]);
  list->TreeView = s.SelTreeView;
  list->PlainIcons = s.GenericIcon;
  list->SetTextCase(static_cast<TspskinTreeTextCase>(s.TextCase));
  if (ActualSize1) ActualSize1->setChecked(s.ActualSize);
  CheckItem({LowerCase1, UpperCase1, CapitalizedFirstLetter1, Normal1}, s.TextCaseItem);
  // A stored 0 or negative count becomes 1, so the drop-down has at least one row to show.
  ComboBox2->setMaxVisibleItems(std::max(1, s.DropDownCount));
  CheckItem({LowerCase2, UpperCase2, Normal2}, s.FileNameCaseItem);
  DriveList = s.DriveList;

  // ShowDetailClick copies the list's column widths into the header sections, so it must follow
  // the SetColumnWidth calls above.
  if (s.ShowFileDetails) {
    ShowDetail->setChecked(true);
    ShowDetailClick();
  }
  if (s.InvertFileList) list->ListOrder = flsInverted;
  Preview->setChecked(s.Preview);
  PreviewClick();
  if (s.SplitHorizontal) SplitHButtonClick();
  // PreviewClick and SplitHButtonClick both leave the list at half the pane, so the stored
  // position can only be set after them, and along the direction they settled.
  if (s.Preview) {
    int extent = SplitVertical ? MainPanel->width() : MainPanel->height();
    SetListExtent(ClampSplitPos(s.SplitPos, extent, MainPanel->handleWidth()));
  }

  ClearFavorites();
  // The first item added to an empty box becomes current by itself. The box is silenced so that
  // filling it does not count as the user choosing a favourite.
  ComboBox2->blockSignals(true);
  for (size_t n = 0; n < s.Favorites.size(); ++n) {
    // An empty FavoriteMenu marks entries that did not come from the store. Their captions are
    // upper-cased for show, while the item data keeps the letter case of the path.
    if (s.FavoriteMenu.empty())
      ComboBox2->addItem(QString::fromStdString(FavoriteCaption(s.Favorites[n])).toUpper(),
                         QString::fromStdString(s.Favorites[n]));
    else
      AddFavorite(s.Favorites[n], static_cast<int>(n));
  }
  // Only a stored favourite is chosen (which in the Save selector already lists it); the
  // built-in entry is shown without listing the program's folder.
  ComboBox2->setCurrentIndex(s.FavoriteMenu.empty() ? 0 : -1);
  ComboBox2->blockSignals(false);
  // The index was put at -1 while the box was silent, so going to 0 is a real change and is
  // signalled. From 0 to 0 Qt would emit nothing.
  if (!s.FavoriteMenu.empty()) ComboBox2->setCurrentIndex(0);

  CheckBox1->setChecked(s.ShowDrives);
  CheckBox1Click();
  list->ShowSystemFiles = s.ShowSystemFiles;
  QFont font = list->font();
  // An empty family or a size of 0 or less keeps the list's own font. CurrentSettings can itself
  // yield -1, which pointSize() returns for a font sized in pixels.
  if (!s.FontName.empty()) font.setFamily(QString::fromStdString(s.FontName));
  if (s.FontSize > 0) font.setPointSize(s.FontSize);
  list->setFont(font);
  NormViewBtn->setVisible(list->TreeView);
  TreeViewBtn->setVisible(!list->TreeView);
  // The panes shown on the way may have asked for more room than the settings leave them
  // needing: the stored size stands unless the controls need more.
  if (stored) {
    // The least size is worked out afresh before it is read. A stored 600 x 400 with a least size
    // of 650 x 300 gives 650 x 400.
    KeepControlsShown();
    resize(want.size().expandedTo(minimumSize()));
  }
}

void TSelectorDialog::SaveBrowserSettings() {
  std::array<int, 4> adjust = MainWindow() ? MainWindow()->WindowAdjust() : std::array<int, 4>{0, 0, 0, 0};
  ::SaveBrowserSettings(CurrentSettings(), twin_.kind, adjust);
}

// ---- split and preview ---------------------------------------------------------------------

int TSelectorDialog::ListExtent() const { return SplitVertical ? FileListPanel->width() : FileListPanel->height(); }

// The extent is what the list gets; the preview takes the rest after the handle. In a pane of 500
// with a handle of 6, an extent of 600 is cut to 494 and the preview gets 0. A pane smaller than
// its handle makes total negative, so the upper limit is held at 0 to keep the clamp's bounds in
// order.
void TSelectorDialog::SetListExtent(int extent) {
  int total = (SplitVertical ? MainPanel->width() : MainPanel->height()) - MainPanel->handleWidth();
  extent = std::clamp(extent, 0, std::max(0, total));
  MainPanel->setSizes({extent, std::max(0, total - extent)});
}

void TSelectorDialog::KeepControlsShown() {
  // The least size the dialog was designed with, below which it never goes either.
  constexpr int kLeastWidth = 526, kLeastHeight = 300;
  if (!layout()) return;
  // A pane shown or hidden just before leaves the layout out of date; activating it makes the
  // minimum read next count that change. If the controls need 480 x 420, the result is 526 x 420.
  layout()->activate();
  const QSize least = layout()->totalMinimumSize().expandedTo(QSize(kLeastWidth, kLeastHeight));
  setMinimumSize(least);
  if (width() < least.width() || height() < least.height()) resize(size().expandedTo(least));
}

void TSelectorDialog::SetSplit(bool vertical) {
  MainPanel->setOrientation(vertical ? Qt::Horizontal : Qt::Vertical);
  SplitVertical = vertical;
  // This may enlarge the dialog, so it comes before the pane is measured and halved. SplitVertical
  // must already be set, because SetListExtent measures along it.
  KeepControlsShown();
  SetListExtent((vertical ? MainPanel->width() : MainPanel->height()) / 2);
  (vertical ? SplitVButton : SplitHButton)->setChecked(true);
  if (OnFileListChange) OnFileListChange();
}

void TSelectorDialog::SplitVButtonClick() { SetSplit(true); }

void TSelectorDialog::SplitHButtonClick() { SetSplit(false); }

void TSelectorDialog::PreviewClick() {
  bool shown = Preview->isChecked();
  ViewerPanel->setVisible(shown);
  SplitBtnPanel->setVisible(shown);
  if (!shown) {
    KeepControlsShown();
    return;  // the list fills the pane
  }
  MainPanel->setOrientation(SplitVertical ? Qt::Horizontal : Qt::Vertical);
  KeepControlsShown();
  SetListExtent((SplitVertical ? MainPanel->width() : MainPanel->height()) / 2);
  // Only the twin with the option strip rebuilds its preview here. The handler is tested first
  // because UnplugPreview empties it, and calling an empty std::function throws.
  if (twin_.optionStrip && OnFileListChange) OnFileListChange();
}

void TSelectorDialog::ShowPreview1Click() {
  // setChecked does not emit clicked, so PreviewClick is called directly. The menu item's own
  // check mark is brought into line when the menu next opens.
  Preview->setChecked(!Preview->isChecked());
  PreviewClick();
}

void TSelectorDialog::PopupMenu1Popup() { ShowPreview1->setChecked(Preview->isChecked()); }

void TSelectorDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TSelectorDialog::FormResize() {
  if (!Preview->isChecked()) return;
  int total = SplitVertical ? MainPanel->width() : MainPanel->height();
  // A shrunken window can leave the list covering the whole pane. With a pane of 400 and a handle
  // of 6, a list of 394 or more goes back to 200, while 393 is left alone.
  if (ListExtent() >= total - MainPanel->handleWidth()) SetListExtent(total / 2);
}

// ---- details and letter cases --------------------------------------------------------------

void TSelectorDialog::ShowDetailClick() {
  if (ShowDetail->isChecked()) {
    TreeFileList1->SetFileDetails(fdsName | fdsSize | fdsDate | fdsTime | fdsAttr);
    // While the flag is set HeaderSized returns at once. Otherwise each section set here could
    // write its width back to the list and run Relist.
    sizingHeader_ = true;
    for (int s = 0; s < 5; ++s) Header->resizeSection(s, TreeFileList1->GetColumnWidth(s));
    sizingHeader_ = false;
    Panel4->setVisible(true);
  } else {
    TreeFileList1->SetFileDetails(fdsName);
    Panel4->setVisible(false);
  }
}

void TSelectorDialog::HeaderSized(int section, int width) {
  // The filler section has no column.
  if (sizingHeader_ || section < 0 || section >= 5) return;
  TreeFileList1->SetColumnWidth(section, width);
  Relist();
  TreeFileList1->viewport()->update();
}

// The item is used twice, as a position in the menu and as a TspskinTreeTextCase value, so the
// menu order here and the order of that type must agree.
void TSelectorDialog::SetListTextCase(int item) {
  CheckItem({LowerCase1, UpperCase1, CapitalizedFirstLetter1, Normal1}, item);
  TreeFileList1->SetTextCase(static_cast<TspskinTreeTextCase>(item));
}

// Lower and upper case rewrite the text in the box: item 0 turns "/Art/Pic.BMP" into
// "/Art/pic.bmp". Normal case cannot be recovered from a rewritten text, so the name is fetched
// again from the list's current row, and only when that row is a file (kind 'H'). With no current
// row or an empty box the name stays as it is.
void TSelectorDialog::SetNameCase(int item) {
  CheckItem({LowerCase2, UpperCase2, Normal2}, item);
  if (item == 0 || item == 1) {
    FName->setText(QString::fromStdString(SelectorNameInCase(FName->text().toStdString(), item)));
  } else {
    tspskintreefilelist* list = TreeFileList1;
    int index = list->currentRow();
    if (index < 0 || FName->text().isEmpty()) return;
    char kind = list->TreeView ? list->GetTreeKind(index) : list->GetItemKind(index);
    if (kind == 'H') FName->setText(QString::fromStdString(list->GetItemPath(index)));
  }
}
