#pragma once
// Resizing by separable convolution with one of seven reconstruction kernels.
//
// The first destination pixel is centred on the first source pixel and the last on the last
// (scale = (dst - 1) / (src - 1)). ResampleBitmap and ResampleBitmap32 filter red, green and
// blue only; ResampleBitmap32WithAlpha filters alpha too and weights colours by it. The weights
// of each destination column and row are scaled to sum to one, so a flat colour stays that
// colour (and opaque) under every kernel. Every sum is clamped to 0..255 and rounded half to
// even, in 32-bit floats, so results are the same on every machine.

#include <cstdint>
#include <string>

#include "platform/pixels.h"

using ResampleKernel = float (*)(float x);

// A resampled alpha of at most this is a transparent pixel of a hard mask (an image without an
// alpha channel), anything above it opaque. (The limit was first a grey picture's pixel read as
// one 32-bit number, 2,000,000, which falls between grey 30 and 31.)
inline constexpr uint8_t kHardMaskAlpha = 30;

float BoxFilter(float x);
float TriangleFilter(float x);
float HermiteFilter(float x);
float BellFilter(float x);
float SplineFilter(float x);
float Lanczos3Filter(float x);
float MitchellFilter(float x);

struct ResampleFilterInfo {
  const char* name;
  ResampleKernel filter;
  float support;
};
// Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell, in this order.
inline constexpr int kResampleFilterCount = 7;
extern const ResampleFilterInfo ResampleFilters[kResampleFilterCount];

// Writes the dstWidth x dstHeight area of dst (pixels outside dst are skipped) from the
// srcWidth x srcHeight area of src. The result is opaque (alpha 255), as a plain bitmap is.
// Raises Exception("Source bitmap too small") when a source side is below 1, before writing.
void ResampleBitmap(PixelView dst, int dstWidth, int dstHeight, PixelView src, int srcWidth, int srcHeight,
                    ResampleKernel filter, float support);
// The same for paint surfaces; like every device-layer write it leaves alpha 0.
void ResampleBitmap32(PixelView dst, int dstWidth, int dstHeight, PixelView src, int srcWidth, int srcHeight,
                      ResampleKernel filter, float support);
// The same with alpha filtered as well, in the same pass: each pixel's alpha is exactly the red
// of the alpha channel resampled as a separate grey image (area outside the source reading as
// white), without making that image or filtering its three equal channels. Each colour counts
// as much as its pixel's alpha (the colours are the alpha-weighted means of the taps), so the
// colour left under transparent pixels (often black) does not darken the soft edges next to
// them. A pixel whose taps all read opaque pixels gets the very colour ResampleBitmap32 gives,
// so opaque pictures come out as they always have; one whose alpha comes out 0 keeps the
// unweighted colour.
// Every road that scales a picture with transparency takes this one, whatever it then makes of
// the alpha (a hard mask, an opaque picture).
void ResampleBitmap32WithAlpha(PixelView dst, int dstWidth, int dstHeight, PixelView src, int srcWidth, int srcHeight,
                               ResampleKernel filter, float support);

// Pixels that invert the screen (alpha 1) are a set, not a level of alpha: filtered, they fade
// into the transparent pixels beside them and are lost. So a resampled picture takes them from
// the same picture stretched by nearest neighbour (`nearest`, of dst's size): each pixel where
// that one inverts the screen becomes that pixel, so the set grows and shrinks as a Resize
// would make it.
void CarryInvertingPixels(PixelView dst, PixelView nearest);

// A 32-bit picture going to a depth that has a mask instead of alpha: a pixel whose alpha is
// at most kHardMaskAlpha goes under the mask (alpha 0, its colour kept), as the import window
// makes such a picture; stronger alpha is left for the writer, which shows it opaque. Alpha 1
// in a 32-bit picture is an almost clear pixel (other programs write the faintest edge of a
// shape with it), not the mark of a pixel that inverts the screen: only what the user painted
// with the inverted colour stays inverting. The picture keeps no mark of which pixels those
// were, so alpha 1 stays when the window was painted with that colour (`invertedPainted`).
void MaskTrueColourPicture(PixelView picture, bool invertedPainted);
