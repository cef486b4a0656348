#pragma once
// The eraser's "Erase": dabs of alpha 0 that leave the paper colour's RGB under them, so an
// erased pixel is transparent and shows the paper. The gradient fill never applies to it.

#include "editor/tools/tool.h"

class TEraserTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
};
