/*
 * Works out which image pixels the preview pane shows and where they land in it.
 * EnlargedPreviewOffsets yields the offsets a and b, EnlargedPreviewSource turns them and the
 * pointer into a source square, and EnlargedPreviewMarker needs that same square and the same
 * offsets to mark the right cell.
 */
#include "editor/canvas_preview.h"

#include <algorithm>

#include "platform/numeric.h"

void EnlargedPreviewOffsets(const TPreviewOffsetInput& in, int& a, int& b) {
  if (in.hasFloatLayer) {
    const int h = in.floatHandle;
    a = (h == 2 || h == 6 || h == 8) ? 0 : 1;
    b = (h == 3 || h == 6 || h == 7) ? 0 : 1;
    return;
  }
  if (!in.hasSelectionLayer || in.mouseIsDown) {
    a = b = 0;
    return;
  }
  const int p = std::max(1, in.magnification);
  const int h = in.selectionHandle;
  // With scrollX 40 and magnification 8, handle 2 gives a = 5 and handle 1 gives 6.
  a = in.scrollX / p + ((h == 2 || h == 6 || h == 8) ? 0 : 1);
  b = in.scrollY / p + ((h == 3 || h == 6 || h == 7) ? 0 : 1);
}

namespace {
// The start of a 9-pixel span centred on `centre` inside 0..size.
int SpanStart(int centre, int size) {
  int start = centre - kPreviewSpan / 2;
  start = std::min(start, size - kPreviewSpan);
  // The lower bound comes last so that a size under 9 gives 0. For size 32 and centre 30, the
  // start 26 is held back to 23.
  return std::max(0, start);
}
}  // namespace

TPreviewRect EnlargedPreviewSource(int w, int h, int x, int y, int a, int b) {
  TPreviewRect r;
  r.left = SpanStart(x - a, w);
  r.top = SpanStart(y - b, h);
  r.right = std::min(w, r.left + kPreviewSpan);
  r.bottom = std::min(h, r.top + kPreviewSpan);
  return r;
}

TPreviewRect EnlargedPreviewCell(int col, int row, int paneW, int paneH) {
  const int w = paneW - 1, h = paneH - 1;
  // Multiplying before dividing makes neighbouring cells share an edge, without gaps: at pane
  // width 70, column 0 spans 0 to 7 and column 1 starts at 7.
  return {col * w / kPreviewSpan, row * h / kPreviewSpan, (col + 1) * w / kPreviewSpan, (row + 1) * h / kPreviewSpan};
}

TPreviewRect EnlargedPreviewMarker(const TPreviewRect& source, int x, int y, int a, int b, int paneW, int paneH) {
  // A pointer outside the square is marked on its nearest edge cell.
  const int col = std::clamp(x - a - source.left, 0, kPreviewSpan - 1);
  const int row = std::clamp(y - b - source.top, 0, kPreviewSpan - 1);
  return EnlargedPreviewCell(col, row, paneW, paneH);
}

bool EnlargedPreviewWorkBitmap(const TBitmap32& image, TBitmap32& work) {
  if (image.Width() >= kPreviewSpan && image.Height() >= kPreviewSpan) return false;
  // Each side grows separately, so a 16 x 4 image gives 16 x 9.
  work.SetSize(std::max(kPreviewSpan, image.Width()), std::max(kPreviewSpan, image.Height()));
  work.Clear(kPreviewFieldColor);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) work.SetPixel(x, y, image.Pixel(x, y));
  return true;
}

int PreviewDragScroll(int delta, double magnification) { return int(Round(delta * magnification)); }

int StandardPreviewOrigin(int scroll, int magnification, int imageSize, int pane) {
  int origin = scroll / std::max(1, magnification);
  origin = std::min(origin, imageSize - pane);
  // An image smaller than the pane makes the limit negative; this brings it back to 0.
  return std::max(0, origin);
}
