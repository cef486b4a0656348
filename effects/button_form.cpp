/*
 * Shows a list whose rows are pictures rendered on demand. The delegate asks StylePreview for each
 * row at the row's current size, and the row number alone selects the style. A click goes through
 * ListBox1Click, which ends the popup and leaves the current row as the answer.
 */
#include "effects/button_form.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/bitmap32_qt.h"

namespace {

constexpr TColor32 kGround = 0xFF808080;
constexpr TColor32 kEdge = 0xFF000000;

// Each row draws its style afresh at the row's size, so the previews follow the list's width.
class StyleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const TBitmap32 preview = TButtonForm::StylePreview(index.row(), option.rect.width(), option.rect.height());
    p->drawImage(option.rect.topLeft(), ConstImageOf(preview));
    // The preview covers the whole row, so the selection is drawn over it. The frame is moved in
    // by 1 to keep the 2-pixel pen within the row.
    if (option.state & QStyle::State_Selected) {
      p->setPen(QPen(option.palette.highlight().color(), 2));
      p->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), TButtonForm::kItemHeight};
  }
};

}  // namespace

TButtonForm::TButtonForm(QWidget* parent) : TPopupForm(parent) {
  setObjectName("ButtonForm");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setItemDelegate(new StyleDelegate(ListBox1));
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The numbers 1 to 29 are never painted, as paint skips the base class; styles count from 0, so
  // the row is the style.
  for (int i = 1; i <= kStyles; ++i) ListBox1->addItem(QString::number(i));
  layout->addWidget(ListBox1);
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  resize(kWidth, 6 * kItemHeight);
}

void TButtonForm::ListBox1Click() {
  if (ListBox1->currentRow() >= 0) SetModalResult(1);
}

TBitmap32 TButtonForm::StylePreview(int style, int width, int height) {
  TBitmap32 b(width, height);
  if (b.Empty()) return b;
  b.Clear(kGround);
  b.ButtonStyle = style;
  b.Setlinewidth(7);
  // Styles 0 to 8 give 0 here; style 9 gives bevel shape 1 and style 28 gives 20.
  b.BevelStyle = uint8_t(std::max(0, style - 8));
  if (style <= 8)
    b.Draw3DButton(0, 0, width, height, kGround, kEdge, 255);
  else
    b.DrawBevelShape(0, 0, width - 1, height - 1, kGround, kEdge, "", 255, 5, false, 50);
  return b;
}
