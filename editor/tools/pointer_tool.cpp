/*
 * Passes mouse events to the view's object layers, translated from image to screen coordinates. A
 * press that no layer takes may start a text instead; PointerStartsText then remembers this, and
 * the moves and the release of that drag go to the text tool.
 */
#include "editor/tools/pointer_tool.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

#include "editor/tools/text_tool.h"
#include "paint/layers.h"

namespace {

// Where the image point lies on the screen: the middle of its cell, where a user aims.
TPoint ViewPoint(const TToolContext& ctx) {
  // At magnification 4 and scroll 8, image x = 10 becomes 40 + 2 - 8 = 34.
  const int m = std::max(1, ctx.View.ViewMagnification());
  return {ctx.Event.X * m + m / 2 - ctx.View.ViewScrollX(), ctx.Event.Y * m + m / 2 - ctx.View.ViewScrollY()};
}

TMouseButton LayerButton(int button) {
  return button == Qt::RightButton ? mbRight : button == Qt::MiddleButton ? mbMiddle : mbLeft;
}

TShiftState LayerShift(const TToolContext& ctx, bool held) {
  TShiftState s = 0;
  if (ctx.Event.Shift & Qt::ShiftModifier) s |= ssShift;
  if (ctx.Event.Shift & Qt::AltModifier) s |= ssAlt;
  if (ctx.Event.Shift & Qt::ControlModifier) s |= ssCtrl;
  // The held button is taken from the press. A release passes false, as its button is no longer
  // down.
  if (held) s |= ctx.State.PressButton == Qt::RightButton ? ssRight : ssLeft;
  return s;
}

TTextTool& TextStarter() {
  // One instance serves press, move and release, so whatever the text tool keeps in itself lasts
  // through the drag.
  static TTextTool text;
  return text;
}

}  // namespace

void TPointerTool::MouseDown(TToolContext& ctx) {
  const TPoint p = ViewPoint(ctx);
  const bool taken = ctx.View.ObjectLayers().MouseDown(LayerButton(ctx.Event.Button), LayerShift(ctx, true), p.X, p.Y);
  // Layers have the first claim on the press. The flag is worked out afresh each time, so an
  // earlier drag cannot leave it set.
  ctx.State.PointerStartsText = !taken && ctx.State.Typing && !ctx.State.FloatLayer;
  if (ctx.State.PointerStartsText) TextStarter().MouseDown(ctx);
}

void TPointerTool::MouseMove(TToolContext& ctx) {
  if (ctx.State.PointerStartsText) {
    TextStarter().MouseMove(ctx);
    return;
  }
  const TPoint p = ViewPoint(ctx);
  ctx.View.ObjectLayers().MouseMove(LayerShift(ctx, true), p.X, p.Y);
}

void TPointerTool::MouseUp(TToolContext& ctx) {
  if (ctx.State.PointerStartsText) {
    ctx.State.PointerStartsText = false;
    TextStarter().MouseUp(ctx);
    // Set after the text tool's release, so that it stands whatever that call did to it.
    ctx.State.StrokeLaidNothing = true;
    return;
  }
  const TPoint p = ViewPoint(ctx);
  ctx.View.ObjectLayers().MouseUp(LayerButton(ctx.State.PressButton), LayerShift(ctx, false), p.X, p.Y);
  ctx.State.StrokeLaidNothing = true;
}
