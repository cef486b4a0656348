/*
 * Lets the user tick the images that an original is to replace. The caller shows the original with
 * ShowOriginal and makes the rows with FillList; each row's text is just its index, which the
 * delegate reads back on every paint to fetch the picture and its details through FirstImage.
 * Until FirstImage is set, rows show only their check box. The form overwrites nothing itself: it
 * ends with mrOk or mrCancel and leaves the check states for the caller to read.
 */
#include "common/dup_form.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "platform/messages.h"

// The values 32 and 257 get fixed endings; any other is printed as it is. A 48 by 48 image gives
// "48x48x32bit XP" for 32, "48x48x16M" for 257 and "48x48x16" for 16.
QString DupImageDescription(int width, int height, int colors) {
  QString size = QString::number(width) + "x" + QString::number(height);
  if (colors == 32) return size + "x32bit XP";
  if (colors == 257) return size + "x16M";
  return size + "x" + QString::number(colors);
}

// Leaves 4 pixels above and 5 below: an item at 0,0 that is 60 high gives a box at 4,4 of 32 by
// 51. At a height of 9 or less the box is empty, which DupFittedRect handles.
QRect DupItemImageRect(const QRect& item) {
  int top = item.top() + 4;
  int bottom = item.top() + item.height() - 5;  // exclusive
  return QRect(item.left() + 4, top, 32, bottom - top);
}

// Centres the image in the box at its own proportions, enlarging small ones too. A 64 by 64 image
// in a 32 by 51 box becomes 32 by 32, placed 9 pixels down. A 200 by 1 image would scale to a
// height of 0, so each side is kept at 1 or more.
QRect DupFittedRect(const QRect& box, const QSize& image) {
  if (image.isEmpty() || box.isEmpty()) return QRect(box.topLeft(), QSize(0, 0));
  const QSize size = image.scaled(box.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  return QRect(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
               size.width(), size.height());
}

namespace {

// Draws an item as the image at the item's position in the document's list, with its
// description beside it; the check box stays where the list puts it.
class DupItemDelegate : public QStyledItemDelegate {
 public:
  explicit DupItemDelegate(TDupform* form) : QStyledItemDelegate(form), form_(form) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // Without its text, the style draws the row's background and check box but not the index
    // number.
    plain.text.clear();
    plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    if (!form_->FirstImage) return;
    bool ok = false;
    int steps = index.data(Qt::DisplayRole).toString().toInt(&ok);
    if (!ok || steps < 0) return;
    std::optional<DupImageInfo> info = form_->FirstImage(steps);
    if (!info) return;
    // Past the check box, which the list draws at the item's left.
    QRect item = option.rect.adjusted(CheckWidth(option), 0, 0, 0);
    // A null image skips only the picture; the description is still drawn.
    if (!info->image.isNull())
      painter->drawImage(DupFittedRect(DupItemImageRect(item), info->image.size()), info->image);
    painter->setPen(option.palette.color(QPalette::Text));
    // drawText takes the baseline, so the ascent is added to put the top of the text 18 pixels
    // down. The image ends 36 pixels in, which leaves a gap of 12 before the text.
    painter->drawText(QPoint(item.left() + 48, item.top() + 18 + option.fontMetrics.ascent()),
                      DupImageDescription(info->width, info->height, info->colors));
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(TDupform::kItemHeight);
    return size;
  }

 private:
  static int CheckWidth(const QStyleOptionViewItem& option) {
    const QWidget* w = option.widget;
    // The indicator's width depends on the style; 16 pixels would give 24, the same as the
    // fallback without a widget.
    return w ? w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) + 8 : 24;
  }
  TDupform* form_;
};

}  // namespace

TDupform::TDupform(QWidget* parent) : QDialog(parent) {
  setObjectName("Dupform");
  SetDialogFrame(this);
  setWindowTitle("Duplicate Icon");
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  Label1 = new QLabel("Duplicate Original Icon to any or all of the selected icons provided in the list:", EPanel1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(16, 12, 496, 17);
  Label3 = new QLabel("Original:", EPanel1);
  Label3->setObjectName("Label3");
  Label3->setGeometry(16, 44, 80, 17);
  Image1 = new QLabel(EPanel1);
  Image1->setObjectName("Image1");
  Image1->setGeometry(16, 64, 72, 72);
  Image1->setAlignment(Qt::AlignCenter);
  Image2 = new QLabel(EPanel1);
  Image2->setObjectName("Image2");
  Image2->setGeometry(16, 150, 72, 72);
  spSkinStdLabel1 = new QLabel(
      "Warning, this function will cause all selected Icons to be overwritten by the Original Icon.", EPanel1);
  spSkinStdLabel1->setObjectName("spSkinStdLabel1");
  spSkinStdLabel1->setWordWrap(true);
  // The whole warning, however the font wraps it: the column below the original is free down
  // to the dialog's bottom margin.
  spSkinStdLabel1->setGeometry(16, 236, 104, std::max(80, spSkinStdLabel1->heightForWidth(104)));

  CheckListBox1 = new QListWidget(EPanel1);
  CheckListBox1->setObjectName("CheckListBox1");
  CheckListBox1->setGeometry(128, 44, 384, 250);
  // The list does not take ownership of a delegate; the form, as its parent, deletes it.
  CheckListBox1->setItemDelegate(new DupItemDelegate(this));
  // This holds because sizeHint gives every row the same height.
  CheckListBox1->setUniformItemSizes(true);
  CheckBox1 = new QCheckBox("Select all Icons in List", EPanel1);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(128, 300, 300, 20);

  NeoBitBtn1 = new QPushButton("OK", EPanel1);
  NeoBitBtn1->setObjectName("NeoBitBtn1");
  NeoBitBtn1->setGeometry(224, 328, 87, 28);
  NeoBitBtn1->setDefault(true);
  NeoBitBtn3 = new QPushButton("Cancel", EPanel1);
  NeoBitBtn3->setObjectName("NeoBitBtn3");
  NeoBitBtn3->setGeometry(324, 328, 87, 28);
  NeoBitBtn2 = new QPushButton("&Help", EPanel1);
  NeoBitBtn2->setObjectName("NeoBitBtn2");
  NeoBitBtn2->setGeometry(424, 328, 87, 28);
  // Unlike toggled, clicked is not emitted by setChecked, so only a user's click changes the rows.
  connect(CheckBox1, &QCheckBox::clicked, this, &TDupform::CheckBox1Click);
  connect(NeoBitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(NeoBitBtn3, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(NeoBitBtn2, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

  SetClientSizeCentred(this, 528, 368);
}

void TDupform::ShowOriginal(const QImage& image) {
  if (image.isNull()) {
    Image1->clear();
    return;
  }
  // An original that fits keeps its pixels 1:1; a larger one shrinks whole.
  if (image.width() <= Image1->width() && image.height() <= Image1->height()) {
    Image1->setPixmap(QPixmap::fromImage(image));
    return;
  }
  // An original of 256 by 128 becomes 72 by 36 in the 72 by 72 box. The rectangle already has the
  // right proportions, so the scaling below can ignore them.
  const QRect r = DupFittedRect(QRect(QPoint(0, 0), Image1->size()), image.size());
  Image1->setPixmap(QPixmap::fromImage(image.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TDupform::FillList(int count) {
  CheckListBox1->clear();
  for (int i = 0; i < count; ++i) {
    // Giving the list as parent appends the item and makes the list its owner. The text must stay
    // the plain index, or the delegate cannot find the image.
    auto* item = new QListWidgetItem(QString::number(i), CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TDupform::CheckBox1Click() {
  // The box has already changed when clicked arrives, so its new state is copied to every row,
  // replacing any single choices.
  Qt::CheckState state = CheckBox1->isChecked() ? Qt::Checked : Qt::Unchecked;
  for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(state);
}
