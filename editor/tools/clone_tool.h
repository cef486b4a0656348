#pragma once
// The Clone Tool. The first press in a window places the source marker (a small cross over the
// image) and paints nothing; later strokes copy the picture under the marker, which moves with
// the brush. A press on a visible marker grabs it instead, and the release drops it there.
// The source is a copy of the canvas of the window where cloning started, so strokes in a
// second window clone from the first document. F7 hides and shows the marker.

#include "editor/tools/tool.h"
#include "paint/bitmap_layer.h"

// The marker; whichever way it goes (its window closes, its view's layers are cleared), the
// host stops naming it as the clone source, so no later press reaches a freed marker.
class TCloneMarkLayer : public TBitmapLayer {
 public:
  explicit TCloneMarkLayer(TLayerCollection* collection);
  ~TCloneMarkLayer() override;
};

// The 5 x 5 cross the marker shows.
const TBitmap32& CloneMarkPicture();

// The marker a window clones with, or null: the window's marker pointer counts only while the
// host's clone source has not been forgotten since it was set.
TBitmapLayer* LiveCloneMarker(TToolState& state, EditorHost& host);

// A tool change away from the clone tool: the canvas stops sampling, the source marker is
// hidden and forgotten with the copy it named, and this window forgets its marker.
void DropCloneSource(TToolState& state, TBitmap32& canvas, EditorHost& host);

class TCloneTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
  void MouseUp(TToolContext& ctx) override;
  bool KeyDown(TToolContext& ctx, int key) override;
};
