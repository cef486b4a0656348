#pragma once
// The program's own small icons of the file lists, "zicon<n>" by icon group (1 to 45: drives,
// the root and parent entries, folders, the file kinds of the extension groups, the plain
// icon and the desktop). They are drawn in code on a 16-unit grid, so they stay sharp at any
// device pixel ratio. Other numbers give a null icon, and the lists then fall back to the
// desktop's file-type icons.

#include <QIcon>

inline constexpr int kFirstZIcon = 1;
inline constexpr int kLastZIcon = 45;

QIcon ZIcon(int group);
