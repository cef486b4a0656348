#pragma once
// The Scissor tool: "Select Rectangle", "Select Circle" and "Select Region" drag a selection
// band and hand it to the pointer tool; "Select by Filling" selects the area of similar colour
// under the release into a floating layer. The canvas itself is never changed.

#include "editor/tools/band_tool.h"

enum TScissorVariant : int { svRectangle = 0, svCircle = 1, svRegion = 2, svByFilling = 3 };

class TScissorTool : public TBandTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
  void MouseUp(TToolContext& ctx) override;

 protected:
  TBandPress PressOf(const TToolContext& ctx) const override;
  void Finish(TToolContext& ctx) override;
  bool KeepsBand(const TToolContext& /*ctx*/) const override { return true; }
};
