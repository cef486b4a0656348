#pragma once
// The Effects Brush Tool: Add Noise, Oil, Gray, Tint and Emboss dabs filter the source picture
// under the brush; Ripple lays, wherever the stroke passes, a copy of the canvas rippled inside
// the circle of the tool box's ripple size around the press.

#include "editor/tools/tool.h"

enum TEffectsVariant : int { fvRipple = 0, fvAddNoise = 1, fvOil = 2, fvGray = 3, fvTint = 4, fvEmboss = 6 };

// The dab mode of a variant other than Ripple (any button); -1 for Ripple or an unknown variant.
int EffectsDabMode(int variant);

// The ripple brush's source: `canvas` (its alpha as grey in alpha editing) rippled inside the
// ellipse of radius r around (x, y), with the brush's fixed wave.
TBitmap32 RippledSource(const TBitmap32& canvas, bool alphaEditing, int x, int y, int r);

class TEffectsBrushTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
  void TakeOver(TToolState& state) override { state.CopyCanvasToSource(); }
};
