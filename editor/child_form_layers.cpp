// The document window's drawing objects and selection outline: creating them in the canvas
// view's layer collection, keeping them in step with the view, their mouse events and their
// commit into the image.

#include <QCursor>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "common/error_report.h"
#include "editor/child_form.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"
#include "editor/tools/band_tool.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "paint/soft3d_layer.h"

TBitmapLayer& TChildForm::AddObjectLayer() {
  auto& layer = ImgView321->ObjectLayers.Add<TBitmapLayer>();
  layer.ObjectTag = doc.CurrentIndex();
  layer.OnMouseDown = [this](TCustomLayer& s, TMouseButton b, TShiftState sh, int x, int y) {
    LayerMouseDown(s, int(b), int(sh), x, y);
  };
  layer.OnMouseMove = [this](TCustomLayer& s, TShiftState sh, int x, int y) { LayerMouseMove(s, int(sh), x, y); };
  layer.OnMouseUp = [this](TCustomLayer& s, TMouseButton b, TShiftState sh, int x, int y) {
    LayerMouseUp(s, int(b), int(sh), x, y);
  };
  CurrentObject = &layer;
  SetLayerViewFields();
  return layer;
}

TRubberbandLayer& TChildForm::AddSelectionLayer() {
  if (Selection) ImgView321->ObjectLayers.Delete(Selection);
  auto& layer = ImgView321->ObjectLayers.Add<TRubberbandLayer>();
  layer.MinWidth = layer.MinHeight = 1;
  layer.OnMouseDown = [this](TCustomLayer& s, TMouseButton b, TShiftState sh, int x, int y) {
    LayerMouseDown(s, int(b), int(sh), x, y);
  };
  Selection = &layer;
  layer.Zoom = Magnification;
  layer.PrevZoom = Magnification;
  SetLayerViewFields();
  return layer;
}

TBitmapLayer* TChildForm::Object3DLayer() { return Find3DLayer(ImgView321->ObjectLayers); }

void TChildForm::SetLayerViewFields() {
  const int sx = ImgView321->ScrollX(), sy = ImgView321->ScrollY();
  const float zoom = Magnification;
  const int whole = std::max(1, int(zoom));
  TLayerCollection& layers = ImgView321->ObjectLayers;
  for (int i = 0; i < layers.Count(); ++i) {
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i))) {
      b->Zoom = zoom;
      b->ScrollX = sx;
      b->ScrollY = sy;
      b->ViewOffsetX = sx % whole;
      b->ViewOffsetY = sy % whole;
      b->ViewTag = doc.CurrentIndex();
    } else if (auto* r = dynamic_cast<TRubberbandLayer*>(layers.Items(i))) {
      r->Zoom = zoom;
      r->ScrollX = sx;
      r->ScrollY = sy;
      r->ScrollRemainderX = sx % whole;
      r->ScrollRemainderY = sy % whole;
    }
  }
}

void TChildForm::ZoomLayers() {
  SetLayerViewFields();
  TLayerCollection& layers = ImgView321->ObjectLayers;
  for (int i = 0; i < layers.Count(); ++i) {
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i)))
      b->ScalePoints();
    else if (auto* r = dynamic_cast<TRubberbandLayer*>(layers.Items(i)))
      r->ApplyZoom();
  }
}

void TChildForm::LayerMouseDown(TCustomLayer& sender, int, int, int, int) {
  auto* band = dynamic_cast<TRubberbandLayer*>(&sender);
  if (!band || band->Kind != 7) return;
  TLayerCollection& layers = ImgView321->ObjectLayers;
  for (int i = 0; i < layers.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i))) b->SetEditing(false);
}

void TChildForm::LayerMouseMove(TCustomLayer&, int, int, int) {
  if (!CurrentObject) return;
  const TFloatRect l = CurrentObject->Location();
  const int x = int(l.Left), y = int(l.Top), w = int(l.Right - l.Left), h = int(l.Bottom - l.Top);
  Host().SetStatus(
      1, "X:" + std::to_string(x) + " Y:" + std::to_string(y) + " W:" + std::to_string(w) + " H:" + std::to_string(h));
}

void TChildForm::LayerMouseUp(TCustomLayer&, int button, int, int, int) {
  if (button == mbRight) {
    const QPoint at = QCursor::pos();
    Host().PopupContextMenu(at.x(), at.y());
  }
  if (!CurrentObject) return;
  CurrentObject->SetEditing(true);
  CurrentObject->SetLayerOptions(CurrentObject->LayerOptions() | LOB_VISIBLE | LOB_MOUSE_EVENTS);
}

void TChildForm::FlattenLayers() {
  Typing = false;
  TypedText.clear();
  TLayerCollection& layers = ImgView321->ObjectLayers;
  std::vector<TBitmapLayer*> pending;
  for (int i = 0; i < layers.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i)); b && (b->Kind == 11 || b->Kind == 12))
      pending.push_back(b);
  if (!pending.empty()) {
    PushUndo();
    const TBitmap32& view = doc.Canvas;
    for (TBitmapLayer* b : pending) {
      if (b->ObjectTag != 1) {
        try {
          b->FlattenInto(doc.Canvas, view.ShadowColor, view.ShadowAlpha, view.ShadowOffset, view.ShadowDirection);
        } catch (const std::exception& e) {
          ShowExceptionMessage(e);
        }
      }
      if (CurrentObject == b) CurrentObject = nullptr;
      layers.Delete(b);
    }
    doc.Modified = true;
  }
  // A curve kept for editing is drawn now; any other band just goes.
  if (CommitKeptCurve(*this, *this, doc)) UpdateUndoButtons();
  doc.StoreCurrentImage();
  PaintBox3->update();
  ImgView321->viewport()->update();
}
