/*
 * Keeps a view's layers in one list in paint order and routes pointer events to them. A layer
 * enters the list in its constructor and leaves it in its destructor, so a plain delete keeps the
 * list right. Visible changes end in the collection's Changed, which calls OnChange at once or
 * holds a single call until the outermost EndUpdate. Events go to the layer that took the press,
 * else to the topmost layer hit.
 */
#include "paint/layers.h"

#include <algorithm>
#include <cmath>

TCustomLayer::TCustomLayer(TLayerCollection* collection) : collection_(collection) {
  // The change is sent while only the base part of the layer exists: a virtual call made from
  // OnChange now runs TCustomLayer's version. BeginUpdate around the creation defers it.
  if (collection_) collection_->Insert(this);
}

TCustomLayer::~TCustomLayer() {
  if (collection_) collection_->Unlink(this);
}

int TCustomLayer::Index() const {
  if (!collection_) return -1;
  const auto& v = collection_->items_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void TCustomLayer::BringToFront() {
  if (collection_) collection_->MoveTo(this, collection_->items_.size() - 1);
}

void TCustomLayer::SendToBack() {
  if (collection_) collection_->MoveTo(this, 0);
}

void TCustomLayer::SetLayerOptions(uint32_t options) {
  if (options == options_) return;
  options_ = options;
  Changed();
}

void TCustomLayer::SetVisible(bool visible) {
  SetLayerOptions(visible ? (options_ | LOB_VISIBLE) : (options_ & ~LOB_VISIBLE));
}

void TCustomLayer::Changed() {
  if (collection_) collection_->Changed();
}

void TCustomLayer::SetCursor(int cursor) {
  cursor_ = cursor;
  // Passed on even if this layer's number is unchanged, as the screen cursor may have been set
  // elsewhere since.
  if (collection_) collection_->SetScreenCursor(cursor);
}

bool TCustomLayer::HitTest(int, int) { return true; }

void TCustomLayer::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TCustomLayer::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(*this, shift, x, y);
}

void TCustomLayer::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

void TPositionedLayer::SetLocation(const TFloatRect& r) {
  if (r == location_) return;
  location_ = r;
  Changed();
}

void TPositionedLayer::SetScaled(bool scaled) {
  if (scaled == scaled_) return;
  scaled_ = scaled;
  Changed();
}

TFloatRect TPositionedLayer::GetAdjustedLocation() const {
  if (scaled_ && LayerCollection()) return LayerCollection()->MapToView(location_);
  return location_;
}

bool TPositionedLayer::HitTest(int x, int y) {
  const TFloatRect r = GetAdjustedLocation();
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

TLayerCollection::~TLayerCollection() { Clear(); }

void TLayerCollection::Insert(TCustomLayer* layer) {
  items_.push_back(layer);
  Changed();
}

void TLayerCollection::Unlink(TCustomLayer* layer) {
  auto it = std::find(items_.begin(), items_.end(), layer);
  if (it != items_.end()) items_.erase(it);
  if (listener_ == layer) listener_ = nullptr;
  layer->collection_ = nullptr;
  if (!clearing_) Changed();
}

void TLayerCollection::MoveTo(TCustomLayer* layer, size_t index) {
  auto it = std::find(items_.begin(), items_.end(), layer);
  if (it == items_.end()) return;
  items_.erase(it);
  // The index counts places after the erase: with three layers BringToFront passes 2, the end of
  // the remaining two.
  items_.insert(items_.begin() + std::ptrdiff_t(std::min(index, items_.size())), layer);
  Changed();
}

void TLayerCollection::Delete(TCustomLayer* layer) {
  if (layer && layer->collection_ == this) delete layer;
}

void TLayerCollection::Clear() {
  // Each delete returns through Unlink, which erases the entry and so ends the loop; the flag
  // stops it sending a change per layer.
  clearing_ = true;
  while (!items_.empty()) delete items_.back();
  clearing_ = false;
  listener_ = nullptr;
}

void TLayerCollection::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && pending_) {
    // Reset before the call, so a BeginUpdate and EndUpdate pair inside the handler does not send
    // the same change again.
    pending_ = false;
    if (OnChange) OnChange();
  }
}

void TLayerCollection::Changed() {
  if (updateCount_ > 0) {
    pending_ = true;
    return;
  }
  if (OnChange) OnChange();
}

TCustomLayer* TLayerCollection::FindLayerAtPos(int x, int y, uint32_t options) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    TCustomLayer* l = *it;
    if (l->Visible() && (l->LayerOptions() & options) == options && l->HitTest(x, y)) return l;
  }
  return nullptr;
}

void TLayerCollection::SetScreenCursor(int cursor) {
  if (cursor == screenCursor_) return;
  screenCursor_ = cursor;
  if (OnCursorChange) OnCursorChange(cursor);
}

bool TLayerCollection::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomLayer* layer = listener_ ? listener_ : FindLayerAtPos(x, y, LOB_MOUSE_EVENTS);
  if (!layer) return false;
  // Set before the handler runs: if the layer frees itself there, Unlink clears listener_, while a
  // later assignment would leave a dangling pointer.
  listener_ = layer;
  layer->MouseDown(button, shift, x, y);  // may free the layer: it unlinks itself
  return true;
}

bool TLayerCollection::MouseMove(TShiftState shift, int x, int y) {
  TCustomLayer* layer = listener_ ? listener_ : FindLayerAtPos(x, y, LOB_MOUSE_EVENTS);
  if (!layer) {
    SetScreenCursor(crDefault);
    return false;
  }
  layer->MouseMove(shift, x, y);
  return true;
}

bool TLayerCollection::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomLayer* layer = listener_ ? listener_ : FindLayerAtPos(x, y, LOB_MOUSE_EVENTS);
  // Buttons still held keep the capture: releasing right while left is down arrives with ssLeft
  // set. The layer is already picked, so the last release still reaches it.
  if ((shift & (ssLeft | ssRight | ssMiddle)) == 0) listener_ = nullptr;
  if (!layer) return false;
  layer->MouseUp(button, shift, x, y);
  return true;
}
