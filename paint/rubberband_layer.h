#pragma once
// TRubberbandLayer: the document view's selection outline and the preview of a shape being
// dragged out, drawn over the view with a solid and a dotted pen, with resize handles. Kinds:
// 0 none, 2 line, 3 ellipse, 4 bezier, 6 polygon or lasso, 8 rectangle, 16 rotatable
// rectangle or ellipse.

#include <memory>

#include "paint/bitmap_layer.h"

class TRubberbandLayer : public TPositionedLayer {
 public:
  explicit TRubberbandLayer(TLayerCollection* collection);
  ~TRubberbandLayer() override;

  TColor DrawColor = 0;
  TColor PenColor1 = 0;
  TColor PenColor2 = 0xFFFFFF;
  int HandleSize = 3;
  float MinWidth = 10, MinHeight = 10;
  int Kind = 0;
  bool Editing = true;
  TPoint LastPoint;
  int HitSegment = 0;
  bool IsDragging = false;
  std::unique_ptr<TBitmap32> FramePattern;
  TFloatRect OldLocation;
  TFloatPoint MouseShift;
  uint8_t DragState = 0;
  int ScrollRemainderX = 0, ScrollRemainderY = 0;
  int ScrollX = 0, ScrollY = 0;
  float PrevZoom = 0;
  int PointCount = 4;
  int PenWidth = 1;
  TObjectPrecisePoints PrecisePoints{};
  TObjectPoints SavedPoints{};
  TObjectPoints Points{};
  int HitPoint = 0;
  float Zoom = 1.0f;
  double RotCenterX = 0, RotWidth = 0, RotCenterY = 0, RotHeight = 0;
  double RotAngle = 0;

  bool HitTest(int x, int y) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void PaintGDI(TCanvas& canvas) override;

  virtual uint8_t HandleAt(int x, int y);
  // The segment nearest to a view position (perpendicular distance), 1-based in HitSegment.
  bool SegmentAt(int x, int y);
  void ApplyZoom();
  // Commits a curve: the bezier of kind 4 in DrawColor; other kinds draw nothing.
  void DrawOutlineToDC(TCanvas& canvas);
  void SetEditing(bool value);
  void SetDrawColor(TColor color);

  // Where a point of the outline is drawn in the view.
  TPoint ViewPoint(TPoint p) const;
  // The outline's rectangle in the view: the location rounded, minus the scroll position.
  TRect ViewRect() const;

 private:
  void StoreEllipse(const TRect& r);
  void DragPoints(int x, int y);
  void DragFrameAndRotation(int x, int y, float dx, float dy);
  void RebuildRotated();
};
