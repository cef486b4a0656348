#pragma once
// Keeping the program's own top-level windows where the user can see all of them.

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <cstdint>
#include <functional>

class QWidget;

// The frame (title bar and borders) the window system gives a top-level window, as far as it
// has told it: none before the window manager has framed the window.
QMargins FrameMarginsOf(const QWidget& window);

// Asks the window manager, before the window is first mapped, which frame it will give the
// window (_NET_REQUEST_FRAME_EXTENTS), and waits for the answer at most limitMs. From then on
// FrameMarginsOf counts that frame until the window system knows the real one, so the window
// can be mapped at once where its frame fits. False, and nothing waits, where there is no X
// server or the window manager does not offer the request; false too when it gave no answer
// in time, and then the frame is counted as none as before.
bool AnnounceFrameBeforeMap(QWidget& window, int limitMs);

// Moves a shown window, shrunk when it must be, so that all of it, frame included, lies on the
// available part of its screen (not under a panel, not past an edge).
void KeepOnScreen(QWidget& window);

// Tells once, the first time the window manager sets the frame's extents on the window
// (_NET_FRAME_EXTENTS) to other ones than the window system knew when the watch began. Under X
// the window manager frames a window only after it is mapped, so a window placed before it
// showed counted its frame as none and has to be placed again. The property alone is followed:
// before it is set, the window system can only guess the frame from a frame window still being
// laid out. Where there is no X server, or the frame is known from the start, or never comes,
// nothing is told and nothing waits.
class FrameArrivalWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  FrameArrivalWatch(QWidget& window, std::function<void()> arrived);
  ~FrameArrivalWatch() override;
  // Begins watching; the frame known now is the one the window was placed with.
  void Start();

 protected:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void Check();
  void Stop();
  QWidget& window_;
  std::function<void()> arrived_;
  QMargins known_;
  uint32_t extentsAtom_ = 0;
  bool watching_ = false;
};
