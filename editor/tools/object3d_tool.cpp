#include "editor/tools/object3d_tool.h"

#include "common/error_report.h"
#include "editor/tools/floating_layer.h"
#include "editor/tools/object3d_creator.h"
#include "paint/bitmap_layer.h"

void T3dObjectTool::MouseDown(TToolContext& ctx) { BandPress(ctx, TBandPress{bkRectangle, false, false}); }

void T3dObjectTool::MouseUp(TToolContext& ctx) {
  TToolState& s = ctx.State;
  // The canvas is not touched: what the dialog renders floats until a tool change.
  s.StrokeLaidNothing = true;
  ctx.View.FreeBand();
  FreeFloatLayer(ctx.View, s);
  T3dObjectCreator* creator = Object3dCreator();
  if (!creator) {
    ctx.Host.SetStatus(1, kNo3dSceneDialog);
    return;
  }
  const TBitmap32& canvas = ctx.Canvas();
  TBitmap32 picture;
  try {
    if (!creator->CreateObject(canvas, s.DrawColor, picture) || picture.Empty()) return;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return;
  }
  ctx.Host.Image322 = std::move(picture);
  ctx.Host.Image322.OnChange = nullptr;
  const int w = canvas.Width(), h = canvas.Height();
  TBitmapLayer& layer = NewFloatLayer(ctx.View, s, {0, 0, float(w), float(h)}, 0, 0);
  layer.Bitmap->Assign(ctx.Host.Image322);
  layer.Bitmap->OnChange = nullptr;
  ctx.Host.HandBackTool(PointerTool, PointerTool);
  ctx.View.HandToPointerTool();
}
