#pragma once
// The pixel size of a document: a bigger or smaller canvas with the picture unscaled
// (Enlarge Canvas), the picture stretched by nearest neighbour (Resize), resampled through a
// reconstruction filter with the transparency handled apart (Resample), and an icon magnified
// by a whole factor with optional grid lines (Magnify Canvas). Plain functions on pictures and
// on the Document; the Image menu's commands ask the canvas size dialog and call them.

#include <string>

#include "editor/document.h"
#include "paint/bitmap32.h"
#include "paint/resample.h"

// ---- Pictures.

// A w x h canvas cleared to transparent paper (the paper's RGB at alpha 0) with src copied
// in, alpha included, at (0, 0) or centred: ((w - src width) div 2, (h - src height) div 2),
// negative when shrinking so both sides are cut.
TBitmap32 EnlargedPicture(const TBitmap32& src, int width, int height, bool center, TColor32 paper);
// src stretched over a w x h picture by nearest neighbour, alpha included.
TBitmap32 ResizedPicture(const TBitmap32& src, int width, int height);

// The resample list's items in the dialog's order, and the resampler's filter of each.
inline constexpr int kResampleMethodCount = 7;
extern const char* const kResampleMethodNames[kResampleMethodCount];
// Out-of-range items take the first ("Spline").
const ResampleFilterInfo& ResampleMethodFilter(int item);
// src resampled to w x h with the method's filter. The alpha goes through the same filter as
// a grey picture; unless `smoothAlpha` (a 32-bit image with alpha) it then becomes a hard mask:
// grey levels up to 30 transparent, 31 and above opaque. Pixels that invert the screen are
// placed as Resize places them (CarryInvertingPixels).
TBitmap32 ResampledPicture(const TBitmap32& src, int width, int height, int method, bool smoothAlpha);

// Whether a w x h picture magnified by `factor` ((w x factor + 1) x (h x factor + 1)) stays
// within the program's image caps (side and bytes); computed without overflow.
bool MagnifyFits(int width, int height, int factor);
// src magnified by factor onto an opaque paper-coloured (w x f + 1) x (h x f + 1) picture:
// stretched over all of it, or with grid lines over (0, 0, w x f, h x f) and one-pixel opaque
// lines in gridColor at every f-th column and row, 0 and w x f (h x f) included.
TBitmap32 MagnifiedPicture(const TBitmap32& src, int factor, bool grid, TColor32 gridColor, TColor32 paper);

// ---- The document.

enum class CanvasSizeChange { Enlarge, Resize, Resample };

struct CanvasSizeRequest {
  int Width = 0;
  int Height = 0;
  bool Center = false;  // Enlarge
  int Method = 0;       // Resample: the list item
  TColor32 Paper = 0xFFFFFFFFu;
};

// An icon or cursor document changes its canvas (one undo step); an animation or library
// changes every image and starts its undo chain again with one step. Either way the changed
// images' records hold the new pixels and sizes at once (and their stored size in an icon
// file follows), and the document is modified. Resample scales the hot spots of the changed
// images (and the document's) with the picture. A side below 1 changes nothing (false); a size
// beyond the image caps raises Exception before anything changes.
bool ChangeCanvasSize(Document& doc, CanvasSizeChange change, const CanvasSizeRequest& request);

enum class MagnifyOutcome { Done, NotAnIcon, TooLarge };
// Magnify Canvas: only for icon documents. The caps are checked before anything is made; a
// result that would pass them (or fail to be allocated) gives TooLarge and changes nothing.
MagnifyOutcome MagnifyDocument(Document& doc, int factor, bool grid, TColor32 gridColor, TColor32 paper);

// The alert of a magnification too large to make.
extern const char* const kMagnifyErrorCaption;
std::string MagnifyTooLargeText();
