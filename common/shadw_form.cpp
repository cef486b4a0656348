/*
 * Shows nine shadow directions in a popup list and ends with mrOk when one is clicked. The
 * delegate has DrawShadowItem paint each row into a bitmap and copies that to the Qt painter, so
 * the row number, 0 to 8, is the shadow index that ItemIndex returns.
 */
#include "common/shadw_form.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/bitmap32_qt.h"
#include "common/epanel.h"
#include "paint/bitmap32.h"

void DrawShadowItem(TCanvas& canvas, const TRect& r, int index) {
  const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = ColorToRGB(clBtnFace);
  canvas.FillRect(r);
  // Insets from left, top, right and bottom. The object is inset by 10, so 5 lets grey show on
  // that side and 15 hides it underneath. For index 5 in a 60 by 36 item the grey runs from (15,
  // 15) to (55, 31) and the object ends at (50, 26).
  static const int kShadow[9][4] = {{0, 0, 0, 0},   {5, 10, 10, 10}, {10, 10, 5, 10}, {10, 5, 10, 10}, {10, 10, 10, 5},
                                    {15, 15, 5, 5}, {5, 15, 15, 5},  {15, 5, 5, 15},  {5, 5, 15, 15}};
  // The range test also keeps other indexes out of the table.
  if (index >= 1 && index <= 8) {
    const int* s = kShadow[index];
    canvas.Brush.Color = RGB(0x80, 0x80, 0x80);
    canvas.FillRect({L + s[0], T + s[1], R - s[2], B - s[3]});
  }
  canvas.Brush.Color = RGB(0x00, 0x80, 0x80);
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Mode = pmCopy;
  canvas.Pen.Color = clBlack;
  canvas.Rectangle(L + 10, T + 10, R - 10, B - 10);
}

namespace {

class ShadowItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TBitmap32 item(option.rect.width(), option.rect.height());
    DrawShadowItem(item.Canvas(), {0, 0, item.Width(), item.Height()}, index.row());
    item.ResetAlpha();
    painter->drawImage(option.rect.topLeft(), ImageOf(item));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), TShadwForm::kItemHeight};
  }
};

}  // namespace

TShadwForm::TShadwForm(QWidget* parent) : TPopupForm(parent) {
  setObjectName("ShadwForm");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  EPanel1 = new TEPanel(this);
  EPanel1->setObjectName("EPanel1");
  layout->addWidget(EPanel1);
  auto* inner = new QVBoxLayout(EPanel1);
  inner->setContentsMargins(0, 0, 0, 0);
  ListBox1 = new QListWidget(EPanel1);
  ListBox1->setObjectName("ListBox1");
  // The list does not take ownership of a delegate, so it is made the parent.
  ListBox1->setItemDelegate(new ShadowItemDelegate(ListBox1));
  ListBox1->setUniformItemSizes(true);
  ListBox1->setFrameShape(QFrame::NoFrame);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  inner->addWidget(ListBox1);
  // These numbers are not seen, since the delegate draws the whole item itself.
  for (int i = 1; i <= 9; ++i) ListBox1->addItem(QString::number(i));
  // Nine rows of 36 make 324 pixels, so no scroll bar is needed.
  resize(60, 9 * kItemHeight);
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { SetModalResult(mrOk); });
}

int TShadwForm::ItemIndex() const { return ListBox1->currentRow(); }
