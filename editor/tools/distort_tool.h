#pragma once
// The Distort Tool: Putty, FishEye, Swirl, Bulge and Deform dabs bend the source picture under
// the brush, always in the primary colour. Putty works at a low dab alpha; the release gives
// the brush the tool box's intensity back.

#include "editor/tools/tool.h"

enum TDistortVariant : int { dvPutty = 0, dvFishEye = 1, dvSwirl = 3, dvBulge = 5, dvDeform = 6 };

// The dab mode of a variant (any button); -1 for an unknown variant.
int DistortDabMode(int variant);

class TDistortTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
  void MouseUp(TToolContext& ctx) override;
  void TakeOver(TToolState& state) override { state.CopyCanvasToSource(); }
};
