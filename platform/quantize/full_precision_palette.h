#pragma once
// A palette reduction that works on the pixels' full 8-bit colours, for pictures whose colours
// must survive as exactly as the palette allows (a transparent PNG of a 256-colour image).

#include <cstddef>

#include "platform/palette.h"
#include "platform/pixels.h"

// The palette of at most `colors` (1..256) entries for the pixels. Pixels of no more distinct
// colours than that keep exactly those colours (in order of first appearance). A few colours
// more are brought down by merging, each time, the two nearest colours left into their
// weighted mean: a picture of one colour too many loses only its nearest pair. Many more are
// split by a median cut over the exact colours (beyond a million distinct colours, as
// BuildOptimizedPalette does).
LogPalette BuildFullPrecisionPalette(const TColor32* pixels, size_t count, int colors);
