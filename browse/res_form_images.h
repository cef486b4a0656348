#pragma once
// The small pictures of the resource window's tree: 0 a closed list, 1 an opened (selected)
// list, 2 other data, 3 an icon image, 4 a cursor image, 5 a bitmap.

#include <QIcon>

inline constexpr int kResTreeImages = 6;

// The picture of one index; a list node takes ResListIcon instead, which shows image 1 when
// selected.
QIcon ResTreeImage(int index);
QIcon ResListIcon();
