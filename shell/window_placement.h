#pragma once
// Keeping the program's own top-level windows where the user can see all of them.

class QWidget;

// Moves a shown window, shrunk when it must be, so that all of it, frame included, lies on the
// available part of its screen (not under a panel, not past an edge).
void KeepOnScreen(QWidget& window);
