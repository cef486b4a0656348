/*
 * Renders a polygon shape for a dragged rectangle and leaves it floating in the document's 3D
 * layer. The layer is found or made, its object is filled at the limited size, the renderer is
 * sized and coloured, and the drawn result is centred on the rectangle. Because an existing layer
 * is reused, a second shape takes over the first one's layer.
 */
#include "editor/tools/object3d_shapes.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "paint/bitmap_layer.h"
#include "paint/soft3d_layer.h"
#include "paint/soft3d_shapes.h"

TBitmapLayer& Render3DShape(Document& doc, TToolState& state, TToolView& view, TGMP& renderer,
                            const T3DShapeRequest& request) {
  // Checked before anything is touched, so a bad variant leaves layers and renderer as they were.
  if (request.Variant < 0 || request.Variant >= kShapeVariants)
    throw std::invalid_argument("no 3D shape of that variant");
  TBitmapLayer* layer = Find3DLayer(view.ObjectLayers());
  if (!layer) {
    layer = &view.ObjectLayers().Add<TBitmapLayer>();
    layer->Kind = k3DLayerKind;
    layer->Object3D.Object = std::make_shared<tGMPObject>();
    layer->ObjectTag = doc.CurrentIndex();
    layer->SetScaled(true);
    view.HookLayer(*layer);
    layer->SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
  }
  tGMPObject& object = *layer->Object3D.Object;
  const TRect& band = request.Band;
  // The 64-bit edges keep right - left from overflowing on extreme coordinates.
  const int64_t left = std::min(band.Left, band.Right), right = std::max(band.Left, band.Right);
  const int64_t top = std::min(band.Top, band.Bottom), bottom = std::max(band.Top, band.Bottom);
  const int w = int(std::clamp<int64_t>(right - left, k3DShapeMinSide, k3DShapeMaxSide));
  const int h = int(std::clamp<int64_t>(bottom - top, k3DShapeMinSide, k3DShapeMaxSide));
  FillShapeObject(object, request.Variant, w, h);
  // A 5 x 300 drag is limited to 14 x 199, which makes the square 398 pixels a side.
  const int side = 2 * std::max(w, h);
  renderer.SetBounds(side, side);
  layer->RenderWidth = layer->RenderHeight = side;
  layer->LineColor = state.PrimaryColor;
  layer->FillColor = state.SecondaryColor;
  const bool hollow = doc.Canvas.Hollow;
  renderer.RenderMode = request.Mode ? *request.Mode : RerenderMode(hollow, request.Textured);
  Set3DLayerColors(renderer, *layer, hollow);
  renderer.PaintWithForeground();
  renderer.Clear();
  renderer.RotateObject(object, 1, 1, 0, 0);
  renderer.RenderObject(object);
  renderer.Flip();
  // The centre comes from the unlimited edges, so limiting the size does not shift the shape. A
  // band of 10..50 by 10..30 has side 80 and lands on -10..70 by -20..60.
  const float cx = float(left + right) / 2, cy = float(top + bottom) / 2, half = float(side) / 2;
  layer->SetLocation({cx - half, cy - half, cx + half, cy + half});
  return *layer;
}
