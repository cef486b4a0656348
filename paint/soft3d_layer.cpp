/*
 * Draws a layer's 3D object again through the renderer it is given, and turns a rendered back
 * buffer into a picture with a see-through background. Size, mode and colours are set before the
 * object is rendered, and the closing Flip hands the result on through BeforeFlip. A layer without
 * a renderer object is left as it is.
 */
#include "paint/soft3d_layer.h"

#include "paint/bitmap_layer.h"
#include "paint/canvas.h"

void SetUpMainRenderer(TGMP& renderer) {
  renderer.SetShown(false);
  renderer.LightStrength = 0.01f;
  renderer.SetBackColor(6);
  renderer.SetEnableForegroundBitmap(true);
  renderer.SetForegroundBitmap(TBitmap32());
  renderer.RenderMode = rmWireframe;
}

TBitmapLayer* Find3DLayer(TLayerCollection& layers) {
  for (int i = 0; i < layers.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i)); b && b->Kind == k3DLayerKind && b->Object3D.Object)
      return b;
  return nullptr;
}

void TakeRenderedPicture(TCanvas& back, TBitmap32& target) {
  const TRasterTarget& pixels = back.Target();
  const int w = pixels.Width(), h = pixels.Height();
  target.SetSize(w, h);
  // The key below is read from pixel (0, 0), which an empty picture does not have.
  if (w == 0 || h == 0) return;
  // A face pixel that happens to match this key turns transparent too. With key 0x000030, 0x000030
  // is stored with alpha 0 and 0x0000FF becomes 0xFF0000FF.
  const uint32_t key = pixels.Get(0, 0) & 0x00FFFFFFu;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = pixels.Get(x, y) & 0x00FFFFFFu;
      target.SetPixel(x, y, c == key ? c : (c | 0xFF000000u));
    }
  target.NotifyChange();
}

TRenderMode RerenderMode(bool hollow, bool textured) {
  if (hollow) return rmWireframe;
  return textured ? rmShadedTexture : rmSolidShade;
}

void Set3DLayerColors(TGMP& renderer, TBitmapLayer& layer, bool hollow) {
  if (!layer.Object3D.Object) return;
  const TColor line = Color32ToWinColor(layer.LineColor), fill = Color32ToWinColor(layer.FillColor);
  if (hollow)
    renderer.SetObjectColors(*layer.Object3D.Object, line, fill);
  else
    renderer.SetObjectColors(*layer.Object3D.Object, fill, line);
}

void Rerender3DLayer(TGMP& renderer, TBitmapLayer& layer, bool hollow, bool textured) {
  if (!layer.Object3D.Object) return;
  // A hidden renderer makes its buffers anew here, so this must come before Clear and
  // RenderObject.
  renderer.SetBounds(layer.RenderWidth, layer.RenderHeight);
  renderer.RenderMode = RerenderMode(hollow, textured);
  Set3DLayerColors(renderer, layer, hollow);
  renderer.Clear();
  renderer.RenderObject(*layer.Object3D.Object);
  renderer.Flip();
}

TBitmap32 TexturePicture(const TBitmap32& picture) {
  TBitmap32 out(TGMP::kTextureSide, TGMP::kTextureSide);
  out.Clear(0xFF000000u);
  if (!picture.Empty()) {
    // The draw mode is set on a copy because the caller's picture is const.
    TBitmap32 source;
    source.Assign(picture);
    source.SetDrawMode(dmOpaque);
    source.StretchDrawTo(out, out.BoundsRect(), source.BoundsRect());
  }
  return out;
}
