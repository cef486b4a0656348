#include "shell/window_placement.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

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
  if (watching_ || extentsAtom_) return;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  static const char kName[] = "_NET_FRAME_EXTENTS";
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
  if (!reply) return;
  extentsAtom_ = reply->atom;
  free(reply);
  if (!extentsAtom_) return;
  known_ = FrameMarginsOf(window_);
  watching_ = true;
  qApp->installNativeEventFilter(this);
}

void FrameArrivalWatch::Stop() {
  if (!watching_) return;
  watching_ = false;
  if (qApp) qApp->removeNativeEventFilter(this);
}

bool FrameArrivalWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
  // The window system reads the changed property only after this filter has seen it, so the
  // frame is asked for afterwards.
  if (property->window == window_.internalWinId() && property->atom == extentsAtom_ &&
      property->state == XCB_PROPERTY_NEW_VALUE)
    QMetaObject::invokeMethod(
        this, [this] { Check(); }, Qt::QueuedConnection);
  return false;
}

void FrameArrivalWatch::Check() {
  const QMargins now = FrameMarginsOf(window_);
  if (!watching_ || now == known_ || now.left() < 0 || now.top() < 0 || now.right() < 0 || now.bottom() < 0) return;
  Stop();
  arrived_();
}
