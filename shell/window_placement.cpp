#include "shell/window_placement.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace {

// Where the frame the window manager announced before the map is kept on the widget: left,
// top, right, bottom.
constexpr char kAnnouncedFrame[] = "announcedFrame";

xcb_connection_t* XConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t AtomNamed(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

// The four numbers of _NET_FRAME_EXTENTS (left, right, top, bottom) on the window, once set.
std::optional<QMargins> FrameExtentsProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  if (!reply) return std::nullopt;
  std::optional<QMargins> margins;
  if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // A frame larger than any screen is no answer to count on.
    if (v[0] < 4096 && v[1] < 4096 && v[2] < 4096 && v[3] < 4096)
      margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
  }
  free(reply);
  return margins;
}

// Whether the window manager lists the atom among what it offers (_NET_SUPPORTED on the root).
bool WindowManagerOffers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t wanted) {
  const xcb_atom_t supported = AtomNamed(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  if (!reply) return false;
  bool offered = false;
  if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    offered = std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  free(reply);
  return offered;
}

}  // namespace

QMargins FrameMarginsOf(const QWidget& window) {
  // Asked of the window system's window rather than the widget: the widget refreshes its copy
  // only when the window moves or is resized, and a window manager may tell the frame without
  // either.
  const QWindow* handle = window.windowHandle();
  const QMargins known = handle ? handle->frameMargins() : QMargins();
  const QVariant announced = window.property(kAnnouncedFrame);
  if (!announced.isValid()) return known;
  // Once the window system knows the frame, the announcement has served: a frameless state
  // later (full screen) must not bring it back.
  if (!known.isNull()) {
    const_cast<QWidget&>(window).setProperty(kAnnouncedFrame, QVariant());
    return known;
  }
  const QVariantList v = announced.toList();
  return v.size() == 4 ? QMargins(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()) : known;
}

bool AnnounceFrameBeforeMap(QWidget& window, int limitMs) {
  xcb_connection_t* connection = XConnection();
  const xcb_window_t id = xcb_window_t(window.internalWinId());
  if (!connection || !id) return false;
  const xcb_atom_t request = AtomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t extents = AtomNamed(connection, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return false;
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!geometry) return false;
  const xcb_window_t root = geometry->root;
  free(geometry);
  if (!WindowManagerOffers(connection, root, request)) return false;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  // The answer is a property the window manager sets on the window; it is asked for until it
  // is there, a round trip each time, rather than waited for among the events the window
  // system is still to handle.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    if (const std::optional<QMargins> frame = FrameExtentsProperty(connection, id, extents)) {
      window.setProperty(kAnnouncedFrame, QVariantList{frame->left(), frame->top(), frame->right(), frame->bottom()});
      return true;
    }
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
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
  xcb_connection_t* connection = XConnection();
  if (!connection) return;
  extentsAtom_ = AtomNamed(connection, "_NET_FRAME_EXTENTS");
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
