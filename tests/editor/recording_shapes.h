/*
 * Stands in for the table of shape routines and turns calls made through it into text that a test
 * can compare. The overrides share one pattern: format the arguments through Log, then call the
 * base class version by its qualified name if drawing was requested. Logging comes first, so a
 * line shows the canvas fields as the caller left them, even if the routine changes them. Lines
 * collect in call order and are not cleared here, so a test that runs several strokes sees them
 * all.
 */
#pragma once
// A shape-routine table that writes one line per call (routine, box, colours, alpha and the
// canvas fields the routine reads) and, unless told not to, lets the real routine draw.
// Installed for its lifetime.

#include <cstdio>
#include <string>
#include <vector>

#include "editor/tools/shape_routines.h"

class RecordingShapes : public TShapeRoutines {
 public:
  // By default calls are only logged and the canvas stays as it was; pass true when a test also
  // checks pixels. The scope receives this object as the table to install.
  explicit RecordingShapes(bool draw = false) : draw_(draw), scope_(*this) {}
  std::vector<std::string> calls;

  void DrawBevelShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 face, TColor32 shape, int alpha,
                      int radiusPercent, bool clearFace, int gradientShade) override {
    // Values from kind onward come from the canvas, not the arguments, so a tool that forgets to
    // set one shows up in the text. The casts make each value match %d whatever the field's type.
    // The two literals join into one line.
    Log("bevel %d,%d,%d,%d face=%08X shape=%08X alpha=%d radius=%d clear=%d shade=%d kind=%d amount=%d sides=%d "
        "round=%d lw=%d",
        x1, y1, x2, y2, face, shape, alpha, radiusPercent, int(clearFace), gradientShade, int(c.BevelStyle),
        c.ShadeAmount, c.PolygonSides, c.CornerRadius, int(c.linewidth));
    if (draw_)
      TShapeRoutines::DrawBevelShape(c, x1, y1, x2, y2, face, shape, alpha, radiusPercent, clearFace, gradientShade);
  }
  void DrawRoundRectShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill, TColor outline,
                          int alpha) override {
    // TColor is padded to six hex digits and TColor32 elsewhere to eight, so 0xFF prints as 0000FF
    // here and as 000000FF there. Six is a minimum width: a value with its high byte set prints
    // longer.
    Log("roundrect %d,%d,%d,%d width=%d fill=%06X line=%06X alpha=%d round=%d", x1, y1, x2, y2, width, fill, outline,
        alpha, c.CornerRadius);
    if (draw_) TShapeRoutines::DrawRoundRectShape(c, x1, y1, x2, y2, width, fill, outline, alpha);
  }
  void Draw3DButton(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 face, TColor32 button, int alpha) override {
    Log("button3d %d,%d,%d,%d face=%08X button=%08X alpha=%d style=%d amount=%d", x1, y1, x2, y2, face, button, alpha,
        c.ButtonStyle, c.ShadeAmount);
    if (draw_) TShapeRoutines::Draw3DButton(c, x1, y1, x2, y2, face, button, alpha);
  }
  void BevelArea(TBitmap32& c, int x1, int y1, int x2, int y2) override {
    Log("bevelarea %d,%d,%d,%d", x1, y1, x2, y2);
    if (draw_) TShapeRoutines::BevelArea(c, x1, y1, x2, y2);
  }
  void DrawFuzzyRectangle(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 band, TColor32 fill, int fadeStyle,
                          int alpha) override {
    Log("fuzzyrect %d,%d,%d,%d band=%08X fill=%08X fade=%d alpha=%d", x1, y1, x2, y2, band, fill, fadeStyle, alpha);
    if (draw_) TShapeRoutines::DrawFuzzyRectangle(c, x1, y1, x2, y2, band, fill, fadeStyle, alpha);
  }
  // Fill comes before band here, but DrawFuzzyRectangle takes band first. Both are TColor32, so a
  // swap would compile unnoticed; each log line keeps its own signature's order and labels the
  // values.
  void DrawFuzzyEllipse(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 band, int fadeStyle,
                        bool whiteGround, int alpha) override {
    Log("fuzzyellipse %d,%d,%d,%d fill=%08X band=%08X fade=%d white=%d alpha=%d", x1, y1, x2, y2, fill, band, fadeStyle,
        int(whiteGround), alpha);
    if (draw_) TShapeRoutines::DrawFuzzyEllipse(c, x1, y1, x2, y2, fill, band, fadeStyle, whiteGround, alpha);
  }
  void DrawPolygonShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 outline, int sides,
                        int alpha, int startAngle) override {
    Log("polygon %d,%d,%d,%d fill=%08X line=%08X sides=%d alpha=%d start=%d", x1, y1, x2, y2, fill, outline, sides,
        alpha, startAngle);
    if (draw_) TShapeRoutines::DrawPolygonShape(c, x1, y1, x2, y2, fill, outline, sides, alpha, startAngle);
  }
  // Points, radius and alpha are plain ints in a different order from DrawPolygonShape, which
  // takes sides, alpha and start angle. The labels in the line expose a mix-up.
  void DrawStarShape(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 outline, int points,
                     int radiusPercent, int alpha) override {
    Log("star %d,%d,%d,%d fill=%08X line=%08X points=%d radius=%d alpha=%d", x1, y1, x2, y2, fill, outline, points,
        radiusPercent, alpha);
    if (draw_) TShapeRoutines::DrawStarShape(c, x1, y1, x2, y2, fill, outline, points, radiusPercent, alpha);
  }
  void DrawCircleShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill, TColor outline,
                       int alpha) override {
    // Hollow is read from the canvas because no argument carries it.
    Log("circle %d,%d,%d,%d width=%d fill=%06X line=%06X alpha=%d hollow=%d", x1, y1, x2, y2, width, fill, outline,
        alpha, int(c.Hollow));
    if (draw_) TShapeRoutines::DrawCircleShape(c, x1, y1, x2, y2, width, fill, outline, alpha);
  }
  void DrawRectangleShape(TBitmap32& c, int x1, int y1, int x2, int y2, int width, TColor fill, TColor outline,
                          int alpha) override {
    Log("rectangle %d,%d,%d,%d width=%d fill=%06X line=%06X alpha=%d", x1, y1, x2, y2, width, fill, outline, alpha);
    if (draw_) TShapeRoutines::DrawRectangleShape(c, x1, y1, x2, y2, width, fill, outline, alpha);
  }
  void BrushStrokeLine(TBrushEngine& e, int x1, int y1, int x2, int y2, TColor32 color) override {
    // The dab value is the alpha in the engine's context at the moment of the call, since the
    // routine has no alpha argument.
    Log("brushline %d,%d,%d,%d color=%08X dab=%d", x1, y1, x2, y2, color, e.Context().Alpha);
    if (draw_) TShapeRoutines::BrushStrokeLine(e, x1, y1, x2, y2, color);
  }
  void DrawBlendedLine(TBitmap32& c, int x1, int y1, int x2, int y2, TColor32 color, bool includeLast) override {
    Log("blendedline %d,%d,%d,%d color=%08X last=%d", x1, y1, x2, y2, color, int(includeLast));
    if (draw_) TShapeRoutines::DrawBlendedLine(c, x1, y1, x2, y2, color, includeLast);
  }
  void DrawArrowLine(TBrushEngine& e, TPoint start, TPoint end, TColor32 color, int width) override {
    // The routine receives an engine rather than a bitmap, so the arrow settings are read from the
    // image the engine paints on.
    const TBitmap32& c = e.Image();
    Log("arrow %d,%d,%d,%d color=%08X width=%d direction=%d head=%d style=%d", start.X, start.Y, end.X, end.Y, color,
        width, int(c.ArrowDirection), int(c.JustArrowhead), c.ButtonStyle);
    if (draw_) TShapeRoutines::DrawArrowLine(e, start, end, color, width);
  }
  void DrawGdiLine(TBitmap32& c, const TRect& r, TColor color, int width) override {
    Log("gdiline %d,%d,%d,%d color=%06X width=%d", r.Left, r.Top, r.Right, r.Bottom, color, width);
    if (draw_) TShapeRoutines::DrawGdiLine(c, r, color, width);
  }
  void FillGradient(TBitmap32& c, TBitmap32& target, TColor begin, TColor end, int cx, int cy) override {
    // The style belongs to the first bitmap, while the logged size is that of the target.
    Log("gradient %06X,%06X centre=%d,%d style=%d size=%dx%d", begin, end, cx, cy, c.GradientStyle, target.Width(),
        target.Height());
    if (draw_) TShapeRoutines::FillGradient(c, target, begin, end, cx, cy);
  }
  void FloodFill(TBitmap32& layer, TBitmap& image, int x, int y, TColor fill, TColor seed, double tolerance, int mode,
                 double strength, double weight, TFloodFillSettings& settings) override {
    // Rounding hides small differences: a weight of 0.1234 is logged as 0.123. The settings object
    // is not logged, only passed on by reference to the real routine.
    Log("floodfill %d,%d fill=%06X seed=%06X tolerance=%.2f mode=%d strength=%.1f weight=%.3f", x, y, fill, seed,
        tolerance, mode, strength, weight);
    if (draw_) TShapeRoutines::FloodFill(layer, image, x, y, fill, seed, tolerance, mode, strength, weight, settings);
  }
  void Resample(TBitmap32& dst, const TBitmap32& src) override {
    // The source size is printed first although the destination is the first parameter, so halving
    // a 40x30 picture reads "resample 40x30 to 20x15".
    Log("resample %dx%d to %dx%d", src.Width(), src.Height(), dst.Width(), dst.Height());
    if (draw_) TShapeRoutines::Resample(dst, src);
  }

 private:
  // Arguments go to snprintf unchanged, so each must match its format specifier; a std::string,
  // for example, cannot be passed.
  template <class... A>
  void Log(const char* format, A... args) {
    char line[400];
    // snprintf never writes past the buffer: a longer line is cut to 399 characters plus the
    // terminator.
    std::snprintf(line, sizeof line, format, args...);
    calls.push_back(line);
  }
  bool draw_;
  // Declared last so that calls and draw_ are ready before the table is installed, and so that it
  // is destroyed first, while they still exist.
  ShapeRoutinesScope scope_;
};
