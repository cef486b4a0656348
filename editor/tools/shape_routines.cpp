/*
 * Passes each drawing call on to a bitmap method, a brush engine or a free function, through an
 * object that can be swapped. Callers ask ShapeRoutines() for the current object, and a
 * ShapeRoutinesScope puts another in its place for as long as the scope lives. The forwarding
 * methods keep no state of their own.
 */
#include "editor/tools/shape_routines.h"

#include "paint/resample.h"
#include "paint/strokes.h"

namespace {
TShapeRoutines* installed = nullptr;
}  // namespace

// The real object is built on the first call and then kept; a null `installed` selects it, so
// nothing has to be set up beforehand.
TShapeRoutines& ShapeRoutines() {
  static TShapeRoutines real;
  return installed ? *installed : real;
}

// Remembers what was installed before, so nested scopes each give back their predecessor. That
// holds only if they end in reverse order, and `routines` must outlive the scope because just its
// address is kept.
ShapeRoutinesScope::ShapeRoutinesScope(TShapeRoutines& routines) : saved_(installed) { installed = &routines; }
ShapeRoutinesScope::~ShapeRoutinesScope() { installed = saved_; }

void TShapeRoutines::DrawBevelShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 face, TColor32 shape,
                                    int alpha, int radiusPercent, bool clearFace, int gradientShade) {
  c.DrawBevelShape(x1, y1, x2, y2, face, shape, "", alpha, radiusPercent, clearFace, gradientShade);
}
void TShapeRoutines::DrawRoundRectShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill,
                                        TColor outline, int alpha) {
  c.DrawRoundRectShape(x1, y1, x2, y2, width, fill, outline, alpha);
}
void TShapeRoutines::Draw3DButton(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 face, TColor32 button,
                                  int alpha) {
  c.Draw3DButton(x1, y1, x2, y2, face, button, alpha);
}
void TShapeRoutines::BevelArea(TBitmap32& c, int x1, int y1, int x2, int y2) { c.BevelArea(x1, y1, x2, y2); }
void TShapeRoutines::DrawFuzzyRectangle(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 band, TColor32 fill,
                                        int fadeStyle, int alpha) {
  c.DrawFuzzyRectangle(x1, y1, x2, y2, band, fill, fadeStyle, alpha);
}
// Takes fill before band, the reverse of DrawFuzzyRectangle; both are TColor32, so a swap would
// compile unnoticed.
void TShapeRoutines::DrawFuzzyEllipse(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 band,
                                      int fadeStyle, bool whiteGround, int alpha) {
  c.DrawFuzzyEllipse(x1, y1, x2, y2, fill, band, fadeStyle, whiteGround, alpha);
}
void TShapeRoutines::DrawPolygonShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 outline,
                                      int sides, int alpha, int startAngle) {
  c.DrawPolygonShape(x1, y1, x2, y2, fill, outline, sides, alpha, startAngle);
}
void TShapeRoutines::DrawStarShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 outline,
                                   int points, int radiusPercent, int alpha) {
  c.DrawStarShape(x1, y1, x2, y2, fill, outline, points, radiusPercent, alpha);
}
void TShapeRoutines::DrawCircleShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill,
                                     TColor outline, int alpha) {
  c.DrawCircleShape(x1, y1, x2, y2, width, fill, outline, alpha);
}
void TShapeRoutines::DrawRectangleShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill,
                                        TColor outline, int alpha) {
  c.DrawRectangleShape(x1, y1, x2, y2, width, fill, outline, alpha);
}
// The dab rectangle is a fresh local on each call and is dropped afterwards, so nothing in it
// reaches the caller.
void TShapeRoutines::BrushStrokeLine(TBrushEngine& engine, int x1, int y1, int x2, int y2, TColor32 color) {
  TDabRect none;
  engine.BrushStrokeLine(nullptr, x1, y1, x2, y2, none, color);
}
void TShapeRoutines::DrawBlendedLine(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 color, bool includeLast) {
  c.DrawBlendedLine(x1, y1, x2, y2, color, includeLast);
}
// The free function wants width and colour between the two points, so the arguments are reordered.
// Its leading :: is needed, because the plain name would find this method instead.
void TShapeRoutines::DrawArrowLine(TBrushEngine& engine, TPoint start, TPoint end, TColor32 color, int width) {
  ::DrawArrowLine(engine, nullptr, start, width, color, end);
}
void TShapeRoutines::DrawGdiLine(TBitmap32& c, const TRect& r, TColor color, int width) {
  c.DrawGdiLine(r, color, width);
}
void TShapeRoutines::FillGradient(TBitmap32& c, TBitmap32& target, TColor begin, TColor end, int centerX, int centerY) {
  c.FillGradient(target, begin, end, centerX, centerY);
}
void TShapeRoutines::FloodFill(TBitmap32& layer, TBitmap& image, int x, int y, TColor fill, TColor seed,
                               double tolerance, int mode, double strength, double weight,
                               TFloodFillSettings& settings) {
  ::FloodFill(layer, image, x, y, fill, seed, tolerance, mode, strength, weight, "", settings);
}
// The scale follows from the two bitmaps' sizes, so `dst` must have its final size before the
// call. The cast is there to call View() on the source. Lanczos3 reaches 3 pixels to each side,
// which is the radius passed last.
void TShapeRoutines::Resample(TBitmap32& dst, const TBitmap32& src) {
  TBitmap32& from = const_cast<TBitmap32&>(src);
  ResampleBitmap32(dst.View(), dst.Width(), dst.Height(), from.View(), src.Width(), src.Height(), Lanczos3Filter, 3);
}
