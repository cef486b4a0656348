#pragma once
// The Line tool: a line band, and at the release the brush line, the arrow, the gradient line,
// or a curve left on the band for the pointer tool to bend.

#include "editor/tools/band_tool.h"

enum TLineVariant : int { lvLine = 0, lvArrow = 1, lvCurvedLine = 3, lvGradientLine = 4 };

class TLineTool : public TBandTool {
 protected:
  TBandPress PressOf(const TToolContext&) const override { return {bkLine, false, true}; }
  void Finish(TToolContext& ctx) override;
  bool KeepsBand(const TToolContext& ctx) const override { return ctx.Tools.Variant == lvCurvedLine; }
};

// The offset of a drop shadow in direction 1..8 (left, right, top, bottom, lower right, lower
// left, upper right, upper left) at depth d; (0, 0) for none.
TPoint ShadowOffset(int direction, int depth);

// The arrow's direction for "Arrowhead Direction" (3 "Auto": the way the line was dragged).
int ArrowDirectionOf(int choice, int x1, int y1, int x2, int y2);
