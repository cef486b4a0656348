/*
 * Shows a fixed grid of characters and reports which one was clicked. The grid only paints and
 * forwards mouse positions; the form turns a position into an item with ItemAt, updates the sample
 * and stores the choice. Items count from 0 and codes from 32, so 32 is added wherever an item
 * becomes a character or a number.
 */
#include "effects/char_form.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The western Windows code page's characters 128..159; the others are Latin-1's.
constexpr char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code 128 gives 0x20AC from the table, while code 160 and above, like those below 128, serve
// directly as the UTF-16 unit.
QString QCharacterOfCode(int code) {
  if (code >= 128 && code < 160) return QString(QChar(kHighControls[code - 128]));
  return QString(QChar(char16_t(code)));
}

}  // namespace

std::string TCharForm::CharacterOfCode(int code) { return QCharacterOfCode(code).toStdString(); }

TCharGrid::TCharGrid(TCharForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("ListBox1");
  // Without tracking, Qt reports moves only while a button is held, and the sample would not
  // follow the mouse.
  setMouseTracking(true);
  // This is 540 x 128 pixels. The 224 items fill 28 of the 30 columns, which leaves the last 36
  // pixels on the right empty.
  setFixedSize(kColumns * kCellWidth, kRows * kCellHeight);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void TCharGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(QPalette::Text));
  for (int i = 0; i < kCount; ++i) {
    // Items run down the columns: item 33, the letter A, is in column 33 / 8 = 4 and row 33 % 8 =
    // 1, so its cell starts at (72, 16). ItemAt is the inverse and must change with this.
    const QRect cell((i / kRows) * kCellWidth, (i % kRows) * kCellHeight, kCellWidth, kCellHeight);
    if (i == form_.ItemIndex) p.fillRect(cell, palette().highlight());
    p.drawText(cell.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QCharacterOfCode(i + 32));
  }
}

void TCharGrid::mouseMoveEvent(QMouseEvent* event) {
  form_.ListBox1MouseMove(int(event->position().x()), int(event->position().y()));
}

void TCharGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) form_.ListBox1Click(int(event->position().x()), int(event->position().y()));
}

TCharForm::TCharForm(const QFont& font, QWidget* parent) : QDialog(parent) {
  setObjectName("CharForm");
  setWindowTitle("Select a Character");
  setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  ListBox1 = new TCharGrid(*this, this);
  QFont small = font;
  small.setPointSize(8);
  ListBox1->setFont(small);
  layout->addWidget(ListBox1);
  auto* row = new QHBoxLayout;
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  QFont large = font;
  large.setPointSize(48);
  Label1->setFont(large);
  Label1->setMinimumSize(90, 80);
  Label1->setAlignment(Qt::AlignCenter);
  // The label is a child widget, so its presses are caught by a filter instead of a subclass.
  Label1->installEventFilter(this);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setMinimumWidth(60);
  row->addWidget(Label1);
  row->addWidget(Label2);
  row->addStretch();
  layout->addLayout(row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TCharForm::ListBox1MouseMove(int x, int y) {
  // Division rounds toward zero, so x = -5 would otherwise count as column 0.
  if (x < 0 || y < 0) return;
  const int item = TCharGrid::ItemAt(x, y);
  if (item >= TCharGrid::kCount) return;
  Label1->setText(QCharacterOfCode(item + 32));
  Label2->setText("#" + QString::number(item + 32));
}

void TCharForm::ListBox1Click(int x, int y) {
  if (x < 0 || y < 0) return;
  const int item = TCharGrid::ItemAt(x, y);
  // The columns end short of the grid's right edge: a click there picks nothing.
  if (item >= TCharGrid::kCount) return;
  // Stored before done, so that SelectedCode is valid as soon as the dialog has returned.
  ItemIndex = item;
  ListBox1->update();
  done(1);
}

void TCharForm::SampleClick() { done(2); }

void TCharForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) SampleClick();
}

bool TCharForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label1 && event->type() == QEvent::MouseButtonPress) {
    SampleClick();
    // The press is consumed here; passed on, it could reach the form's own mousePressEvent and
    // close the dialog a second time.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
