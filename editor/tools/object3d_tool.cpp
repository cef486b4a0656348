#include "editor/tools/object3d_tool.h"

#include "common/error_report.h"
#include "editor/tools/floating_layer.h"
#include "editor/tools/object3d_creator.h"
#include "editor/tools/object3d_shapes.h"
#include "paint/bitmap_layer.h"

void T3dObjectTool::MouseDown(TToolContext& ctx) { BandPress(ctx, TBandPress{bkRectangle, false, false}); }

void T3dObjectTool::MouseUp(TToolContext& ctx) {
  TToolState& s = ctx.State;
  // The canvas is not touched: what the dialog renders floats until a tool change.
  s.StrokeLaidNothing = true;
  ctx.View.FreeBand();
  // Variants 0 to 3 are the software renderer's polygon shapes on the dragged rectangle; the
  // tool box only ever offers variant 5, so programs without the tool box reach them.
  if (const int variant = ctx.Tools.Variant; variant >= 0 && variant < 4) {
    TGMP* renderer = ctx.Host.ShapeRenderer();
    if (!renderer) return;
    T3DShapeRequest request;
    request.Variant = variant;
    request.Band = {s.BandStartX, s.BandStartY, ctx.Event.X, ctx.Event.Y};
    Render3DShape(ctx.Doc, s, ctx.View, *renderer, request);
    return;
  }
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
