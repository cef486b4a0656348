#pragma once
// The shear and the perspective of a whole picture, as the Image menu's Skew and Perspective
// and their dialogs' previews draw them.

#include "paint/bitmap32.h"

// The picture sheared by amount / 100 (amount -100..100): horizontally x' = x + f y, or
// vertically y' = y + f x. The result is just large enough for the sheared picture (so 0 gives
// the picture back at its size); what the picture does not cover is `ground`.
TBitmap32 ShearPicture(const TBitmap32& picture, int amount, bool vertical, TColor32 ground);

// How the perspective recedes: the picture is turned so that the receding edge is at the top,
// warped, and turned back.
enum TPerspectiveDirection { pdLeftToRight = 0, pdTopToBottom = 1, pdRightToLeft = 2, pdBottomToTop = 3 };

struct PerspectiveSettings {
  int Direction = pdLeftToRight;
  int NearMargin = 1, FarMargin = 1, FocalPoint = 1;  // each 1..100
  // Keep the picture under the warp instead of clearing it to the ground.
  bool RetainImage = false;
};

// The quarter turn of a direction, in degrees (90, 180, 270, 360).
int PerspectiveAngle(int direction);

// The picture with a perspective: in the turned frame the rows from the far margin down to the
// near margin are redrawn narrower towards the top (the focal point sets how much) from the
// rows stretched over that band; rows outside the band keep the cleared or retained picture.
TBitmap32 PerspectivePicture(const TBitmap32& picture, const PerspectiveSettings& settings, TColor32 ground);
