#pragma once
// Arithmetic of the preview pane beside the canvas: where the enlarged preview takes its 9 x 9
// image pixels from, where it marks the pointer's pixel, and how far dragging the pane
// scrolls the canvas. Kept free of widgets so it can be checked with tables.

#include "paint/bitmap32.h"

// A half-open rectangle: left <= x < right, top <= y < bottom.
struct TPreviewRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TPreviewRect&) const = default;
};

// Image pixels shown on each side of the pointer's pixel, and the span they make.
constexpr int kPreviewSpan = 9;
constexpr int kPreviewPaneWidth = 70;
constexpr int kPreviewPaneHeight = 62;

// The offsets between the pointer position and the image pixel it names in the enlarged
// preview. A floating layer or a selection keeps its pointer position relative to its own
// origin; handle codes 2, 6, 8 (x) and 3, 6, 7 (y) sit on the left or top edge and need none.
struct TPreviewOffsetInput {
  bool hasFloatLayer = false;
  int floatHandle = 0;
  bool hasSelectionLayer = false;
  int selectionHandle = 0;
  bool mouseIsDown = false;
  int scrollX = 0, scrollY = 0;
  int magnification = 1;
};
void EnlargedPreviewOffsets(const TPreviewOffsetInput& in, int& a, int& b);

// The 9 x 9 source square of image pixels around pointer (x, y) (minus the offsets) in a
// bitmap of w x h (at least 9 x 9): centred on the pointer where possible, shifted inwards at
// the edges so that it always holds 9 x 9 pixels of the bitmap.
TPreviewRect EnlargedPreviewSource(int w, int h, int x, int y, int a = 0, int b = 0);

// The pane rectangle covered by the source cell (col, row) of the square when the square is
// stretched over a pane of paneW x paneH less one pixel on the right and bottom.
TPreviewRect EnlargedPreviewCell(int col, int row, int paneW = kPreviewPaneWidth, int paneH = kPreviewPaneHeight);

// The marker of the pointer's pixel: the pane cell of pointer (x, y) inside `source`.
TPreviewRect EnlargedPreviewMarker(const TPreviewRect& source, int x, int y, int a = 0, int b = 0,
                                   int paneW = kPreviewPaneWidth, int paneH = kPreviewPaneHeight);

// The bitmap the enlarged preview reads: the image itself when it is at least 9 x 9 (returns
// false, `work` untouched); otherwise `work` becomes max(9, w) x max(9, h) dark grey with the
// image in its top left corner (returns true).
bool EnlargedPreviewWorkBitmap(const TBitmap32& image, TBitmap32& work);
constexpr TColor32 kPreviewFieldColor = 0xFF404040;

// How far one move of a preview drag scrolls the canvas: the pane distance times the
// magnification, rounded.
int PreviewDragScroll(int delta, double magnification);

// The standard preview's origin in the image: the scroll position in image pixels, held back
// so that a pane of `pane` pixels does not pass the image's far edge, and never negative.
int StandardPreviewOrigin(int scroll, int magnification, int imageSize, int pane);
