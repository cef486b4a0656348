#include "paint/region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const std::vector<TSpan> kNoSpans;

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
  if (umax < 0) umax = (W - 1) & 1;                       // the middle pixel or pair
  first = static_cast<int>((W - 1 - umax) / 2);
  last = static_cast<int>((W - 1 + umax) / 2);
  return true;
}

// Merges spans of two sorted, disjoint lists by a boolean operation on membership.
std::vector<TSpan> CombineRow(const std::vector<TSpan>& a, const std::vector<TSpan>& b, TRegionCombine mode) {
  std::vector<int> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (const TSpan& s : a) xs.push_back(s.Left), xs.push_back(s.Right);
  for (const TSpan& s : b) xs.push_back(s.Left), xs.push_back(s.Right);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto inside = [](const std::vector<TSpan>& spans, size_t& i, int x) {
    while (i < spans.size() && spans[i].Right <= x) ++i;
    return i < spans.size() && spans[i].Left <= x;
  };
  std::vector<TSpan> out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    int x = xs[k];
    bool ina = inside(a, ia, x), inb = inside(b, ib, x);
    bool in = false;
    switch (mode) {
      case TRegionCombine::rcAnd: in = ina && inb; break;
      case TRegionCombine::rcOr: in = ina || inb; break;
      case TRegionCombine::rcXor: in = ina != inb; break;
      case TRegionCombine::rcDiff: in = ina && !inb; break;
      case TRegionCombine::rcCopy: in = ina; break;
    }
    if (!in) continue;
    if (!out.empty() && out.back().Right == x)
      out.back().Right = xs[k + 1];
    else
      out.push_back({x, xs[k + 1]});
  }
  return out;
}

std::vector<TSpan> NormaliseSpans(std::vector<TSpan> spans) {
  std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.Left < b.Left; });
  std::vector<TSpan> out;
  for (const TSpan& s : spans) {
    if (s.Left >= s.Right) continue;
    if (!out.empty() && s.Left <= out.back().Right)
      out.back().Right = std::max(out.back().Right, s.Right);
    else
      out.push_back(s);
  }
  return out;
}

}  // namespace

void TRegion::AddRow(int y, std::vector<TSpan> spans) {
  spans = NormaliseSpans(std::move(spans));
  if (rows_.empty()) {
    if (spans.empty()) return;
    top_ = y;
  }
  while (top_ + static_cast<int>(rows_.size()) < y) rows_.emplace_back();
  if (top_ + static_cast<int>(rows_.size()) == y)
    rows_.push_back(std::move(spans));
  else
    rows_[y - top_] = NormaliseSpans([&] {
      auto merged = rows_[y - top_];
      merged.insert(merged.end(), spans.begin(), spans.end());
      return merged;
    }());
}

void TRegion::Trim() {
  size_t first = 0;
  while (first < rows_.size() && rows_[first].empty()) ++first;
  if (first == rows_.size()) {
    rows_.clear();
    top_ = 0;
    return;
  }
  while (rows_.back().empty()) rows_.pop_back();
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(first));
  top_ += static_cast<int>(first);
}

TRegion TRegion::FromRect(const TRect& rect) {
  TRegion region;
  TRect r{ClampCoord(rect.Left), ClampCoord(rect.Top), ClampCoord(rect.Right), ClampCoord(rect.Bottom)};
  if (IsRectEmpty(r)) return region;
  for (int y = r.Top; y < r.Bottom; ++y) region.AddRow(y, {{r.Left, r.Right}});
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
      region.AddRow(box.Top + row, {{ClampCoord(int64_t{box.Left} + first), ClampCoord(int64_t{box.Left} + last + 1)}});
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
    region.AddRow(box.Top + row, {{ClampCoord(left), ClampCoord(right)}});
  }
  region.Trim();
  return region;
}

TRegion TRegion::Polygon(const std::vector<TPoint>& points, TFillMode mode) {
  return PolyPolygon({points}, mode);
}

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
        double x = a.X + (yc - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y);
        crossings.push_back({x, dir});
      }
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    std::vector<TSpan> spans;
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
      if (first < end) spans.push_back({first, end});
    }
    region.AddRow(y, std::move(spans));
  }
  region.Trim();
  return region;
}

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, TRegionCombine mode) {
  TRegion out;
  if (mode == TRegionCombine::rcCopy) return a;
  int top = std::min(a.IsEmpty() ? INT32_MAX : a.Top(), b.IsEmpty() ? INT32_MAX : b.Top());
  int bottom = std::max(a.IsEmpty() ? INT32_MIN : a.Bottom(), b.IsEmpty() ? INT32_MIN : b.Bottom());
  for (int y = top; y < bottom; ++y) out.AddRow(y, CombineRow(a.Row(y), b.Row(y), mode));
  out.Trim();
  return out;
}

bool TRegion::Contains(int x, int y) const {
  for (const TSpan& s : Row(y))
    if (x >= s.Left && x < s.Right) return true;
  return false;
}

TRect TRegion::Bounds() const {
  if (rows_.empty()) return {};
  int l = INT32_MAX, r = INT32_MIN;
  for (const auto& row : rows_)
    if (!row.empty()) l = std::min(l, row.front().Left), r = std::max(r, row.back().Right);
  return {l, top_, r, Bottom()};
}

void TRegion::Offset(int dx, int dy) {
  top_ += dy;
  for (auto& row : rows_)
    for (TSpan& s : row) s.Left += dx, s.Right += dx;
}

const std::vector<TSpan>& TRegion::Row(int y) const {
  if (y < top_ || y >= Bottom()) return kNoSpans;
  return rows_[y - top_];
}

long long TRegion::Area() const {
  long long n = 0;
  for (const auto& row : rows_)
    for (const TSpan& s : row) n += s.Right - s.Left;
  return n;
}

TRegion TRegion::Boundary() const {
  // A pixel stays inside the eroded region when its left, right, upper and lower neighbours
  // are all in the region.
  TRegion eroded;
  for (int y = top_; y < Bottom(); ++y) {
    std::vector<TSpan> inner;
    for (const TSpan& s : Row(y))
      if (s.Right - s.Left > 2) inner.push_back({s.Left + 1, s.Right - 1});
    inner = CombineRow(inner, Row(y - 1), TRegionCombine::rcAnd);
    inner = CombineRow(inner, Row(y + 1), TRegionCombine::rcAnd);
    eroded.AddRow(y, std::move(inner));
  }
  eroded.Trim();
  return Combine(*this, eroded, TRegionCombine::rcDiff);
}
