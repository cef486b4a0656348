#pragma once
// The pictures of the twelve file and edit buttons above the tool option band, drawn in code
// like the tool box's, so the buttons show them at either button size with nothing to load.

#include <QPixmap>

// The side of every upper button picture.
inline constexpr int kUpperPictureSide = 18;
// The picture of upper button `index` (0 New, 1 Open, ... 11 Effects); an empty pixmap for an
// index outside that range.
QPixmap UpperButtonGlyph(int index);
