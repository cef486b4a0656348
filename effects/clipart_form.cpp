/*
 * Lists picture files with check boxes and loads the chosen ones into the stamp's image list. A
 * toggled box sets checkClicked_, and the click reported next reads and clears it to decide
 * whether the popup stays open. Item clicks and the Dir and Set buttons go through LoadChosen,
 * which rebuilds the image list from the ticked rows and the current one; the modal result then
 * tells the caller which way the popup ended.
 */
#include "effects/clipart_form.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "effects/style_folder.h"
#include "formats/clipart_file.h"

namespace {

// The check box as the list's style draws it, the picture to its right.
class ClipartDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // The item's text is the file path. It is cleared in the copy, so the base class draws the
    // background and check box without it; the path is read again from the index below.
    o.text.clear();
    QStyledItemDelegate::paint(p, o, index);
    const QWidget* view = option.widget;
    const QStyle* style = view ? view->style() : nullptr;
    // The picture starts 2 pixels past the check box, or 20 pixels in when there is no widget
    // whose style could be asked.
    const int check = style ? style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, view).right() + 2
                            : option.rect.left() + 20;
    // QRect's right() is the last column inside, hence the + 1: with right() 119 and a start at 22
    // the area is 98 wide.
    const QRect area(check, option.rect.top(), option.rect.right() + 1 - check, option.rect.height());
    if (area.width() <= 0) return;
    const QString file = index.data(Qt::DisplayRole).toString();
    p->drawImage(area.topLeft(), TClipartform::ItemPicture(file, area.size()));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), TClipartform::kItemHeight};
  }
};

QToolButton* BarButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

TClipartform::TClipartform(const QStringList& files, QWidget* parent) : TPopupForm(parent) {
  setObjectName("Clipartform");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(1);
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName("CheckListBox1");
  CheckListBox1->setItemDelegate(new ClipartDelegate(CheckListBox1));
  CheckListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The items are filled in before itemChanged is connected, so setting their flags and check
  // states does not count as a click on a check box.
  for (const QString& f : files) {
    auto* item = new QListWidgetItem(f, CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setToolTip(f);
  }
  layout->addWidget(CheckListBox1, 1);
  auto* bottom = new QWidget(this);
  bottom->setObjectName("Panel1");
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(0, 0, 0, 0);
  SpeedButton3 = BarButton(bottom, "SpeedButton3", "Dir", "Change ClipArt Directory");
  SpeedButton1 = BarButton(bottom, "SpeedButton1", "Set", "Change ClipArt Attributes");
  OKButton = BarButton(bottom, "OKButton", "OK", "OK");
  row->addWidget(SpeedButton3);
  row->addWidget(SpeedButton1);
  row->addStretch();
  row->addWidget(OKButton);
  layout->addWidget(bottom);
  // The check state changes before the click that caused it is reported.
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { CheckListBox1ClickCheck(); });
  connect(CheckListBox1, &QListWidget::itemClicked, this, [this] { CheckListBox1Click(); });
  connect(CheckListBox1, &QListWidget::itemActivated, this, [this] { CheckListBox1Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(OKButton, &QToolButton::clicked, this, [this] { OKClick(); });
  resize(kWidth, 4 * kItemHeight + 30);
}

// Rebuilds the whole list each time instead of adding to it, so an item unticked since the last
// call drops out. A row that is both ticked and current is loaded once. Without a current row the
// ticked items are still loaded, but OnStampChosen does not run.
void TClipartform::LoadChosen() {
  if (!StampImages) return;
  const int selected = CheckListBox1->currentRow();
  StampImages->clear();
  TBitmap32 chosen;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    QListWidgetItem* item = CheckListBox1->item(i);
    if (item->checkState() != Qt::Checked && i != selected) continue;
    TBitmap32 picture = LoadClipartFile(item->text().toStdString());
    picture.SetDrawMode(dmBlend);
    picture.SetMasterAlpha(255);
    // The row number goes along with the picture, since the position in StampImages differs from
    // it once rows are skipped: with rows 2 and 5 ticked, row 5 is the second image.
    StampImages->push_back(TClipartItem{picture, i});
    if (i == selected) chosen = picture;
  }
  if (selected >= 0 && OnStampChosen) OnStampChosen(selected, chosen);
}

void TClipartform::CheckListBox1Click() {
  // Read and cleared before anything else, so one toggle holds the popup open for one click only.
  const bool onCheckBox = checkClicked_;
  checkClicked_ = false;
  RunReported([this] { LoadChosen(); });
  if (!onCheckBox) SetModalResult(1);
}

void TClipartform::SpeedButton3Click() {
  // The images are loaded before the popup ends, so the ticks made so far are in the stamp's list
  // when the caller sees result 3.
  RunReported([this] { LoadChosen(); });
  SetModalResult(3);
}

void TClipartform::SpeedButton1Click() {
  RunReported([this] { LoadChosen(); });
  SetModalResult(4);
}

// Loads nothing itself: each click on an item, on its check box too, has already run LoadChosen.
void TClipartform::OKClick() { SetModalResult(1); }

QImage TClipartform::ItemPicture(const QString& file, QSize size) {
  QImage out(size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before the early return can hand it out.
  out.fill(Qt::transparent);
  QImage picture(file);
  if (picture.isNull() || size.isEmpty()) return out;
  QPainter p(&out);
  const QImage half = picture.copy(0, 0, picture.width() / 2, picture.height());
  const QRect r(0, 0, size.width(), size.height());
  // For a 98 x 60 item the half picture is stretched to 90 x 53 at (4, 2), whatever its own
  // proportions.
  p.drawImage(r.adjusted(4, 2, -4, -5), half);
  // Sunken: dark along the top and left, light along the bottom and right.
  const int right = r.right(), bottom = r.bottom();
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawLine(right, 0, 0, 0);
  p.drawLine(0, 0, 0, bottom);
  // The light lines start and end at 1, which keeps the corners at the top right and bottom left
  // dark.
  p.setPen(Qt::white);
  p.drawLine(1, bottom, right, bottom);
  p.drawLine(right, bottom, right, 1);
  return out;
}
