#pragma once
// The paint brush family: every variant lays the brush tip along the pointer's path and
// differs only in how a stroke is set up and which dab routine draws a point and a line.

#include "editor/tools/tool.h"

class TBrushTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) final;
  void MouseMove(TToolContext& ctx) final;

 protected:
  // Chooses the dab mode and the stroke's source before the first dab.
  virtual void Prepare(TToolContext& ctx) = 0;
  virtual void Dab(TToolContext& ctx, TBrushEngine& engine) = 0;
  // From the previous point (State.BandEndX/Y) to the event's point.
  virtual void Line(TToolContext& ctx, TBrushEngine& engine) = 0;
};

// Normal, Oil and Water Color. Oil and Water Color blend with a copy of the canvas taken at
// the press, so a stroke does not smear its own paint.
class TPaintBrushTool : public TBrushTool {
 protected:
  void Prepare(TToolContext& ctx) override;
  void Dab(TToolContext& ctx, TBrushEngine& engine) override;
  void Line(TToolContext& ctx, TBrushEngine& engine) override;
};
