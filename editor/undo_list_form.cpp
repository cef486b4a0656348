/*
 * Shows chosen snapshots of an undo chain as a clickable picture list. The caller adds rows by
 * chain position, runs Popup and then reads ChosenRow. The form only refers to the chain, which
 * must outlive it.
 */
#include "editor/undo_list_form.h"

#include <QImage>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "common/bitmap32_qt.h"
#include "editor/undo_chain.h"
#include "platform/messages.h"

TUndoListForm::TUndoListForm(const UndoChain& chain, QWidget* parent) : TPopupForm(parent), chain_(chain) {
  setWindowTitle("Undo");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  layout->addWidget(ListBox1);
  resize(90, 40);
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // Stored before the modal result is set, so the row is known once the pop-up has closed.
    chosen_ = ListBox1->row(item);
    SetModalResult(mrOk);
  });
}

void TUndoListForm::AddRow(int position, int maxWidth) {
  const auto& records = chain_.Records();
  // A position outside the chain adds no row, so the rows after it move up and row numbers no
  // longer match the caller's positions.
  if (position < 0 || position >= int(records.size())) return;
  const tUndoRec& rec = *std::next(records.begin(), position);
  QImage picture = ConstImageOf(rec.Bitmap).copy();
  // Pictures larger than a row are scaled down with nearest-neighbour sampling.
  if (picture.width() > 80 || picture.height() > 40)
    picture =
        picture.scaled(std::max(1, rec.Width), std::max(1, rec.Height), Qt::KeepAspectRatio, Qt::FastTransformation);
  auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), QString::number(position));
  item->setSizeHint(QSize(rec.Width + 36, rec.Height + 12));
  ListBox1->addItem(item);
  ListBox1->setIconSize(QSize(rec.Width, rec.Height));
  int width = rec.Width + 36;
  if (maxWidth > 0) width = std::min(width, maxWidth);
  // The latest snapshot sets the size for the whole list: three rows of 32 x 32 give a width of 68
  // and a height of 44 * 3 + 4 = 136.
  resize(width, std::min(600, (rec.Height + 12) * ListBox1->count() + 4));
}

int TUndoListForm::RowCount() const { return ListBox1->count(); }

int TUndoListForm::Popup(QPoint at) { return TPopupForm::Popup(at.x(), at.y()); }
