// The "File Association" page: the icon types, the program each opens with, and the buttons
// that make this program their opener or put the previous one back.
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/message_boxes.h"
#include "platform/registry.h"
#include "shell/file_associations.h"
#include "shell/file_type.h"
#include "shell/pref_form.h"

namespace {

// Draws an item as the extension under the header's first section and the command under
// the second, shortened from its start so its end (the program's name) stays in view.
class ApplistDelegate : public QStyledItemDelegate {
 public:
  // The delegate becomes a child of the object passed as parent, while the header is only read.
  // Section widths are fetched afresh on every paint, so a dragged column needs no call here, only
  // a repaint of the list.
  ApplistDelegate(QHeaderView* header, QObject* parent) : QStyledItemDelegate(parent), header_(header) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QRect r = option.rect.adjusted(0, 0, 0, 2);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->fillRect(r, selected ? pal.highlight() : pal.base());
    painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    // The item's text is the whole record. The button handlers split it with the same function, so
    // the extension drawn is the one they act on.
    AssociationItem item = SplitAssociationItem(index.data().toString().toStdString());
    std::string ext = item.ext;
    // Only the drawn copy loses its dot: ".ico" appears as "ico".
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    const int first = header_->sectionSize(0);
    const int second = header_->sectionSize(1);
    painter->save();
    // The clip keeps a long extension out of the command column. It has to be lifted again by
    // restore() before the command is drawn, because that text lies wholly outside it.
    painter->setClipRect(QRect(r.left(), r.top(), first, r.height()));
    painter->drawText(QRect(r.left() + 2, r.top(), first - 2, r.height()), Qt::AlignLeft | Qt::AlignTop,
                      QString::fromStdString(ext));
    painter->restore();
    const QFontMetrics metrics(option.font);
    // The test measures in the item's own font and leaves 20 pixels spare: with a second section
    // of 300 pixels, a text up to 280 wide passes.
    const std::string shown = ApplistDrawText(item.command, [&](const std::string& text) {
      return metrics.horizontalAdvance(QString::fromStdString(text)) <= second - 20;
    });
    painter->drawText(QRect(r.left() + first + 2, r.top(), second, r.height()), Qt::AlignLeft | Qt::AlignTop,
                      QString::fromStdString(shown));
    // Drawn last so that the column line also shows across a selected row. With a first section of
    // 60 it falls on pixel 59, the last one of that section.
    painter->setPen(pal.color(QPalette::Disabled, QPalette::Text));
    painter->drawLine(r.left() + first - 1, r.top(), r.left() + first - 1, r.bottom());
  }

 private:
  // Not owned. The header and the list are both children of the page, so the pointer holds for as
  // long as rows are painted.
  QHeaderView* header_;
};

}  // namespace

// The width test comes in as a function, so the shortening itself needs neither a font nor a
// window. The command is put into its shown form first, so that fits judges text as it will be
// drawn.
std::string ApplistDrawText(const std::string& command, const std::function<bool(const std::string&)>& fits) {
  return ShortenFromStart(ApplistShownCommand(command), fits);
}

void TPrefForm::BuildAssociationPage() {
  QWidget* page = NewPage("File Association",
                          "You may have Tessarine automatically execute whenever a particular icon file type is "
                          "selected.  Simply choose the file extension you wish to associate with Tessarine and "
                          "press the \"Make Tessarine the Associated Application\" button.");
  auto* v = static_cast<QVBoxLayout*>(page->layout());
  auto* controls = new QVBoxLayout;
  controls->setSpacing(0);
  // Index 0 puts the controls above whatever NewPage has already placed in the layout.
  v->insertLayout(0, controls);
  Header = new QHeaderView(Qt::Horizontal, page);
  Header->setObjectName("Header");
  // The header stands alone and is not tied to the list. Its model has two captions and no rows;
  // the delegate takes nothing from it but the section widths.
  auto* model = new QStandardItemModel(0, 2, Header);
  model->setHorizontalHeaderLabels({"File Ext", "Associated Application"});
  Header->setModel(model);
  Header->setStretchLastSection(true);
  Header->resizeSection(0, 60);
  Header->setSectionsClickable(false);
  Header->setFixedHeight(Header->sizeHint().height());
  controls->addWidget(Header);
  Applist = new QListWidget(page);
  Applist->setObjectName("Applist");
  // setItemDelegate does not take ownership, so the delegate is given the list as its parent to be
  // deleted with it.
  Applist->setItemDelegate(new ApplistDelegate(Header, Applist));
  Applist->setMinimumHeight(110);
  // Long commands are shortened to the column, never scrolled.
  Applist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  controls->addWidget(Applist);
  // A resized section redraws every item with the new widths.
  connect(Header, &QHeaderView::sectionResized, Applist, [this] { Applist->viewport()->update(); });
  SpeedButton5 = new QPushButton("Make Tessarine the Associated Application", page);
  SpeedButton5->setObjectName("SpeedButton5");
  SpeedButton6 = new QPushButton("Restore the Default Associated Application", page);
  SpeedButton6->setObjectName("SpeedButton6");
  CheckBox12 = new QCheckBox("Use DDE", page);
  CheckBox12->setObjectName("CheckBox12");
  controls->addSpacing(6);
  controls->addWidget(SpeedButton5);
  controls->addWidget(SpeedButton6);
  controls->addWidget(CheckBox12);
  connect(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
}

// Refills the list and puts the user back where they were, by row number and not by extension.
void TPrefForm::ScanAssociations() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Row and scroll position must be read before clear(), which loses both. A list that is empty at
  // this point counts as a first fill.
  const int selected = Applist->currentRow();
  const int scroll = Applist->verticalScrollBar() ? Applist->verticalScrollBar()->value() : 0;
  const bool first = Applist->count() == 0;
  Applist->clear();
  // A scan that throws is reported and leaves the list empty, so no row is selected and the next
  // call is again a first fill.
  try {
    for (const std::string& item : Associations->ScanAssociations()) Applist->addItem(QString::fromStdString(item));
  } catch (const std::exception& e) {
    AlertMessage("File Association", e.what());
  }
  // The old row is held inside the new list: row 11 of 12 becomes row 9 when only 10 items come
  // back. With no earlier selection, row 0 is taken.
  if (Applist->count() > 0)
    Applist->setCurrentRow(first || selected < 0 ? 0 : std::min(selected, Applist->count() - 1));
  // Done after the row is selected, since selecting may scroll the list to show that row.
  if (!first) Applist->verticalScrollBar()->setValue(scroll);
  QApplication::restoreOverrideCursor();
}

// Override cursors stack, so each path out pairs the one set here with one restore. The list is
// read again after success and failure alike.
void TPrefForm::SetAssociation(const std::string& ext, const std::string& command) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    Associations->SetAssociation(ext, command);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    ScanAssociations();
    // ScanAssociations reports its own standard exceptions, so the one passed on to the caller is
    // still the failure of the write.
    throw;
  }
  QApplication::restoreOverrideCursor();
  ScanAssociations();
}

void TPrefForm::SpeedButton5Click() {
  QListWidgetItem* current = Applist->currentItem();
  if (!current) return;
  // Copied out of the item now, because the rescan at the end clears the list and deletes the item
  // that current points to.
  const AssociationItem item = SplitAssociationItem(current->text().toStdString());
  try {
    // An exception here skips the DDE step too. The question below is asked only when the box is
    // checked, and answering no keeps the association just made.
    MakeProgramAssociated(*Associations, Registry::User(), item.ext);
    if (CheckBox12->isChecked() &&
        AskYesNo("Warning",
                 "Only use this option if you are familiar with the Windows DDE feature.\rNote: The original DDE "
                 "links can not be restored from Pictorvale.\r\rDo you wish to Continue?"))
      myRegister(item.ext);
  } catch (const std::exception& e) {
    AlertMessage("File Association", e.what());
  }
  // Runs after a failure as well, so the list shows what is really stored.
  ScanAssociations();
}

void TPrefForm::SpeedButton6Click() {
  QListWidgetItem* current = Applist->currentItem();
  if (!current) return;
  const AssociationItem item = SplitAssociationItem(current->text().toStdString());
  try {
    // False means that nothing was recorded to go back to, which is told apart from a failure:
    // failures arrive as exceptions. The same store and user registry are passed as when the
    // association was made.
    if (!RestorePreviousAssociation(*Associations, Registry::User(), item.ext))
      AlertMessage("File Association", "No previous application was recorded for " + item.ext +
                                           " files.\rThe association is left as it is.");
  } catch (const std::exception& e) {
    AlertMessage("File Association", e.what());
  }
  ScanAssociations();
}

void TPrefForm::myRegister(const std::string& ext) {
  // Files handed to a running program come through its instance channel, the DDE
  // conversation included; the registration refreshes our own entry for the type and never
  // another program's.
  TFileType type;
  type.SetFileExtension(ext);
  type.FileTypeName = "Pictorvale";
  type.OpenWith = Associations->ProgramPath();
  type.UseDde = true;
  // The shell puts the file's path in place of %1; the quotes keep a path with spaces or commas
  // one argument.
  type.DdeMessage = "\"file:%1\",,-1,,,,,";
  type.DdeTopic = "WWW_OpenURL";
  try {
    type.Register(*Associations);
  } catch (...) {
    // As before, a registration that fails leaves the association made above as it is.
  }
}
