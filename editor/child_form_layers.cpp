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
#include "editor/tools/floating_layer.h"
#include "editor/tools/selection_commands.h"
#include "editor/tools/text_tool.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "paint/soft3d_layer.h"

// The layer is created inside the view's collection; CurrentObject and the returned reference
// merely point at it. FlattenObjects therefore clears CurrentObject before it deletes the layer.
// ObjectTag ties the layer to the image that is current now, and all three mouse events are routed
// back to this window.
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

// There is one selection band at a time, so an earlier one is deleted before the new one is made,
// and a pointer to the old band is invalid after this call.
TRubberbandLayer& TChildForm::AddSelectionLayer() {
  if (Selection) ImgView321->ObjectLayers.Delete(Selection);
  auto& layer = ImgView321->ObjectLayers.Add<TRubberbandLayer>();
  layer.MinWidth = layer.MinHeight = 1;
  layer.OnMouseDown = [this](TCustomLayer& s, TMouseButton b, TShiftState sh, int x, int y) {
    LayerMouseDown(s, int(b), int(sh), x, y);
  };
  Selection = &layer;
  // SetLayerViewFields writes Zoom but not PrevZoom, so PrevZoom has to get its starting value
  // here.
  layer.Zoom = Magnification;
  layer.PrevZoom = Magnification;
  SetLayerViewFields();
  return layer;
}

TBitmapLayer* TChildForm::Object3DLayer() { return Find3DLayer(ImgView321->ObjectLayers); }

// Copies the view's scroll position and magnification into each bitmap and rubberband layer. Call
// it again after a scroll, a zoom or a new layer, because the layers hold copies. The whole
// magnification is at least 1, which keeps the remainders below from dividing by zero.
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
  // Scaled layers (the floating picture) keep image pixels as their place; each layer shifts
  // by the part of a pixel the view is scrolled itself.
  layers.ScaleX = layers.ScaleY = float(whole);
  // The shift covers whole image pixels and leaves the remainder to the layers. At magnification 4
  // and scroll 10 the remainder is 2, so the shift is -8.
  layers.ShiftX = -float(sx - sx % whole);
  layers.ShiftY = -float(sy - sy % whole);
}

// The fields are refreshed first because ScalePoints and ApplyZoom take no argument: the new zoom
// must already be in the layer when they run.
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

// A press on a band of kind 7 ends editing on every bitmap layer and goes no further. Any other
// press affects just the floating layer: its editing stops until LayerMouseUp turns it on again,
// and its scroll fields are brought up to the view's present position.
void TChildForm::LayerMouseDown(TCustomLayer& sender, int, int, int, int) {
  TLayerCollection& layers = ImgView321->ObjectLayers;
  auto* band = dynamic_cast<TRubberbandLayer*>(&sender);
  if (band && band->Kind == 7) {
    for (int i = 0; i < layers.Count(); ++i)
      if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i))) b->SetEditing(false);
    return;
  }
  if (FloatLayer) {
    FloatLayer->SetEditing(false);
    const int whole = std::max(1, int(Magnification));
    FloatLayer->ScrollX = ImgView321->ScrollX();
    FloatLayer->ScrollY = ImgView321->ScrollY();
    FloatLayer->ViewOffsetX = FloatLayer->ScrollX % whole;
    FloatLayer->ViewOffsetY = FloatLayer->ScrollY % whole;
  }
}

namespace {
// Rounds to the nearest whole number, so 2.75 shows as 3 rather than being cut to 2.
std::string PlaceText(double x, double y, double w, double h) {
  auto n = [](double v) { return std::to_string(int(std::lround(v))); };
  return "X:" + n(x) + " Y:" + n(y) + " W:" + n(w) + " H:" + n(h);
}
}  // namespace

// Builds the place text for the status bar. The three cases run in rising priority and each
// overwrites the one before: the selection, then the object under the pointer, then the floating
// layer. Selection and object places are divided by the magnification to give image pixels, with
// anything below 1 counted as 1.
void TChildForm::LayerMouseMove(TCustomLayer& sender, int, int X, int Y) {
  const double m = std::max(1.0f, Magnification);
  std::string text;
  if (Selection) {
    const TFloatRect l = Selection->Location();
    text = PlaceText(l.Left / m, l.Top / m, (l.Right - l.Left) / m, (l.Bottom - l.Top) / m);
  }
  // An object's right and bottom edges are inclusive, hence the added 1. At magnification 4, Left
  // 8 and Right 15 give X 2 and W (15 - 8 + 1) / 4 = 2.
  if (auto* b = dynamic_cast<TBitmapLayer*>(&sender); b && b != FloatLayer) {
    const TFloatRect l = b->Location();
    text = PlaceText(l.Left / m, l.Top / m, (l.Right - l.Left + 1) / m, (l.Bottom - l.Top + 1) / m);
  }
  // The floating layer already keeps its place in image pixels, so nothing is divided here.
  if (FloatLayer) {
    const TFloatRect l = FloatLayer->Location();
    text = PlaceText(l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top);
  }
  if (!text.empty()) Host().SetStatus(1, text);
  if (EnlargedPreview()) {
    // The enlarged preview follows the pointer over the layers too.
    BandEndX = int((X + ImgView321->ScrollX()) / m);
    // Scroll is added before the division: Y 13 with scroll 10 at magnification 4 gives 23 / 4,
    // cut to image row 5.
    BandEndY = int((Y + ImgView321->ScrollY()) / m);
    PaintBox2->update();
  }
}

void TChildForm::LayerMouseUp(TCustomLayer& sender, int button, int shift, int X, int Y) {
  if (button == mbRight) {
    const QPoint at = QCursor::pos();
    if (FloatLayer)
      SelectionCommands().PopupFloatMenu(at.x(), at.y());
    else
      Host().PopupContextMenu(at.x(), at.y());
  }
  // Picked after the menu call, so the pointers are read as they stand once it returns. The
  // floating layer goes before the current object, whichever layer sent the event.
  TBitmapLayer* layer = FloatLayer ? FloatLayer : CurrentObject;
  if (!layer) return;
  layer->SetEditing(true);
  layer->SetLayerOptions((layer->LayerOptions() | LOB_VISIBLE | LOB_MOUSE_EVENTS) & ~LOB_GDI_OVERLAY);
  LayerMouseMove(sender, shift, X, Y);
}

void TChildForm::SelectionMouseUp(TCustomLayer&, int button, int, int, int) {
  if (button != mbRight || !Selection) return;
  const QPoint at = QCursor::pos();
  SelectionCommands().PopupSelectionMenu(at.x(), at.y(), Selection->Kind == bkRegion);
}

void TChildForm::FlattenLayers() { Flatten(Host().Tools().Tool == TextTool); }

void TChildForm::FlattenLayersForSave() { Flatten(false); }

// Pending tool work is merged first, then the drawing objects. If the merge throws, the error is
// shown, the undo buttons are left as they are and the objects are still flattened.
void TChildForm::Flatten(bool textToolDown) {
  bool changed = false;
  try {
    changed = FlattenPending(*this, *this, doc, MergeSettings(), textToolDown);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  if (changed) UpdateUndoButtons();
  FlattenObjects();
}

// Merges the objects of kinds 11 and 12 into the canvas in collection order and removes their
// layers. The steps after the block run even when nothing was pending, so the canvas is stored
// into the image list on every call.
void TChildForm::FlattenObjects() {
  TLayerCollection& layers = ImgView321->ObjectLayers;
  // The layers are gathered before any is deleted, because deleting inside the index loop would
  // shift the ones still to be visited.
  std::vector<TBitmapLayer*> pending;
  for (int i = 0; i < layers.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i)); b && (b->Kind == 11 || b->Kind == 12))
      pending.push_back(b);
  if (!pending.empty()) {
    PushUndo();
    const TBitmap32& view = doc.Canvas;
    for (TBitmapLayer* b : pending) {
      if (b->ObjectTag != 1) {
        // Caught for each layer by itself: a failed merge is reported, that layer is still deleted
        // and the remaining ones are merged.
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
  Host().SetSaveButton(doc.Modified);
  doc.StoreCurrentImage();
  PaintBox3->update();
  ImgView321->viewport()->update();
}
