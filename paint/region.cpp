#include "paint/region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace {

// Regions reach at most this far from the origin; figures beyond it are cut, so absurd
// coordinates cannot make a region of billions of rows.
constexpr int kLimit = 1 << 18;

int ClampCoord(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kLimit, kLimit)); }

int64_t ISqrt(int64_t v) {
  if (v <= 0) return 0;
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Span of row `row` (0-based) of the ellipse filling a w x h box, in box columns. Pixels
// whose centres lie inside the ellipse belong to it; so that the figure always touches the
// four sides of its box (as thin figures would not), the middle row or rows span the whole
// width and every row holds at least its middle pixel or pixels. Exact integer arithmetic
// keeps it symmetric.
bool EllipseRow(int w, int h, int row, int& first, int& last) {
  if (w <= 0 || h <= 0 || row < 0 || row >= h) return false;
  int64_t W = w, H = h;
  int64_t v = 2 * int64_t{row} + 1 - H;  // doubled offset of the pixel centre from the centre
  if (v >= -1 && v <= 1) {
    first = 0;
    last = w - 1;
    return true;
  }
  // u^2 <= W^2 (H^2 - v^2) / H^2, in 128 bits: the sides may be large.
  using Wide = __int128;
  Wide rhs = Wide{W} * W * (Wide{H} * H - Wide{v} * v);
  Wide q = rhs < 0 ? -1 : rhs / (Wide{H} * H);
  int64_t umax = q < 0 ? -1 : ISqrt(static_cast<int64_t>(std::min<Wide>(q, Wide{INT64_MAX} / 4)));
  if (umax >= 0 && ((umax ^ (1 - W)) & 1) != 0) --umax;  // u has the parity of W - 1
  if (umax < 0) umax = (W - 1) & 1;                      // the middle pixel or pair
  first = static_cast<int>((W - 1 - umax) / 2);
  last = static_cast<int>((W - 1 + umax) / 2);
  return true;
}

bool Member(TRegionCombine mode, bool ina, bool inb) {
  switch (mode) {
    case TRegionCombine::rcAnd:
      return ina && inb;
    case TRegionCombine::rcOr:
      return ina || inb;
    case TRegionCombine::rcXor:
      return ina != inb;
    case TRegionCombine::rcDiff:
      return ina && !inb;
    case TRegionCombine::rcCopy:
      return ina;
  }
  return false;
}

// Appends to `out` the spans of the pixels that a boolean operation on membership keeps from
// two sorted, disjoint lists: one walk along both, from edge to edge, joining touching runs.
void CombineSpans(std::span<const TSpan> a, std::span<const TSpan> b, TRegionCombine mode, std::vector<TSpan>& out) {
  const size_t first = out.size();
  if (a.empty() && b.empty()) return;
  if (mode == TRegionCombine::rcAnd && (a.empty() || b.empty())) return;
  // Rows of one run each are the common case of figures: settled directly.
  if (a.size() == 1 && b.size() <= 1 && mode != TRegionCombine::rcOr && mode != TRegionCombine::rcXor) {
    const TSpan s = a.front();
    if (mode == TRegionCombine::rcCopy || b.empty()) {
      out.push_back(s);
      return;
    }
    const TSpan t = b.front();
    if (mode == TRegionCombine::rcAnd) {
      const int left = std::max(s.Left, t.Left), right = std::min(s.Right, t.Right);
      if (left < right) out.push_back({left, right});
      return;
    }
    // The difference: what lies left of t, and what lies right of it.
    if (t.Right <= s.Left || t.Left >= s.Right) {
      out.push_back(s);
      return;
    }
    if (s.Left < t.Left) out.push_back({s.Left, t.Left});
    if (t.Right < s.Right) out.push_back({t.Right, s.Right});
    return;
  }
  size_t ia = 0, ib = 0;
  // Where membership of one list changes next after x (and whether x is inside it).
  auto next = [](std::span<const TSpan> spans, size_t& i, int64_t x, bool& in) -> int64_t {
    while (i < spans.size() && spans[i].Right <= x) ++i;
    in = i < spans.size() && spans[i].Left <= x;
    if (i == spans.size()) return INT64_MAX;
    return in ? spans[i].Right : spans[i].Left;
  };
  int64_t x = std::min(a.empty() ? INT64_MAX : a.front().Left, b.empty() ? INT64_MAX : b.front().Left);
  for (;;) {
    bool ina, inb;
    const int64_t ea = next(a, ia, x, ina), eb = next(b, ib, x, inb);
    const int64_t edge = std::min(ea, eb);
    if (edge == INT64_MAX) break;
    if (Member(mode, ina, inb)) {
      if (out.size() > first && out.back().Right == x)
        out.back().Right = static_cast<int>(edge);
      else
        out.push_back({static_cast<int>(x), static_cast<int>(edge)});
    }
    x = edge;
  }
}

// Sorts spans by their left ends and merges overlapping or touching ones, dropping empty ones,
// in place; gives the new end.
std::vector<TSpan>::iterator NormaliseSpans(std::vector<TSpan>::iterator from, std::vector<TSpan>::iterator to) {
  auto byLeft = [](const TSpan& a, const TSpan& b) { return a.Left < b.Left; };
  if (!std::is_sorted(from, to, byLeft)) std::sort(from, to, byLeft);
  auto out = from;
  for (auto it = from; it != to; ++it) {
    const TSpan s = *it;
    if (s.Left >= s.Right) continue;
    if (out != from && s.Left <= (out - 1)->Right)
      (out - 1)->Right = std::max((out - 1)->Right, s.Right);
    else
      *out++ = s;
  }
  return out;
}

}  // namespace

void TRegion::CloseRow(int y, size_t from) {
  if (spans_.size() == from + 1) {
    if (spans_.back().Left >= spans_.back().Right) spans_.pop_back();
  } else if (spans_.size() > from + 1) {
    spans_.erase(NormaliseSpans(spans_.begin() + static_cast<std::ptrdiff_t>(from), spans_.end()), spans_.end());
  }
  if (starts_.empty()) {
    if (spans_.size() == from) return;
    top_ = y;
    starts_.assign({from, spans_.size()});
    return;
  }
  if (y >= Bottom()) {
    // Rows between the last one and y stay empty.
    starts_.insert(starts_.end(), static_cast<size_t>(y - Bottom()), from);
    starts_.push_back(spans_.size());
    return;
  }
  // A row added again (or above the first): merged into the row that is there.
  std::vector<TSpan> added(spans_.begin() + static_cast<std::ptrdiff_t>(from), spans_.end());
  spans_.resize(from);
  if (y < top_) {
    starts_.insert(starts_.begin(), static_cast<size_t>(top_ - y), 0);
    top_ = y;
  }
  const size_t row = static_cast<size_t>(y - top_);
  std::vector<TSpan> merged(spans_.begin() + static_cast<std::ptrdiff_t>(starts_[row]),
                            spans_.begin() + static_cast<std::ptrdiff_t>(starts_[row + 1]));
  merged.insert(merged.end(), added.begin(), added.end());
  merged.erase(NormaliseSpans(merged.begin(), merged.end()), merged.end());
  const size_t oldSize = starts_[row + 1] - starts_[row];
  spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(starts_[row]),
               spans_.begin() + static_cast<std::ptrdiff_t>(starts_[row + 1]));
  spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(starts_[row]), merged.begin(), merged.end());
  for (size_t i = row + 1; i < starts_.size(); ++i) starts_[i] = starts_[i] - oldSize + merged.size();
}

void TRegion::AddRow(int y, std::vector<TSpan> spans) {
  const size_t from = spans_.size();
  spans_.insert(spans_.end(), spans.begin(), spans.end());
  CloseRow(y, from);
}

void TRegion::AddRun(int y, int left, int right) {
  const size_t from = spans_.size();
  if (left < right) spans_.push_back({left, right});
  CloseRow(y, from);
}

void TRegion::Trim() {
  const size_t rows = static_cast<size_t>(RowCount());
  size_t first = 0;
  while (first < rows && starts_[first] == starts_[first + 1]) ++first;
  if (first == rows) {
    starts_.clear();
    spans_.clear();
    top_ = 0;
    return;
  }
  while (starts_[starts_.size() - 1] == starts_[starts_.size() - 2]) starts_.pop_back();
  starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(first));
  top_ += static_cast<int>(first);
}

TRegion TRegion::FromRect(const TRect& rect) {
  TRegion region;
  TRect r{ClampCoord(rect.Left), ClampCoord(rect.Top), ClampCoord(rect.Right), ClampCoord(rect.Bottom)};
  if (IsRectEmpty(r)) return region;
  const size_t rows = static_cast<size_t>(r.Bottom - r.Top);
  region.top_ = r.Top;
  region.spans_.assign(rows, TSpan{r.Left, r.Right});
  region.starts_.resize(rows + 1);
  for (size_t i = 0; i <= rows; ++i) region.starts_[i] = i;
  return region;
}

TRegion TRegion::Ellipse(const TRect& box) {
  TRegion region;
  int64_t w64 = int64_t{box.Right} - box.Left, h64 = int64_t{box.Bottom} - box.Top;
  if (w64 <= 0 || h64 <= 0 || w64 > INT32_MAX || h64 > INT32_MAX) return region;
  int w = static_cast<int>(w64), h = static_cast<int>(h64);
  int rowFrom = static_cast<int>(std::clamp<int64_t>(-int64_t{kLimit} - box.Top, 0, h));
  int rowTo = static_cast<int>(std::clamp<int64_t>(int64_t{kLimit} - box.Top, 0, h));
  for (int row = rowFrom; row < rowTo; ++row) {
    int first, last;
    if (EllipseRow(w, h, row, first, last))
      region.AddRun(box.Top + row, ClampCoord(int64_t{box.Left} + first), ClampCoord(int64_t{box.Left} + last + 1));
  }
  region.Trim();
  return region;
}

TRegion TRegion::RoundRect(const TRect& box, int cornerWidth, int cornerHeight) {
  int64_t w64 = int64_t{box.Right} - box.Left, h64 = int64_t{box.Bottom} - box.Top;
  if (w64 <= 0 || h64 <= 0 || w64 > INT32_MAX || h64 > INT32_MAX) return TRegion();
  int w = static_cast<int>(w64), h = static_cast<int>(h64);
  int cw = std::clamp(cornerWidth, 0, w), ch = std::clamp(cornerHeight, 0, h);
  if (cw < 2 || ch < 2) return FromRect(box);
  TRegion region;
  int rowFrom = static_cast<int>(std::clamp<int64_t>(-int64_t{kLimit} - box.Top, 0, h));
  int rowTo = static_cast<int>(std::clamp<int64_t>(int64_t{kLimit} - box.Top, 0, h));
  for (int row = rowFrom; row < rowTo; ++row) {
    int erow = -1;
    if (2 * row < ch)
      erow = row;
    else if (2 * (h - 1 - row) < ch)
      erow = ch - (h - row);
    int left = box.Left, right = box.Right;
    if (erow >= 0) {
      int first, last;
      if (!EllipseRow(cw, ch, erow, first, last)) continue;
      left = box.Left + first;
      right = box.Right - cw + last + 1;
    }
    region.AddRun(box.Top + row, ClampCoord(left), ClampCoord(right));
  }
  region.Trim();
  return region;
}

TRegion TRegion::Polygon(const std::vector<TPoint>& points, TFillMode mode) { return PolyPolygon({points}, mode); }

TRegion TRegion::PolyPolygon(const std::vector<std::vector<TPoint>>& polygons, TFillMode mode) {
  TRegion region;
  int ymin = INT32_MAX, ymax = INT32_MIN;
  for (const auto& poly : polygons)
    for (const TPoint& p : poly) ymin = std::min(ymin, p.Y), ymax = std::max(ymax, p.Y);
  ymin = std::max(ymin, -kLimit);
  ymax = std::min(ymax, kLimit);
  if (ymin >= ymax) return region;
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Crossing> crossings;
  for (int y = ymin; y < ymax; ++y) {
    double yc = y;  // integer coordinates are pixel centres, as for lines
    crossings.clear();
    for (const auto& poly : polygons) {
      size_t n = poly.size();
      if (n < 3) continue;
      for (size_t i = 0; i < n; ++i) {
        TPoint a = poly[i], b = poly[(i + 1) % n];
        if (a.Y == b.Y) continue;
        int dir = b.Y > a.Y ? 1 : -1;
        double lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
        if (yc < lo || yc >= hi) continue;
        double x = a.X + (yc - a.Y) * (static_cast<double>(b.X) - a.X) / (static_cast<double>(b.Y) - a.Y);
        crossings.push_back({x, dir});
      }
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    const size_t from = region.spans_.size();
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      bool inside;
      if (mode == TFillMode::fmAlternate) {
        inside = (i % 2) == 0;
      } else {
        winding += crossings[i].dir;
        inside = winding != 0;
      }
      if (!inside) continue;
      // Pixels in [xa, xb): left edges belong to the figure, right edges do not.
      int first = ClampCoord(static_cast<int64_t>(std::clamp(std::ceil(crossings[i].x), -1e12, 1e12)));
      int end = ClampCoord(static_cast<int64_t>(std::clamp(std::ceil(crossings[i + 1].x), -1e12, 1e12)));
      if (first < end) region.spans_.push_back({first, end});
    }
    region.CloseRow(y, from);
  }
  region.Trim();
  return region;
}

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, TRegionCombine mode) {
  TRegion out;
  if (mode == TRegionCombine::rcCopy) return a;
  int top = std::min(a.IsEmpty() ? INT32_MAX : a.Top(), b.IsEmpty() ? INT32_MAX : b.Top());
  int bottom = std::max(a.IsEmpty() ? INT32_MIN : a.Bottom(), b.IsEmpty() ? INT32_MIN : b.Bottom());
  if (top < bottom) out.spans_.reserve(a.spans_.size() + b.spans_.size());
  for (int y = top; y < bottom; ++y) {
    const size_t from = out.spans_.size();
    CombineSpans(a.Row(y), b.Row(y), mode, out.spans_);
    out.CloseRow(y, from);
  }
  out.Trim();
  return out;
}

bool TRegion::Contains(int x, int y) const {
  for (const TSpan& s : Row(y))
    if (x >= s.Left && x < s.Right) return true;
  return false;
}

TRect TRegion::Bounds() const {
  if (IsEmpty()) return {};
  int l = INT32_MAX, r = INT32_MIN;
  for (int y = top_; y < Bottom(); ++y) {
    const std::span<const TSpan> row = Row(y);
    if (!row.empty()) l = std::min(l, row.front().Left), r = std::max(r, row.back().Right);
  }
  return {l, top_, r, Bottom()};
}

void TRegion::Offset(int dx, int dy) {
  top_ += dy;
  for (TSpan& s : spans_) s.Left += dx, s.Right += dx;
}

long long TRegion::Area() const {
  long long n = 0;
  for (const TSpan& s : spans_) n += s.Right - s.Left;
  return n;
}

TRegion TRegion::Boundary() const {
  // A pixel stays off the outline when its left, right, upper and lower neighbours are all in
  // the region; the outline is the region less those pixels, row by row.
  TRegion out;
  std::vector<TSpan> inner, across, eroded;
  out.spans_.reserve(spans_.size() * 2);
  for (int y = top_; y < Bottom(); ++y) {
    inner.clear();
    for (const TSpan& s : Row(y))
      if (s.Right - s.Left > 2) inner.push_back({s.Left + 1, s.Right - 1});
    across.clear();
    CombineSpans(inner, Row(y - 1), TRegionCombine::rcAnd, across);
    eroded.clear();
    CombineSpans(across, Row(y + 1), TRegionCombine::rcAnd, eroded);
    const size_t from = out.spans_.size();
    CombineSpans(Row(y), eroded, TRegionCombine::rcDiff, out.spans_);
    out.CloseRow(y, from);
  }
  out.Trim();
  return out;
}
