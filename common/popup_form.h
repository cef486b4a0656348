#pragma once
// TPopupForm: the base of the drop-down pickers. A frameless, always-on-top window shown under
// the button that opened it, which never takes the activation from the main window and
// behaves like a modal menu: Popup blocks, running its own event loop, until the picker sets
// a modal result (OK) or the user dismisses it (Cancel): Escape, a click outside, a click on
// a window frame, switching to another application, or the descendant's timer. Enter outside
// the popup means OK. While it is up an application-wide filter decides, event by event,
// what reaches the rest of the program.
//
// The popup never takes the keyboard focus (the main window keeps its active title), yet its
// controls take the keys as in an active window: while it is up, keys meant for any other
// window go to the popup's focus widget instead, so nothing typed into a popup also reaches
// the window behind it. The innermost of nested popups takes them and hands them back when
// it closes.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/messages.h"

class TPopupForm : public QWidget {
  Q_OBJECT
 public:
  explicit TPopupForm(QWidget* parent = nullptr);
  ~TPopupForm() override;

  // Shows the popup at the screen point (moved back inside the screen) and waits for the
  // modal result.
  int Popup(int x, int y);
  int ModalResult() const { return modalResult_; }
  // A result other than 0 ends Popup.
  void SetModalResult(int result);

  // While true, mouse moves and left-button presses and releases outside the popup reach
  // their windows instead of being swallowed (a slider dragged out of the popup).
  bool Tracking = false;
  // Disabled; a descendant that starts it gets Cancel at its first tick.
  QTimer FTimer;

  // The popup whose filter is installed now (the innermost of nested popups), or null.
  static TPopupForm* Current();
  // Where a popup placed at (x, y) ends up on a screen of the given size.
  static QPoint PlaceInside(int x, int y, int width, int height, const QSize& screen);
  // Where the popup's keys go: its focus widget, else its first control that takes the
  // keyboard, else the popup itself.
  QWidget* KeyTarget();

 signals:
  void OnMouseEnter(QObject* sender);
  void OnMouseExit(QObject* sender);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The decision for one event while the popup is up: true swallows it.
  bool FilterMessage(QObject* receiver, QEvent* event);
  bool Inside(QObject* receiver, QEvent* event) const;

  int modalResult_ = mrNone;
  class QEventLoop* loop_ = nullptr;
  QPointer<QWidget> handBackTo_;
};
