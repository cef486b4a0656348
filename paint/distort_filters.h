#pragma once
// Helpers of the distortion filters (the filters themselves are TBitmap32 methods) that
// tests and the dab modes use on their own.

#include <vector>

#include "platform/random.h"

// One mosaic tile: centre, half width and half height, and for the polygon kind its sides
// and start angle.
struct MosaicTile {
  int X = 0, Y = 0;
  int HalfWidth = 0, HalfHeight = 0;
  int Sides = 4;
  int StartAngle = 0;
  bool operator==(const MosaicTile&) const = default;
};

// The tiles Mosaic draws, in drawing order. Random placement (and the polygon kind's sides
// and angles) draws from rng; size is raised to 2 since smaller tiles could never cover the
// image.
std::vector<MosaicTile> PlanMosaicTiles(int width, int height, int kind, int size, bool random, bool overlapping,
                                        RandomGenerator& rng);
