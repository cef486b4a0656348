// The document window as the drawing tools see it: its view's layers, magnification, scroll
// position and viewport, and the keys a tool takes over the canvas.

#include <QScrollBar>

#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"

TLayerCollection& TChildForm::ObjectLayers() { return ImgView321->ObjectLayers; }

void TChildForm::HookLayer(TCustomLayer& layer) {
  layer.OnMouseDown = [this](TCustomLayer& s, TMouseButton b, TShiftState sh, int x, int y) {
    LayerMouseDown(s, int(b), int(sh), x, y);
  };
  layer.OnMouseMove = [this](TCustomLayer& s, TShiftState sh, int x, int y) { LayerMouseMove(s, int(sh), x, y); };
  if (auto* b = dynamic_cast<TBitmapLayer*>(&layer)) {
    b->ObjectTag = doc.CurrentIndex();
    layer.OnMouseUp = [this](TCustomLayer& s, TMouseButton b, TShiftState sh, int x, int y) {
      LayerMouseUp(s, int(b), int(sh), x, y);
    };
  } else if (dynamic_cast<TRubberbandLayer*>(&layer)) {
    layer.OnMouseUp = [this](TCustomLayer& s, TMouseButton b, TShiftState sh, int x, int y) {
      SelectionMouseUp(s, int(b), int(sh), x, y);
    };
  }
  SetLayerViewFields();
}

int TChildForm::ViewMagnification() const { return ImgView321->Scale(); }
int TChildForm::ViewScrollX() const { return ImgView321->ScrollX(); }
int TChildForm::ViewScrollY() const { return ImgView321->ScrollY(); }
int TChildForm::ViewportWidth() const { return ImgView321->viewport()->width(); }
int TChildForm::ViewportHeight() const { return ImgView321->viewport()->height(); }
void TChildForm::ZoomStep(int zoom) { SetMagnification(zoom); }
void TChildForm::ViewChanged() { RefreshView(); }
void TChildForm::ScrollTo(int x, int y) {
  ImgView321->SetScroll(x, y);
  ImgView321Scroll();
}

void TChildForm::FreeBand() {
  if (Selection) ImgView321->ObjectLayers.Delete(Selection);
  Selection = nullptr;
}

void TChildForm::ScrollViewBy(int dx, int dy) {
  ImgView321->SetScroll(ImgView321->ScrollX() + dx, ImgView321->ScrollY() + dy);
  ImgView321Scroll();
}

// The pointer tool takes over what the release left (the curve kept for editing).
void TChildForm::HandToPointerTool() {
  CurrentTool = ToolVariant = PointerTool;
  ImgView321->viewport()->update();
}
