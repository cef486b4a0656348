#include "paint/polygon32.h"

#include <algorithm>
#include <cmath>

#include "paint/bitmap32.h"
#include "paint/blend.h"

namespace {

struct Edge {
  double x0, y0, y1, dxdy;
  int dir;  // +1 when the contour runs down the edge
};

struct Crossing {
  double x;
  int dir;
};

struct DPoint {
  double x, y;
};

DPoint ToD(TFixedPoint p) { return {p.X / 65536.0, p.Y / 65536.0}; }
TFixedPoint ToFixed(DPoint p) {
  return {static_cast<TFixed>(std::lround(p.x * 65536.0)), static_cast<TFixed>(std::lround(p.y * 65536.0))};
}

std::vector<Edge> BuildEdges(const std::vector<std::vector<TFixedPoint>>& contours) {
  std::vector<Edge> edges;
  for (const auto& c : contours) {
    const size_t n = c.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      DPoint a = ToD(c[i]), b = ToD(c[(i + 1) % n]);
      if (a.y == b.y) continue;
      int dir = 1;
      if (a.y > b.y) {
        std::swap(a, b);
        dir = -1;
      }
      edges.push_back({a.x, a.y, b.y, (b.x - a.x) / (b.y - a.y), dir});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
  return edges;
}

// std::lround(c * 255) without the library call (it is made for every pixel of a filled
// figure): halves round away from zero, and the fraction of a float this small is exact.
uint8_t CoverageWeight(float c) {
  const float v = c * 255.0f;
  if (!(std::fabs(v) < 1e6f)) return static_cast<uint8_t>(std::lround(v));
  const long whole = static_cast<long>(v);
  const float fraction = v - static_cast<float>(whole);
  return static_cast<uint8_t>(fraction >= 0.5f ? whole + 1 : fraction <= -0.5f ? whole - 1 : whole);
}

// Pixels [x1, x2) of a row that share one blend weight (never 0).
struct WeightSpan {
  int x1, x2;
  uint8_t weight;
};

// Walks the rows of the polygon inside 0..height-1 and hands each row's covered pixels to
// `row` as spans of equal weight, left to right. Rows without any edge are skipped.
//
// A pixel's coverage is the running sum of the span starts and ends left of it plus the
// partial areas at its own position. Both change only at the pixels where a span begins or
// ends, so the coverage is worked out there alone; between two such pixels it stays what it
// was, and the whole stretch (the inside of the figure, mostly) becomes one span.
template <typename RowFn>
void Rasterize(const TPolygon32& poly, int width, int height, RowFn&& row) {
  if (width <= 0 || height <= 0) return;
  std::vector<Edge> edges = BuildEdges(poly.Contours());
  if (edges.empty()) return;
  double ymin = edges.front().y0, ymax = ymin;
  for (const Edge& e : edges) ymax = std::max(ymax, e.y1);
  const int yFirst = std::max(0, static_cast<int>(std::floor(ymin)));
  const int yLast = std::min(height, static_cast<int>(std::ceil(ymax)));
  const bool aa = poly.Antialiased;
  const int subRows = aa ? kPolygonSubRows : 1;
  const float weight = 1.0f / static_cast<float>(subRows);
  const bool winding = poly.FillMode == TPolyFillMode::pfWinding;

  std::vector<float> partial(static_cast<size_t>(width) + 2, 0.0f), runs(static_cast<size_t>(width) + 2, 0.0f);
  std::vector<int> marks;  // every index of runs or partial written in this row, once
  std::vector<uint8_t> marked(static_cast<size_t>(width) + 2, 0);
  auto mark = [&](int x) {
    if (marked[static_cast<size_t>(x)]) return;
    marked[static_cast<size_t>(x)] = 1;
    marks.push_back(x);
  };
  std::vector<WeightSpan> spans;
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  size_t next = 0;
  for (int y = yFirst; y < yLast; ++y) {
    marks.clear();
    for (int s = 0; s < subRows; ++s) {
      const double sy = aa ? y + (s + 0.5) / subRows : y + 0.5;
      while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
      active.erase(std::remove_if(active.begin(), active.end(), [sy](const Edge* e) { return e->y1 <= sy; }),
                   active.end());
      crossings.clear();
      for (const Edge* e : active)
        if (e->y0 <= sy) crossings.push_back({e->x0 + (sy - e->y0) * e->dxdy, e->dir});
      if (crossings.size() < 2) continue;
      std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
      int w = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        w += crossings[i].dir;
        const bool inside = winding ? w != 0 : (w & 1) != 0;
        if (!inside) continue;
        double xa = std::max(0.0, crossings[i].x), xb = std::min(static_cast<double>(width), crossings[i + 1].x);
        if (xb <= xa) continue;
        if (!aa) {
          // Pixel centres inside [xa, xb).
          const int ia = static_cast<int>(std::ceil(xa - 0.5)), ib = static_cast<int>(std::ceil(xb - 0.5));
          if (ib <= ia) continue;
          runs[static_cast<size_t>(ia)] += 1.0f;
          runs[static_cast<size_t>(ib)] -= 1.0f;
          mark(ia);
          mark(ib);
          continue;
        }
        const int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
        if (ia == ib) {
          partial[static_cast<size_t>(ia)] += static_cast<float>(xb - xa) * weight;
          mark(ia);
          continue;
        }
        partial[static_cast<size_t>(ia)] += static_cast<float>(ia + 1 - xa) * weight;
        runs[static_cast<size_t>(ia) + 1] += weight;
        runs[static_cast<size_t>(ib)] -= weight;
        partial[static_cast<size_t>(ib)] += static_cast<float>(xb - ib) * weight;
        mark(ia);
        mark(ia + 1);
        mark(ib);
      }
    }
    if (marks.empty()) continue;
    std::sort(marks.begin(), marks.end());
    // The sums are of multiples of the sub-row weight (exact in a float), so the running
    // value is exactly what a pixel-by-pixel walk would hold at each position.
    spans.clear();
    auto add = [&](int x1, int x2, float coverage) {
      const uint8_t wt = CoverageWeight(std::clamp(coverage, 0.0f, 1.0f));
      if (wt == 0) return;
      if (!spans.empty() && spans.back().x2 == x1 && spans.back().weight == wt)
        spans.back().x2 = x2;
      else
        spans.push_back({x1, x2, wt});
    };
    float run = 0;
    for (size_t k = 0; k < marks.size(); ++k) {
      const int x = marks[k];
      if (x >= width) break;
      run += runs[static_cast<size_t>(x)];
      add(x, x + 1, run + partial[static_cast<size_t>(x)]);
      const int until = k + 1 < marks.size() ? std::min(marks[k + 1], width) : width;
      if (until > x + 1) add(x + 1, until, run);
    }
    for (int x : marks) {
      runs[static_cast<size_t>(x)] = 0;
      partial[static_cast<size_t>(x)] = 0;
      marked[static_cast<size_t>(x)] = 0;
    }
    if (!spans.empty()) row(y, spans);
  }
}

double Cross(DPoint a, DPoint b) { return a.x * b.y - a.y * b.x; }
double Dot(DPoint a, DPoint b) { return a.x * b.x + a.y * b.y; }

// Points of an arc of radius r around c from direction ua to ub, turning the way `turn`
// gives (+1 anticlockwise in x-right, y-down terms of atan2), end points included.
void AddArc(std::vector<TFixedPoint>& out, DPoint c, double r, DPoint ua, DPoint ub, int turn) {
  const double a0 = std::atan2(ua.y, ua.x);
  double sweep = std::atan2(ub.y, ub.x) - a0;
  const double twoPi = 2 * M_PI;
  if (turn > 0) {
    while (sweep <= 0) sweep += twoPi;
  } else {
    while (sweep >= 0) sweep -= twoPi;
  }
  // Chord error at most an eighth of a pixel.
  const double step = r > 0.125 ? 2 * std::acos(std::max(-1.0, 1 - 0.125 / r)) : M_PI / 2;
  const int steps = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 1, 128);
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + sweep * i / steps;
    out.push_back(ToFixed({c.x + r * std::cos(a), c.y + r * std::sin(a)}));
  }
}

std::vector<TFixedPoint> GrowContour(const std::vector<TFixedPoint>& contour, double delta, double sharpness) {
  std::vector<DPoint> p;
  for (TFixedPoint q : contour) {
    DPoint d = ToD(q);
    if (p.empty() || d.x != p.back().x || d.y != p.back().y) p.push_back(d);
  }
  while (p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y) p.pop_back();
  std::vector<TFixedPoint> out;
  const double r = std::abs(delta);
  if (p.empty()) return out;
  if (p.size() == 1) {
    if (delta > 0) AddArc(out, p[0], r, {1, 0}, {1, 0}, 1);
    return out;
  }
  if (r == 0) {
    for (DPoint q : p) out.push_back(ToFixed(q));
    return out;
  }
  const size_t n = p.size();
  double area = 0;
  for (size_t i = 0; i < n; ++i) area += Cross(p[i], p[(i + 1) % n]);
  // The normal (dy, -dx) points out of a contour of positive area in these y-down terms.
  const double side = (area >= 0 ? 1.0 : -1.0) * (delta >= 0 ? 1.0 : -1.0);
  auto unitDir = [&](size_t i) {
    DPoint a = p[i], b = p[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    return DPoint{dx / len, dy / len};
  };
  auto edgeLength = [&](size_t i) {
    const DPoint a = p[i], b = p[(i + 1) % n];
    return std::hypot(b.x - a.x, b.y - a.y);
  };
  const double limit = std::max(1.0 - sharpness, 0.25);
  for (size_t i = 0; i < n; ++i) {
    const DPoint da = unitDir((i + n - 1) % n), db = unitDir(i);
    const DPoint ua{side * da.y, -side * da.x}, ub{side * db.y, -side * db.x};
    const DPoint c = p[i];
    const double cosTurn = Dot(ua, ub);
    if (Dot(db, ua) > 1e-12) {
      // The path turns toward the moved side, so the two moved edges cross. Where they cross
      // within both edges that point is the corner; otherwise their ends are joined directly
      // and the small loop left is covered by the winding rule.
      const double backOff = r * std::sqrt(std::max(0.0, (1 - cosTurn) / std::max(1e-12, 1 + cosTurn)));
      if (backOff <= std::min(edgeLength((i + n - 1) % n), edgeLength(i))) {
        const double k = r / (1 + cosTurn);
        out.push_back(ToFixed({c.x + k * (ua.x + ub.x), c.y + k * (ua.y + ub.y)}));
      } else {
        out.push_back(ToFixed({c.x + r * ua.x, c.y + r * ua.y}));
        out.push_back(ToFixed({c.x + r * ub.x, c.y + r * ub.y}));
      }
      continue;
    }
    const double halfCos = std::sqrt(std::max(0.0, (1 + cosTurn) / 2));
    if (halfCos >= limit) {
      const double k = r / (1 + cosTurn);
      out.push_back(ToFixed({c.x + k * (ua.x + ub.x), c.y + k * (ua.y + ub.y)}));
    } else {
      // Round corner or cap, passing the side the path was heading to.
      AddArc(out, c, r, ua, ub, Cross(ua, da) >= 0 ? 1 : -1);
    }
  }
  return out;
}

}  // namespace

void TPolygon32::Add(TFixedPoint p) {
  if (contours_.empty()) contours_.emplace_back();
  contours_.back().push_back(p);
}

void TPolygon32::NewLine() {
  if (contours_.empty() || !contours_.back().empty()) contours_.emplace_back();
}

bool TPolygon32::Empty() const {
  for (const auto& c : contours_)
    if (!c.empty()) return false;
  return true;
}

TPolygon32 TPolygon32::Outline() const {
  TPolygon32 out;
  out.FillMode = FillMode;
  out.Antialiased = Antialiased;
  for (const auto& c : contours_) {
    if (c.empty()) continue;
    std::vector<TFixedPoint> path(c);
    path.insert(path.end(), c.rbegin(), c.rend());
    out.contours_.push_back(std::move(path));
  }
  return out;
}

TPolygon32 TPolygon32::Grow(TFixed delta, float edgeSharpness) const {
  TPolygon32 out;
  out.FillMode = FillMode;
  out.Antialiased = Antialiased;
  const double sharp = std::clamp(static_cast<double>(edgeSharpness), 0.0, 1.0);
  for (const auto& c : contours_) {
    std::vector<TFixedPoint> g = GrowContour(c, delta / 65536.0, sharp);
    if (!g.empty()) out.contours_.push_back(std::move(g));
  }
  return out;
}

void TPolygon32::Draw(TBitmap32& target, TColor32 fillColor) const {
  const uint32_t fillAlpha = AlphaOf(fillColor);
  if (fillAlpha == 0) return;
  Rasterize(*this, target.Width(), target.Height(), [&](int y, const std::vector<WeightSpan>& spans) {
    TColor32* line = target.ScanLine(y);
    for (const WeightSpan& s : spans) {
      if (s.weight == 255 && fillAlpha == 255) {
        std::fill(line + s.x1, line + s.x2, fillColor);
      } else if (s.weight == 255) {
        for (int x = s.x1; x < s.x2; ++x) line[x] = BlendReg(fillColor, line[x]);
      } else {
        for (int x = s.x1; x < s.x2; ++x) line[x] = BlendRegEx(fillColor, line[x], s.weight);
      }
    }
  });
}

std::vector<uint8_t> TPolygon32::CoverageMask(int width, int height) const {
  std::vector<uint8_t> mask(static_cast<size_t>(std::max(0, width)) * std::max(0, height), 0);
  Rasterize(*this, width, height, [&](int y, const std::vector<WeightSpan>& spans) {
    uint8_t* line = mask.data() + static_cast<size_t>(y) * width;
    for (const WeightSpan& s : spans) std::fill(line + s.x1, line + s.x2, s.weight);
  });
  return mask;
}

void TPolygon32::DrawOutline(TBitmap32& target, TColor32 outlineColor) const {
  target.PenColor = outlineColor;
  for (const auto& c : contours_) {
    if (c.empty()) continue;
    target.MoveToF(c.front().X, c.front().Y);
    for (size_t i = 1; i < c.size(); ++i) target.LineToFS(c[i].X, c[i].Y);
    target.LineToFS(c.front().X, c.front().Y);
  }
}

void TPolygon32::Draw(TBitmap32& target, TColor32 outlineColor, TColor32 fillColor) const {
  if (AlphaOf(fillColor) > 0) Draw(target, fillColor);
  DrawOutline(target, outlineColor);
}
