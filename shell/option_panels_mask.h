#pragma once
// The picture work behind three option-panel controls: saving and restoring the transparency
// mask of the canvas, and the source the channel eraser takes its values from.

#include "paint/bitmap32.h"

// A grey picture whose intensity is the canvas's alpha; every pixel opaque.
TBitmap32 MakeTransparentMask(const TBitmap32& canvas);

// A copy of src at width x height without smoothing: pixel (x, y) takes the source pixel under
// its centre, floor((x + 0.5) * srcWidth / width).
TBitmap32 StretchNearest(const TBitmap32& src, int width, int height);

// Puts a saved mask back: the canvas's alpha becomes the mask's intensity (a mask of another
// size is stretched to the canvas first, without smoothing) and every pixel left fully
// transparent takes the paper colour. A mask narrower than 3 pixels means nothing was saved:
// false, the canvas untouched.
bool RestoreTransparentMask(TBitmap32& canvas, const TBitmap32& mask, TColor32 paper);

// The channel eraser's source for "Channel:" index 0..10: 0 ("Red-Eye") the grey intensity of
// the canvas with its alpha kept; 1..10 the colour separation of list order (without red,
// green, blue, cyan, magenta, yellow, black, then hue, saturation, value replaced). Other
// indexes give an empty picture.
TBitmap32 ChannelSource(const TBitmap32& canvas, int index);
