/*
 * Maps a press to one of four directions, or to the centre, and reports it through Clicked at once
 * and again while the button is held. TSpinStepCoalescer takes directions through Add, sums them
 * into a signed x and y, and emits the total as one Steps signal when its timer runs out or Flush
 * is called.
 */
#include "common/four_way_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <cstdlib>

SpinDirection SpinDirectionAt(int x, int y, int w, int h) {
  // Scale to a square so the diagonals meet the corners of a non-square widget too.
  const long dx = long(2 * x - w) * h, dy = long(2 * y - h) * w;
  // On a 60 x 30 widget the point (50, 10) gives dx = 40 * 30 = 1200 and dy = -10 * 60 = -600, so
  // the answer is Right. The exact centre gives 0 and 0 and counts as Up.
  if (std::labs(dy) >= std::labs(dx)) return dy <= 0 ? SpinDirection::Up : SpinDirection::Down;
  return dx < 0 ? SpinDirection::Left : SpinDirection::Right;
}

SpinDirection SpinDirectionWithCentreAt(int x, int y, int w, int h) {
  // Multiplying by 3 avoids rounding a third: at a width of 33, x from 11 to 21 is the centre.
  if (3 * x >= w && 3 * x < 2 * w && 3 * y >= h && 3 * y < 2 * h) return SpinDirection::Centre;
  return SpinDirectionAt(x, y, w, h);
}

TFourWaySpinner::TFourWaySpinner(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::Button)) {
  setFixedSize(33, 33);
  repeat_.setSingleShot(false);
  connect(&repeat_, &QTimer::timeout, this, [this] {
    // The first timeout comes after repeatDelay_; from here on the timer runs at repeatInterval_.
    repeat_.setInterval(repeatInterval_);
    if (pressed_) emit Clicked(pressedDirection_);
  });
}

void TFourWaySpinner::SetColor(const QColor& color) {
  color_ = color;
  update();
}

void TFourWaySpinner::SetRepeat(int delayMs, int intervalMs) {
  repeatDelay_ = delayMs;
  repeatInterval_ = intervalMs;
}

void TFourWaySpinner::SetCentre(bool on) {
  centre_ = on;
  update();
}

void TFourWaySpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), color_);
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // The arrows scale with a sixth of the shorter side, 5 at the default 33 pixels, but never below
  // 3.
  const int w = width(), h = height(), cx = w / 2, cy = h / 2, a = std::max(3, std::min(w, h) / 6);
  const QColor arrow = isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Mid);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  auto tip = [&](SpinDirection d, QPolygon poly) {
    p.setBrush(pressed_ && pressedDirection_ == d ? palette().color(QPalette::Highlight) : arrow);
    p.drawPolygon(poly);
  };
  tip(SpinDirection::Up, QPolygon({QPoint(cx, 3), QPoint(cx - a, 3 + a), QPoint(cx + a, 3 + a)}));
  tip(SpinDirection::Down, QPolygon({QPoint(cx, h - 4), QPoint(cx - a, h - 4 - a), QPoint(cx + a, h - 4 - a)}));
  tip(SpinDirection::Left, QPolygon({QPoint(3, cy), QPoint(3 + a, cy - a), QPoint(3 + a, cy + a)}));
  tip(SpinDirection::Right, QPolygon({QPoint(w - 4, cy), QPoint(w - 4 - a, cy - a), QPoint(w - 4 - a, cy + a)}));
  if (centre_) {
    p.setBrush(pressed_ && pressedDirection_ == SpinDirection::Centre ? palette().color(QPalette::Highlight) : arrow);
    p.drawEllipse(QPoint(cx, cy), std::max(2, a / 2), std::max(2, a / 2));
  }
}

void TFourWaySpinner::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  pressed_ = true;
  const QPoint at = event->position().toPoint();
  pressedDirection_ = centre_ ? SpinDirectionWithCentreAt(at.x(), at.y(), width(), height())
                              : SpinDirectionAt(at.x(), at.y(), width(), height());
  update();
  emit Clicked(pressedDirection_);
  // A running QTimer with interval 0 fires on every pass of the event loop, so it must not be
  // started then.
  if (repeatInterval_ > 0) {
    repeat_.setInterval(repeatDelay_);
    repeat_.start();
  }
}

void TFourWaySpinner::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = false;
  repeat_.stop();
  update();
}

TSpinStepCoalescer::TSpinStepCoalescer(QObject* parent, int intervalMs) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setInterval(intervalMs);
  connect(&timer_, &QTimer::timeout, this, &TSpinStepCoalescer::Flush);
}

void TSpinStepCoalescer::Add(SpinDirection direction) {
  switch (direction) {
    case SpinDirection::Left:
      --x_;
      break;
    case SpinDirection::Right:
      ++x_;
      break;
    case SpinDirection::Up:
      --y_;
      break;
    case SpinDirection::Down:
      ++y_;
      break;
    case SpinDirection::Centre:
      // Returns before the timer is started, so a centre press neither moves anything nor opens a
      // burst.
      return;
  }
  // The wait runs from the first step of a burst; later steps join it, so a held button
  // still moves at the timer's pace.
  if (!timer_.isActive()) timer_.start();
}

void TSpinStepCoalescer::Flush() {
  timer_.stop();
  // Opposite steps cancel out: one Left and one Right within a burst report nothing.
  if (x_ == 0 && y_ == 0) return;
  // The sums are cleared before the signal, so steps a slot adds while handling it count towards
  // the next burst and are not wiped.
  const int x = x_, y = y_;
  x_ = y_ = 0;
  emit Steps(x, y);
}
