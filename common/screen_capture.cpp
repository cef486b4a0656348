/*
 * Takes a still of the desktop through Qt and asks the X server where a window's frame lies. Each
 * window query finds a child of the root first and then measures it with FrameRect; DragRectangle
 * gets its rectangle from a modal dialog instead. CropDesktop clips such a rectangle against a
 * picture. The xcb replies are malloc'd, so they are released with free, and a null reply counts
 * as no answer.
 */
#include "common/screen_capture.h"

#include <xcb/xcb.h>

#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Null without an application object or when Qt runs on something other than X11. The connection
// stays Qt's and must not be closed here.
xcb_connection_t* Connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Takes the first screen the server lists, or 0 when it lists none.
xcb_window_t RootWindow(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  return it.rem ? it.data->root : 0;
}

// The child of the root that holds window w: the window manager's frame when there is one.
xcb_window_t TopLevelOf(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
  // Climbs one parent per round trip: for client, frame, root it returns the frame. The bound of
  // 64 ends the climb in any case; the root itself, or a window that has vanished, gives 0.
  for (int depth = 0; w && w != root && depth < 64; ++depth) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree) return 0;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

QRect FrameRect(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  if (!g) return {};
  // Translating (0, 0) gives the corner inside the border, in root coordinates. With that corner
  // at (101, 51), a border of 1 and a size of 200 by 100, the result is (100, 50) with 202 by 102.
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
  QRect r;
  if (t) {
    // The border belongs to the window as the user sees it.
    r = QRect(t->dst_x - g->border_width, t->dst_y - g->border_width, g->width + 2 * g->border_width,
              g->height + 2 * g->border_width);
    std::free(t);
  }
  std::free(g);
  return r;
}

// A full-screen still on which a rectangle is dragged.
class TSelectionWindow : public QDialog {
 public:
  explicit TSelectionWindow(const QImage& still) : still_(still) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setCursor(Qt::CrossCursor);
    setGeometry(QRect(QPoint(0, 0), still.size()));
  }
  // Filled in just before accept(), so it means something only when exec() returned Accepted.
  QRect Chosen;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, still_);
    if (dragging_) {
      p.setPen(QPen(Qt::red, 1, Qt::DashLine));
      p.drawRect(Band());
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    dragging_ = true;
    // Both ends start at the press, so nothing of an earlier band is left.
    start_ = end_ = e->position().toPoint();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    end_ = e->position().toPoint();
    update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    end_ = e->position().toPoint();
    const QRect r = Band();
    // Both corners count, so a click without movement gives a band of 1 by 1. Anything under two
    // pixels in either direction is dropped and the window stays open for another drag.
    if (r.width() > 1 && r.height() > 1) {
      Chosen = r;
      accept();
    } else {
      dragging_ = false;
      update();
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Other keys end here without reaching QDialog, so Enter does not close the window.
    if (e->key() == Qt::Key_Escape) reject();
  }

 private:
  // Both corners belong to the band, whichever way it was dragged (QRect's own normalising
  // of a reversed rectangle moves its corners by a pixel).
  QRect Band() const {
    return QRect(QPoint(std::min(start_.x(), end_.x()), std::min(start_.y(), end_.y())),
                 QPoint(std::max(start_.x(), end_.x()), std::max(start_.y(), end_.y())));
  }
  QImage still_;
  bool dragging_ = false;
  QPoint start_, end_;
};

}  // namespace

QImage GrabDesktop(std::string& error) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    error = "There is no screen to capture.";
    return {};
  }
  // Window 0 stands for the whole screen.
  QImage image = screen->grabWindow(0).toImage();
  if (image.isNull()) {
    error = "This desktop does not let programs read the screen, so nothing was captured.";
    return {};
  }
  // One fixed format, so later code meets 32-bit pixels whatever the depth of the screen.
  return image.convertToFormat(QImage::Format_ARGB32);
}

QRect ActiveWindowFrame(std::string& error) {
  xcb_connection_t* c = Connection();
  if (!c) {
    error = "Capturing a window needs an X display.";
    return {};
  }
  const xcb_window_t root = RootWindow(c);
  static const char kName[] = "_NET_ACTIVE_WINDOW";
  // The 1 asks for an existing atom only; when no program ever registered the name the atom is 0
  // and the input focus is used below.
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(kName)), kName), nullptr);
  xcb_window_t active = 0;
  if (atom && atom->atom) {
    xcb_get_property_reply_t* prop =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // A missing property still gets a reply, with a length of 0, so the length is tested before
    // the id is copied.
    if (prop && xcb_get_property_value_length(prop) >= 4)
      std::memcpy(&active, xcb_get_property_value(prop), sizeof active);
    std::free(prop);
  }
  std::free(atom);
  if (!active) {
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (focus) active = focus->focus;
    std::free(focus);
  }
  // Focus values 0 (none) and 1 (follows the pointer) are not window ids.
  const xcb_window_t top = active > 1 ? TopLevelOf(c, root, active) : 0;
  const QRect r = top ? FrameRect(c, root, top) : QRect();
  if (r.isEmpty()) error = "There is no active window to capture.";
  return r;
}

QRect WindowFrameUnderPointer(std::string& error) {
  xcb_connection_t* c = Connection();
  if (!c) {
    error = "Capturing a window needs an X display.";
    return {};
  }
  const xcb_window_t root = RootWindow(c);
  xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
  // The server names the root's direct child here, so TopLevelOf is not needed; over the bare root
  // it is 0.
  const xcb_window_t child = p ? p->child : 0;
  std::free(p);
  const QRect r = child ? FrameRect(c, root, child) : QRect();
  if (r.isEmpty()) error = "There is no window under the pointer.";
  return r;
}

QRect DragRectangle(const QImage& desktop) {
  TSelectionWindow window(desktop);
  return window.exec() == QDialog::Accepted ? window.Chosen : QRect();
}

QImage CropDesktop(const QImage& desktop, const QRect& rect) {
  const QRect r = rect.intersected(desktop.rect());
  // The empty test must come first, because QImage::copy takes a null rectangle to mean the whole
  // image.
  return r.isEmpty() ? QImage() : desktop.copy(r);
}
