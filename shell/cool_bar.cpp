/*
 * Lays panels out in lines along a bar and fixes the bar's thickness to what the lines need.
 * Changes to the bands run Relayout, which repeats LayBands until no panel is resized during a
 * pass, up to three times. Resizes arrive through the event filter AddBand installs: outside a
 * layout they start one, inside they only ask for another pass. The laying_ flag separates the two
 * cases and stops the recursion.
 */
#include "shell/cool_bar.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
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
  // Only the panels change places; each band keeps its own break flag and visibility. The shorter
  // list sets how many are assigned.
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

void TCoolBar::SetStretches(QWidget* control, bool stretches) {
  // Removed first so that a panel is listed at most once, however often this is called.
  std::erase(stretching_, control);
  if (stretches) stretching_.push_back(control);
  Relayout();
}

void TCoolBar::SetBackgroundBitmap(const QPixmap& pixmap) {
  background_ = pixmap;
  update();
}

void TCoolBar::Relayout() {
  if (laying_) return;
  laying_ = true;
  // A band that changes its own size while it is placed (a stretched panel that wraps its
  // contents onto another line) is placed once more with its new size.
  for (int pass = 0; pass < 3; ++pass) {
    resizedWhileLaying_ = false;
    LayBands();
    if (!resizedWhileLaying_) break;
  }
  laying_ = false;
}

void TCoolBar::LayBands() {
  const int gap = 2;
  const bool horizontal = orientation_ == Qt::Horizontal;
  std::vector<Band*> shown;
  for (Band& band : bands_) {
    QWidget* w = band.control;
    if (!w) continue;
    w->setVisible(band.Visible);
    if (band.Visible) shown.push_back(&band);
  }
  int along = gap, across = gap, lineThickness = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    QWidget* w = shown[i]->control;
    // A break on the first shown band is ignored, or the bar would begin with an extra gap.
    if (shown[i]->Break && i > 0) {
      across += lineThickness + gap;
      along = gap;
      lineThickness = 0;
    }
    const bool lastOfLine = i + 1 == shown.size() || shown[i + 1]->Break;
    if (lastOfLine && std::find(stretching_.begin(), stretching_.end(), w) != stretching_.end()) {
      // In a bar 400 wide with along at 102, the panel gets 400 - 102 - 2 = 296, leaving one gap
      // at the end.
      const int rest = (horizontal ? width() : height()) - along - gap;
      if (horizontal)
        w->resize(std::max(rest, w->minimumWidth()), w->height());
      else
        w->resize(w->width(), std::max(rest, w->minimumHeight()));
    }
    // Read after the resize, since the panel's size limits may have kept it from taking the length
    // asked for.
    QSize size = w->size();
    int length = horizontal ? size.width() : size.height();
    int thickness = horizontal ? size.height() : size.width();
    if (horizontal)
      w->move(along, across);
    else
      w->move(across, along);
    along += length + gap;
    lineThickness = std::max(lineThickness, thickness);
  }
  int total = across + lineThickness + gap;
  if (horizontal)
    setFixedHeight(shown.empty() ? 4 : total);
  else
    setFixedWidth(shown.empty() ? 4 : total);
}

void TCoolBar::paintEvent(QPaintEvent* event) {
  // Tiled before the base class paints, so the frame is drawn over the picture.
  if (!background_.isNull()) {
    QPainter painter(this);
    painter.drawTiledPixmap(rect(), background_);
  }
  QFrame::paintEvent(event);
}

void TCoolBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Stretched bands follow the bar's length.
  if (!stretching_.empty() && event->size() != event->oldSize()) Relayout();
}

bool TCoolBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && BandOf(qobject_cast<QWidget*>(watched)) >= 0) {
    if (laying_)
      resizedWhileLaying_ = true;
    else
      Relayout();
  }
  return QFrame::eventFilter(watched, event);
}
