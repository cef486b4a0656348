#pragma once
// The eraser's "Color to Color Erase" and "Channel Erase": under the brush, pixels close to
// the drawing colour (within the tool box's colour similarity) become the pen colour, or
// transparent when a transparent button drew. Color to Color compares against a copy of the
// canvas taken at the press.

#include "editor/tools/tool.h"

class TColorEraserTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
};
