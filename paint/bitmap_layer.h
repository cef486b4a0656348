#pragma once
// TBitmapLayer: a drawing object floating over the document's image view (a shape, a line, a
// curve, a region or letter outline, a note, a pasted or placed picture) that the user moves,
// resizes and reshapes before it is merged into the image with FlattenInto.
//
// Points are kept three times: SavedPoints at zoom 1, Points as painted and edited (image
// pixels times the zoom), PrecisePoints as reals. All three hold kMaxObjectPoints + 1 pairs so
// that an object of the most points never writes past them.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/layers.h"
#include "paint/point_slots.h"

inline constexpr int kMaxObjectPoints = 1001;
inline constexpr int kObjectPointSlots = kMaxObjectPoints + 1;
inline constexpr int kMaxObjectPolygons = 31;

struct TDoublePoint {
  double X = 0;
  double Y = 0;
  bool operator==(const TDoublePoint&) const = default;
};

using TObjectPoints = TPointSlots<TPoint, kObjectPointSlots>;
using TObjectPrecisePoints = TPointSlots<TDoublePoint, kObjectPointSlots>;

// Removes point `index` of `count` (later points move down one place) or makes room at
// `index` (later points move up one place; the slot keeps its old value) in each list given;
// saved may be null. The caller checks index and count against the lists' size.
void RemoveObjectPoint(int index, int count, TObjectPoints& points, TObjectPrecisePoints& precise,
                       TObjectPoints* saved);
void OpenObjectPoint(int index, int count, TObjectPoints& points, TObjectPrecisePoints& precise, TObjectPoints* saved);

struct tGMPObject;

// The 3D object of a kind-25 object: the software renderer's object record (made by the 3D
// Object tool's shapes, rendered again when the drawing colours change), and room for the 3D
// scene code.
struct TObject3DRecord {
  std::shared_ptr<tGMPObject> Object;
  std::shared_ptr<void> Scene;
};

// Drawing routines the object kinds call that live outside the shape tools proper (the soft-
// edged shapes by default; tests put spies in their place). Each draws on the bitmap given,
// in the box x1..y2; an unset routine draws nothing.
struct TObjectPainters {
  // Kind 4: (fill, band, fade style, white ground, alpha).
  std::function<void(TBitmap32&, int, int, int, int, TColor32, TColor32, int, bool, int)> FuzzyEllipse;
  // Kind 7: (band, fill, fade style, alpha).
  std::function<void(TBitmap32&, int, int, int, int, TColor32, TColor32, int, int)> FuzzyRectangle;
  // Kind 8, button styles 0..8: (face, button colour, alpha), style from the bitmap's ButtonStyle.
  std::function<void(TBitmap32&, int, int, int, int, TColor32, TColor32, int)> Button3D;
  // Kind 8, styles above 8: (face, shape colour, picture file, alpha, radius percent, clear
  // face, gradient shade), style from the bitmap's BevelStyle.
  std::function<void(TBitmap32&, int, int, int, int, TColor32, TColor32, const std::string&, int, int, bool, int)>
      BevelShape;
};
// The program-wide table.
TObjectPainters& ObjectPainters();

// Handle codes of a drawing object (and of the selection outline).
enum THandleCode : uint8_t {
  hcNone = 0,
  hcBody = 1,
  hcLeft = 2,
  hcTop = 3,
  hcRight = 4,
  hcBottom = 5,
  hcTopLeft = 6,
  hcTopRight = 7,
  hcBottomLeft = 8,
  hcBottomRight = 9,
  hcPoint = 10
};
// The cursor shown over a handle code.
int HandleCursor(int code);

// Draws the 8 x 8 selection-frame pattern: white where (x + y) mod 4 >= 2, else black.
void DrawFramePatternInto(TBitmap32& pattern);
// The pattern as a canvas brush pattern (one byte per row, bit 7 the left pixel, set = black).
std::array<uint8_t, 8> FramePatternBits(const TBitmap32& pattern);

// The cubic bezier of a drawing object or outline through points[0..lastIndex] with the
// canvas's pen. Raises "Bezier points missing." unless lastIndex is a positive multiple of 3
// and "Bezier Failed." when a point lies beyond what the device can draw.
void DrawObjectBezier(TCanvas& canvas, const TPoint* points, int lastIndex);

// Runs device drawing on an image inside `area` and makes every pixel it changed opaque
// again: device drawing leaves alpha 0, which in a committed object would punch holes into a
// 32-bit image.
void KeepDeviceDrawingOpaque(TBitmap32& target, const TRect& area, const std::function<void()>& draw);

class TBitmapLayer : public TPositionedLayer {
 public:
  explicit TBitmapLayer(TLayerCollection* collection);
  ~TBitmapLayer() override;

  float MinWidth = 4, MinHeight = 4;
  std::unique_ptr<TBitmap32> Bitmap;
  int HandleSize = 3;
  bool Editing = true;
  int Intensity = 255;
  int EditMode = 0;
  int HitSegment = 0;
  bool IsDragging = false;
  bool DragActive = false;
  float AspectRatio = -1;
  TPoint LastPoint;
  TFloatRect OldLocation;
  TFloatPoint MouseShift;
  std::unique_ptr<TBitmap32> FramePattern;
  uint8_t DragState = 0;
  int Kind = 0;
  int PenWidth = 1;
  TObject3DRecord Object3D;
  int FadeStyle = 0;
  int Sides = 10;
  int RadiusPercent = 50;
  int RenderWidth = 0, RenderHeight = 0;
  int LayoutMark = 0;
  int ViewOffsetX = 0, ViewOffsetY = 0;
  int ScrollX = 0, ScrollY = 0;
  std::array<int, kMaxObjectPolygons> PolyCounts{};
  uint8_t PolyCount = 0;
  int PointCount = 4;
  TObjectPrecisePoints PrecisePoints{};
  TObjectPoints SavedPoints{};
  TObjectPoints Points{};
  int HitPoint = 0;
  TColor32 LineColor = 0;
  TColor32 FillColor = 0;
  float Zoom = 1.0f;
  int ViewTag = 0, ObjectTag = 0;
  // A picture lifted from a selection keeps the selection's shape (3 ellipse, 6 region, other
  // codes a rectangle) and a region's vertices in image pixels, apart from the object's own
  // kind and points, which paint it.
  int SelectionKind = 0;
  std::vector<TPoint> SelectionPoints;

  void Paint(TBitmap32& buffer) override;
  bool HitTest(int x, int y) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  // Renders a bezier (kind 11) or region (kind 12) object into target in image coordinates,
  // with a drop shadow for translucent, textured and graded regions; other kinds draw nothing.
  void FlattenInto(TBitmap32& target, TColor32 shadowColor, int shadowAlpha, int shadowOffset, int shadowDirection);
  void AssignBitmap(const TBitmap32& source);
  void SetIntensity(int value);
  void SetEditing(bool value);
  void DrawFramePattern();
  void ScalePoints();
  uint8_t HandleAt(int x, int y);
  bool SegmentAt(int x, int y);

  // The polygons of a region: PolyCount runs of Points by PolyCounts (a count of 0 polygons
  // means one polygon of PointCount points), each point through `map`.
  std::vector<std::vector<TPoint>> Polygons(const std::function<TPoint(TPoint)>& map) const;
  // The rectangle painted into: the adjusted location rounded, minus the view offset.
  TRect PaintRect() const;

 private:
  void CopyStyleTo(TBitmap32& buffer) const;
  void PaintKind(TBitmap32& buffer, TRect r);
  void PaintBezier(TBitmap32& buffer);
  void PaintSoftRegion(TBitmap32& buffer, const TRect& r);
  void PaintRegion(TBitmap32& buffer, const TRect& r);
  void PaintFrame(TBitmap32& buffer, const TRect& r);
  void FlattenRegion(TBitmap32& target, TColor32 shadowColor, int shadowAlpha, int shadowOffset, int shadowDirection);
  void DeletePoint(int index);
  void InsertPoint(int index, TPoint p);
};
