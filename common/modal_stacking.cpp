#include "common/modal_stacking.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

bool IsModalWindow(const QObject* object) {
  const auto* w = qobject_cast<const QWidget*>(object);
  return w && w->isWindow() && w->windowModality() != Qt::NonModal;
}

// Only windows the window manager stacks: pop-up menus and tool tips come and go by
// themselves and are not changed.
bool StaysOnTop(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) return false;
  return w->windowHandle() && (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

}  // namespace

TModalStacking::TModalStacking(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

bool TModalStacking::eventFilter(QObject* watched, QEvent* event) {
  // Show comes before the dialog is mapped: the others step down before it appears.
  if (event->type() == QEvent::Show && IsModalWindow(watched))
    StepDown(static_cast<QWidget*>(watched));
  else if (event->type() == QEvent::Hide && IsModalWindow(watched))
    RestoreUnlessModalLeft(static_cast<QWidget*>(watched));
  return QObject::eventFilter(watched, event);
}

void TModalStacking::StepDown(const QWidget* modal) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == modal || !w->isVisible() || !StaysOnTop(w)) continue;
    // The window keeps its place and its own flags; only the layer it is stacked in changes
    // (changing the widget's flags would hide and show it again).
    w->windowHandle()->setFlags(w->windowHandle()->flags() & ~Qt::WindowStaysOnTopHint);
    steppedDown_.emplace_back(w);
  }
}

void TModalStacking::RestoreUnlessModalLeft(const QWidget* closing) {
  const QWidgetList windows = QApplication::topLevelWidgets();
  const bool modalLeft = std::any_of(windows.begin(), windows.end(), [closing](const QWidget* w) {
    return w != closing && w->isVisible() && IsModalWindow(w);
  });
  if (modalLeft) return;
  std::vector<QPointer<QWidget>> windowsToRaise;
  windowsToRaise.swap(steppedDown_);
  for (const QPointer<QWidget>& w : windowsToRaise)
    if (w && w->windowHandle() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
      w->windowHandle()->setFlags(w->windowHandle()->flags() | Qt::WindowStaysOnTopHint);
}
