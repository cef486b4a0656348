#pragma once
// TPolygon32: the antialiased polygon rasteriser. Points are 16.16 fixed point in pixel-corner
// coordinates: pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1). A polygon holds
// one or more contours, each closed implicitly from its last point to its first.
//
// Coverage: every pixel row is sampled by kPolygonSubRows horizontal sub-scanlines; on each the
// inside spans (by the fill rule) are added with their exact horizontal extent, so a pixel's
// coverage is its inside area measured exactly across and by 16 samples down. Coverage maps
// linearly to the blend weight (full coverage blends the colour by its own alpha). The plain
// (not antialiased) fill takes one sample at each pixel centre.

#include <vector>

#include "paint/geometry.h"
#include "platform/pixels.h"

class TBitmap32;

enum class TPolyFillMode { pfAlternate = 0, pfWinding = 1 };

inline constexpr int kPolygonSubRows = 16;

class TPolygon32 {
 public:
  TPolyFillMode FillMode = TPolyFillMode::pfAlternate;
  bool Antialiased = true;

  // Adds a point to the current contour.
  void Add(TFixedPoint p);
  void Add(TFixed x, TFixed y) { Add(TFixedPoint{x, y}); }
  // Starts a new contour (an empty current contour is reused).
  void NewLine();
  void Clear() { contours_.clear(); }
  bool Empty() const;
  const std::vector<std::vector<TFixedPoint>>& Contours() const { return contours_; }

  // Every contour followed forward and then backward: filled after Grow it gives a band
  // around the path instead of the area inside it.
  TPolygon32 Outline() const;
  // Each contour moved outward by delta (16.16 pixels; negative shrinks). Where the path turns
  // away from the moved side, a corner is mitred when its angle is wide enough for the edge
  // sharpness (0..1: 0 rounds nearly every corner, 0.99 mitres all but the sharpest) and
  // rounded otherwise; a path that doubles back gets a round cap.
  TPolygon32 Grow(TFixed delta, float edgeSharpness) const;

  // Blends the colour over the bitmap by the coverage of each pixel (see above); clipped to
  // the bitmap. Does not notify.
  void Draw(TBitmap32& target, TColor32 fillColor) const;
  // Every contour closed and traced with the target's fixed-point pen (LineToFS) in the
  // colour, which becomes the target's PenColor.
  void DrawOutline(TBitmap32& target, TColor32 outlineColor) const;
  // The fill (only when its colour has some alpha), then the outline.
  void Draw(TBitmap32& target, TColor32 outlineColor, TColor32 fillColor) const;
  // Coverage of every pixel of a width x height area, 0..255, rows from the top.
  std::vector<uint8_t> CoverageMask(int width, int height) const;

 private:
  std::vector<std::vector<TFixedPoint>> contours_;
};
