#include "shell/window_placement.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

QMargins FrameMarginsOf(const QWidget& window) {
  // Asked of the window system's window rather than the widget: the widget refreshes its copy
  // only when the window moves or is resized, and a window manager may tell the frame without
  // either.
  const QWindow* handle = window.windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

// Moves a shown window, shrunk when it must be, so that all of it, frame included, lies on the
// available part of its screen (not under a panel, not past an edge).
void KeepOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins margins = FrameMarginsOf(window);
  const QSize frameExtra(margins.left() + margins.right(), margins.top() + margins.bottom());
  const QSize fits = window.size().boundedTo(area.size() - frameExtra);
  if (fits != window.size()) window.resize(fits);
  const QRect frame = window.geometry().marginsAdded(margins);
  const int x = std::clamp(frame.x(), area.left(), area.x() + area.width() - frame.width());
  const int y = std::clamp(frame.y(), area.top(), area.y() + area.height() - frame.height());
  // Placed by its inside: the widget's own copy of the frame may not have caught up yet.
  if (x != frame.x() || y != frame.y())
    window.setGeometry(frame.translated(x - frame.x(), y - frame.y()).marginsRemoved(margins));
}

FrameArrivalWatch::FrameArrivalWatch(QWidget& window, std::function<void()> arrived)
    : window_(window), arrived_(std::move(arrived)) {}

FrameArrivalWatch::~FrameArrivalWatch() { Stop(); }

void FrameArrivalWatch::Start() {
  if (watching_ || told_) return;
  watching_ = true;
  known_ = FrameMarginsOf(window_);
  window_.installEventFilter(this);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

void FrameArrivalWatch::Stop() {
  if (!watching_) return;
  watching_ = false;
  window_.removeEventFilter(this);
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool FrameArrivalWatch::eventFilter(QObject* watched, QEvent* event) {
  // A window manager that frames a window moves it into the frame, or tells the frame with the
  // window's new place.
  if (watched == &window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) Check();
  return false;
}

bool FrameArrivalWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  // Or it only sets the frame's property on the window. The window system reads a changed
  // property after this filter has seen it, so the frame is asked for afterwards.
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
  if (property->window == window_.internalWinId())
    QMetaObject::invokeMethod(
        this, [this] { Check(); }, Qt::QueuedConnection);
  return false;
}

void FrameArrivalWatch::Check() {
  if (!watching_ || FrameMarginsOf(window_) == known_) return;
  Stop();
  told_ = true;
  arrived_();
}
