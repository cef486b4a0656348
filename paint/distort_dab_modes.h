#pragma once
// The distort brushes' dab modes: 6 fish eye, 7 ripple, 8 swirl, 9 deform. Each fills the
// dab from the Source under it and bends it with the distortion filters.

#include <map>

#include "paint/brush_dabs.h"

enum TDistortDabMode : int { bmFishEye = 6, bmRippleDab = 7, bmSwirl = 8, bmDeform = 9 };

// The handlers by mode, for the dab engine's table of modes.
std::map<int, DabModeHandler> DistortDabModes();
