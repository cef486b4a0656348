#pragma once
// The pictures of the tips window, one per tip, drawn in code so they scale with nothing
// and need no files: small sketches of what each tip talks about.

#include <QImage>

inline constexpr int kTipPictureWidth = 134;
inline constexpr int kTipPictureHeight = 93;

// The picture of tip `index` (0-based; the blank last tip has an empty, fully transparent one).
QImage TipPicture(int index);
