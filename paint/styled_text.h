#pragma once
// Compositing of rendered text pictures (the TBitmap32 text routines are declared in
// bitmap32.h): a text line is laid over what lies below it keeping the coverage of both, so
// the soft edges of supersampled text stay soft on a transparent picture instead of turning
// into opaque fringes.

#include "platform/pixels.h"

// F over B (Porter-Duff "over") with F's alpha scaled by master (0..255). On an opaque B this
// is the ordinary blend; on a transparent B it gives F with its own alpha.
TColor32 CompositeOver(TColor32 f, TColor32 b, uint32_t master);
