/*
 * Shows the predefined gradients as a popup list of painted rows and returns the chosen one as a
 * code. ChoosePredefinedGradient owns the list for the length of one popup. OpenGradientList holds
 * a plain pointer to it meanwhile, so that a later press can close it through
 * CloseOpenGradientList. A modal result of 1 means a choice; with another result, or no selected
 * row, the caller gets no value.
 */
#include "effects/gradient_form.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <memory>

#include "common/bitmap32_qt.h"
#include "paint/canvas.h"
#include "paint/gradient.h"

namespace {

class GradientItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The row number alone decides the picture; the item's text is never drawn. The picture leaves 4
  // pixels free at each side and 2 above and below, and a row too small for that shows only its
  // background.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    p->fillRect(r, option.palette.base());
    if (option.state & QStyle::State_Selected) p->fillRect(r, option.palette.highlight());
    TBitmap32 picture = TGradientform::ItemPicture(index.row(), r.width() - 8, r.height() - 4);
    if (!picture.Empty()) p->drawImage(r.left() + 4, r.top() + 2, ImageOf(picture));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), TGradientform::kItemHeight};
  }
};

}  // namespace

TGradientform*& OpenGradientList() {
  static TGradientform* list = nullptr;
  return list;
}

TGradientform::TGradientform(QWidget* parent) : TPopupForm(parent) {
  setObjectName("Gradientform");
  resize(108, 330);
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName("CheckListBox1");
  CheckListBox1->setGeometry(0, 0, 108, 300);
  CheckListBox1->setItemDelegate(new GradientItemDelegate(CheckListBox1));
  for (int i = 0; i < kItemCount; ++i) CheckListBox1->addItem("grad");
  CheckListBox1->setCurrentRow(-1);  // no gradient is chosen until the user picks one
  BitBtn1 = new QPushButton("Ok", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(16, 303, 76, 24);
  // A click on a row accepts it at once, just as Ok does for the selected row.
  connect(CheckListBox1, &QListWidget::itemClicked, this, [this] { SetModalResult(1); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { SetModalResult(1); });
}

TGradientform::~TGradientform() {
  // The comparison keeps a list that is no longer the registered one from clearing the pointer to
  // a newer list.
  if (OpenGradientList() == this) OpenGradientList() = nullptr;
}

TBitmap32 TGradientform::ItemPicture(int index, int width, int height) {
  TBitmap32 out;
  if (index < 0 || index >= kItemCount || width <= 0 || height <= 0) return out;
  TGradient gradient;
  gradient.SetColorBegin(clWhite);
  gradient.SetColorEnd(clBlack);
  // Row 0 is style 1, so the order of the rows follows the values of TGradientStyle.
  gradient.SetStyle(TGradientStyle(index + 1));
  out.SetSize(width, height);
  TBitmap32Target target(out);
  TCanvas canvas(target);
  gradient.Paint(canvas, {0, 0, width, height});
  out.ResetAlpha();  // the stretch is device drawing, which leaves alpha 0
  return out;
}

void CloseOpenGradientList() {
  // Only ends the popup; the call that opened the list still deletes it, and returns no gradient
  // because the result is not 1.
  if (TGradientform* list = OpenGradientList()) list->SetModalResult(2);
}

std::optional<int> ChoosePredefinedGradient(QWidget* owner, QPoint at) {
  // A list still open from an earlier press goes first.
  CloseOpenGradientList();
  auto list = std::make_unique<TGradientform>(owner);
  OpenGradientList() = list.get();
  const int result = list->Popup(at.x(), at.y());
  // Focus alone makes a row current; only a selected row is a choice.
  const QList<QListWidgetItem*> chosen = list->CheckListBox1->selectedItems();
  // The row has to be read before the reset below, which deletes the items along with the list.
  const int index = chosen.isEmpty() ? -1 : list->CheckListBox1->row(chosen.front());
  list.reset();  // clears the shared reference
  OpenGradientList() = nullptr;
  // Ok pressed with nothing selected arrives here with result 1 and index -1, and counts as no
  // choice.
  if (result != 1 || index < 0) return std::nullopt;
  return index + TGradientform::kFirstCode;
}
