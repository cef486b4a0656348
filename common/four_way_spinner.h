#pragma once
// A square button with four arrows (up, right, down, left): a press in one of the four
// triangles the diagonals cut the square into steps that way, and holding the button repeats
// the step. TSpinStepCoalescer gathers the steps of quick clicks into one move, so a burst
// of clicks moves as far as the clicks add up to instead of redrawing after each one.

#include <QColor>
#include <QTimer>
#include <QWidget>

enum class SpinDirection { Up, Right, Down, Left, Centre };

// The direction a point of a w x h square lies in; the centre and the diagonals go to the
// nearer of the two sides, up and down winning ties.
SpinDirection SpinDirectionAt(int x, int y, int w, int h);
// The same for a button with a centre part: the middle third of each side (a square in the
// middle) is the centre.
SpinDirection SpinDirectionWithCentreAt(int x, int y, int w, int h);

class TFourWaySpinner : public QWidget {
  Q_OBJECT
 public:
  explicit TFourWaySpinner(QWidget* parent = nullptr);
  // The colour behind the arrows (the workspace colour).
  void SetColor(const QColor& color);
  QColor Color() const { return color_; }
  // Delay before a held button repeats, and the repeat interval (ms); 0 turns repeating off.
  void SetRepeat(int delayMs, int intervalMs);
  // A centre part (a dot in the middle) that reports SpinDirection::Centre; off by default.
  void SetCentre(bool on);
  bool HasCentre() const { return centre_; }
  QSize sizeHint() const override { return {33, 33}; }

 signals:
  void Clicked(SpinDirection direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor color_;
  QTimer repeat_;
  int repeatDelay_ = 400, repeatInterval_ = 100;
  bool pressed_ = false;
  bool centre_ = false;
  SpinDirection pressedDirection_ = SpinDirection::Up;
};

// Adds up the steps made within the interval after a burst's first step, then reports the
// sum once.
class TSpinStepCoalescer : public QObject {
  Q_OBJECT
 public:
  explicit TSpinStepCoalescer(QObject* parent = nullptr, int intervalMs = 200);
  void SetInterval(int ms) { timer_.setInterval(ms); }
  void Add(SpinDirection direction);
  // Reports what is pending now (nothing when nothing is).
  void Flush();
  int PendingX() const { return x_; }
  int PendingY() const { return y_; }
  bool Pending() const { return timer_.isActive(); }

 signals:
  // x: left -1 per step, right +1; y: up -1, down +1.
  void Steps(int x, int y);

 private:
  QTimer timer_;
  int x_ = 0, y_ = 0;
};
