#pragma once
// The colour pick of an Alt press, whatever tool is down: the pixel under the pointer becomes
// the primary colour (left button) or the secondary (right), or the paper colour while the
// colour extractor's second variant is down. In alpha editing the pixel's alpha also becomes
// the intensity. Nothing is painted and the press starts no stroke.

#include "editor/tools/tool.h"

class TColorPickTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  bool SnapshotsStroke() const override { return false; }
};
