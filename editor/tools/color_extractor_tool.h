#pragma once
// The Color Extracter Tool: "Color Extractor" and "Trans Color Extractor" pick as an Alt
// press does (the button's colour, or the paper colour); "Set Cursor Hot Spot" makes the
// clicked pixel the hot spot of the current image and of the document, and blinks it.

#include "editor/tools/tool.h"

enum TNeedleVariant : int { nvColor = 0, nvTransColor = 1, nvHotSpot = 2 };

class TColorExtractorTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  // Only a new hot spot changes the document; a pick leaves no undo step.
  bool SnapshotsStroke() const override { return false; }
};
