#pragma once
// Block and stretch transfers between surfaces, with the draw modes (opaque copy, blend by
// alpha and master alpha, custom combine) and the four stretch filters:
//  sfNearest  the source pixel under each destination pixel centre;
//  sfLinear   bilinear interpolation between the two nearest source pixels on each axis;
//  sfLinear2  a linear (tent) filter that widens with the reduction, so shrinking averages
//             every covered source pixel;
//  sfSpline   a cubic B-spline filter, widened with the reduction the same way.
// Samples past the source edges repeat the edge pixels.

#include <cstdint>

#include "paint/bitmap32.h"
#include "paint/geometry.h"

// Source rectangle to a point of the destination. dmOpaque (and dmCustom without an event)
// copies all four bytes of each pixel and honours the clip region of the destination's
// canvas; dmBlend blends by each pixel's alpha scaled by the master alpha; dmCustom calls the
// event for every pixel.
void BlockTransfer(TBitmap32& dst, int dstX, int dstY, const TBitmap32& src, TRect srcRect, TDrawMode mode,
                   uint32_t masterAlpha, const TPixelCombineEvent& combine);

// Source rectangle (clipped to the source) stretched into the destination rectangle; only
// pixels inside the destination are written. A source rectangle that is empty after
// clipping is rejected with an exception; an empty destination rectangle writes nothing.
void StretchTransfer(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, TRect srcRect,
                     TStretchFilter filter, TDrawMode mode, uint32_t masterAlpha, const TPixelCombineEvent& combine);

// The horizontal and vertical step of a drop shadow in each direction (0 none, 1 left,
// 2 right, 3 up, 4 down, 5 right and down, 6 left and down, 7 right and up, 8 left and up);
// other directions do not move.
TPoint ShadowStep(int direction, int offset);
