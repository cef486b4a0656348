#pragma once
// The paint engine's routines the shape and line tools draw with, behind one table so a test
// can see which routine a tool variant called, with which box, colours and alpha, and still
// let it draw. The real routines by default; ShapeRoutinesScope puts another table in place
// for its lifetime.

#include <string>

#include "paint/bitmap32.h"
#include "paint/brush_dabs.h"
#include "paint/flood_fill.h"
#include "paint/form_bitmap.h"

class TShapeRoutines {
 public:
  virtual ~TShapeRoutines() = default;
  virtual void DrawBevelShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 face, TColor32 shape, int alpha,
                              int radiusPercent, bool clearFace, int gradientShade);
  virtual void DrawRoundRectShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill, TColor outline,
                                  int alpha);
  virtual void Draw3DButton(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 face, TColor32 button, int alpha);
  virtual void BevelArea(TBitmap32& c, int x1, int y1, int x2, int y2);
  virtual void DrawFuzzyRectangle(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 band, TColor32 fill,
                                  int fadeStyle, int alpha);
  virtual void DrawFuzzyEllipse(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 band,
                                int fadeStyle, bool whiteGround, int alpha);
  // The regular polygon and the star.
  virtual void DrawPolygonShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 outline,
                                int sides, int alpha, int startAngle);
  virtual void DrawStarShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 outline, int points,
                             int radiusPercent, int alpha);
  virtual void DrawCircleShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill, TColor outline,
                               int alpha);
  virtual void DrawRectangleShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill, TColor outline,
                                  int alpha);
  virtual void BrushStrokeLine(TBrushEngine& engine, int x1, int y1, int x2, int y2, TColor32 color);
  virtual void DrawBlendedLine(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 color, bool includeLast);
  virtual void DrawArrowLine(TBrushEngine& engine, TPoint start, TPoint end, TColor32 color, int width);
  virtual void DrawGdiLine(TBitmap32& c, const TRect& r, TColor color, int width);
  virtual void FillGradient(TBitmap32& c, TBitmap32& target, TColor begin, TColor end, int centerX, int centerY);
  virtual void FloodFill(TBitmap32& layer, TBitmap& image, int x, int y, TColor fill, TColor seed, double tolerance,
                         int mode, double strength, double weight, TFloodFillSettings& settings);
  virtual void Resample(TBitmap32& dst, const TBitmap32& src);  // Lanczos3, support 3
};

// The table the tools call.
TShapeRoutines& ShapeRoutines();

class ShapeRoutinesScope {
 public:
  explicit ShapeRoutinesScope(TShapeRoutines& routines);
  ~ShapeRoutinesScope();
  ShapeRoutinesScope(const ShapeRoutinesScope&) = delete;
  ShapeRoutinesScope& operator=(const ShapeRoutinesScope&) = delete;

 private:
  TShapeRoutines* saved_;
};
