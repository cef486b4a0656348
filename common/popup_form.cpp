/*
 * Runs a frameless popup like a modal menu: Popup places and shows it, makes it the application's
 * event filter and blocks in a nested event loop until modalResult_ leaves mrNone. While loop_ is
 * set, eventFilter hands events to FilterMessage, which passes them on, swallows them, redirects
 * keys to KeyTarget or ends the popup through SetModalResult. A timer tick and the application
 * losing its activation end it through the same call.
 */
#include "common/popup_form.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace {

TPopupForm*& CurrentPopup() {
  static TPopupForm* current = nullptr;
  return current;
}

// Hands the application filter to a popup for the time of its loop and gives it back to the
// popup it was taken from, also when the loop ends by an exception.
class FilterHandOver {
 public:
  // previous_ is read before the slot is overwritten. If popup B opens from popup A, A's filter
  // comes off and B's goes on, so one popup at a time judges the events.
  explicit FilterHandOver(TPopupForm* popup) : popup_(popup), previous_(CurrentPopup()) {
    if (previous_) qApp->removeEventFilter(previous_);
    qApp->installEventFilter(popup_);
    CurrentPopup() = popup_;
  }
  ~FilterHandOver() {
    qApp->removeEventFilter(popup_);
    if (previous_) qApp->installEventFilter(previous_);
    CurrentPopup() = previous_;
  }
  FilterHandOver(const FilterHandOver&) = delete;
  FilterHandOver& operator=(const FilterHandOver&) = delete;

 private:
  TPopupForm* popup_;
  TPopupForm* previous_;
};

}  // namespace

TPopupForm::TPopupForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMinimumSize(25, 25);
  QFont f("Arial");
  f.setPixelSize(12);
  setFont(f);
  FTimer.setSingleShot(false);
  connect(&FTimer, &QTimer::timeout, this, [this] { SetModalResult(mrCancel); });
  // Leaving for another application dismisses the popup.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (loop_ && state != Qt::ApplicationActive) SetModalResult(mrCancel);
  });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (loop_) SetModalResult(mrCancel);
  });
}

TPopupForm::~TPopupForm() = default;

TPopupForm* TPopupForm::Current() { return CurrentPopup(); }

// Shifts only what sticks out on the right or at the bottom: at x = 1900, a popup 200 wide on a
// screen 1920 wide moves to 1720.
QPoint TPopupForm::PlaceInside(int x, int y, int width, int height, const QSize& screen) {
  if (x + width > screen.width()) x = screen.width() - width;
  if (y + height > screen.height()) y = screen.height() - height;
  return {x, y};
}

// The result is stored before the loop is told to quit, because Popup tests it when exec returns
// and runs the loop again on mrNone.
void TPopupForm::SetModalResult(int result) {
  modalResult_ = result;
  if (result != mrNone && loop_) loop_->quit();
}

int TPopupForm::Popup(int x, int y) {
  QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  QSize area = screen ? screen->geometry().size() : QSize(x + width(), y + height());
  move(PlaceInside(x, y, width(), height(), area));
  // A window system that activates every window it shows gets the activation handed back.
  handBackTo_ = QApplication::activeWindow();
  if (handBackTo_ == this) handBackTo_ = nullptr;
  show();
  FilterHandOver handOver(this);
  // A result left from an earlier Popup would otherwise end this one before its loop started.
  modalResult_ = mrNone;
  QEventLoop loop;
  loop_ = &loop;
  // Locals die in reverse order, also on an exception: loop_ is cleared before the loop object
  // goes, and the filter is handed back last.
  struct LoopReset {
    TPopupForm* form;
    ~LoopReset() {
      form->loop_ = nullptr;
      form->FTimer.stop();
      form->hide();
    }
  } reset{this};
  while (modalResult_ == mrNone) loop.exec();
  return modalResult_;
}

// True lets the event through untouched, so a disabled popup swallows nothing. Keys for the
// popup's child controls fall to the default, so FilterMessage still sees their Enter and Escape.
bool TPopupForm::Inside(QObject* receiver, QEvent* event) const {
  if (receiver == this || !isEnabled()) return true;
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* widget = qobject_cast<QWidget*>(receiver);
      return widget && (widget == this || isAncestorOf(widget));
    }
    default:
      return false;
  }
}

QWidget* TPopupForm::KeyTarget() {
  if (QWidget* focus = focusWidget(); focus && focus->isEnabled() && focus->isVisible()) return focus;
  // The focus chain is a ring, so coming back to the popup means that no control fits.
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::OtherFocusReason);
      return w;
    }
  return this;
}

bool TPopupForm::FilterMessage(QObject* receiver, QEvent* event) {
  // Only events for widgets: the window objects see the same input first and pass it on.
  if (!receiver->isWidgetType() || Inside(receiver, event)) return false;
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    const bool ending = code == Qt::Key_Escape || code == Qt::Key_Return || code == Qt::Key_Enter;
    auto* widget = static_cast<QWidget*>(receiver);
    const bool ours = widget == this || isAncestorOf(widget);
    if (type == QEvent::ShortcutOverride) {
      // Taken as a plain key, so no shortcut of the window behind fires (they match while
      // that window is the active one); the key press follows.
      event->accept();
      return true;
    }
    // Only the press sets a result, so releasing the Enter key that opened the popup does not
    // close it.
    if (ending) {
      if (type == QEvent::KeyPress) SetModalResult(code == Qt::Key_Escape ? mrCancel : mrOk);
      return true;
    }
    // The copy sent below passes this filter again with the popup's control as receiver; returning
    // false here delivers it instead of sending it round once more.
    if (ours) return false;
    // A key meant for the window behind goes to the popup's control instead.
    QKeyEvent copy(type, code, key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(KeyTarget(), &copy);
    return true;
  }
  switch (type) {
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
      SetModalResult(mrCancel);
      return true;
    case QEvent::MouseMove:
      return !Tracking;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // Other buttons reach the window behind and leave the popup open. The left click that
      // dismisses is swallowed, so it does not also press what lies under it.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || Tracking) return false;
      SetModalResult(mrCancel);
      return true;
    default:
      return false;
  }
}

bool TPopupForm::eventFilter(QObject* watched, QEvent* event) {
  if (loop_ && watched == this && event->type() == QEvent::WindowActivate && handBackTo_) handBackTo_->activateWindow();
  if (loop_ && FilterMessage(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

void TPopupForm::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  emit OnMouseEnter(this);
}

void TPopupForm::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit OnMouseExit(this);
}
