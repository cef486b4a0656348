#include "shell/window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

// Moves a shown window, shrunk when it must be, so that all of it, frame included, lies on the
// available part of its screen (not under a panel, not past an edge).
void KeepOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize frameExtra = window.frameGeometry().size() - window.size();
  const QSize fits = window.size().boundedTo(area.size() - frameExtra);
  if (fits != window.size()) window.resize(fits);
  const QRect frame = window.frameGeometry();
  const int x = std::clamp(frame.x(), area.left(), area.x() + area.width() - frame.width());
  const int y = std::clamp(frame.y(), area.top(), area.y() + area.height() - frame.height());
  if (x != frame.x() || y != frame.y()) window.move(x, y);
}
