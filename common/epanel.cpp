/*
 * Tiles one shared picture across many panels so that their edges line up. A TEBackImage holds the
 * picture and a list of the panels bound to it, while each TEPanel holds a pointer back;
 * SetBackImage keeps the two sides in step. Painting takes the panel's place in its window from
 * AnchorOf, turns it into the first tile's corner in TileOrigin, then lays tiles from there and
 * draws the caption on top.
 */
#include "common/epanel.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <algorithm>

QPoint TileOrigin(int ox, int oy, int ex, int ey, int w, int h, TTileAlignMent alignment) {
  // Remainders and quotients truncate toward zero, as the grid was always computed.
  int y0 = -(oy % h);
  // Anchoring at the bottom moves the start up so that a tile ends exactly on the window's bottom
  // edge. With oy = 30, ey = 100 and h = 40, t is 130 and y0 becomes 100 - 40 * 4 = -60, so the
  // tiles at -60, -20, 20 and 60 end at 100. When t divides evenly, the top-anchored y0 already
  // fits.
  if (alignment == taBottomLeft || alignment == taBottomRight) {
    int t = ey + (oy % h);
    if (t % h != 0) y0 = ey - h * (t / h + 1);
  }
  int x0 = -(ox % w);
  if (alignment == taTopRight || alignment == taBottomRight) {
    int t = ex + (ox % w);
    if (t % w != 0) x0 = ex - w * (t / w + 1);
  }
  return QPoint(x0, y0);
}

TEBackImage::TEBackImage(QWidget* parent) : QWidget(parent) {}

TEBackImage::~TEBackImage() {
  // SetBackImage(nullptr) erases the panel from panels_, so the loop has to walk a copy.
  std::vector<TEPanel*> panels = panels_;
  for (TEPanel* p : panels) p->SetBackImage(nullptr);
}

void TEBackImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  for (TEPanel* p : panels_) p->update();
  update();
}

void TEBackImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void TEBackImage::AddPanel(TEPanel* panel) {
  if (std::find(panels_.begin(), panels_.end(), panel) == panels_.end()) panels_.push_back(panel);
}

void TEBackImage::RemovePanel(TEPanel* panel) { panels_.erase(std::remove(panels_.begin(), panels_.end(), panel), panels_.end()); }

TEPanel::TEPanel(QWidget* parent) : QWidget(parent) {}

TEPanel::~TEPanel() {
  // Without this the picture would keep a dangling pointer and SetPicture would call update() on
  // it.
  if (backImage_) backImage_->RemovePanel(this);
}

void TEPanel::SetTileAlignment(TTileAlignMent alignment) {
  if (alignment == tileAlignment_) return;
  tileAlignment_ = alignment;
  update();
}

void TEPanel::SetBackImage(TEBackImage* image) {
  if (backImage_) backImage_->RemovePanel(this);
  backImage_ = image;
  if (backImage_) backImage_->AddPanel(this);
  update();
}

void TEPanel::SetAbsoluteShow(bool absolute) {
  absoluteShow_ = absolute;
  update();
}

void TEPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void TEPanel::AnchorOf(int& ox, int& oy, int& ex, int& ey) const {
  const QWidget* form = window();
  if (form && form != this) {
    QPoint origin = mapTo(form, QPoint(0, 0));
    ox = origin.x();
    oy = origin.y();
    ex = form->width() - ox;
    ey = form->height() - oy;
  } else {
    ox = oy = 0;
    ex = width();
    ey = height();
  }
  // Only the left and top offsets are dropped; ex and ey still reach to the window's edge, so
  // right and bottom alignment stay tied to the window.
  if (absoluteShow_) ox = oy = 0;
}

void TEPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage* picture = backImage_ ? &backImage_->Picture() : nullptr;
  // The size test also protects TileOrigin, which divides by the picture's width and height.
  if (!picture || picture->width() == 0 || picture->height() == 0) {
    // A plain panel: face colour, raised bevel and the caption.
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = 1;
    option.state |= QStyle::State_Raised;
    painter.fillRect(rect(), palette().window());
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
  } else {
    int ox, oy, ex, ey;
    AnchorOf(ox, oy, ex, ey);
    int w = picture->width(), h = picture->height();
    QPoint origin = TileOrigin(ox, oy, ex, ey, w, h, tileAlignment_);
    for (int y = origin.y(); y < height(); y += h)
      for (int x = origin.x(); x < width(); x += w) painter.drawImage(x, y, *picture);
  }
  if (!caption_.isEmpty()) {
    QFontMetrics metrics(font());
    QRect text = metrics.boundingRect(caption_);
    int left = (width() - metrics.horizontalAdvance(caption_)) / 2;
    int top = (height() - text.height()) / 2;
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(left, top, metrics.horizontalAdvance(caption_) + 1, text.height()), Qt::AlignLeft | Qt::AlignTop,
                     caption_);
  }
}

void TEPanel::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  emit onMouseenter(this);
}

void TEPanel::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit onMouseleave(this);
}

bool TEPanel::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse) emit onNCMouseMove(this);
  return QWidget::event(event);
}
