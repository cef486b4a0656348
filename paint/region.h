#pragma once
// Device regions: sets of pixels kept as sorted spans per row, made from rectangles,
// ellipses, polygons and rounded rectangles and combined like the old device's regions.
// Rectangles, ellipses and rounded rectangles cover x1..x2-1 and y1..y2-1 of their boxes (a
// pixel belongs to a curved figure when its centre lies inside it). Polygon vertices are pixel
// centres, as the end points of lines are; a pixel on a left or top edge belongs to the
// polygon, one on a right or bottom edge does not.

#include <cstddef>
#include <span>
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

  bool IsEmpty() const { return starts_.empty(); }
  bool Contains(int x, int y) const;  // the point test
  TRect Bounds() const;
  void Offset(int dx, int dy);
  int Top() const { return top_; }
  int Bottom() const { return top_ + RowCount(); }
  // Spans of row y (empty outside).
  std::span<const TSpan> Row(int y) const {
    if (y < top_ || y >= Bottom()) return {};
    const size_t i = static_cast<size_t>(y - top_);
    return {spans_.data() + starts_[i], starts_[i + 1] - starts_[i]};
  }
  // Number of pixels (for tests and size checks).
  long long Area() const;
  bool operator==(const TRegion& other) const {
    return top_ == other.top_ && starts_ == other.starts_ && spans_ == other.spans_;
  }

  // Pixels of the region that have a 4-neighbour outside it: the one-pixel outline.
  TRegion Boundary() const;

  // Builds a region row by row; rows must be added top-down with sorted, disjoint spans.
  void AddRow(int y, std::vector<TSpan> spans);
  // The same for a row of one span [left, right) (none when left >= right), without making a
  // list for it.
  void AddRun(int y, int left, int right);

 private:
  int RowCount() const { return starts_.empty() ? 0 : static_cast<int>(starts_.size()) - 1; }
  // Row building on the flat storage: the spans of row y are pushed onto the end of spans_
  // (from index `from`), and CloseRow sorts and merges them (dropping empty ones) into row y,
  // as AddRow does.
  void CloseRow(int y, size_t from);
  void Trim();
  int top_ = 0;
  // All rows' spans one after another; row i holds spans_[starts_[i], starts_[i + 1]). One
  // pair of allocations per region instead of one per row: figures are built and combined
  // many times for each shape drawn.
  std::vector<size_t> starts_;
  std::vector<TSpan> spans_;
};
