#include "shell/cool_bar.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

TCoolBar::TCoolBar(Qt::Orientation orientation, QWidget* parent) : QFrame(parent), orientation_(orientation) {
  setFrameShape(QFrame::StyledPanel);
}

void TCoolBar::SetOrientation(Qt::Orientation orientation) {
  orientation_ = orientation;
  Relayout();
}

void TCoolBar::AddBand(QWidget* control, bool startsRow) {
  control->setParent(this);
  control->installEventFilter(this);
  bands_.push_back({control, startsRow, true});
  Relayout();
}

int TCoolBar::BandOf(const QWidget* control) const {
  for (size_t i = 0; i < bands_.size(); ++i)
    if (bands_[i].control == control) return static_cast<int>(i);
  return -1;
}

void TCoolBar::SetBandControls(const std::vector<QWidget*>& controls) {
  for (size_t i = 0; i < bands_.size() && i < controls.size(); ++i) bands_[i].control = controls[i];
  Relayout();
}

void TCoolBar::SetBandBreak(int band, bool startsRow) {
  if (band < 0 || band >= BandCount()) return;
  bands_[static_cast<size_t>(band)].Break = startsRow;
  Relayout();
}

void TCoolBar::SetBandVisible(int band, bool visible) {
  if (band < 0 || band >= BandCount()) return;
  bands_[static_cast<size_t>(band)].Visible = visible;
  Relayout();
}

void TCoolBar::SetBandVisible(QWidget* control, bool visible) { SetBandVisible(BandOf(control), visible); }

void TCoolBar::SetBackgroundBitmap(const QPixmap& pixmap) {
  background_ = pixmap;
  update();
}

void TCoolBar::Relayout() {
  if (laying_) return;
  laying_ = true;
  const int gap = 2;
  const bool horizontal = orientation_ == Qt::Horizontal;
  int along = gap, across = gap, lineThickness = 0;
  bool first = true;
  for (Band& band : bands_) {
    QWidget* w = band.control;
    if (!w) continue;
    w->setVisible(band.Visible);
    if (!band.Visible) continue;
    QSize size = w->size();
    int length = horizontal ? size.width() : size.height();
    int thickness = horizontal ? size.height() : size.width();
    if (band.Break && !first) {
      across += lineThickness + gap;
      along = gap;
      lineThickness = 0;
    }
    if (horizontal)
      w->move(along, across);
    else
      w->move(across, along);
    along += length + gap;
    lineThickness = std::max(lineThickness, thickness);
    first = false;
  }
  int total = across + lineThickness + gap;
  if (horizontal)
    setFixedHeight(bands_.empty() || first ? 4 : total);
  else
    setFixedWidth(bands_.empty() || first ? 4 : total);
  laying_ = false;
}

void TCoolBar::paintEvent(QPaintEvent* event) {
  if (!background_.isNull()) {
    QPainter painter(this);
    painter.drawTiledPixmap(rect(), background_);
  }
  QFrame::paintEvent(event);
}

void TCoolBar::resizeEvent(QResizeEvent* event) { QFrame::resizeEvent(event); }

bool TCoolBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && !laying_ && BandOf(qobject_cast<QWidget*>(watched)) >= 0) Relayout();
  return QFrame::eventFilter(watched, event);
}
