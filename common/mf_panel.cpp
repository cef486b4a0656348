/*
 * Draws a raised panel and turns Qt's enter and leave events into signals that carry the panel
 * itself.
 */
#include "common/mf_panel.h"

#include <QEnterEvent>

TMFPanel::TMFPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setAutoFillBackground(true);
}

void TMFPanel::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  emit OnMouseEnter(this);
}

void TMFPanel::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  emit OnMouseExit(this);
}
