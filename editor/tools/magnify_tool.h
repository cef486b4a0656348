#pragma once
// The Magnify Tool: a click zooms one step (the right button out, the others in, within 1 to
// 30) and brings the clicked image point to the middle of the view. The image is not changed.

#include "editor/tools/tool.h"

class TMagnifyTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  bool SnapshotsStroke() const override { return false; }
};

// The zoom a click of `button` (a Qt::MouseButton) leads to from `zoom`.
int MagnifyStep(int zoom, int button);
