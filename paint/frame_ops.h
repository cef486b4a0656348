#pragma once
// Pixel work of the animation frame effects that the filters do not already do: keeping the
// alpha aside as grey levels while a filter runs, the transparent-paper and opaque passes that
// follow some effects, the inverted flash and the random dissolve between two frames.

#include <cstdint>

#include "paint/bitmap32.h"
#include "platform/random.h"

// A grey picture whose levels are the alpha of src; every pixel opaque.
TBitmap32 AlphaToGrayscale(const TBitmap32& src);
// The alpha of every pixel of dst becomes the intensity of the same pixel of grey (the
// program's 61/174/21 weights). Pixels outside grey keep their alpha.
void IntensityToAlpha(TBitmap32& dst, const TBitmap32& grey);
// Every pixel with alpha 0 takes the paper colour's red, green and blue, alpha staying 0.
void PaperFillTransparent(TBitmap32& bitmap, TColor32 paper);
// Every pixel's alpha becomes `alpha`.
void SetAlphaEverywhere(TBitmap32& bitmap, uint8_t alpha);
// Every pixel's 32 bits inverted.
void InvertAll(TBitmap32& bitmap);
// Copies `count` pixels of target into canvas at random places (for each: the column below
// the width, then the row below the height). Pixels keep their alpha. target must have the
// canvas's size; otherwise nothing is copied.
void DissolvePixels(TBitmap32& canvas, const TBitmap32& target, int count, RandomGenerator& random);
// Every pixel equal to key (all 32 bits) becomes replacement.
void ReplaceColor(TBitmap32& bitmap, TColor32 key, TColor32 replacement);
