#pragma once
// The view of a document drawn on without a window: zoom 1, no scrolling, the viewport the
// size of the image, a layer collection of its own for markers and objects.

#include "editor/document.h"
#include "editor/tools/tool_view.h"
#include "paint/layers.h"

class TPlainToolView : public TToolView {
 public:
  explicit TPlainToolView(const Document& doc) : doc_(doc) {}
  TLayerCollection& ObjectLayers() override { return layers_; }
  int ViewportWidth() const override { return doc_.Canvas.Width(); }
  int ViewportHeight() const override { return doc_.Canvas.Height(); }
  TBitmap32& StampPicture() override { return stamp_; }

 private:
  const Document& doc_;
  TLayerCollection layers_;
  TBitmap32 stamp_;
};
