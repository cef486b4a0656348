/*
 * Keeps favourite folders as "name|path" texts and lets the user add, edit and delete them.
 * EditFavoriteFolders creates the list dialog, loads it from the settings and runs it; while it is
 * open the item texts of the list widget are the working copy. Adding and editing pass a name and
 * a path through the EditEntry callback, by default EditAssociation with its own small dialog, and
 * join the result again with a bar. Closing the list by button or by Escape ends in OkButtonClick,
 * which writes the entries back.
 */
#include "browse/favorites_editor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "browse/browser_settings.h"
#include "browse/dir_selector_dialog.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace {

constexpr const char* kSection = "Browser";

// Draws an entry as two columns split where the header's first section ends.
class FavoriteDelegate : public QStyledItemDelegate {
 public:
  // The header is borrowed, not owned. Its width is read at each paint, so the columns follow a
  // dragged divider without the delegate being told.
  FavoriteDelegate(QHeaderView* header, QObject* parent) : QStyledItemDelegate(parent), header_(header) {}
  // The style draws the item's background and selection with no text, then the two columns are
  // drawn on top.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // initStyleOption has just put the raw entry here; left in place, the style would draw it, bar
    // included, underneath the columns.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    std::string name, path;
    SplitFavoriteEntry(index.data().toString().toStdString(), name, path);
    int split = header_->sectionSize(0);
    QRect r = option.rect;
    // The view goes on using the painter for other items, so pen and clipping must be put back by
    // the restore below.
    painter->save();
    painter->setPen(
        opt.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // Cuts a long name off at the column's edge so that it cannot run into the path.
    painter->setClipRect(QRect(r.left(), r.top(), split, r.height()));
    painter->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter, QString::fromStdString(name));
    painter->setClipping(false);
    painter->drawText(r.adjusted(split + 2, 0, 0, 0), Qt::AlignVCenter, QString::fromStdString(path));
    painter->setPen(opt.palette.color(QPalette::Disabled, QPalette::Text));
    // The divider takes the last pixel of the first column: with a split of 150 it stands at 149
    // and the path starts at 152.
    painter->drawLine(r.left() + split - 1, r.top(), r.left() + split - 1, r.bottom());
    painter->restore();
  }

 private:
  QHeaderView* header_;
};

}  // namespace

void SplitFavoriteEntry(const std::string& entry, std::string& name, std::string& path) {
  size_t bar = entry.find('|');
  // Without a bar, find gives npos and substr then takes the whole entry as the name.
  name = entry.substr(0, bar);
  // Cleared before the early return, so a caller's old path does not survive an entry without a
  // bar.
  path.clear();
  if (bar == std::string::npos) return;
  size_t next = entry.find('|', bar + 1);
  // The path ends at a second bar if there is one: "Work|/srv/work|x" gives "Work" and
  // "/srv/work", and the "x" is dropped.
  path = entry.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
}

TAssociateEditDialog::TAssociateEditDialog(QWidget* parent) : QDialog(parent) {
  resize(472, 133);
  Label2 = new QLabel("Directory &Name:", this);
  Edit1 = new QLineEdit(this);
  Edit1->setMaxLength(128);
  Label3 = new QLabel("Directory Path:", this);
  AppPath = new QLineEdit(this);
  AppPath->setMaxLength(128);
  TempDirBrowse = new QToolButton(this);
  TempDirBrowse->setText("...");
  OkButton = new QPushButton("OK", this);
  CancelButton = new QPushButton("Cancel", this);
  HelpButton = new QPushButton("&Help", this);
  OkButton->setDefault(true);
  // Both boxes start empty, and textChanged comes only with a change, so the disabled state has to
  // be set by hand here.
  OkButton->setEnabled(false);
  Label2->setBuddy(Edit1);
  Label3->setBuddy(AppPath);
  auto* grid = new QGridLayout;
  grid->addWidget(Label2, 0, 0);
  grid->addWidget(Edit1, 0, 1, 1, 2);
  grid->addWidget(Label3, 1, 0);
  grid->addWidget(AppPath, 1, 1);
  grid->addWidget(TempDirBrowse, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {OkButton, CancelButton, HelpButton}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  connect(Edit1, &QLineEdit::textChanged, this, &TAssociateEditDialog::FileExtChange);
  connect(AppPath, &QLineEdit::textChanged, this, &TAssociateEditDialog::FileExtChange);
  connect(TempDirBrowse, &QToolButton::clicked, this, &TAssociateEditDialog::TempDirBrowseClick);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(192); });
}

// Runs on each change of either box, including the setText calls in EditAssociation, so an
// existing entry opens with OK already enabled. Only emptiness is tested; whether the folder
// exists is not examined.
void TAssociateEditDialog::FileExtChange() {
  OkButton->setEnabled(!Edit1->text().isEmpty() && !AppPath->text().isEmpty());
}

void TAssociateEditDialog::TempDirBrowseClick() {
  // Always from the program's folder, not the one typed: the user picks afresh.
  std::string folder = ProgramFolder();
  // A cancelled chooser leaves the path box as it was. A chosen folder goes in through setText,
  // which also runs FileExtChange.
  if (SelectDirectory("Select a directory", folder, false, true)) AppPath->setText(QString::fromStdString(folder));
}

TAssociateDialog::TAssociateDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Favorite Directories");
  resize(553, 320);
  // Set as a default that a caller can replace after construction; Add and Edit reach the entry
  // dialog only through this callback.
  EditEntry = EditAssociation;
  // The model has no rows: it only supplies the two column titles, while the entries live in the
  // list widget.
  auto* headerModel = new QStandardItemModel(0, 2, this);
  headerModel->setHorizontalHeaderLabels({"Name", "Directory"});
  Header = new QHeaderView(Qt::Horizontal, this);
  Header->setModel(headerModel);
  Header->setStretchLastSection(true);
  Header->resizeSection(0, 150);
  Applist = new QListWidget(this);
  Applist->setSortingEnabled(true);
  Applist->setSelectionMode(QAbstractItemView::SingleSelection);
  // The delegate needs the header's pointer, so the header has to be created before this.
  Applist->setItemDelegate(new FavoriteDelegate(Header, Applist));
  Balloon1 = new QLabel(this);
  Balloon1->setWordWrap(true);
  AddButton = new QPushButton("&Add...", this);
  EditButton = new QPushButton("&Edit...", this);
  DeleteButton = new QPushButton("&Delete", this);
  OkButton = new QPushButton("Done", this);
  HelpButton = new QPushButton("&Help", this);
  EditButton->setEnabled(false);
  DeleteButton->setEnabled(false);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {AddButton, EditButton, DeleteButton, OkButton, HelpButton}) buttons->addWidget(b);
  buttons->addStretch();
  auto* list = new QVBoxLayout;
  list->setSpacing(0);
  list->addWidget(Header);
  list->addWidget(Applist, 1);
  auto* body = new QHBoxLayout;
  body->addWidget(Balloon1);
  body->addLayout(list, 1);
  body->addLayout(buttons);
  setLayout(body);
  Balloon1->setMaximumWidth(140);
  // The delegate looks at the header's width only while painting, so a resized section has to
  // trigger a repaint of the list.
  connect(Header, &QHeaderView::sectionResized, Applist->viewport(), qOverload<>(&QWidget::update));
  connect(Applist, &QListWidget::itemSelectionChanged, this, &TAssociateDialog::UpdateButtons);
  connect(Applist, &QListWidget::itemDoubleClicked, this, &TAssociateDialog::EditButtonClick);
  connect(AddButton, &QPushButton::clicked, this, &TAssociateDialog::AddButtonClick);
  connect(EditButton, &QPushButton::clicked, this, &TAssociateDialog::EditButtonClick);
  connect(DeleteButton, &QPushButton::clicked, this, &TAssociateDialog::DeleteButtonClick);
  connect(OkButton, &QPushButton::clicked, this, &TAssociateDialog::OkButtonClick);
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(191); });
}

// Reads keys Dir0 up to DirCount - 1, so a count of 3 reads Dir0, Dir1 and Dir2. With a count of
// 0, or none stored, the list shows the single default entry instead.
void TAssociateDialog::LoadFavorites() {
  Applist->clear();
  RegIniFile ini(kSettingsKey);
  int count = ini.ReadInteger(kSection, "DirCount", 0);
  for (int n = 0; n < count; ++n)
    Applist->addItem(QString::fromStdString(ini.ReadString(kSection, "Dir" + std::to_string(n), "")));
  if (count == 0) Applist->addItem(QString::fromStdString(DefaultFavoriteEntry()));
}

// Returns the texts in row order, which is the sorted order on screen and not the order they were
// read or added in.
std::vector<std::string> TAssociateDialog::Entries() const {
  std::vector<std::string> entries;
  for (int i = 0; i < Applist->count(); ++i) entries.push_back(Applist->item(i)->text().toStdString());
  return entries;
}

void TAssociateDialog::UpdateButtons() {
  // An item can stay current after it has been deselected, so both conditions are tested, here and
  // in the Edit and Delete handlers.
  bool selected = Applist->currentItem() && Applist->currentItem()->isSelected();
  EditButton->setEnabled(selected);
  DeleteButton->setEnabled(selected);
}

void TAssociateDialog::AddButtonClick() {
  std::string name, path;
  // Both strings go in empty, and the empty name is what makes EditAssociation title its dialog as
  // an addition.
  if (EditEntry(name, path, Mode)) Applist->addItem(QString::fromStdString(name + "|" + path));
}

void TAssociateDialog::EditButtonClick() {
  QListWidgetItem* item = Applist->currentItem();
  if (!item || !item->isSelected()) return;
  std::string name, path;
  SplitFavoriteEntry(item->text().toStdString(), name, path);
  // A cancel or a failure returns before the item is touched, so the old entry stays.
  if (!EditEntry(name, path, Mode)) return;
  item->setText(QString::fromStdString(name + "|" + path));
  Applist->sortItems();
}

void TAssociateDialog::DeleteButtonClick() {
  QListWidgetItem* item = Applist->currentItem();
  if (!item || !item->isSelected()) return;
  std::string name, path;
  SplitFavoriteEntry(item->text().toStdString(), name, path);
  // takeItem removes the item from the list and hands over its ownership, so it must be deleted
  // here. The settings change only when the dialog closes.
  if (AskYesNo("Remove Directory", name + "\r\rDo you really want to remove this directory association?"))
    delete Applist->takeItem(Applist->row(item));
}

// A failure to store is shown to the user, and the dialog closes all the same.
void TAssociateDialog::OkButtonClick() {
  try {
    RegIniFile ini(kSettingsKey);
    WriteFavorites(ini, Entries());
    ini.Flush();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  // Must name QDialog explicitly: the class's own reject calls this method, so a plain reject()
  // would recurse without end.
  QDialog::reject();
}

// Escape leaves the editor the same way as "Done", storing the list.
void TAssociateDialog::reject() { OkButtonClick(); }

void EditFavoriteFolders(int mode) {
  try {
    TAssociateDialog dialog;
    dialog.Mode = mode;
    // Has to come before exec: leaving the dialog stores whatever the list holds, so an unloaded
    // one would hand WriteFavorites an empty list.
    dialog.LoadFavorites();
    dialog.Balloon1->setText(
        "Use this feature to link a user defined NAME to a DIRECTORY path. This link allows quick access to "
        "favorite directories by simply selecting the name from a drop down list.");
    dialog.exec();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

bool EditAssociation(std::string& name, std::string& path, int mode) {
  try {
    TAssociateEditDialog dialog;
    dialog.Mode = mode;
    dialog.AppPath->setText(QString::fromStdString(path));
    dialog.Edit1->setText(QString::fromStdString(name));
    dialog.Label3->setText("Directory Path:");
    // The name decides between adding and editing, so it must be read before the results below
    // overwrite it.
    dialog.setWindowTitle(name.empty() ? "Add Favorite Directory" : "Edit Favorite Directory");
    if (dialog.exec() != QDialog::Accepted) return false;
    // The caller's strings are written only after OK, so they keep their values on a cancel.
    name = dialog.Edit1->text().toStdString();
    path = dialog.AppPath->text().toStdString();
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}
