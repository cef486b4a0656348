#pragma once
// Colour reduction: builds an optimised palette for an image (median cut refined by a few
// passes of nearest-mean clustering) and maps the image to a palette, optionally with a dither.
// Alpha is carried through untouched; only red, green and blue are reduced.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/palette.h"
#include "platform/pixels.h"

enum class DitherMethod {
  None,            // nearest colour
  Burkes,          // error diffusion over two rows
  Bayer,           // ordered 8 x 8 threshold matrix
  FloydSteinberg,  // classic error diffusion
  MedianCut,       // nearest colour of the median-cut palette, no dither
};

// An image as palette indices, row by row from the top, no padding.
struct IndexedPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;
  LogPalette palette;
  uint8_t At(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
};

// The palette of at most `colors` (1..256) entries that represents the pixels best. When the
// pixels hold no more distinct colours than that, the palette holds exactly those colours (in
// order of first appearance), so a reduction of such an image is lossless.
LogPalette BuildOptimizedPalette(const TColor32* pixels, size_t count, int colors);

// Which pixels do not show (under an icon's mask, or clear in a picture). Empty: all show.
using HiddenPixel = std::function<bool(TColor32)>;

// The pixels an icon's mask covers: transparent (alpha 0) and screen-inverting (alpha 1) ones.
inline bool UnderIconMask(TColor32 c) { return c < 0x02000000u; }

// Maps every pixel to an entry of palette (which must have at least one entry). An entry
// whose index is skipIndex is never chosen (used to keep a transparent slot free).
// Hidden pixels take their nearest entry and neither give nor take the error a dither
// spreads: the colour they hold is never seen, and would otherwise move the colours of the
// pixels beside them. When the palette holds the colour of every pixel that shows, no
// dither is applied, so each such pixel keeps its colour exactly.
IndexedPixels ReduceToPalette(const PixelView& image, const LogPalette& palette, DitherMethod dither,
                              int skipIndex = -1, const HiddenPixel& hidden = {});

// Builds an optimised palette of `colors` entries and maps the image to it.
IndexedPixels ReduceColors(const PixelView& image, int colors, DitherMethod dither, const HiddenPixel& hidden = {});

// Writes the palette colours of the indexed image into target (same size), keeping target's
// alpha.
void DrawIndexed(const IndexedPixels& indexed, PixelView target);

// Finds the nearest palette entry quickly: entries sorted by green so the search can stop
// early, plus a small cache of recent answers. Ties go to the lowest index, as
// LogPalette::NearestIndex does.
class NearestColorFinder {
 public:
  explicit NearestColorFinder(const LogPalette& palette, int skipIndex = -1);
  int Find(int red, int green, int blue);

 private:
  struct Entry {
    int red, green, blue, index;
  };
  std::vector<Entry> sorted_;
  std::vector<uint32_t> cacheKey_;
  std::vector<int16_t> cacheValue_;
};
