#pragma once
// A press and release on a tool button, as the tool box takes them from the mouse.

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

inline void ClickToolButton(QToolButton* b) {
  const QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(b, &press);
  QApplication::sendEvent(b, &release);
  QApplication::processEvents();
}
