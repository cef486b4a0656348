#pragma once
// The main window's brush pictures: entry 0 the current brush (what the brush drop-down chose
// last), entries 4, 5 and 6 the drawn crayon, pencil and chalk tips. Program-wide, as the tool
// box is; entries 1 to 3 are empty.

#include "paint/bitmap32.h"

inline constexpr int kBrushBitmapCount = 7;

// Entry `index` (0..6); an index outside the list throws std::out_of_range.
TBitmap32& Bitmap32List1(int index);
