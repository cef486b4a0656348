#include "editor/tools/magnify_tool.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

int MagnifyStep(int zoom, int button) { return std::clamp(zoom + (button == Qt::RightButton ? -1 : 1), 1, 30); }

void TMagnifyTool::MouseDown(TToolContext& ctx) {
  // The point is taken in the old zoom, before the view changes under it.
  const int x = ctx.Event.X, y = ctx.Event.Y;
  TToolView& view = ctx.View;
  const int z = MagnifyStep(view.ViewMagnification(), ctx.Event.Button);
  view.ZoomStep(z);
  const int w = view.ViewportWidth() / z, h = view.ViewportHeight() / z;
  view.ScrollTo((x - w / 2) * z, (y - h / 2) * z);
}
