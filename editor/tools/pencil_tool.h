#pragma once
// Pencil, Chalk and Crayon: a textured tip turned at random from dab to dab, drawn over a copy
// of the canvas taken at the press. At the smallest widths the tip becomes one hard pixel (with
// a grey neighbour at width 2), which keeps thin pencil lines crisp.

#include "editor/tools/brush_tool.h"

class TPencilTool : public TBrushTool {
 protected:
  void Prepare(TToolContext& ctx) override;
  void Dab(TToolContext& ctx, TBrushEngine& engine) override;
  void Line(TToolContext& ctx, TBrushEngine& engine) override;
};
