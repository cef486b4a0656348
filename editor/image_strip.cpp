/*
 * Draws the document's images as a vertical column of cells and turns mouse gestures on them into
 * callbacks. The scroll bar's value is the index of the first cell shown, so painting and hit
 * testing both start from it. A left press only records its position; the click itself runs on
 * release, or as soon as the pointer has travelled 30 pixels, and sets StripRec. A release that
 * ends a drag then takes StripRec as the cell to move, or reports a drop outside the widget.
 */
#include "editor/image_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "editor/document.h"

namespace {

// Alpha counts only as zero or not: 0 gives the paper colour, and even alpha 1 gives the pixel's
// own colour at full strength. The result is fully opaque, so nothing behind the cell shows
// through.
QImage ToQImage(const TBitmap32& b, TColor32 paper) {
  QImage img(b.Width(), b.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < b.Height(); ++y) {
    auto* row = reinterpret_cast<TColor32*>(img.scanLine(y));
    for (int x = 0; x < b.Width(); ++x) {
      TColor32 p = b.Pixel(x, y);
      row[x] = AlphaOf(p) == 0 ? (paper | 0xFF000000u) : (p | 0xFF000000u);
    }
  }
  return img;
}

}  // namespace

TImageStrip::TImageStrip(Document& doc, QScrollBar* scroll, QWidget* parent)
    : QWidget(parent), doc_(doc), scroll_(scroll) {
  setMinimumWidth(80);
  if (scroll_) connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
}

QString TImageStrip::CellLabel(const Document& doc, int index) {
  const tMultiRec& img = *doc.Images[index];
  if (doc.DocKind == dkAnimation) return QString::number(img.Position);
  QString depth;
  switch (img.Colors) {
    case 2: case 16: case 256: depth = QString::number(img.Colors); break;
    case 257: depth = "16M"; break;
    case 32: depth = "32 bit"; break;
    default: depth = QString::number(img.Colors);
  }
  return QString("%1x%2x%3").arg(img.Width).arg(img.Height).arg(depth);
}

int TImageStrip::IndexAt(int y) const {
  // With the scroll bar at 3, y = 170 gives 170 / 80 + 3 = 5. Negative y needs its own test below,
  // because integer division turns -1..-79 into 0 and would hit the first visible cell.
  int index = y / kCellHeight + (scroll_ ? scroll_->value() : 0);
  return (y >= 0 && index < doc_.ImageCount()) ? index : -1;
}

void TImageStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const int first = scroll_ ? scroll_->value() : 0;
  const int w = width();
  for (int i = first, y = 0; i < doc_.ImageCount() && y < height(); ++i, y += kCellHeight) {
    const tMultiRec& img = *doc_.Images[i];
    // The current image is edited in the canvas and its stored copy may lag behind, so its cell is
    // drawn from the canvas.
    const TBitmap32& bits = (i == doc_.CurrentIndex()) ? doc_.Canvas : img.Image;
    QImage picture = ToQImage(bits, 0xFFFFFF);
    // Up to 32 pixels wide, a picture keeps its size and is centred on x = 39; a wider one is
    // fitted into 48 x 48 whatever its proportions.
    if (bits.Width() <= 32) p.drawImage(39 - bits.Width() / 2, y + 10, picture);
    else p.drawImage(QRect(16, y + 6, 48, 48), picture);
    QFont f = font();
    f.setPointSize(img.Width < 100 ? 8 : 7);
    p.setFont(f);
    QString label = CellLabel(doc_, i);
    int tw = p.fontMetrics().horizontalAdvance(label);
    p.setPen(Qt::black);
    p.drawText(39 - tw / 2, y + 60 + p.fontMetrics().ascent(), label);
    // Raised cell frame.
    p.setPen(Qt::white);
    p.drawLine(1, y + kCellHeight, 1, y + 1);
    p.drawLine(1, y + 1, w - 2, y + 1);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(w - 2, y + 1, w - 2, y + kCellHeight);
    p.drawLine(w - 2, y + kCellHeight, 1, y + kCellHeight);
    if (i == doc_.CurrentIndex()) p.fillRect(16, y + kCellHeight - 6, 48, 3, QColor(0, 0, 128));
  }
}

void TImageStrip::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  pressPoint_ = e->position().toPoint();
  mouseIsDown_ = true;
  dragging_ = false;
}

void TImageStrip::Click(int y) {
  mouseIsDown_ = false;
  int index = IndexAt(y);
  // A click below the last cell stores -1, which also stops a drag begun there from reordering
  // anything.
  StripRec = index;
  if (index >= 0 && OnClick) OnClick(index);
  update();
}

void TImageStrip::mouseMoveEvent(QMouseEvent* e) {
  if (!mouseIsDown_ || dragging_) return;
  if ((e->position().toPoint() - pressPoint_).manhattanLength() >= kDragDistance) {
    // Starting the drag completes the click where the pointer now is.
    dragging_ = true;
    Click(e->position().toPoint().y());
  }
}

void TImageStrip::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    if (OnContextMenu) OnContextMenu(e->globalPosition().toPoint());
    return;
  }
  if (dragging_) {
    dragging_ = false;
    if (!rect().contains(e->position().toPoint())) {
      if (OnDropOutside) OnDropOutside(e->globalPosition().toPoint());
      return;
    }
    int target = IndexAt(e->position().toPoint().y());
    if (StripRec >= 0 && target >= 0 && target != StripRec && OnReorder) OnReorder(StripRec, target);
    update();
    return;
  }
  Click(e->position().toPoint().y());
}
