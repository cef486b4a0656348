#include "paint/wide_segment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Wide = __int128;

int Sign(Wide v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Below this every product of the estimate is an exact double, so it errs by far less than
// the margin it is given.
constexpr int64_t kEstimable = int64_t{1} << 24;

}  // namespace

TWideSegment::TWideSegment(int x0, int y0, int x1, int y1, int64_t width)
    : x0_(x0), y0_(y0), x1_(x1), y1_(y1), dx_(int64_t{x1} - x0), dy_(int64_t{y1} - y0), w_(width) {
  len2_ = Wide{dx_} * dx_ + Wide{dy_} * dy_;
  w2_ = Wide{w_} * w_;
  estimable_ = std::llabs(x0_) < kEstimable && std::llabs(y0_) < kEstimable && std::llabs(x1_) < kEstimable &&
               std::llabs(y1_) < kEstimable && w_ >= 0 && w_ < kEstimable;
}

bool TWideSegment::Covers(int64_t x, int64_t y) const {
  const int64_t px = x - x0_, py = y - y0_;
  const Wide t = Wide{px} * dx_ + Wide{py} * dy_;
  Wide num, den;
  int where;  // 0: nearest to the start, 1: to the end, 2: to a point between them
  if (len2_ == 0 || t <= 0) {
    num = Wide{px} * px + Wide{py} * py;
    den = 1;
    where = 0;
  } else if (t >= len2_) {
    const int64_t qx = x - x1_, qy = y - y1_;
    num = Wide{qx} * qx + Wide{qy} * qy;
    den = 1;
    where = 1;
  } else {
    const Wide cross = Wide{px} * dy_ - Wide{py} * dx_;
    const Wide limit = Wide{1} << 61;
    if (cross <= -limit || cross >= limit) return false;  // far beyond any pen width
    num = cross * cross;
    den = len2_;
    where = 2;
  }
  const Wide lhs = 4 * num, rhs = w2_ * den;
  if (lhs != rhs) return lhs < rhs;
  // Pixels exactly on the pen's edge go to the top and left side: the direction from the
  // nearest point of the segment (only its signs matter) decides.
  int vx, vy;
  if (where == 0) {
    vx = Sign(px), vy = Sign(py);
  } else if (where == 1) {
    vx = Sign(x - x1_), vy = Sign(y - y1_);
  } else {
    vy = Sign(Wide{py} * len2_ - t * dy_);
    vx = Sign(Wide{px} * len2_ - t * dx_);
  }
  return vy < 0 || (vy == 0 && vx < 0);
}

bool TWideSegment::RowRun(int64_t y, int64_t xFrom, int64_t xTo, int64_t& first, int64_t& last) const {
  if (xTo < xFrom) return false;
  int64_t lo = xFrom, hi = xTo;
  if (estimable_) {
    // The row's part of the pen, a hair wider for rounding, and a pixel more either side: the hull of the two end discs
    // and the band along the segment, each cut by the row.
    const double r = double(w_) / 2 + 1e-3, Y = double(y);
    double a = INFINITY, b = -INFINITY;
    auto disc = [&](double cx, double cy) {
      const double d = Y - cy;
      if (std::abs(d) > r) return;
      const double half = std::sqrt(r * r - d * d);
      a = std::min(a, cx - half);
      b = std::max(b, cx + half);
    };
    disc(double(x0_), double(y0_));
    disc(double(x1_), double(y1_));
    if (len2_ != 0) {
      const double dx = double(dx_), dy = double(dy_), ox = double(x0_), oy = Y - double(y0_);
      const double reach = r * std::sqrt(dx * dx + dy * dy), len2 = dx * dx + dy * dy;
      double u = -INFINITY, v = INFINITY;  // x - x0 within the band
      auto within = [&](double k, double c, double lo2, double hi2) {
        // lo2 <= k * (x - x0) + c <= hi2
        if (k == 0) {
          if (c < lo2 || c > hi2) u = INFINITY, v = -INFINITY;
          return;
        }
        double p = (lo2 - c) / k, q = (hi2 - c) / k;
        if (p > q) std::swap(p, q);
        u = std::max(u, p);
        v = std::min(v, q);
      };
      within(dy, -oy * dx, -reach, reach);  // near the line
      within(dx, oy * dy, 0, len2);         // beside the segment, not past its ends
      if (u <= v) {
        a = std::min(a, ox + u);
        b = std::max(b, ox + v);
      }
    }
    if (!(a <= b)) return false;
    lo = std::max(xFrom, int64_t(std::floor(a)) - 1);
    hi = std::min(xTo, int64_t(std::ceil(b)) + 1);
  }
  while (lo <= hi && !Covers(lo, y)) ++lo;
  if (lo > hi) return false;
  while (!Covers(hi, y)) --hi;
  first = lo;
  last = hi;
  return true;
}
