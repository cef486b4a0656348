/*
 * Holds the installed links, names the depth command for a colour count, and flattens a merge's
 * two layers onto a canvas. With nothing installed, callers get a shared default object whose
 * methods refuse or do nothing, so they need no null check. ComposeMerge relies on its painting
 * order: clear, background, then icon on top.
 */
#include "editor/image_command_links.h"

#include "editor/image_list_commands.h"
#include "platform/numeric.h"

namespace {
TImageCommandLinks& Inert() {
  static TImageCommandLinks links;
  return links;
}
TImageCommandLinks* installed = nullptr;
}  // namespace

TImageCommandLinks& ImageCommandLinks() { return installed != nullptr ? *installed : Inert(); }

// The pointer is borrowed, so an installer must pass null here before its object is destroyed.
void SetImageCommandLinks(TImageCommandLinks* links) { installed = links; }

std::string ReductionCommandFor(int colorCount) {
  switch (colorCount) {
    case 2:
      return "N2Colors2";
    case 16:
      return "N16Colors2";
    case 256:
      return "N256Colors2";
    default:
      return {};
  }
}

void ComposeMerge(TBitmap32& canvas, const TBackgroundLayout& layout, TColor32 paper) {
  const int w = canvas.Width(), h = canvas.Height();
  canvas.Clear(paper & 0x00FFFFFFu);
  // The view offset is subtracted from both layers unless the background is zoomed above 1. With
  // BackLeft 10 and ViewX 4, background column 0 lands on canvas column 6, or on 10 when zoomed.
  const bool zoomed = layout.BackZoom > 1;
  // The background, stretched to its layer with its alpha, drawn blended behind.
  const int offX = zoomed ? Round(-layout.BackLeft) : Round(layout.ViewX - layout.BackLeft);
  const int offY = zoomed ? Round(-layout.BackTop) : Round(layout.ViewY - layout.BackTop);
  const int bw = Round(layout.BackRight - layout.BackLeft), bh = Round(layout.BackBottom - layout.BackTop);
  if (bw > 0 && bh > 0 && !layout.Background.Empty()) {
    const TBitmap32 back = ScaleIconImage(layout.Background, bw, bh, false, paper);
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) canvas.SetPixelBlendedClipped(x - offX, y - offY, back.Pixel(x, y));
  }
  // The icon, its whole image stretched into the canvas's size at its layer's place.
  const int iconX = zoomed ? 0 : Round(layout.ViewX), iconY = zoomed ? 0 : Round(layout.ViewY);
  if (!layout.Icon.Empty()) {
    const TBitmap32 icon = ScaleIconImage(layout.Icon, w, h, false, paper);
    const int left = Round(layout.IconLeft) - iconX, top = Round(layout.IconTop) - iconY;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) canvas.SetPixelBlendedClipped(x + left, y + top, icon.Pixel(x, y));
  }
}
