#pragma once
// The Retouch Tool: Splatter, Scatter, Smudge, Sharpen, Darken and Lighten dabs that rework
// the pixels under the brush, reading the source picture the tool box's release copied from
// the canvas. The right button swaps Smudge with Sharpen and Darken with Lighten; the middle
// button draws as the left.

#include "editor/tools/tool.h"

enum TRetouchVariant : int { rvSplatter = 0, rvScatter = 1, rvSmudge = 2, rvSharpen = 3, rvDarken = 4, rvLighten = 5 };

// The dab mode of a variant for the button pressed (a Qt::MouseButton); -1 for an unknown variant.
int RetouchDabMode(int variant, int button);

class TRetouchTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
  void TakeOver(TToolState& state) override { state.CopyCanvasToSource(); }
};
