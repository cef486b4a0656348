#pragma once
// Keeping the program's own top-level windows where the user can see all of them.

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <functional>

class QWidget;

// The frame (title bar and borders) the window system gives a top-level window, as far as it
// has told it: none before the window manager has framed the window.
QMargins FrameMarginsOf(const QWidget& window);

// Moves a shown window, shrunk when it must be, so that all of it, frame included, lies on the
// available part of its screen (not under a panel, not past an edge).
void KeepOnScreen(QWidget& window);

// Tells once, the first time the window system reports a frame for the window other than the
// one it knew when the watch began. Under X the window manager frames a window only after it
// is mapped, so a window placed before it showed counted its frame as none and has to be placed
// again. Where the frame is known from the start, or never comes, nothing is told and nothing
// waits.
class FrameArrivalWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  FrameArrivalWatch(QWidget& window, std::function<void()> arrived);
  ~FrameArrivalWatch() override;
  // Begins watching; the frame known now is the one the window was placed with.
  void Start();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void Check();
  void Stop();
  QWidget& window_;
  std::function<void()> arrived_;
  QMargins known_;
  bool watching_ = false;
  bool told_ = false;
};
