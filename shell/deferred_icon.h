#pragma once
// An icon whose pictures are made when it is first drawn or measured: for icons a window sets
// up at start but shows only later (menu items, overflow buttons), so their drawing or loading
// is not paid before the window appears. It shows exactly what the icon made would show, in
// every mode and state.

#include <QIcon>
#include <QSize>
#include <functional>

// natural, when given, is the size of the one picture make's icon holds; sizes are then
// answered without making it (a menu measures its items long before it is shown).
QIcon DeferredIcon(std::function<QIcon()> make, QSize natural = {});
