#pragma once
// The Rectangle tool: a rectangular band, and at the release the variant's box shape.

#include "editor/tools/band_tool.h"

// Variants (the tool button's Tag).
enum TRectangleVariant : int {
  rvRectangle = 0,
  rvRoundedRectangle = 1,
  rv3DShapes = 2,
  rvFuzzyRectangle = 3,
  rvBorderRectangle = 4,
  rvGradientRectangle = 5
};

class TRectangleTool : public TBandTool {
 protected:
  TBandPress PressOf(const TToolContext&) const override { return {bkRectangle, true, false}; }
  void Finish(TToolContext& ctx) override;
};
