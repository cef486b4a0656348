#pragma once
// Steps the Rectangle, Circle and Line tools share at the release.

#include <functional>

#include "editor/tools/tool.h"

// The canvas's bevel fields for DrawBevelShape: shape kind, shade, sides and roundness from
// the tool box.
void SetBevelFields(TBitmap32& canvas, const ToolBoxState& tools, int kind);

// The bevelled shape of the kind set, face `face` and shape `shape`, with the tool box's
// "Radius %:", hollow and fade.
void DrawToolBevel(TToolContext& ctx, TColor32 face, TColor32 shape, int alpha);

// A shape drawn with the transparent colour cuts: `draw` paints it in opaque black on a white
// copy of the canvas, and every canvas pixel it covered becomes the paper colour at alpha 0.
void CutShape(TToolContext& ctx, const std::function<void(TBitmap32& copy)>& draw);

// An outline filled with the canvas's fill style: `outline` draws it in white on a black mask
// the canvas's size; the mask is filled from the anchor, then the style is laid over the
// outline's pixels only. Makes the canvas's fill picture on first need.
void FillStyledOutline(TToolContext& ctx, const std::function<void(TBitmap32& mask)>& outline);

// The anchor and end of the release.
struct TBandEnds {
  int X1, Y1, X2, Y2;
};
TBandEnds EndsOf(const TToolState& s);
