/*
 * Shows four fade styles as painted samples in a popup list and closes with OK on a click. The row
 * number is the style throughout: the delegate passes it to DrawFadeStyleItem for the sample, and
 * ItemIndex returns it as the choice.
 */
#include "shell/fzy_form.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/bitmap32_qt.h"
#include "paint/bitmap32.h"

void DrawFadeStyleItem(TBitmap32& item, int index) {
  item.Clear(0xFF808080);
  item.Setlinewidth(17);
  item.DrawFuzzyRectangle(0, 0, item.Width(), item.Height(), 0xFF000000, 0xFF000000, index, 255);
}

namespace {
class FadeItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    // An item without area has nothing to paint and would ask for a bitmap of no size.
    if (r.width() <= 0 || r.height() <= 0) return;
    TBitmap32 item(r.width(), r.height());
    DrawFadeStyleItem(item, index.row());
    painter->drawImage(r.topLeft(), ConstImageOf(item));
    if (option.state & QStyle::State_Selected) {
      painter->setPen(QPen(option.palette.highlight(), 2));
      // The pen is two pixels wide and centred on the outline, so moving it in by one keeps the
      // frame inside the item.
      painter->drawRect(r.adjusted(1, 1, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {72, TfzyForm::kItemHeight}; }
};
}  // namespace

TfzyForm::TfzyForm(QWidget* parent) : TPopupForm(parent) {
  setObjectName("fzyForm");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  // The list does not take ownership of a delegate; making it the parent gets the delegate deleted
  // with it.
  ListBox1->setItemDelegate(new FadeItemDelegate(ListBox1));
  // These texts only create the four rows; the delegate paints no text.
  ListBox1->addItems({"1", "2", "3", "4"});
  ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(ListBox1);
  resize(90, 4 * kItemHeight + 10);
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { SetModalResult(mrOk); });
}

// Gives 0 to 3, or -1 when no row is current.
int TfzyForm::ItemIndex() const { return ListBox1->currentRow(); }
