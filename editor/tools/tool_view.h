#pragma once
// What a tool needs of the window it draws in, apart from the document: the view's layers
// (markers and floating objects live there), its magnification, scroll position and viewport,
// the pixel flash, the zoom step, the clip-art preview and the hand-over to the pointer tool.
// The document window implements it; a program without a window uses a plain view at zoom 1.

class TBitmap32;
class TCustomLayer;
class TLayerCollection;
class TRubberbandLayer;

class TToolView {
 public:
  virtual ~TToolView() = default;
  // The view's collection of drawing objects and markers, in image pixels when scaled.
  virtual TLayerCollection& ObjectLayers() = 0;
  // Wires a layer a tool made to the window's layer handlers (a press on it reaches the
  // window as a press on an object).
  virtual void HookLayer(TCustomLayer& /*layer*/) {}
  virtual int ViewMagnification() const { return 1; }
  virtual int ViewScrollX() const { return 0; }
  virtual int ViewScrollY() const { return 0; }
  virtual int ViewportWidth() const = 0;
  virtual int ViewportHeight() const = 0;
  virtual void FlashPixel(int /*x*/, int /*y*/) {}
  // The magnifier's step: the view shows the image at `zoom`.
  virtual void ZoomStep(int /*zoom*/) {}
  // The clip-art picture previewed under the pointer.
  virtual TBitmap32& StampPicture() = 0;
  // The view scrolls its magnified image to (x, y) in view pixels (kept within its range).
  virtual void ScrollTo(int /*x*/, int /*y*/) {}
  // A clip-art stroke starts (true) or ends: the preview under the pointer steps aside for
  // it and comes back after.
  virtual void StampStroke(bool /*running*/) {}
  // A tool that made a floating object hands it to the pointer tool.
  virtual void HandToPointerTool() {}
  // The view shows the canvas again (after a change a stroke does not announce itself).
  virtual void ViewChanged() {}

  // The rubber band of the shape, line and selection tools (the window's selection outline),
  // held in ObjectLayers(); null when there is none.
  virtual TRubberbandLayer* Band() { return band_; }
  // A new band in place of any old one: at the view's magnification, 1 x 1 at least.
  virtual TRubberbandLayer& NewBand();
  virtual void FreeBand();
  // Scrolls the view by (dx, dy) view pixels: a band dragged to an edge pulls the view along.
  virtual void ScrollViewBy(int /*dx*/, int /*dy*/) {}

 private:
  TRubberbandLayer* band_ = nullptr;
};
