#pragma once
// The Fill Tool: everything happens at the press. "Fill to Border" first paints outward to
// the pixels of the button's colour and "Replace Color" recolours every pixel like the one
// clicked; then, whatever the variant, the region under the pointer is flood filled in the
// fill panel's style (or with the canvas's gradient or pattern when their switch is on). The
// press leaves the stroke's one undo step itself, so the release adds none.

#include "editor/tools/tool.h"

enum TFillVariant : int { fvFlood = 0, fvFillToBorder = 1, fvReplaceColor = 2 };

class TFillTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  bool SnapshotsStroke() const override { return false; }
};
