#include "common/held_escape_filter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

bool THeldEscapeFilter::IsRepeat(const QKeyEvent& press) const {
  // Events made inside the program carry no moment (0); only the window system's count.
  return press.isAutoRepeat() || (press.timestamp() != 0 && press.timestamp() == lastRelease_);
}

bool THeldEscapeFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Escape) return false;
  if (type == QEvent::KeyRelease) {
    // Every receiver on the way sees the same release; its moment is all that is kept.
    lastRelease_ = key->timestamp();
    return false;
  }
  if (!watched->isWidgetType() || !IsRepeat(*key)) return false;
  if (!qobject_cast<QDialog*>(static_cast<QWidget*>(watched)->window())) return false;
  // Taken here, so neither the control nor the dialog around it sees the repeat.
  key->accept();
  return true;
}

void InstallHeldEscapeFilter() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || app->findChild<QObject*>("HeldEscapeFilter", Qt::FindDirectChildrenOnly)) return;
  auto* filter = new THeldEscapeFilter(app);
  filter->setObjectName("HeldEscapeFilter");
  app->installEventFilter(filter);
}
