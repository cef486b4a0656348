#pragma once
// The program's own small icons of the file lists, "zicon<n>" by icon group. Groups without
// artwork give a null icon, and the lists then fall back to the desktop's file-type icons.

#include <QIcon>

QIcon ZIcon(int group);
