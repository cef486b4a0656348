#pragma once
// The rubber band: a press anchors it, the drag stretches it from the anchor to the pointer
// (the pixel under the pointer included), and the release hands its corners to the tool.
// The Rectangle, Circle and Line tools draw their shapes at the release; the selection, text
// and 3D object tools keep what the band outlines. The band lives in the view (TToolView::Band)
// and the stroke's corners in State.BandStartX/Y and BandEndX/Y.

#include "editor/tools/tool.h"

class TRubberbandLayer;

// Band kinds the tools start.
enum TBandKind : int { bkLine = 2, bkEllipse = 3, bkCurve = 4, bkRegion = 6, bkRectangle = 8 };

struct TBandPress {
  int Kind = bkRectangle;
  // "Use Home Position" moves the anchor to the image's top-left corner.
  bool FromHome = false;
  // A band left from before is set up anew (the Line tool) rather than only moved.
  bool Reuse = false;
};

// The press: marks the document modified, anchors or reuses the band.
void BandPress(TToolContext& ctx, const TBandPress& how);
// The drag: Ctrl squares, the span, auto-scroll at the view's edges, the line's points (with
// "Draw from Center") and the region's snapped points; the band shows.
void BandDrag(TToolContext& ctx);
// The band's span from the anchor to the pixel under (x, y), inclusive, in image pixels.
TRect BandSpan(int anchorX, int anchorY, int x, int y);
// The view's auto-scroll for a pointer at view pixel (vx, vy) at magnification m: the step, or
// (0, 0) away from the edges.
TPoint AutoScrollStep(int vx, int vy, int viewWidth, int viewHeight, double m);

// The release's colours: fore is the colour of the button pressed, back the other one.
struct TReleaseColors {
  TColor32 Fore, Back;
};
TReleaseColors ReleaseColors(const TToolState& s);

// A curve kept for editing (band kind 4) is stamped into the canvas with the current brush
// in its pen colour, as one undo step; any band is freed. True when a curve was stamped.
bool CommitKeptCurve(TToolView& view, TToolState& state, Document& doc);

// Press, drag and release of a tool that draws what its band outlines at the release.
class TBandTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override { BandDrag(ctx); }
  void MouseUp(TToolContext& ctx) override;

 protected:
  virtual TBandPress PressOf(const TToolContext& ctx) const = 0;
  // Draws from the anchor (State.BandStartX/Y) to the end (State.BandEndX/Y).
  virtual void Finish(TToolContext& ctx) = 0;
  // True when the release leaves the band to the pointer tool instead of freeing it.
  virtual bool KeepsBand(const TToolContext& /*ctx*/) const { return false; }
};
