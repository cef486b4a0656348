#pragma once
// The effects dialog's own pixel routines: the lenses, the wave shifts, spray, the block
// effects, the plasma clouds and marble, the gradient tint palette, the colour corrections and
// the swatch gradient strip. The animation frame effects use the same spray, pixelize, block
// shape and wave routines, so both places give the same pixels.
//
// Each routine keeps the precision and the visiting order its results depend on: the routines
// that work in place read pixels they have already written. Random choices come from
// ProgramRandom(), so a fixed seed repeats every result.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/palette.h"

// Position and maximum of a long routine; may be empty.
using EffectProgress = std::function<void(int position, int maximum)>;

// A fish-eye lens centred on the picture, in place, single precision throughout. Pixels beyond
// the lens radius (factor times the width) are taken from the opposite side of the centre.
// The result is opaque.
void FishEye(TBitmap32& bitmap, float factor, const EffectProgress& progress = {});

// The offset a ray through an ellipsoid bubble with semi-axes a and b is bent to, for the point
// (x, y) inside it; the first of the pair is the horizontal one. The centre maps to itself.
struct RefractedPoint {
  double x = 0, y = 0;
};
RefractedPoint BubbleRefract(double x, double y, double a, double b, double refraction);

// A bubble lens of width x height centred on (centreX, centreY) of source. work receives the
// lens box (clamped to the source) and centreX and centreY return its top-left corner, where
// the caller draws work. A box of zero width or height leaves work empty.
void Lens(const TBitmap32& source, TBitmap32& work, int& centreX, int& centreY, int width, int height,
          double refraction);

// Each pixel, in place and in reading order, takes the pixel up to `amount` away, leaning right
// and down (offsets 1 - d .. d); all four channels.
void Spray(int amount, TBitmap32& bitmap);

// Square blocks of n x n take their centre pixel; the strips left over at the right and the
// bottom take the pixel of the last column or row, the corner the last pixel. n below 1 does
// nothing.
void Pixelize(int n, TBitmap32& bitmap);

// The shapes CircMosaic draws each block as.
enum class MosaicKind { Circles = 0, Stars = 1, Clipart = 3 };
// The blocks of Pixelize drawn as circles or five-pointed stars in the block's colour, or, for
// clip art, one stamp per block at a random point: a random entry of `clipart`, tinted with the
// picture's colour there and drawn with master alpha `intensity`. An empty clip-art list
// changes nothing.
void CircMosaic(int n, TBitmap32& bitmap, MosaicKind kind, const std::vector<TBitmap32>& clipart = {},
                int intensity = 255, const EffectProgress& progress = {});

// Horizontal waves: row y moves right by amplitude + Round(sin(y / waveLength) x amplitude),
// the gap repeating the row's first pixel. The amplitude is limited to the width. Pixels come
// back through the device layer: the colours are kept and the alpha is 0.
void SineLr(int amplitude, TBitmap32& bitmap, float waveLength);
// The same down the columns.
void SineUD(int amplitude, TBitmap32& bitmap, float waveLength);
// Each column shifted vertically by a sine of shiftY pixels making halfWavesX half-waves across
// the width, each row horizontally by shiftX pixels and halfWavesY half-waves down the height,
// wrapping around. A picture one pixel wide (or high) is not shifted along that axis.
void SineBoth(int shiftY, int shiftX, TBitmap32& bitmap, double halfWavesX, double halfWavesY,
              const EffectProgress& progress = {});

// A W x H field of plasma values, entry (x, y) at x + y * W; 0 marks an entry not reached.
struct PlasmaField {
  int width = 0, height = 0;
  std::vector<int> values;
  int At(int x, int y) const { return values[size_t(x) + size_t(y) * size_t(width)]; }
};
// Fills a tiling plasma field by midpoint subdivision. The generator is first reseeded with one
// draw from itself, so a fixed seed repeats the field and two calls differ. Odd sizes leave the
// last column or row 0; a side below 2 leaves all but the corner seeds 0.
void MakePlasma(PlasmaField& field, int roughness, int width, int height);

// "Cloud": the picture mixed with a plasma of roughness cloudiness x 10, intensity percent of
// the plasma. Opaque.
void DoPlasma(TBitmap32& bitmap, int intensity, int cloudiness);

// "Marbleize": pixels moved by two plasma fields through sine and cosine tables, in place and
// column by column, so later pixels read moved ones.
void Marble(int turbulence, int symmetry, TBitmap32& bitmap, float diffusion);

// The 256-entry gradient palette of the tint: black (or grey 55 when lightened) up to the tint
// colour at entry 128, then on to white (or grey 200 when darkened). Opaque colours.
std::array<TColor32, 256> BuildTintPalette(TColor32 tint, bool lightenFirst, bool darkenLast);

// The table "Balance" and "Gamma" weight their shift with, by the mean of a pixel's channels:
// 0 at black and white, 256 in the middle, so the extremes keep their colour.
const std::array<int, 256>& ColorToneTable();

// Colour corrections: mode 8 balances the centre of the picture toward a warm grey, mode 1
// shifts the channels by a, b and c percent weighted by the tone table, mode 6 scales the
// saturation by a, b and c percent, mode 7 mixes one channel into another (a = 1..6). Opaque.
void Couleurs(TBitmap32& bitmap, int a, int b, int mode, int c);

// The picture turned by whole degrees (anticlockwise for positive angles), without
// antialiasing.
TBitmap32 RotateImage(const TBitmap32& picture, int degrees);

// The gradient strip of a colour swatch picture: columns 1..W-2, rows 140..158, from left to
// right. With a colour count of 256 or less each colour is first replaced by the nearest entry
// of the palette (when one is given). Pixels are written as the device layer writes them,
// alpha 0.
void DoGrad(TBitmap32& bitmap, TColor32 left, TColor32 right, const LogPalette* palette, int colorCount);
