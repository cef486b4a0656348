#pragma once
// Letters as outline strokes: the outline of one character at a working size of 1024 points,
// flattened into straight segments, one stroke per closed contour, so the drawing tools can
// draw letters as outlines. Coordinates are the outline's own (y growing upward), rounded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paint/geometry.h"
#include "paint/text_seam.h"

struct TStrokeSegment {
  int32_t Stroke = 0;  // contour number, 0-based, in outline order
  int32_t X1 = 0, Y1 = 0;
  int32_t X2 = 0, Y2 = 0;
};

class TStrokeCollection {
 public:
  void Add(const TStrokeSegment& s) { segments_.push_back(s); }
  void Clear() { segments_.clear(); }
  int Count() const { return static_cast<int>(segments_.size()); }
  // The last segment's stroke + 1; 0 when empty.
  int StrokeCount() const { return segments_.empty() ? 0 : segments_.back().Stroke + 1; }
  // Index of the first segment of stroke n; -1 when n is not a stroke number, Count() when
  // no segment carries it.
  int FirstPointOfStroke(int n) const;
  // Number of segments of stroke n; -1 when it has no first segment.
  int StrokePointCount(int n) const;
  // Copies segment `index`; false (out untouched) when out of range.
  bool GetPoint(int index, TStrokeSegment& out) const;
  // Extent of every end point ((0, 0, 0, 0) when empty); top and bottom are the smallest and
  // largest y.
  TRect GetBounds() const;

 private:
  std::vector<TStrokeSegment> segments_;
};

class TTTFToVectorConverter {
 public:
  TTTFToVectorConverter();
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font) { font_.Assign(font); }
  int Precision() const { return precision_; }
  // Straight steps per curve segment; values outside 1..100 are ignored.
  void SetPrecision(int value) {
    if (value >= 1 && value <= 100) precision_ = value;
  }
  // Characters are Unicode code points; otherwise a character is a Windows-1252 byte.
  bool UNICODE = false;

  // The strokes of the character, or null for a character without an outline (blank) or
  // missing from the font. Leaves the font at size 1024.
  std::unique_ptr<TStrokeCollection> ConvertGlyph(uint32_t ch);

 private:
  TFont font_;
  int precision_ = 8;
};
