// The gradient region fill: styles 14..40 stretch a TGradient pattern, the others draw their
// own colour steps with device primitives (lines, rings, pie wedges), as the shape, text and
// fill tools expect.

#include "paint/gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/form_bitmap.h"
#include "paint/gradient.h"
#include "paint/region.h"
#include "paint/wide_segment.h"

namespace {

struct Rgb {
  double r, g, b;
};

Rgb Channels(TColor c) { return {double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF)}; }
TColor Truncated(const Rgb& c) { return RGB(uint8_t(int(c.r)), uint8_t(int(c.g)), uint8_t(int(c.b))); }

void StepToward(double& cur, double goal, double step) {
  if (cur < goal)
    cur += step;
  else if (cur > goal)
    cur -= step;
}

void StepToward(Rgb& cur, const Rgb& goal, const Rgb& step) {
  StepToward(cur.r, goal.r, step.r);
  StepToward(cur.g, goal.g, step.g);
  StepToward(cur.b, goal.b, step.b);
}

// The pattern of a gradient component of the style and the two colours, stretched over the
// fill. It is built once, straight from its ramp (a component made for the purpose would build
// it for each setting on the way, its default style and colours first), and only where the
// stretch reads it: a small fill reads few of a radial pattern's 131,000 pixels.
void ComponentStyle(TCanvas& c, int style, int w, int h, TColor begin, TColor end) {
  c.FillRect({0, 0, w, h});
  TBitmap pattern{0, 0, pf24bit};
  BuildGradientPatternFor(static_cast<TGradientStyle>(style - 13),
                          BuildGradientRamp(ColorToRGB(begin), ColorToRGB(end), 0, 0), pattern, w, h);
  c.StretchDraw({0, 0, w, h}, pattern);
}

thread_local TLinearGradientWay linearWay = TLinearGradientWay::Automatic;

// Whether the linear styles find their scratch pixels one by one: each costs a few exact
// tests, where drawing the lines costs a short fill for each of the 514 lines on every row
// read, so reading pixels pays while they are few.
bool LinearByPixel(size_t pixels) {
  constexpr size_t kByPixelLimit = 128 * 128;
  return linearWay == TLinearGradientWay::ByPixel ||
         (linearWay == TLinearGradientWay::Automatic && pixels <= kByPixelLimit);
}

// The linear styles draw 514 lines, three pixels wide, on a 256 x 256 scratch surface in
// steps of colour and stretch it over the fill. Only the scratch rows the stretch reads are
// drawn (a small fill reads few of them), and the scratch is kept between calls. The scratch
// holds what a 24-bit surface would: device values without alpha.
//
// The lines are two families of parallel segments whose starts step along a diagonal, and
// which pixels a pen covers does not change when the segment moves by whole pixels: each
// family's row runs are found once, for one segment from the origin, and every line takes
// them shifted to its start (cut to the line's box within the scratch, as the canvas cuts a
// wide segment).
//
// A small fill reads few scratch pixels, and those are found one by one instead: a pixel ends
// in the colour of the last line covering it, and only lines whose axis passes within the
// pen's half-width of it can (a line's pixels lie that close to the segment, so to its axis).
// The starts step along the diagonal, so that distance is linear in the line's number and
// gives two or three candidates, which are settled from the latest with the family's runs,
// the same test the line-by-line drawing makes.
void LinearStyle(TCanvas& c, int style, int angle, int w, int h, int centerX, TColor begin, TColor end) {
  constexpr int kScratch = 256, kPenWidth = 3;
  double a = angle;
  Rgb start = Channels(begin), goal = Channels(end);
  if (a >= 180) {
    std::swap(start, goal);
    a -= 180;
  }
  thread_local TBitmap32 work(kScratch, kScratch);
  // Rows of the scratch the stretch onto h rows samples (as StretchBlt maps them).
  bool needed[kScratch] = {};
  for (int64_t y = 0; y < std::min<int64_t>(h, 2 * kScratch); ++y) needed[(2 * y + 1) * kScratch / (2 * h)] = true;
  if (h > 2 * kScratch) std::fill(std::begin(needed), std::end(needed), true);
  auto value = [&](const Rgb& colour) { return c.DeviceValue(Truncated(colour)) & 0x00FFFFFF; };
  const double p = w >= 110 ? centerX * 100.0 / w : centerX * 100.0 / 110;
  const double f = p > 50 ? 50 / p : 1 + (50 - p) / 100;
  const Rgb step{std::abs(start.r - goal.r) * f / 256, std::abs(start.g - goal.g) * f / 256,
                 std::abs(start.b - goal.b) * f / 256};
  const double theta = a * M_PI / 180;
  const uint32_t background = value(start);
  // The row runs of the pen along (0, 0)-(dx, dy), by row from the box's top: first > last
  // where the pen covers nothing.
  struct Family {
    int dx, dy, top;
    std::vector<std::pair<int, int>> runs;
  };
  // The last few families found are kept: a tool fills shape after shape at one angle.
  thread_local std::vector<Family> kept;
  auto family = [](int dx, int dy) -> const Family& {
    for (const Family& f : kept)
      if (f.dx == dx && f.dy == dy) return f;
    if (kept.size() >= 4) kept.erase(kept.begin());
    Family& fam = kept.emplace_back(Family{dx, dy, std::min(0, dy) - kPenWidth, {}});
    const TWideSegment pen(0, 0, dx, dy, kPenWidth);
    for (int y = fam.top; y <= std::max(0, dy) + kPenWidth; ++y) {
      int64_t first = 1, last = 0;
      if (!pen.RowRun(y, std::min(0, dx) - kPenWidth, std::max(0, dx) + kPenWidth, first, last)) first = 1, last = 0;
      fam.runs.emplace_back(int(first), int(last));
    }
    return fam;
  };
  // Copies: finding the second family may move the first.
  const Family forward = family(int(256 * std::sin(theta)), int(-256 * std::cos(theta)));
  const Family backward = family(int(256 * std::sin(theta + M_PI)), int(-256 * std::cos(theta + M_PI)));
  std::vector<int> rows;  // the needed rows, in order
  for (int y = 0; y < kScratch; ++y)
    if (needed[y]) rows.push_back(y);
  // One line of the pen from (x0, y0): the pixels of each needed row within the segment's box
  // grown by the pen, as the canvas draws a wide segment.
  auto line = [&](const Family& fam, int x0, int y0, uint32_t v) {
    const int x1 = x0 + fam.dx, y1 = y0 + fam.dy;
    const int xFrom = std::max(std::min(x0, x1) - kPenWidth, 0),
              xTo = std::min(std::max(x0, x1) + kPenWidth, kScratch - 1);
    const int yFrom = std::max(std::min(y0, y1) - kPenWidth, 0),
              yTo = std::min(std::max(y0, y1) + kPenWidth, kScratch - 1);
    for (auto it = std::lower_bound(rows.begin(), rows.end(), yFrom); it != rows.end() && *it <= yTo; ++it) {
      const int y = *it;
      const auto& run = fam.runs[size_t(y - y0 - fam.top)];
      const int first = std::max(run.first + x0, xFrom), last = std::min(run.second + x0, xTo);
      if (first <= last) std::fill(work.ScanLine(y) + first, work.ScanLine(y) + last + 1, v);
    }
  };
  Rgb cur = start;
  auto clamp = [](Rgb& v) {
    v.r = std::clamp(v.r, 0.0, 255.0);
    v.g = std::clamp(v.g, 0.0, 255.0);
    v.b = std::clamp(v.b, 0.0, 255.0);
  };
  uint32_t values[257];  // line i's value at i + 128
  for (int i = -128; i <= 128; ++i) {
    values[i + 128] = value(cur);
    if (style == 8) {
      if (i == 0) goal = start;
      StepToward(cur, goal, step);
      clamp(cur);
    }
    StepToward(cur, goal, step);
    clamp(cur);
  }
  // Line i starts at (128 + stepX * i, 128 + i).
  const int stepX = a <= 90 ? 1 : -1;
  bool neededX[kScratch] = {};
  for (int64_t x = 0; x < std::min<int64_t>(w, 2 * kScratch); ++x) neededX[(2 * x + 1) * kScratch / (2 * w)] = true;
  if (w > 2 * kScratch) std::fill(std::begin(neededX), std::end(neededX), true);
  std::vector<int> columns;
  for (int x = 0; x < kScratch; ++x)
    if (neededX[x]) columns.push_back(x);
  bool byPixel = LinearByPixel(rows.size() * columns.size());
  // The axis of a family's line i passes the pixel p at a signed distance (a - i * b) / |d|,
  // with a = cross(p - (128, 128), d) and b = cross(start step, d): the lines whose axes pass
  // within the pen's half-width are those with i within reach of a / b (a pixel the pen
  // covers is no farther from the segment, so from its axis). The reach has a hair of margin
  // for rounding: a line too many only costs its exact test.
  struct Axis {
    double overB, reach;
  };
  Axis axes[2];
  for (int k = 0; k < 2; ++k) {
    const Family& fam = k == 0 ? forward : backward;
    const double b = double(stepX) * fam.dy - double(fam.dx);
    byPixel = byPixel && std::abs(b) >= 1;
    axes[k] = {1 / b, kPenWidth / 2.0 * std::hypot(double(fam.dx), double(fam.dy)) / std::abs(b) + 1e-6};
  }
  if (byPixel) {
    // The two lines from one start run opposite ways along one axis, so together they cover
    // one run of each row (both segments' pixels lie within the pen of the whole segment,
    // which is convex): the runs of the pair, by row from the top of their joint box, are the
    // unions of the two families' runs. Rows where those do not meet (not expected) leave the
    // families to be tested one by one.
    int pairTop = std::min(forward.top, backward.top);
    const int pairBottom = std::max(forward.top + int(forward.runs.size()), backward.top + int(backward.runs.size()));
    std::vector<std::pair<int, int>> pair;
    for (int r = pairTop; r < pairBottom; ++r) {
      std::pair<int, int> run{1, 0};
      for (const Family* fam : {&forward, &backward}) {
        const int k = r - fam->top;
        if (k < 0 || k >= int(fam->runs.size())) continue;
        const auto& part = fam->runs[size_t(k)];
        if (part.first > part.second) continue;
        if (run.first > run.second)
          run = part;
        else if (part.first <= run.second + 1 && run.first <= part.second + 1)
          run = {std::min(run.first, part.first), std::max(run.second, part.second)};
        else
          pairTop = INT32_MIN;  // apart
      }
      pair.push_back(run);
    }
    const bool paired = pairTop != INT32_MIN;
    auto covers = [&](const Family& fam, int i, int x, int y) {
      const int x0 = 128 + stepX * i, y0 = 128 + i, x1 = x0 + fam.dx, y1 = y0 + fam.dy;
      if (y < std::min(y0, y1) - kPenWidth || y > std::max(y0, y1) + kPenWidth) return false;
      if (x < std::min(x0, x1) - kPenWidth || x > std::max(x0, x1) + kPenWidth) return false;
      const auto& run = fam.runs[size_t(y - y0 - fam.top)];
      return x >= run.first + x0 && x <= run.second + x0;
    };
    auto pairCovers = [&](int i, int x, int y) {
      const int k = y - 128 - i - pairTop;
      if (k < 0 || k >= int(pair.size())) return false;
      const int u = x - 128 - stepX * i;
      return u >= pair[size_t(k)].first && u <= pair[size_t(k)].second;
    };
    // Opposite directions give the two families the same distances (negation is exact).
    const bool mirrored = backward.dx == -forward.dx && backward.dy == -forward.dy;
    // i / b stays within a few hundred: an offset makes the truncation a floor.
    constexpr double kShift = 1024;
    for (const int y : rows) {
      uint32_t* out = work.ScanLine(y);
      const double a0 = -double(y - 128) * forward.dx - 128.0 * forward.dy,
                   a1 = -double(y - 128) * backward.dx - 128.0 * backward.dy;
      for (const int x : columns) {
        const double t0 = (a0 + double(x) * forward.dy) * axes[0].overB,
                     t1 = mirrored ? t0 : (a1 + double(x) * backward.dy) * axes[1].overB;
        const int hi = std::min(128, int(std::max(t0 + axes[0].reach, t1 + axes[1].reach) + kShift) - int(kShift));
        const int lo = std::max(-128, int(std::min(t0 - axes[0].reach, t1 - axes[1].reach) + kShift) - int(kShift) + 1);
        uint32_t v = background;
        for (int i = hi; i >= lo; --i)
          if (paired ? pairCovers(i, x, y) : covers(forward, i, x, y) || covers(backward, i, x, y)) {
            v = values[i + 128];
            break;
          }
        out[x] = v;
      }
    }
  } else {
    for (int y : rows) std::fill(work.ScanLine(y), work.ScanLine(y) + kScratch, background);
    for (int i = -128; i <= 128; ++i) {
      const int bx = 128 + stepX * i, by = 128 + i;
      line(forward, bx, by, values[i + 128]);
      line(backward, bx, by, values[i + 128]);
    }
  }
  // The stretch covers every pixel of the fill, so the fill is not painted first.
  c.StretchDraw({0, 0, w, h}, work);
}

// The rows of an ellipse filling a w x h box, as the region's ellipse gives them, each found
// from the previous answer without a square root: the half-width u (in doubled units from the
// centre) is the largest with u^2 h^2 <= w^2 (h^2 - v^2), and moves little from row to row.
struct EllipseRows {
  int64_t w = 0, h = 0, u = 0;
  bool Row(int row, int& first, int& last) {
    if (w <= 0 || h <= 0 || row < 0 || row >= h) return false;
    const int64_t v = 2 * int64_t{row} + 1 - h;
    if (v >= -1 && v <= 1) {
      first = 0;
      last = int(w - 1);
      return true;
    }
    // Sides below 2^15 keep every product below 2^62.
    if (w < (1 << 15) && h < (1 << 15))
      Walk<int64_t>(v);
    else
      Walk<__int128>(v);
    int64_t umax = u;
    if (((umax ^ (1 - w)) & 1) != 0) --umax;  // u has the parity of w - 1
    if (umax < 0) umax = (w - 1) & 1;         // the middle pixel or pair
    first = int((w - 1 - umax) / 2);
    last = int((w - 1 + umax) / 2);
    return true;
  }
  template <typename Wide>
  void Walk(int64_t v) {
    const Wide hh = Wide{h} * h, rhs = Wide{w} * w * (hh - Wide{v} * v);
    while (Wide{u + 1} * (u + 1) * hh <= rhs) ++u;
    while (u > 0 && Wide{u} * u * hh > rhs) --u;
  }
};

// The rings are figures drawn one over another, so a pixel ends in the colour of the last
// figure holding it. They are visited from the last: each paints only the pixels that the
// later ones leave uncovered, so every pixel of the surface is written once.
void RingStyle(TCanvas& c, TBitmap32& target, int style, int w, int h, int cx, int cy, TColor begin, TColor end) {
  // The box is centred on the centre and reaches past the surface on the far side.
  auto extent = [](int size, int centre, int& lo, int& hi) {
    if (size / 2 >= centre) {
      hi = size + 1;
      lo = 2 * centre - hi;
    } else {
      lo = 0;
      hi = 2 * centre;
    }
  };
  int left, right, top, bottom;
  extent(w, cx, left, right);
  extent(h, cy, top, bottom);
  const int n = std::max(right - left, bottom - top) / 2;
  const Rgb b = Channels(begin), e = Channels(end);
  const Rgb step =
      n > 0 ? Rgb{std::abs(e.r - b.r) / n, std::abs(e.g - b.g) / n, std::abs(e.b - b.b) / n} : Rgb{0, 0, 0};
  const double sx = style == 5 ? double(w) / h : 1, sy = style == 5 ? double(h) / w : 1;
  const int last = std::min(right - left, bottom - top) / 2;
  // The figures in drawing order: the ground (without a pen the canvas fills a rectangle one
  // pixel short on the right and bottom) and the rings, each with its colour.
  struct Figure {
    TRect box;  // the pixels' box, as the canvas fills it without a pen
    int corner;
    TColor color;
  };
  std::vector<Figure> figures;
  Rgb cur = e;
  if (style != 5) figures.push_back({{0, 0, w, h}, -1, Truncated(cur)});
  for (int k = 0; k <= last; ++k) {
    const int ix = int(k * sx), iy = int(k * sy);
    const int x1 = left + ix, y1 = top + iy, x2 = right - ix, y2 = bottom - iy;
    const TRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) - 1, std::max(y1, y2) - 1};
    figures.push_back({box, style == 4 ? k : style == 5 ? -1 : -2, Truncated(cur)});
    StepToward(cur, b, step);
  }
  const int width = c.Width(), height = c.Height();
  // Each figure holds one run of a row, so a row can be worked out on its own: its runs are
  // found from the figures' boxes (the ellipses walked row by row) rather than from a region
  // built for every figure. Boxes far out (the region cuts those) take the regions.
  constexpr int kNear = 1 << 17;
  bool near = true;
  for (const Figure& f : figures)
    near = near && std::abs(f.box.Left) < kNear && std::abs(f.box.Right) < kNear && std::abs(f.box.Top) < kNear &&
           std::abs(f.box.Bottom) < kNear;
  if (near) {
    struct Rows {
      TRect box;
      int corner;
      uint32_t value;
      EllipseRows ellipse;  // the whole figure's, or its corners'
    };
    std::vector<Rows> rows;
    for (const Figure& f : figures) {
      Rows r{f.box, f.corner, c.DeviceValue(f.color) & 0x00FFFFFFu, {}};
      const int64_t w = int64_t{f.box.Right} - f.box.Left, h = int64_t{f.box.Bottom} - f.box.Top;
      r.ellipse.w = f.corner == -2 ? w : std::clamp<int64_t>(f.corner, 0, std::max<int64_t>(w, 0));
      r.ellipse.h = f.corner == -2 ? h : std::clamp<int64_t>(f.corner, 0, std::max<int64_t>(h, 0));
      rows.push_back(r);
    }
    // The run [a, b) of row y of a figure, as its region holds it.
    auto run = [](Rows& f, int y, int& a, int& b) {
      const TRect& box = f.box;
      if (box.Right <= box.Left || box.Bottom <= box.Top || y < box.Top || y >= box.Bottom) return false;
      const int row = y - box.Top, h = box.Bottom - box.Top;
      a = box.Left;
      b = box.Right;
      int first, last;
      if (f.corner == -2) {
        if (!f.ellipse.Row(row, first, last)) return false;
        a = box.Left + first;
        b = box.Left + last + 1;
      } else if (f.corner >= 0 && f.ellipse.w >= 2 && f.ellipse.h >= 2) {
        const int cw = int(f.ellipse.w), ch = int(f.ellipse.h);
        int erow = -1;
        if (2 * row < ch)
          erow = row;
        else if (2 * (h - 1 - row) < ch)
          erow = ch - (h - row);
        if (erow >= 0) {
          if (!f.ellipse.Row(erow, first, last)) return false;
          a = box.Left + first;
          b = box.Right - cw + last + 1;
        }
      }
      return a < b;
    };
    std::vector<TSpan> open, rest;
    for (int y = 0; y < height; ++y) {
      // The canvas has no clip here and writes a 32-bit surface's device values straight.
      TColor32* line = target.ScanLine(y);
      // The rings share the centre, so their runs on a row nest and what later figures cover
      // is one run [coverFrom, coverTo): each figure paints what sticks out of it on either
      // side. A run apart from it (not expected) sends the row to the general walk below.
      int coverFrom = 0, coverTo = 0;
      bool apart = false;
      for (auto f = rows.rbegin(); f != rows.rend() && !(coverFrom == 0 && coverTo == width); ++f) {
        int a, b;
        if (!run(*f, y, a, b)) continue;
        a = std::max(a, 0);
        b = std::min(b, width);
        if (a >= b) continue;
        if (coverFrom == coverTo) {
          std::fill(line + a, line + b, f->value);
          coverFrom = a, coverTo = b;
          continue;
        }
        if (b < coverFrom || a > coverTo) {
          apart = true;
          break;
        }
        if (a < coverFrom) std::fill(line + a, line + coverFrom, f->value), coverFrom = a;
        if (b > coverTo) std::fill(line + coverTo, line + b, f->value), coverTo = b;
      }
      if (!apart) continue;
      // The general walk: the uncovered runs of the row, less each figure in turn.
      open.assign(1, TSpan{0, width});
      for (auto f = rows.rbegin(); f != rows.rend() && !open.empty(); ++f) {
        int a, b;
        if (!run(*f, y, a, b)) continue;
        rest.clear();
        for (const TSpan& o : open) {
          const int lo = std::max(a, o.Left), hi = std::min(b, o.Right);
          if (lo >= hi) {
            rest.push_back(o);
            continue;
          }
          std::fill(line + lo, line + hi, f->value);
          if (o.Left < lo) rest.push_back({o.Left, lo});
          if (hi < o.Right) rest.push_back({hi, o.Right});
        }
        open.swap(rest);
      }
    }
    c.Changed();
    return;
  }
  // The uncovered pixels of each row so far (every row starts as one run of the surface).
  std::vector<std::vector<TSpan>> open(size_t(std::max(height, 0)), std::vector<TSpan>{{0, width}});
  std::vector<TSpan> remaining;
  for (auto f = figures.rbegin(); f != figures.rend(); ++f) {
    const TRegion figure = f->corner == -1   ? TRegion::FromRect(f->box)
                           : f->corner == -2 ? TRegion::Ellipse(f->box)
                                             : TRegion::RoundRect(f->box, f->corner, f->corner);
    TRegion part;
    for (int y = std::max(figure.Top(), 0); y < std::min(figure.Bottom(), height); ++y) {
      std::vector<TSpan>& row = open[size_t(y)];
      if (row.empty()) continue;
      bool painted = false;
      for (const TSpan& s : figure.Row(y))
        for (const TSpan& o : row) {
          const int a = std::max(s.Left, o.Left), z = std::min(s.Right, o.Right);
          if (a < z) part.AddRun(y, a, z), painted = true;
        }
      if (!painted) continue;
      // What stays open: the open runs less the figure's spans.
      remaining.clear();
      for (const TSpan& o : row) {
        int from = o.Left;
        for (const TSpan& s : figure.Row(y)) {
          if (s.Right <= from || s.Left >= o.Right) continue;
          if (s.Left > from) remaining.push_back({from, s.Left});
          from = std::max(from, s.Right);
        }
        if (from < o.Right) remaining.push_back({from, o.Right});
      }
      row.swap(remaining);
    }
    if (part.IsEmpty()) continue;
    c.Brush.Color = f->color;
    c.FillRegion(part);
  }
}

void SweepStyle(TCanvas& c, int style, int angle, int w, int h, int cx, int cy, TColor begin, TColor end) {
  auto extent = [](int size, int centre, int& lo, int& hi) {
    hi = size + size / 2;
    if (size / 2 >= centre) {
      lo = 2 * centre - hi;
    } else {
      lo = -(size / 2);
      hi = size / 2 + 2 * centre;
    }
  };
  int left, right, top, bottom;
  extent(w, cx, left, right);
  extent(h, cy, top, bottom);
  const int r = std::max(right - left, bottom - top) / 2;
  const int hubX = w / 2, hubY = h / 2;
  const int b[3] = {int(begin & 0xFF), int((begin >> 8) & 0xFF), int((begin >> 16) & 0xFF)};
  const int e[3] = {int(end & 0xFF), int((end >> 8) & 0xFF), int((end >> 16) & 0xFF)};
  const int period = style == 9 ? 180 : 90;
  // The 360 wedges are pies of one ellipse whose later members cover all of the earlier ones
  // but a degree, so each pixel ends up in the colour of the last wedge holding it. Drawing
  // them one by one tests every pixel 360 times; instead each pixel looks up the wedges near
  // its angle, latest first, with the same test the canvas's pie makes.
  struct Wedge {
    double a3, span;
    bool full;
    uint32_t value;
  };
  const TRect fillBox{std::min(left, right), std::min(top, bottom), std::max(left, right) - 1,
                      std::max(top, bottom) - 1};
  const int64_t sx = int64_t{fillBox.Left} + fillBox.Right, sy = int64_t{fillBox.Top} + fillBox.Bottom;
  auto radial = [&](int px, int py) { return std::atan2(-(2.0 * py - double(sy)), 2.0 * px - double(sx)); };
  constexpr int kBins = 1440;
  const double twoPi = 2 * M_PI, binWidth = twoPi / kBins;
  std::vector<Wedge> wedges;
  std::vector<std::vector<int>> bins(kBins);
  for (int j = 0; j < 360; ++j) {
    int t;
    if (style == 9)
      t = j <= 179 ? j : 359 - j;
    else
      t = j <= 89 ? j : j <= 179 ? 179 - j : j <= 269 ? j - 180 : 359 - j;
    int ch[3];
    for (int i = 0; i < 3; ++i) ch[i] = b[i] + int(int64_t(t) * (e[i] - b[i]) / period);
    const double g = (angle + j) * M_PI / 180, g8 = (angle + j + 8) * M_PI / 180;
    const double a3 = radial(hubX + int(std::lround(r * std::sin(g8))), hubY - int(std::lround(r * std::cos(g8))));
    const double a4 = radial(hubX + int(std::lround(r * std::sin(g))), hubY - int(std::lround(r * std::cos(g))));
    const double span = std::fmod(a4 - a3 + 4 * M_PI, twoPi);
    wedges.push_back({a3, span, span == 0, c.DeviceValue(RGB(uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2])))});
    const double from = a3 < 0 ? a3 + twoPi : a3;
    const int first = int(from / binWidth) - 1, count = wedges.back().full ? kBins : int(span / binWidth) + 3;
    for (int k = 0; k < std::min(count, kBins); ++k) bins[size_t(((first + k) % kBins + kBins) % kBins)].push_back(j);
  }
  // The wedge the pie test gives a direction: the latest wedge near it that holds it, -1 when
  // none does.
  auto wedgeAt = [&](double phi) {
    const std::vector<int>& near =
        bins[size_t(std::clamp(int((phi < 0 ? phi + twoPi : phi) / binWidth), 0, kBins - 1))];
    for (auto it = near.rbegin(); it != near.rend(); ++it) {
      const Wedge& wd = wedges[size_t(*it)];
      if (wd.full || std::fmod(phi - wd.a3 + 4 * M_PI, twoPi) <= wd.span) return *it;
    }
    return -1;
  };
  // That wedge changes only where a direction passes the start or the end of some wedge. Each
  // half-plane is cut at those angles into sectors of one wedge, and along a row a pixel's
  // direction turns one way, so a row is a few runs between the points where it crosses the
  // cuts. A pixel whose direction lies within a hair of a cut (a pixel on a wedge's edge
  // line, whose angle may round either way) is given the pie test itself.
  std::vector<double> cuts;
  for (const Wedge& wd : wedges)
    if (!wd.full)
      for (double a : {wd.a3, wd.a3 + wd.span}) cuts.push_back(a > M_PI ? a - twoPi : a);
  std::sort(cuts.begin(), cuts.end());
  // A half-plane: the cotangents of its cuts in the order a row meets them (the crossing of a
  // cut with the row v is at u = -v * cot), and the wedge of each sector between them.
  struct HalfPlane {
    std::vector<double> cot;
    std::vector<int> wedge;
  };
  auto halfPlane = [&](double from, double to, bool ascending) {
    std::vector<double> edges{from};
    for (double a : cuts)
      if (a > from && a < to) edges.push_back(a);
    edges.push_back(to);
    if (!ascending) std::reverse(edges.begin(), edges.end());
    HalfPlane half;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
      if (k > 0) half.cot.push_back(std::cos(edges[k]) / std::sin(edges[k]));
      half.wedge.push_back(wedgeAt((edges[k] + edges[k + 1]) / 2));
    }
    return half;
  };
  // Above the centre a row's angles fall from pi to 0 left to right; below they rise from -pi.
  const HalfPlane upper = halfPlane(0, M_PI, false), lower = halfPlane(-M_PI, 0, true);
  const uint32_t centre = wedges.back().value;  // the centre belongs to every wedge
  auto exact = [&](int x, int y, int64_t u, int64_t v) {
    if (std::abs(u) <= 1 && std::abs(v) <= 1) return c.PutRop(x, y, centre, pmCopy);
    const int k = wedgeAt(std::atan2(-double(v), double(u)));
    if (k >= 0) c.PutRop(x, y, wedges[size_t(k)].value, pmCopy);
  };
  const TRegion ellipse = TRegion::Ellipse(fillBox);
  for (int y = std::max(0, ellipse.Top()); y < std::min(h, ellipse.Bottom()); ++y) {
    const int64_t v = 2 * int64_t{y} + 1 - sy;
    const double up = -double(v);  // the direction's upward part
    const double overUp = v != 0 ? 1 / std::abs(up) : 0;
    const HalfPlane& half = v < 0 ? upper : lower;
    for (const TSpan& s : ellipse.Row(y)) {
      const int xEnd = std::min(w, s.Right);
      int x = std::max(0, s.Left);
      if (v == 0) {  // the row through the centre: the angle jumps from -pi to 0 at the centre
        for (; x < xEnd; ++x) exact(x, y, 2 * int64_t{x} + 1 - sx, v);
        continue;
      }
      size_t next = 0;  // cuts passed so far
      while (x < xEnd) {
        const double u = double(2 * int64_t{x} + 1 - sx);
        const bool last = next == half.cot.size();
        // A cut near the horizontal meets the row far outside any surface; held at 1e8 its hair
        // still ends far outside.
        const double at = last ? HUGE_VAL : std::clamp(up * half.cot[next], -1e8, 1e8);
        // Within about 1e-9 of a radian of the cut: |du| * |v| / (u^2 + v^2).
        const double hair = last ? 0 : 1e-9 * (at * at + up * up) * overUp + 1e-9;
        if (u > at + hair) {
          ++next;
          continue;
        }
        if (u >= at - hair || std::abs(u) <= 1) {
          exact(x, y, int64_t(u), v);
          ++x;
          continue;
        }
        // The run up to the cut's hair (and short of the centre's pixels).
        double limit = std::min(at - hair, double(xEnd) * 2 + 1 - double(sx));
        if (u < -1) limit = std::min(limit, -1.0);
        int runEnd = x + 1;
        const double stop = std::floor((limit + double(sx) - 1) / 2);  // last x whose u is below the limit
        if (stop >= x) runEnd = int(std::min<double>(stop, xEnd - 1)) + 1;
        // u of runEnd - 1 must stay below the limit; step back where the floor landed on it.
        while (runEnd > x + 1 && double(2 * int64_t{runEnd - 1} + 1 - sx) >= limit) --runEnd;
        const int k = half.wedge[next];
        if (k >= 0) c.FillSpanRop(y, x, runEnd, wedges[size_t(k)].value, pmCopy);
        x = runEnd;
      }
    }
  }
}

}  // namespace

void SetLinearGradientWay(TLinearGradientWay way) { linearWay = way; }

void TBitmap32::FillGradient(TBitmap32& target, TColor beginColor, TColor endColor, int centerX, int centerY) {
  const int style = GradientStyle, angle = GradientAngle;
  const int w = Width(), h = Height();
  // A surface with no area has nothing to fill (the rectangle style would divide by a side).
  if (w <= 0 || h <= 0 || target.Empty()) return;
  const bool drawn = (style >= 14 && style <= 40) || style == 1 || style == 8 || (style >= 4 && style <= 6) ||
                     style == 9 || style == 10;
  if (!drawn) return;
  TBitmap32Target device(target);
  TCanvas c(device);
  c.Brush.Style = bsSolid;
  // The component styles resolve system colours; the others take the low three bytes as
  // they stand.
  c.Brush.Color = style >= 14 ? ColorToRGB(beginColor) : beginColor & 0xFFFFFF;
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  if (style >= 14) {
    ComponentStyle(c, style, w, h, beginColor, endColor);
  } else {
    beginColor &= 0xFFFFFF;
    endColor &= 0xFFFFFF;
    if (style == 1 || style == 8)
      LinearStyle(c, style, angle, w, h, centerX, beginColor, endColor);
    else if (style <= 6)
      RingStyle(c, target, style, w, h, centerX, centerY, beginColor, endColor);
    else
      SweepStyle(c, style, angle, w, h, centerX, centerY, beginColor, endColor);
  }
  target.NotifyChange();
}
