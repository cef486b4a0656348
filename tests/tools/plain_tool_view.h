#pragma once
// The view of a document drawn on without a window: no scrolling until a tool scrolls it, the
// viewport the size of the magnified image, a layer collection of its own for markers and
// objects. The zoom starts at 1 (or where its owner sets it) and follows the magnifier, which
// changes nothing but this view.

#include <algorithm>

#include "editor/document.h"
#include "editor/tools/tool_view.h"
#include "paint/layers.h"

class TPlainToolView : public TToolView {
 public:
  explicit TPlainToolView(const Document& doc) : doc_(doc) {}
  TLayerCollection& ObjectLayers() override { return layers_; }
  int ViewMagnification() const override { return zoom_; }
  int ViewScrollX() const override { return scrollX_; }
  int ViewScrollY() const override { return scrollY_; }
  int ViewportWidth() const override { return doc_.Canvas.Width() * zoom_; }
  int ViewportHeight() const override { return doc_.Canvas.Height() * zoom_; }
  // Scaled layers (a floating picture) keep image pixels as their place, as in a window.
  void ZoomStep(int zoom) override {
    zoom_ = zoom;
    layers_.ScaleX = layers_.ScaleY = float(std::max(1, zoom));
  }
  // Kept within the magnified image, as a scrolled view is.
  void ScrollTo(int x, int y) override {
    scrollX_ = std::clamp(x, 0, std::max(0, doc_.Canvas.Width() * zoom_ - ViewportWidth()));
    scrollY_ = std::clamp(y, 0, std::max(0, doc_.Canvas.Height() * zoom_ - ViewportHeight()));
  }
  TBitmap32& StampPicture() override { return stamp_; }

 private:
  const Document& doc_;
  TLayerCollection layers_;
  TBitmap32 stamp_;
  int zoom_ = 1, scrollX_ = 0, scrollY_ = 0;
};
