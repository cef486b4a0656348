#pragma once
// The pointer tool: the objects move directly. A press, drag and release go to the layers of
// the view (the floating layer, the selection, the drawing objects) as they would under the
// pointer on screen; a press on bare canvas does nothing, unless the text tool was just chosen
// (typing under way and no text yet): that press starts the text. The document window hands its
// events straight to the layers while the pointer is down; this class serves a program
// without a window (and a window asked to run the tool on the canvas).

#include "editor/tools/tool.h"

class TPointerTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
  void MouseUp(TToolContext& ctx) override;
  bool SnapshotsStroke() const override { return false; }
};
