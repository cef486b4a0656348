#pragma once
// Device regions: sets of pixels kept as sorted spans per row, made from rectangles,
// ellipses, polygons and rounded rectangles and combined like the old device's regions.
// Rectangles, ellipses and rounded rectangles cover x1..x2-1 and y1..y2-1 of their boxes (a
// pixel belongs to a curved figure when its centre lies inside it). Polygon vertices are pixel
// centres, as the end points of lines are; a pixel on a left or top edge belongs to the
// polygon, one on a right or bottom edge does not.

#include <vector>

#include "paint/geometry.h"

enum class TFillMode { fmAlternate = 1, fmWinding = 2 };
enum class TRegionCombine { rcAnd, rcOr, rcXor, rcDiff, rcCopy };

struct TSpan {
  int Left = 0;   // first pixel
  int Right = 0;  // one past the last pixel
  bool operator==(const TSpan&) const = default;
};

class TRegion {
 public:
  TRegion() = default;
  static TRegion FromRect(const TRect& r);
  static TRegion Ellipse(const TRect& box);
  static TRegion RoundRect(const TRect& box, int cornerWidth, int cornerHeight);
  static TRegion Polygon(const std::vector<TPoint>& points, TFillMode mode);
  static TRegion PolyPolygon(const std::vector<std::vector<TPoint>>& polygons, TFillMode mode);
  static TRegion Combine(const TRegion& a, const TRegion& b, TRegionCombine mode);

  bool IsEmpty() const { return rows_.empty(); }
  bool Contains(int x, int y) const;  // the point test
  TRect Bounds() const;
  void Offset(int dx, int dy);
  int Top() const { return top_; }
  int Bottom() const { return top_ + static_cast<int>(rows_.size()); }
  // Spans of row y (empty outside).
  const std::vector<TSpan>& Row(int y) const;
  // Number of pixels (for tests and size checks).
  long long Area() const;
  bool operator==(const TRegion& other) const { return top_ == other.top_ && rows_ == other.rows_; }

  // Pixels of the region that have a 4-neighbour outside it: the one-pixel outline.
  TRegion Boundary() const;

  // Builds a region row by row; rows must be added top-down with sorted, disjoint spans.
  void AddRow(int y, std::vector<TSpan> spans);

 private:
  void Trim();
  int top_ = 0;
  std::vector<std::vector<TSpan>> rows_;
};
