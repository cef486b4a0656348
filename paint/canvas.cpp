/*
 * Implements a drawing surface with pen, brush and font over a raster target of some bit depth.
 * Figures are turned into regions, and these, like wide lines, reach the target through
 * FillSpanRop or PutRop, which apply the clip and the pen mode; block transfers and glyphs test
 * the clip themselves and write directly. Colours become palette indices or colour values in
 * DeviceValue before they are stored. The dash position styleStep_ carries from one segment to the
 * next until MoveTo resets it. The private helpers leave it to the public drawing calls to report
 * Changed once the pixels are written.
 */
#include "paint/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "paint/bitmap32.h"
#include "paint/form_bitmap.h"
#include "paint/text_layout.h"
#include "paint/wide_segment.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Dash patterns of the styled one-pixel pens, in pixels: on, off, on, off...
const std::vector<int>& DashPattern(TPenStyle style) {
  // The lists are static because references to them are returned. Solid and unlisted styles give
  // the empty list, which DrawSegment takes as always on.
  static const std::vector<int> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6}, kDashDotDot{9, 3, 3, 3, 3, 3}, kSolid{};
  switch (style) {
    case psDash:
      return kDash;
    case psDot:
      return kDot;
    case psDashDot:
      return kDashDot;
    case psDashDotDot:
      return kDashDotDot;
    default:
      return kSolid;
  }
}

// Tells whether a step falls on a dash; entries with an even index are on. For 18, 6 and step 44
// the remainder is 20, which passes the 18 and lands in the 6, so it is off. The pattern must not
// be empty, since its sum is the divisor, and step must not be negative.
bool PatternOn(const std::vector<int>& pattern, int step) {
  int period = 0;
  for (int v : pattern) period += v;
  step %= period;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (step < pattern[i]) return i % 2 == 0;
    step -= pattern[i];
  }
  return true;
}

TRect Normalised(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Pixels of a figure whose polar angle (from the figure's centre, anticlockwise on screen)
// lies on the anticlockwise sweep from the radial through (x3, y3) to that through (x4, y4).
TRegion SweepPart(const TRegion& figure, const TRect& box, int x3, int y3, int x4, int y4, bool keepCentre) {
  // Working with doubled coordinates keeps the centre whole when the box has an odd side; pixel
  // centres are doubled to match as 2 * x + 1.
  int64_t sx = int64_t{box.Left} + box.Right, sy = int64_t{box.Top} + box.Bottom;  // doubled centre
  // The y difference is negated because screen y grows downwards while the angles run
  // anticlockwise.
  double a3 = std::atan2(-(2.0 * y3 - static_cast<double>(sy)), 2.0 * x3 - static_cast<double>(sx));
  double a4 = std::atan2(-(2.0 * y4 - static_cast<double>(sy)), 2.0 * x4 - static_cast<double>(sx));
  // Adding two full turns before the remainder keeps it from going negative, so the span lies in 0
  // up to one turn. Two radials in the same direction give 0, which stands for the whole figure
  // rather than nothing.
  double span = std::fmod(a4 - a3 + 4 * kPi, 2 * kPi);
  bool full = span == 0;
  TRegion out;
  for (int y = figure.Top(); y < figure.Bottom(); ++y) {
    std::vector<TSpan> spans;
    for (const TSpan& s : figure.Row(y)) {
      for (int x = s.Left; x < s.Right; ++x) {
        int64_t u = 2 * int64_t{x} + 1 - sx, v = 2 * int64_t{y} + 1 - sy;
        // The pixels touching the centre have no dependable angle, so a pie asks for them outright
        // to keep its tip.
        bool in = full || (keepCentre && std::abs(u) <= 1 && std::abs(v) <= 1);
        if (!in) {
          // The pixel's angle is measured from the first radial, so a sweep across the jump of
          // atan2 needs no special case. For a sweep from 0 to 90 degrees, a pixel at -45 becomes
          // 315 and is out.
          double rel = std::fmod(std::atan2(-static_cast<double>(v), static_cast<double>(u)) - a3 + 4 * kPi, 2 * kPi);
          in = rel <= span;
        }
        if (!in) continue;
        // Neighbouring pixels grow the last span, so the spans of a row come out sorted and do not
        // touch.
        if (!spans.empty() && spans.back().Right == x)
          ++spans.back().Right;
        else
          spans.push_back({x, x + 1});
      }
    }
    out.AddRow(y, std::move(spans));
  }
  return out;
}

// The ring a centred pen of width w draws around a figure in box: the figure grown by w / 2
// to the top and left and (w - 1) / 2 to the right and bottom, less the figure shrunk so
// that the ring is w pixels thick.
template <typename Make>
TRegion WideRing(const TRect& box, int w, Make make) {
  // Boxes exclude their right and bottom. With w = 4 the left side covers Left - 2 to Left + 1 and
  // the right side Right - 3 to Right, four pixels each. The second argument of make tells how
  // much the outer box has grown, or the inner figure shrinks, for figures with corner sizes to
  // adjust.
  int out1 = w / 2, out2 = (w - 1) / 2;
  TRect outer{box.Left - out1, box.Top - out1, box.Right + out2, box.Bottom + out2};
  TRect inner{box.Left + out2 + 1, box.Top + out2 + 1, box.Right - 1 - out1, box.Bottom - 1 - out1};
  TRegion ring = make(outer, w - 1);
  // When the pen is so wide that no inside is left, the outer figure stays solid.
  if (!IsRectEmpty(inner)) ring = TRegion::Combine(ring, make(inner, -(w - 1)), TRegionCombine::rcDiff);
  return ring;
}

}  // namespace

// The part of a region near the surface: one pixel of margin keeps outlines computed from it
// right at the surface's edges, and per-pixel work never runs over pixels far outside.
TRegion Near(TRegion region, int width, int height) {
  // A region already within the margin is handed back without being combined.
  TRect bounds = region.Bounds();
  if (bounds.Left >= -1 && bounds.Top >= -1 && bounds.Right <= width + 1 && bounds.Bottom <= height + 1) return region;
  return TRegion::Combine(region, TRegion::FromRect({-1, -1, width + 1, height + 1}), TRegionCombine::rcAnd);
}

// ---- TBitmap32Target ----

int TBitmap32Target::Width() const { return b_.Width(); }
int TBitmap32Target::Height() const { return b_.Height(); }
uint32_t TBitmap32Target::Get(int x, int y) const { return b_.Pixel(x, y); }
void TBitmap32Target::Put(int x, int y, uint32_t value) { b_.SetPixel(x, y, value); }
// Fills x1 up to but not including x2 and checks no bounds; FillSpanRop has cut the span to the
// surface before it calls this.
void TBitmap32Target::FillSpan(int y, int x1, int x2, uint32_t value) {
  TColor32* row = b_.ScanLine(y);
  std::fill(row + x1, row + x2, value);
}
void TBitmap32Target::Changed() { b_.NotifyChange(); }
uint32_t* TBitmap32Target::Row32(int y) { return b_.ScanLine(y); }

// ---- TCanvas ----

TCanvas::TCanvas(TRasterTarget& target) : target_(&target) {}
// target_ reads owned_, not the parameter, which is empty after the move. This needs owned_
// declared before target_, as members are initialised in the order of their declaration.
TCanvas::TCanvas(std::unique_ptr<TRasterTarget> target) : owned_(std::move(target)), target_(owned_.get()) {}
TCanvas::~TCanvas() = default;

// Keeps its own copy, so the caller's region may change or go away afterwards. Null removes the
// clip.
void TCanvas::SetClipRegion(const TRegion* region) {
  if (region)
    clip_ = *region;
  else
    clip_.reset();
}

TRect TCanvas::ClipRect() const {
  TRect bounds{0, 0, Width(), Height()};
  if (!clip_) return bounds;
  TRect r;
  IntersectRect(r, bounds, clip_->Bounds());
  return r;
}

bool TCanvas::Visible(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
  return !clip_ || clip_->Contains(x, y);
}

// The bits a drawn value may occupy: 1 for monochrome, 255 for 8 bits, and the three colour bytes
// from 24 bits up. Lines and fills on a 32-bit surface therefore leave alpha 0.
uint32_t TCanvas::ValueMask() const {
  int bpp = target_->BitsPerPixel();
  return bpp >= 24 ? 0x00FFFFFFu : ((1u << bpp) - 1);
}

// Turns a colour into what the target stores: the nearest palette index when there is a palette,
// otherwise the colour with alpha 0.
uint32_t TCanvas::DeviceValue(TColor color) const {
  TColor32 c = Color32ToWinColor(ColorToRGB(color) & 0xFFFFFF);
  if (const LogPalette* pal = target_->Palette()) return static_cast<uint32_t>(pal->NearestIndex(c));
  return c;
}

// The way back from DeviceValue. Alpha is removed, so results can be compared as plain colours, as
// TransparentCopy does with its key.
TColor32 TCanvas::ColorOfValue(uint32_t value) const {
  if (const LogPalette* pal = target_->Palette()) return pal->Color32(static_cast<int>(value)) & 0x00FFFFFF;
  return value & 0x00FFFFFF;
}

// Points off the surface give 0xFFFFFFFF, the invalid colour of GDI. The clip region does not
// limit reading.
TColor TCanvas::Pixels(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0xFFFFFFFF;
  return Color32ToWinColor(ColorOfValue(target_->Get(x, y)));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  PutRop(x, y, DeviceValue(color), pmCopy);
  Changed();
}

// Copying skips the read of the old pixel that the other modes need. Does not report Changed, so
// callers do it once after their last pixel.
void TCanvas::PutRop(int x, int y, uint32_t value, TPenMode mode) {
  if (!Visible(x, y)) return;
  if (mode == pmCopy) {
    target_->Put(x, y, value & ValueMask());
  } else if (mode != pmNop) {
    target_->Put(x, y, ApplyRop2(mode, value, target_->Get(x, y)) & ValueMask());
  }
}

// Draws x1 up to but not including x2, cut first to the surface and then to each clip span of the
// row. Callers may pass spans that run outside.
void TCanvas::FillSpanRop(int y, int x1, int x2, uint32_t value, TPenMode mode) {
  if (y < 0 || y >= Height()) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, Width());
  if (x1 >= x2 || mode == pmNop) return;
  auto fill = [&](int a, int b) {
    if (mode == pmCopy) {
      target_->FillSpan(y, a, b, value & ValueMask());
    } else {
      for (int x = a; x < b; ++x) target_->Put(x, y, ApplyRop2(mode, value, target_->Get(x, y)) & ValueMask());
    }
  };
  if (!clip_) return fill(x1, x2);
  for (const TSpan& s : clip_->Row(y)) {
    int a = std::max(s.Left, x1), b = std::min(s.Right, x2);
    if (a < b) fill(a, b);
  }
}

// The 8 x 8 tile is anchored to the surface's origin, not to the figure, so neighbouring fills
// join without a seam. The mask with 7 also puts negative coordinates into the tile. In
// Brush.Pattern the highest bit of a byte is the leftmost pixel.
bool TCanvas::BrushBit(int x, int y) const {
  int px = x & 7, py = y & 7;
  bool h = py == 0, v = px == 0, fd = ((px - py) & 7) == 0, bd = ((px + py) & 7) == 7;
  switch (Brush.Style) {
    case bsHorizontal:
      return h;
    case bsVertical:
      return v;
    case bsFDiagonal:
      return fd;
    case bsBDiagonal:
      return bd;
    case bsCross:
      return h || v;
    case bsDiagCross:
      return fd || bd;
    case bsPattern:
      return (Brush.Pattern[py] >> (7 - px)) & 1;
    case bsClear:
      return false;
    default:
      return true;
  }
}

// With useBrush false the value is laid solid whatever the brush style, which pens and text
// backgrounds rely on. Hatch styles write only their lines and leave the gaps alone, while
// bsPattern also paints its gaps in PatternBackground.
void TCanvas::FillRegionWith(const TRegion& region, bool useBrush, uint32_t value, TPenMode mode) {
  // Only the part of the region near the surface is visited (one pixel of margin, as Near
  // keeps), cut span by span rather than by a copy of the region.
  const int w = Width(), top = std::max(region.Top(), -1), bottom = std::min(region.Bottom(), Height() + 1);
  if (!useBrush || Brush.Style == bsSolid) {
    for (int y = top; y < bottom; ++y)
      for (const TSpan& s : region.Row(y)) {
        const int left = std::max(s.Left, -1), right = std::min(s.Right, w + 1);
        if (left < right) FillSpanRop(y, left, right, value, mode);
      }
    return;
  }
  if (Brush.Style == bsClear) return;
  uint32_t background = DeviceValue(Brush.PatternBackground);
  for (int y = top; y < bottom; ++y)
    for (const TSpan& span : region.Row(y))
      for (int x = std::max(span.Left, -1); x < std::min(span.Right, w + 1); ++x) {
        if (BrushBit(x, y))
          PutRop(x, y, value, mode);
        else if (Brush.Style == bsPattern)
          PutRop(x, y, background, mode);
      }
}

// Figure interiors follow the pen's mode, as their outlines do; FillRegion and FillRect copy
// instead.
void TCanvas::FillBrushRegion(const TRegion& region) {
  FillRegionWith(region, true, DeviceValue(Brush.Color), Pen.Mode);
}

void TCanvas::DrawPenRegion(const TRegion& region) {
  if (Pen.Style == psClear) return;
  FillRegionWith(region, false, DeviceValue(Pen.Color), Pen.Mode);
}

void TCanvas::FillRegion(const TRegion& region) {
  if (Brush.Style == bsClear) return;
  FillRegionWith(region, true, DeviceValue(Brush.Color), pmCopy);
  Changed();
}

// The outline is one pixel wide and takes the brush, not the pen.
void TCanvas::FrameRegion(const TRegion& region) {
  FillRegionWith(region.Boundary(), true, DeviceValue(Brush.Color), pmCopy);
  Changed();
}

// ---- lines ----

void TCanvas::PenPixel(int x, int y, bool on) {
  // Gaps of a dashed line get the brush colour on an opaque background and otherwise keep what is
  // there. Both go through the pen's mode.
  if (on)
    PutRop(x, y, DeviceValue(Pen.Color), Pen.Mode);
  else if (OpaqueBackground())
    PutRop(x, y, DeviceValue(Brush.Color), Pen.Mode);
}

TCanvas::TScanBox TCanvas::WideSegmentBox(int x0, int y0, int x1, int y1) const {
  // The segment's box grown by the pen, cut to the surface: pixels beyond it are never drawn,
  // and a wide pen far outside would otherwise cost its whole width squared.
  const int64_t w = Pen.Width;
  // XTo and YTo are inclusive. A segment wholly off the surface gives an end below its start,
  // which the row loops take as nothing to do.
  return {std::max<int64_t>(std::min(x0, x1) - w, 0), std::max<int64_t>(std::min(y0, y1) - w, 0),
          std::min<int64_t>(std::max(x0, x1) + w, int64_t{Width()} - 1),
          std::min<int64_t>(std::max(y0, y1) + w, int64_t{Height()} - 1)};
}

// Counts the pixels of the scan box, as a measure of the work a wide segment costs. From (10, 10)
// to (20, 10) with width 3 it is 17 x 7 = 119 on a surface large enough to hold the box.
int64_t TCanvas::WideSegmentScan(int x0, int y0, int x1, int y1) const {
  const TScanBox box = WideSegmentBox(x0, y0, x1, y1);
  if (box.XTo < box.XFrom || box.YTo < box.YFrom) return 0;
  return (box.XTo - box.XFrom + 1) * (box.YTo - box.YFrom + 1);
}

TRegion TCanvas::WideSegment(int x0, int y0, int x1, int y1) const {
  const TWideSegment pen(x0, y0, x1, y1, Pen.Width);
  TRegion region;
  const TScanBox box = WideSegmentBox(x0, y0, x1, y1);
  for (int64_t y = box.YFrom; y <= box.YTo; ++y) {
    int64_t first, last;
    // RowRun reports its last pixel inclusively, hence the + 1 here and in DrawSegment.
    if (pen.RowRun(y, box.XFrom, box.XTo, first, last))
      region.AddRun(static_cast<int>(y), static_cast<int>(first), static_cast<int>(last + 1));
    else
      region.AddRun(static_cast<int>(y), 0, 0);
  }
  return region;
}

// Draws one straight piece without moving PenPos or reporting Changed. Pens wider than one pixel
// return early: they ignore the dash pattern and includeEnd and leave styleStep_ alone.
void TCanvas::DrawSegment(int x0, int y0, int x1, int y1, bool includeEnd) {
  if (Pen.Style == psClear) return;
  if (Pen.Width > 1) {
    // Row by row straight onto the surface: the same pixels the segment's region holds, each
    // written once, without building the region.
    const TWideSegment pen(x0, y0, x1, y1, Pen.Width);
    const TScanBox box = WideSegmentBox(x0, y0, x1, y1);
    const uint32_t value = DeviceValue(Pen.Color);
    for (int64_t y = box.YFrom; y <= box.YTo; ++y) {
      int64_t first, last;
      if (pen.RowRun(y, box.XFrom, box.XTo, first, last))
        FillSpanRop(static_cast<int>(y), static_cast<int>(first), static_cast<int>(last + 1), value, Pen.Mode);
    }
    return;
  }
  const std::vector<int>& pattern = DashPattern(Pen.Style);
  // Differences are taken in 64 bits because two int coordinates can lie further apart than an int
  // holds.
  int64_t adx = std::abs(int64_t{x1} - x0), ady = std::abs(int64_t{y1} - y0);
  int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int64_t steps = std::max<int64_t>(adx, ady);
  // One step for each pixel along the longer axis. Without the end pixel a segment of no length
  // has a count of 0 and draws nothing.
  int64_t count = includeEnd ? steps + 1 : steps;
  // Only the steps whose major coordinate lies on the surface can show; the dash pattern
  // still advances over the others.
  int64_t first = 0, last = count - 1;
  {
    bool xMajor = adx >= ady;
    int64_t start = xMajor ? x0 : y0, dir = xMajor ? sx : sy, size = xMajor ? Width() : Height();
    // The steps at which the major coordinate enters and leaves the surface. Going right from -5
    // on 100 pixels they are 5 and 104; going left from 120 they are 21 and 120.
    int64_t lo = dir > 0 ? -start : start - (size - 1), hi = dir > 0 ? size - 1 - start : start;
    first = std::max<int64_t>(first, lo);
    last = std::min<int64_t>(last, hi);
  }
  // Nothing shows, but the dashes still move on by the whole segment, so the next one does not
  // restart the pattern. The remainder keeps the cast within an int.
  if (first > last) {
    styleStep_ += static_cast<int>(count % 1000000);
    return;
  }
  styleStep_ += static_cast<int>(first % 1000000);
  for (int64_t i = first; i <= last; ++i) {
    int x, y;
    // The minor axis offset is i * minor / major rounded, halves toward the start point.
    if (adx >= ady) {
      x = static_cast<int>(x0 + sx * i);
      // From (0, 0) to (4, 2) the steps 0 to 4 give y = 0, 0, 1, 1, 2: the exact 0.5 at step 1
      // falls back to 0. Adding adx - 1 instead of adx before dividing is what pulls halves
      // towards the start.
      y = static_cast<int>(y0 + sy * ((2 * i * ady + adx - 1) / (2LL * adx)));
    } else {
      y = static_cast<int>(y0 + sy * i);
      x = static_cast<int>(x0 + sx * ((2 * i * adx + ady - 1) / (2LL * ady)));
    }
    bool on = pattern.empty() || PatternOn(pattern, styleStep_);
    PenPixel(x, y, on);
    ++styleStep_;
  }
  // Accounts for the steps cut off behind the surface's far edge, so that first, the drawn steps
  // and this add up to count.
  styleStep_ += static_cast<int>((count - 1 - last) % 1000000);
}

// Restarts the dash pattern. LineTo does not, so a chain of LineTo calls carries its dashes round
// the corners.
void TCanvas::MoveTo(int x, int y) {
  PenPos = {x, y};
  styleStep_ = 0;
}

// The end pixel is left to the next line. With a one-pixel pen in an inverting mode, a joint drawn
// by both lines would cancel itself out.
void TCanvas::LineTo(int x, int y) {
  DrawSegment(PenPos.X, PenPos.Y, x, y, false);
  PenPos = {x, y};
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  // The caller's pen position is put back at the end, but the dash position is not: MoveTo has
  // reset it and the segments have advanced it.
  TPoint saved = PenPos;
  MoveTo(points[0].X, points[0].Y);
  if (Pen.Width > 1 && Pen.Style != psClear) {
    TRegion all;
    // Wide segments overlap at their joints. They are united first, so each pixel meets the pen's
    // mode just once; drawn one by one, an inverting pen would leave holes there.
    for (size_t i = 1; i < points.size(); ++i)
      all = TRegion::Combine(all, WideSegment(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y),
                             TRegionCombine::rcOr);
    DrawPenRegion(all);
  } else {
    for (size_t i = 1; i < points.size(); ++i)
      DrawSegment(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, false);
  }
  PenPos = saved;
  Changed();
}

// Each curve takes three more points and starts at the end of the one before: 7 points make two
// curves sharing points[3]. Points left over at the end are ignored, and fewer than 4 draw
// nothing.
void TCanvas::PolyBezier(const std::vector<TPoint>& points) {
  if (points.size() < 4) return;
  std::vector<TPoint> flat{points[0]};
  for (size_t i = 0; i + 3 < points.size(); i += 3) {
    const TPoint &p0 = points[i], &p1 = points[i + 1], &p2 = points[i + 2], &p3 = points[i + 3];
    double len = std::hypot(p1.X - p0.X, p1.Y - p0.Y) + std::hypot(p2.X - p1.X, p2.Y - p1.Y) +
                 std::hypot(p3.X - p2.X, p3.Y - p2.Y);
    // The length of the control polygon is at least that of the curve, so it serves as an upper
    // estimate. The limits keep tiny curves from collapsing and huge ones from costing without
    // bound.
    int n = std::clamp(static_cast<int>(len), 2, 4000);  // about one point per pixel of length
    for (int k = 1; k <= n; ++k) {
      double t = static_cast<double>(k) / n, s = 1 - t;
      double x = s * s * s * p0.X + 3 * s * s * t * p1.X + 3 * s * t * t * p2.X + t * t * t * p3.X;
      double y = s * s * s * p0.Y + 3 * s * s * t * p1.Y + 3 * s * t * t * p2.Y + t * t * t * p3.Y;
      TPoint q{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
      // Repeated pixels are skipped to keep segments of no length out of the polyline.
      if (!(q == flat.back())) flat.push_back(q);
    }
    flat.back() = p3;
  }
  Polyline(flat);
}

// ---- figures ----

void TCanvas::ClosedFigure(const TRegion& figure, const TRegion* outline) {
  // The outline is taken out of the fill so that no pixel is written twice; under an inverting
  // mode the brush would otherwise show through the pen. A null outline means there is no pen.
  if (outline) {
    FillBrushRegion(TRegion::Combine(figure, *outline, TRegionCombine::rcDiff));
    DrawPenRegion(*outline);
  } else {
    FillBrushRegion(figure);
  }
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  TRect box = Normalised(x1, y1, x2, y2);
  if (Pen.Style == psClear) {
    // Without a pen the fill stops one pixel short on the right and bottom.
    ClosedFigure(TRegion::FromRect({box.Left, box.Top, box.Right - 1, box.Bottom - 1}), nullptr);
    return;
  }
  TRegion figure = Near(TRegion::FromRect(box), Width(), Height());
  // A dashed thin pen cannot be drawn as a region, because the pattern needs an order of pixels.
  // The sides are walked as one closed path from the top left, each leaving its last pixel to the
  // next, so the corners are drawn once and the dashes run round them. This path moves PenPos to
  // the top left corner.
  if (Pen.Width <= 1 && Pen.Style != psSolid) {
    FillBrushRegion(TRegion::FromRect({box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1}));
    // The last column and row inside the box, since its right and bottom are exclusive.
    int r = box.Right - 1, b = box.Bottom - 1;
    MoveTo(box.Left, box.Top);
    DrawSegment(box.Left, box.Top, r, box.Top, false);
    DrawSegment(r, box.Top, r, b, false);
    DrawSegment(r, b, box.Left, b, false);
    DrawSegment(box.Left, b, box.Left, box.Top, false);
    Changed();
    return;
  }
  // Near's margin matters here: a figure cut exactly at the surface's edge would gain a false
  // outline along the cut.
  TRegion outline = Pen.Width <= 1 ? figure.Boundary()
                                   : WideRing(box, Pen.Width, [](const TRect& r, int) { return TRegion::FromRect(r); });
  ClosedFigure(figure, &outline);
}

// Takes its corners in either order and copies, whatever the pen mode.
void TCanvas::FillRect(const TRect& r) {
  if (Brush.Style == bsClear) return;
  FillRegionWith(TRegion::FromRect(Normalised(r.Left, r.Top, r.Right, r.Bottom)), true, DeviceValue(Brush.Color),
                 pmCopy);
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  if (Brush.Style == bsClear) return;
  TRegion ring = TRegion::FromRect(Normalised(r.Left, r.Top, r.Right, r.Bottom)).Boundary();
  FillRegionWith(ring, true, DeviceValue(Brush.Color), pmCopy);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cw, int ch) {
  TRect box = Normalised(x1, y1, x2, y2);
  if (Pen.Style == psClear) {
    ClosedFigure(TRegion::RoundRect({box.Left, box.Top, box.Right - 1, box.Bottom - 1}, cw, ch), nullptr);
    return;
  }
  TRegion figure = Near(TRegion::RoundRect(box, cw, ch), Width(), Height());
  // The corner sizes grow and shrink with the pen, keeping the curves of the ring's two edges in
  // step. A pen of width 5 passes cw + 4 outside and cw - 4 inside.
  TRegion outline = Pen.Width <= 1 ? figure.Boundary() : WideRing(box, Pen.Width, [&](const TRect& r, int grow) {
    return TRegion::RoundRect(r, cw + grow, ch + grow);
  });
  ClosedFigure(figure, &outline);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  TRect box = Normalised(x1, y1, x2, y2);
  if (Pen.Style == psClear) {
    ClosedFigure(TRegion::Ellipse({box.Left, box.Top, box.Right - 1, box.Bottom - 1}), nullptr);
    return;
  }
  TRegion figure = Near(TRegion::Ellipse(box), Width(), Height());
  TRegion outline = Pen.Width <= 1 ? figure.Boundary()
                                   : WideRing(box, Pen.Width, [](const TRect& r, int) { return TRegion::Ellipse(r); });
  ClosedFigure(figure, &outline);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (Pen.Style == psClear) return;
  TRect box = Normalised(x1, y1, x2, y2);
  // The whole elliptic ring is made first and SweepPart then picks the arc from it. The second
  // Near limits that step, which computes an angle for every pixel it visits.
  TRegion ring = Pen.Width <= 1 ? Near(TRegion::Ellipse(box), Width(), Height()).Boundary()
                                : WideRing(box, Pen.Width, [](const TRect& r, int) { return TRegion::Ellipse(r); });
  DrawPenRegion(SweepPart(Near(ring, Width(), Height()), box, x3, y3, x4, y4, false));
  Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  TRect box = Normalised(x1, y1, x2, y2);
  // Without a pen the box gives up its last column and row, as in Rectangle.
  TRect fillBox = Pen.Style == psClear ? TRect{box.Left, box.Top, box.Right - 1, box.Bottom - 1} : box;
  TRegion sector = SweepPart(Near(TRegion::Ellipse(fillBox), Width(), Height()), fillBox, x3, y3, x4, y4, true);
  if (Pen.Style == psClear) return ClosedFigure(sector, nullptr);
  // The sector's own boundary supplies both the straight sides and the curve. A wide pen adds its
  // part of the elliptic ring, and uniting the two keeps shared pixels from being drawn twice.
  TRegion outline = sector.Boundary();
  if (Pen.Width > 1) {
    TRegion ring = WideRing(box, Pen.Width, [](const TRect& r, int) { return TRegion::Ellipse(r); });
    outline = TRegion::Combine(SweepPart(Near(ring, Width(), Height()), box, x3, y3, x4, y4, false), outline,
                               TRegionCombine::rcOr);
  }
  ClosedFigure(sector, &outline);
}

void TCanvas::Polygon(const std::vector<TPoint>& points, TFillMode mode) { PolyPolygon({points}, mode); }

void TCanvas::PolyPolygon(const std::vector<std::vector<TPoint>>& polygons, TFillMode mode) {
  // All polygons form one region, so mode decides how overlapping ones fill. The outlines are then
  // drawn over the fill one polygon at a time.
  FillBrushRegion(TRegion::PolyPolygon(polygons, mode));
  if (Pen.Style != psClear) {
    for (const auto& poly : polygons) {
      if (poly.size() < 2) continue;
      std::vector<TPoint> closed = poly;
      // Polyline leaves out its last pixel, and closing the path on its first point makes that
      // pixel one already drawn.
      closed.push_back(poly.front());
      Polyline(closed);
    }
  }
  Changed();
}

// ---- block transfers ----

uint32_t TCanvas::SourceValue(const TCanvas& src, int sx, int sy) const {
  // Converts one source pixel into a value for this target. Equal depths above 8 bits pass through
  // whole, including alpha; at 8 bits or less the value is an index and may pass only when both
  // palettes are equal. Surfaces of equal depth up to 8 bits must therefore have palettes, since
  // both are dereferenced.
  uint32_t sv = src.target_->Get(sx, sy);
  int sb = src.target_->BitsPerPixel(), db = target_->BitsPerPixel();
  if (sb == db) {
    if (sb > 8) return sv;
    if (*src.target_->Palette() == *target_->Palette()) return sv;
  }
  // Monochrome sources take the text colour for 0 bits and the background for 1 bits;
  // monochrome targets get 1 where the source shows its background colour.
  if (sb == 1 && db != 1) return sv ? DeviceValue(Brush.Color) : DeviceValue(Font.Color);
  TColor32 c = src.ColorOfValue(sv);
  // The comparison is with the source canvas's brush colour, not this one's.
  if (db == 1) return c == (Color32ToWinColor(ColorToRGB(src.Brush.Color) & 0xFFFFFF)) ? 1 : 0;
  if (const LogPalette* pal = target_->Palette()) return static_cast<uint32_t>(pal->NearestIndex(c));
  if (db == 32 && sb == 32) return sv;
  return c;
}

void TCanvas::BitBlt(int dx, int dy, int w, int h, const TCanvas& src, int sx, int sy, TCopyMode rop) {
  StretchBlt(dx, dy, w, h, src, sx, sy, w, h, rop);
}

void TCanvas::StretchBlt(int dx, int dy, int dw, int dh, const TCanvas& src, int sx, int sy, int sw, int sh,
                         TCopyMode rop) {
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  // This value has no positive counterpart in an int, so the negations below would overflow.
  if (dw == INT32_MIN || dh == INT32_MIN || sw == INT32_MIN || sh == INT32_MIN) return;
  // A mirrored side: negative sizes on one side flip the picture.
  bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  // A negative size moves the corner back and turns positive: dx = 10 with dw = -10 becomes 0 with
  // 10. The flips must be worked out before this, while the signs are still there.
  if (dw < 0) dx += dw, dw = -dw;
  if (dh < 0) dy += dh, dh = -dh;
  if (sw < 0) sx += sw, sw = -sw;
  if (sh < 0) sy += sh, sh = -sh;
  int x0 = std::max(dx, 0), y0 = std::max(dy, 0);
  int x1 = static_cast<int>(std::min<int64_t>(int64_t{dx} + dw, Width()));
  int y1 = static_cast<int>(std::min<int64_t>(int64_t{dy} + dh, Height()));
  if (x0 >= x1 || y0 >= y1) return;
  // The third byte of a ternary raster code is a truth table indexed by pattern, source and target
  // bits. Comparing entries that differ only in one input shows whether that input matters: 0xCC
  // depends on the source and not the pattern, 0xF0 the other way round.
  bool usesSource = (((rop >> 2) ^ rop) & 0x330000) != 0;
  bool usesPattern = (((rop >> 4) ^ rop) & 0x0F0000) != 0;
  // On 32 bits the alpha byte takes part in the transfer, unlike in PutRop and FillSpanRop.
  uint32_t mask = target_->BitsPerPixel() == 32 ? 0xFFFFFFFFu : ValueMask();
  uint32_t brushValue = DeviceValue(Brush.Color);
  uint32_t patternBackground = DeviceValue(Brush.PatternBackground);
  std::vector<int> mapX(x1 - x0);
  for (int x = x0; x < x1; ++x) {
    int64_t i = int64_t{x} - dx;
    if (flipX) i = dw - 1 - i;
    // Samples at the middle of each target pixel. Stretching 2 source columns over 4 gives 0, 0,
    // 1, 1; shrinking 4 to 2 takes columns 1 and 3. The clamp keeps far-off columns within an int,
    // where the bounds test still rejects them.
    mapX[x - x0] = static_cast<int>(std::clamp<int64_t>(sx + (2 * i + 1) * sw / (2LL * dw), INT32_MIN, INT32_MAX));
  }
  std::vector<int> mapY(y1 - y0);
  for (int y = y0; y < y1; ++y) {
    int64_t j = int64_t{y} - dy;
    if (flipY) j = dh - 1 - j;
    mapY[y - y0] = static_cast<int>(std::clamp<int64_t>(sy + (2 * j + 1) * sh / (2LL * dh), INT32_MIN, INT32_MAX));
  }
  int srcW = src.Width(), srcH = src.Height();
  // The common case, a plain copy onto a 32-bit surface, goes row by row: a target row is
  // built once for each source row it samples (one source read for each source column) and
  // copied to every target row sampling the same source row.
  if (rop == cmSrcCopy && target_->BitsPerPixel() == 32 && target_->Row32(0)) {
    // The columns that fall inside the source: one run, since the mapping is monotonic.
    int inFrom = x1, inTo = x0;
    for (int x = x0; x < x1; ++x)
      if (mapX[x - x0] >= 0 && mapX[x - x0] < srcW) inFrom = std::min(inFrom, x), inTo = std::max(inTo, x + 1);
    if (inFrom >= inTo) return;
    const bool source32 = src.target_->Row32(0) != nullptr;
    // A transfer within one surface reads the pixels as they were before it.
    std::vector<uint32_t> before;
    // Equal addresses of the first row identify the same surface. The whole source is saved,
    // because target rows written early may be sampled again later.
    if (source32 && src.target_->Row32(0) == target_->Row32(0)) {
      before.resize(size_t(srcW) * srcH);
      for (int y = 0; y < srcH; ++y) std::copy_n(src.target_->Row32(y), srcW, before.data() + size_t(y) * srcW);
    }
    std::vector<uint32_t> row(size_t(inTo - inFrom));
    int builtFor = -1;
    for (int y = y0; y < y1; ++y) {
      const int py = mapY[y - y0];
      // Target rows mapped outside the source keep their pixels.
      if (py < 0 || py >= srcH) continue;
      // py is not negative here, so the starting -1 forces the first row to be built. When
      // enlarging, repeated rows reuse the one already made.
      if (py != builtFor) {
        const uint32_t* s = !before.empty() ? before.data() + size_t(py) * srcW
                            : source32      ? src.target_->Row32(py)
                                            : nullptr;
        int lastX = -1;
        uint32_t lastValue = 0;
        for (int x = inFrom; x < inTo; ++x) {
          const int px = mapX[x - x0];
          // The same idea across the row: a repeated source column reuses its value. Sources
          // without direct 32-bit rows are converted by SourceValue.
          if (px != lastX) lastValue = s ? s[px] : SourceValue(src, px, py), lastX = px;
          row[size_t(x - inFrom)] = lastValue;
        }
        builtFor = py;
      }
      uint32_t* d = target_->Row32(y);
      auto copy = [&](int a, int b) {
        // A clip span may reach past the columns that have a source pixel, and row holds only
        // those from inFrom to inTo.
        a = std::max(a, inFrom), b = std::min(b, inTo);
        if (a < b) std::copy(row.data() + (a - inFrom), row.data() + (b - inFrom), d + a);
      };
      if (!clip_) {
        copy(x0, x1);
      } else {
        for (const TSpan& span : clip_->Row(y)) copy(span.Left, span.Right);
      }
    }
    Changed();
    return;
  }
  // Source values are read before anything is written, so a transfer within one surface
  // sees the pixels as they were; pixels mapped outside the source are left alone.
  size_t cols = static_cast<size_t>(x1 - x0);
  std::vector<uint32_t> source;
  std::vector<uint8_t> inside;
  if (usesSource) {
    source.resize(cols * (y1 - y0));
    inside.resize(cols * (y1 - y0));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        int px = mapX[x - x0], py = mapY[y - y0];
        size_t k = (y - y0) * cols + (x - x0);
        // Remembered for each pixel, so the write loop can leave unmapped ones alone without
        // mapping them again.
        inside[k] = px >= 0 && py >= 0 && px < srcW && py < srcH;
        if (inside[k]) source[k] = SourceValue(src, px, py);
      }
  }
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (clip_ && !clip_->Contains(x, y)) continue;
      uint32_t s = 0;
      if (usesSource) {
        size_t k = (y - y0) * cols + (x - x0);
        if (!inside[k]) continue;
        s = source[k];
      }
      uint32_t p = 0;
      if (usesPattern) {
        // In the gaps of a hatch the target's own pixel stands in for the pattern, so a plain
        // pattern copy leaves them unchanged. Only bsPattern has a second colour for them.
        if (BrushBit(x, y))
          p = brushValue;
        else
          p = Brush.Style == bsPattern ? patternBackground : target_->Get(x, y);
      }
      uint32_t d = target_->Get(x, y);
      target_->Put(x, y, ApplyRop3(rop, p, s, d) & mask);
    }
  }
  Changed();
}

// Copies with stretching but leaves out the pixels of the key colour. Rectangles that are empty or
// reversed draw nothing, so there is no mirroring. Reading and writing alternate pixel by pixel,
// so the two areas must not overlap on one surface.
void TCanvas::TransparentCopy(const TRect& dst, const TCanvas& src, const TRect& srcRect, TColor keyColor) {
  const int64_t dw = int64_t{dst.Right} - dst.Left, dh = int64_t{dst.Bottom} - dst.Top;
  const int64_t sw = int64_t{srcRect.Right} - srcRect.Left, sh = int64_t{srcRect.Bottom} - srcRect.Top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  TColor32 key = Color32ToWinColor(ColorToRGB(keyColor) & 0xFFFFFF);
  for (int y = std::max(dst.Top, 0); y < std::min(dst.Bottom, Height()); ++y) {
    // Uses the same middle-of-pixel mapping as StretchBlt, so both pick the same source pixels for
    // the same rectangles.
    int syy = static_cast<int>(srcRect.Top + (2 * (int64_t{y} - dst.Top) + 1) * sh / (2 * dh));
    if (syy < 0 || syy >= src.Height()) continue;
    for (int x = std::max(dst.Left, 0); x < std::min(dst.Right, Width()); ++x) {
      int sxx = static_cast<int>(srcRect.Left + (2 * (int64_t{x} - dst.Left) + 1) * sw / (2 * dw));
      if (sxx < 0 || sxx >= src.Width() || !Visible(x, y)) continue;
      uint32_t sv = src.target_->Get(sxx, syy);
      // Compared as a colour before conversion to the target's format. Alpha plays no part, and on
      // a source with a palette every index holding the key colour is skipped.
      if (src.ColorOfValue(sv) == key) continue;
      target_->Put(x, y, SourceValue(src, sxx, syy) & (target_->BitsPerPixel() == 32 ? 0xFFFFFFFFu : ValueMask()));
    }
  }
  Changed();
}

void TCanvas::Draw(int x, int y, TBitmap32& picture) {
  BitBlt(x, y, picture.Width(), picture.Height(), picture.Canvas(), 0, 0, CopyMode);
}

void TCanvas::Draw(int x, int y, TBitmap& picture) {
  BitBlt(x, y, picture.Width(), picture.Height(), picture.Canvas(), 0, 0, CopyMode);
}

// CopyMode of this canvas, not the picture's, chooses the raster operation, as in Draw.
void TCanvas::StretchDraw(const TRect& r, TBitmap32& picture) {
  StretchBlt(r.Left, r.Top, r.Width(), r.Height(), picture.Canvas(), 0, 0, picture.Width(), picture.Height(), CopyMode);
}

void TCanvas::StretchDraw(const TRect& r, TBitmap& picture) {
  StretchBlt(r.Left, r.Top, r.Width(), r.Height(), picture.Canvas(), 0, 0, picture.Width(), picture.Height(), CopyMode);
}

// ---- text ----

TSize TCanvas::TextExtent(const std::string& text) const {
  // Without a rasterizer text measures as zero in both directions, so layout can still run and
  // draws nothing.
  TTextRasterizer* r = TextRasterizer();
  return r ? r->Measure(Font, text) : TSize{};
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  TTextRasterizer* r = TextRasterizer();
  if (!r) return;
  TSize extent = r->Measure(Font, text);
  // The background must go down before the glyphs, because their soft edges are mixed with what is
  // already on the surface.
  if (OpaqueBackground())
    FillRegionWith(TRegion::FromRect({x, y, x + extent.cx, y + extent.cy}), false, DeviceValue(Brush.Color), pmCopy);
  TGlyphMask mask = r->Render(Font, text);
  TColor32 ink = Color32ToWinColor(ColorToRGB(Font.Color) & 0xFFFFFF);
  uint32_t inkValue = DeviceValue(Font.Color);
  for (int my = 0; my < mask.Height; ++my)
    for (int mx = 0; mx < mask.Width; ++mx) {
      uint8_t c = mask.At(mx, my);
      int px = x + mask.Left + mx, py = y + mask.Top + my;
      if (c == 0 || !Visible(px, py)) continue;
      // A mix of two colours need not exist in a palette, so indexed surfaces get whole pixels
      // from half coverage up, as hard-edged fonts do.
      if (Font.HardEdged() || target_->Indexed()) {
        if (c >= 128) target_->Put(px, py, inkValue);
        continue;
      }
      TColor32 under = ColorOfValue(target_->Get(px, py));
      TColor32 mixed = 0;
      for (int sh = 0; sh < 24; sh += 8) {
        uint32_t a = (ink >> sh) & 0xFF, b = (under >> sh) & 0xFF;
        // Weighted by coverage and rounded to nearest: ink 255 over 0 with coverage 128 gives 128.
        // The result has alpha 0.
        mixed |= ((a * c + b * (255 - c) + 127) / 255) << sh;
      }
      target_->Put(px, py, mixed);
    }
  // Moves the pen to the right end of the text, so that output can continue there. Only the
  // horizontal position advances.
  PenPos = {x + extent.cx, y};
  Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  // Clip and brush style are changed only for the duration of the call, and both must be put back
  // before it returns. The new clip is cut with the caller's, so text cannot escape an outer clip.
  std::optional<TRegion> saved = clip_;
  TRegion box = TRegion::FromRect(r);
  clip_ = saved ? TRegion::Combine(*saved, box, TRegionCombine::rcAnd) : box;
  if (OpaqueBackground()) FillRegionWith(box, false, DeviceValue(Brush.Color), pmCopy);
  TBrushStyle style = Brush.Style;
  Brush.Style = bsClear;
  TextOut(x, y, text);
  Brush.Style = style;
  clip_ = saved;
  Changed();
}

// Lays the text out into lines, then either measures or draws them, and returns their total
// height. With tfCalcRect only r changes, shrinking or growing to the widest line and the height
// of all lines.
int TCanvas::DrawText(TRect& r, const std::string& text, uint32_t format) {
  TTextLayoutOptions options;
  options.Prefixes = !(format & tfNoPrefix);
  options.ExpandTabs = format & tfExpandTabs;
  // At least one pixel for a character, so tabs keep a width even when nothing can be measured.
  options.TabWidth = 8 * std::max(1, TextWidth("x"));
  options.SingleLine = format & tfSingleLine;
  options.WordBreak = format & tfWordBreak;
  options.BreakWords = format & tfEditControl;
  options.Width = r.Width();
  const std::vector<TTextLine> lines = LayoutText(text, options, [this](const std::string& s) { return TextWidth(s); });
  // One height measured from a fixed sample serves all lines, so spacing does not depend on the
  // letters in them.
  const int lineHeight = TextHeight("Wg");
  const int total = lineHeight * static_cast<int>(lines.size());
  if (format & tfCalcRect) {
    int widest = 0;
    for (const TTextLine& line : lines) widest = std::max(widest, line.Width);
    r.Right = r.Left + widest;
    r.Bottom = r.Top + total;
    return total;
  }
  int y = r.Top;
  // Vertical placement applies to single-line text only. A 16-pixel line in a 40-pixel box starts
  // 12 below the top; when both flags are set, tfBottom is tested last and wins.
  if (format & tfSingleLine) {
    if (format & tfVCenter) y = r.Top + (r.Height() - total) / 2;
    if (format & tfBottom) y = r.Bottom - total;
  }
  std::optional<TRegion> saved = clip_;
  if (!(format & tfNoClip)) {
    TRegion box = TRegion::FromRect(r);
    clip_ = saved ? TRegion::Combine(*saved, box, TRegionCombine::rcAnd) : box;
  }
  TTextRasterizer* rasterizer = TextRasterizer();
  // The mark under a prefixed letter sits one row below the ascent.
  const int markY = rasterizer ? rasterizer->Ascent(Font) + 1 : lineHeight;
  for (const TTextLine& line : lines) {
    int x = r.Left;
    if (format & tfCenter) x = r.Left + (r.Width() - line.Width) / 2;
    // Tested after tfCenter, so it wins when both are given. A line wider than r starts left of it
    // and is cut by the clip unless tfNoClip is set.
    if (format & tfRight) x = r.Right - line.Width;
    for (const TTextRun& run : line.Runs)
      if (!run.Text.empty()) TextOut(x + run.X, y, run.Text);
    // Drawn after the runs, so an opaque text background cannot cover the mark.
    if (line.MarkWidth > 0)
      FillRegionWith(TRegion::FromRect({x + line.MarkX, y + markY, x + line.MarkX + line.MarkWidth, y + markY + 1}),
                     false, DeviceValue(Font.Color), pmCopy);
    y += lineHeight;
  }
  clip_ = saved;
  Changed();
  return total;
}
