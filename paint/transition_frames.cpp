/*
 * Draws one frame of a transition from an old image to a new picture, chosen by a style number and
 * a progress in percent. RenderFrame first puts the snapshot back on the screen bitmap, since the
 * drawing lays the new picture over the old image, and runs the caller's handlers around the
 * drawing. TransitionKind picks the route: stretched rectangle copies planned by RectanglePlan, a
 * copy through a region built by TransitionRegion, a fade or rotation worked out pixel by pixel,
 * or the caller's own handler. TransitionMetrics supplies the sizes that the rectangle and region
 * routes share.
 */
#include "paint/transition_frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "paint/region.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Entry i belongs to style i + 1, so the order must follow the style numbers used in the switches
// below.
constexpr std::array<const char*, kTransitionListCount> kCaptions = {
    "Tilt",        "Tilt",         "Slide",        "Slide",       "Reveal Wipe",   "Reveal Wipe", "Motion",
    "Motion",      "Motion",       "Tilt",         "Reveal Wipe", "Reveal Wipe",   "Motion",      "Curl",
    "Curl",        "Assemble",     "Assemble",     "Tilt",        "Tilt",          "Slide",       "Slide",
    "Reveal Wipe", "Reveal Wipe",  "Motion",       "Motion",      "Motion",        "Tilt",        "Reveal Wipe",
    "Reveal Wipe", "Motion",       "Curl",         "Curl",        "Assemble",      "Assemble",    "Grow",
    "Grow",        "Grow",         "Grow",         "Slide",       "Slide",         "Slide",       "Slide",
    "Reveal Wipe", "Reveal Wipe",  "Reveal Wipe",  "Reveal Wipe", "Motion",        "Motion",      "Motion",
    "Motion",      "Zoom In",      "Zoom Out",     "Reveal Wipe", "Reveal Wipe",   "Cross Wipe",  "Cross Motion",
    "Slide",       "Bullet",       "Bullet",       "Blinds",      "Blinds",        "Blinds",      "Blinds",
    "Blinds",      "Dissolve",     "Dissolve",     "Dissolve",    "Dissolve",      "Bullet",      "Bullet",
    "Blinds",      "Blinds",       "Blinds",       "Blinds",      "Blinds",        "Dissolve",    "Dissolve",
    "Dissolve",    "Dissolve",     "Bullet",       "Bullet",      "Bullet",        "Bullet",      "Bullet",
    "Bullet",      "Blinds",       "Blinds",       "Blinds",      "Blinds",        "Blinds",      "Blinds",
    "Blinds",      "Blinds",       "Blinds",       "Blinds",      "Blinds",        "Blinds",      "Blinds",
    "Blinds",      "Dissolve",     "Dissolve",     "Dissolve",    "Dissolve",      "Dissolve",    "Dissolve",
    "Dissolve",    "Dissolve",     "Dissolve",     "Dissolve",    "Reveal Wipe",   "Reveal Wipe", "Reveal Wipe",
    "Reveal Wipe", "Scissor Wipe", "Scissor Wipe", "PinWheel",    "Triangle Wipe", "Fade",        "Rotate",
    "Rotate",      "Rotate",       "Rotate"};

// Indexed by the zero-based list item, in the same order as the captions.
constexpr std::array<unsigned char, kTransitionListCount> kIcons = {
    5,  6,  5,  6,  6,  5,  5,  6,  11, 7,  7,  11, 11, 6,  5,  6,  5,  8,  9,  8,  9,  9,  8,  8,  9,
    12, 10, 10, 12, 12, 9,  8,  8,  9,  13, 16, 15, 14, 13, 16, 15, 14, 15, 14, 13, 16, 13, 16, 15, 14,
    4,  3,  3,  4,  2,  2,  17, 6,  5,  5,  6,  18, 18, 11, 5,  6,  7,  11, 9,  8,  8,  9,  19, 19, 12,
    8,  9,  10, 12, 15, 16, 14, 13, 3,  4,  13, 16, 14, 15, 20, 21, 21, 20, 5,  6,  8,  9,  4,  21, 13,
    16, 14, 15, 5,  6,  8,  9,  1,  4,  15, 16, 14, 13, 11, 12, 17, 15, 4,  16, 15, 13, 14};

// One rectangle copy of the picture onto the screen; a mirrored one turns its destination
// inside out along the style's axis.
struct TCopy {
  // D lies on the screen and R in the picture. Where their sizes differ the copy stretches, and D
  // may reach past the screen, which is how pictures slide in.
  TRect D;
  TRect R;
  bool Mirror = false;
};

// RenderFrame draws Extras in order, even at progress 0, and then copies R to D for progress 1 to
// 99. At 100 it copies the whole picture instead of R to D.
struct TRectPlan {
  std::vector<TCopy> Extras;  // drawn first, at every progress
  TRect D, R;                 // the final copy, made at completion
};

TRect Transposed(const TRect& r) { return {r.Top, r.Left, r.Bottom, r.Right}; }

// Styles 1..17 in the horizontal frame: W along the movement, H across it, E the extent.
TRectPlan HorizontalPlan(int style, int W, int H, int E) {
  const TRect whole{0, 0, W, H};
  TRectPlan p;
  p.D = p.R = whole;
  // Source and destination are the same, so the picture is uncovered where it stands instead of
  // being moved or stretched.
  auto inPlace = [](TRect r) { return TCopy{r, r, false}; };
  switch (style) {
    case 1:
      // Styles 1 and 2 keep the whole picture as the source and squeeze it into a strip that grows
      // from the right or the left edge.
      p.D = {W - E, 0, W, H};
      break;
    case 2:
      p.D = {0, 0, E, H};
      break;
    case 3:
      // Styles 3 and 4 keep D as wide as the picture, so it slides in unscaled. With W = 100 and E
      // = 25, D runs from 75 to 175 and the part beyond 100 is clipped by the copy.
      p.D = {W - E, 0, 2 * W - E, H};
      break;
    case 4:
      p.D = {E - W, 0, E, H};
      break;
    case 5:
      p.D = p.R = {0, 0, E, H};
      break;
    case 6:
      p.D = p.R = {W - E, 0, W, H};
      break;
    case 7:
      // Styles 7 to 9 stretch a part E wide over 2 * W - E, so the picture starts magnified and
      // settles to its natural size. With W = 100, E = 25 spreads 25 columns over 175, and E = 100
      // is one to one.
      p.D = {0, 0, 2 * W - E, H}, p.R = {0, 0, E, H};
      break;
    case 8:
      p.D = {E - W, 0, W, H}, p.R = {W - E, 0, W, H};
      break;
    case 9:
      p.D = {E - W, 0, 2 * W - E, H}, p.R = {(W - E) / 2, 0, (W + E) / 2, H};
      break;
    case 10:
      p.D = {(W - E) / 2, 0, (W + E) / 2, H};
      break;
    case 11:
      p.D = p.R = {(W - E) / 2, 0, (W + E) / 2, H};
      break;
    case 12:
      // The extra pixel on both halves makes them overlap at the end even when E is odd. For W = E
      // = 101 the left part ends at 51 and the right one begins at 50.
      p.Extras.push_back(inPlace({0, 0, E / 2 + 1, H}));
      p.D = p.R = {W - E / 2 - 1, 0, W, H};
      break;
    case 13:
      p.Extras.push_back({{0, 0, E / 2 + 1, H}, {0, 0, W / 2 + 1, H}, false});
      p.D = {W - E / 2 - 1, 0, W, H}, p.R = {W / 2, 0, W, H};
      break;
    case 14:
    case 15: {
      // The fold narrows to nothing at both ends of the run.
      int f = E < W / 5 ? E / 2 : (E + W / 5 > W ? (W - E) / 2 : W / 10);
      // For W = 100 the fold f is 5 at E = 10, 10 at E = 50 and 5 again at E = 90. It covers the
      // strip just ahead of the front and shows, mirrored, the strip of the picture beyond it; the
      // limits on f keep that source strip inside the picture.
      if (style == 14) {
        p.Extras.push_back({{E, 0, E + f, H}, {E + f, 0, E + 2 * f, H}, true});
        p.D = p.R = {0, 0, E, H};
      } else {
        p.Extras.push_back({{W - E - f, 0, W - E, H}, {W - E - 2 * f, 0, W - E - f, H}, true});
        p.D = p.R = {W - E, 0, W, H};
      }
      break;
    }
    case 16:
      // The uncovered part stays in place, and a source strip W / 20 wide is smeared over the
      // rest. With W = 200 and E = 50, columns 50 to 60 fill 50 to 200. Near the end the strip
      // reaches past the picture, and TransitionStretchCopy leaves those pixels as they were.
      p.Extras.push_back(inPlace({0, 0, E, H}));
      p.D = {E, 0, W, H}, p.R = {E, 0, E + W / 20, H};
      break;
    case 17:
      p.Extras.push_back(inPlace({W - E, 0, W, H}));
      p.D = {0, 0, W - E, H}, p.R = {W - E - W / 20, 0, W - E, H};
      break;
  }
  return p;
}

// Plans styles 35 to 57, which move along both axes at once. The groups repeat the ideas of the
// one-axis plan: 35 to 38 squeeze the whole picture into a growing corner, 39 to 42 slide it in
// diagonally, 43 to 46 uncover it from a corner, and 47 to 51 shrink a magnified part to natural
// size.
TRectPlan CornerPlan(int style, int w, int h, int ex, int ey) {
  const TRect whole{0, 0, w, h};
  TRectPlan p;
  p.D = p.R = whole;
  auto inPlace = [](TRect r) { return TCopy{r, r, false}; };
  const TRect centre{(w - ex) / 2, (h - ey) / 2, (w + ex) / 2, (h + ey) / 2};
  switch (style) {
    case 35:
      p.D = {w - ex, h - ey, w, h};
      break;
    case 36:
      p.D = {w - ex, 0, w, ey};
      break;
    case 37:
      p.D = {0, 0, ex, ey};
      break;
    case 38:
      p.D = {0, h - ey, ex, h};
      break;
    case 39:
      p.D = {w - ex, h - ey, 2 * w - ex, 2 * h - ey};
      break;
    case 40:
      p.D = {w - ex, ey - h, 2 * w - ex, ey};
      break;
    case 41:
      p.D = {ex - w, ey - h, ex, ey};
      break;
    case 42:
      p.D = {ex - w, h - ey, ex, 2 * h - ey};
      break;
    case 43:
      p.D = p.R = {0, 0, ex, ey};
      break;
    case 44:
      p.D = p.R = {0, h - ey, ex, h};
      break;
    case 45:
      p.D = p.R = {w - ex, h - ey, w, h};
      break;
    case 46:
      p.D = p.R = {w - ex, 0, w, ey};
      break;
    case 47:
      p.D = {0, 0, 2 * w - ex, 2 * h - ey}, p.R = {0, 0, ex, ey};
      break;
    case 48:
      p.D = {0, ey - h, 2 * w - ex, h}, p.R = {0, h - ey, ex, h};
      break;
    case 49:
      p.D = {ex - w, ey - h, w, h}, p.R = {w - ex, h - ey, w, h};
      break;
    case 50:
      p.D = {ex - w, 0, w, 2 * h - ey}, p.R = {w - ex, 0, w, ey};
      break;
    case 51:
      p.D = {ex - w, ey - h, 2 * w - ex, 2 * h - ey}, p.R = centre;
      break;
    case 52:
      p.D = centre;
      break;
    case 53:
      p.D = p.R = centre;
      break;
    case 54:
      // Four strips close in from the edges. They overlap at the corners, which does no harm
      // because they copy the picture in place.
      p.Extras = {inPlace({0, 0, w, ey / 2}), inPlace({0, h - ey / 2, w, h}), inPlace({0, 0, ex / 2, h})};
      p.D = p.R = {w - ex / 2, 0, w, h};
      break;
    case 55:
      p.Extras = {inPlace({0, 0, ex / 2 + 1, ey / 2 + 1}), inPlace({0, h - ey / 2 - 1, ex / 2 + 1, h}),
                  inPlace({w - ex / 2 - 1, h - ey / 2 - 1, w, h})};
      p.D = p.R = {w - ex / 2 - 1, 0, w, ey / 2 + 1};
      break;
    case 56:
      // The quarters of the picture are squeezed into rectangles that grow from the four corners
      // towards the middle.
      p.Extras = {{{0, 0, ex / 2 + 1, ey / 2 + 1}, {0, 0, w / 2 + 1, h / 2 + 1}, false},
                  {{0, h - ey / 2, ex / 2 + 1, h}, {0, h / 2 + 1, w / 2 + 1, h}, false},
                  {{w - ex / 2, h - ey / 2, w, h}, {w / 2 + 1, h / 2 + 1, w, h}, false}};
      p.D = {w - ex / 2, 0, w, ey / 2 + 1}, p.R = {w / 2 + 1, 0, w, h / 2 + 1};
      break;
    case 57:
      // The quarters slide in at their natural size from different sides: top left from the left,
      // top right from above, bottom right from the right and bottom left from below. At ex = w
      // the first one runs from 0 to w / 2 + 1, its resting place.
      p.Extras = {{{(ex - w) / 2, 0, ex / 2 + 1, h / 2 + 1}, {0, 0, w / 2 + 1, h / 2 + 1}, false},
                  {{w / 2 - 1, (ey - h) / 2, w, ey / 2 + 1}, {w / 2 - 1, 0, w, h / 2 + 1}, false},
                  {{w - ex / 2, h / 2 - 1, (w - ex) / 2 + w, h}, {w / 2 + 1, h / 2 - 1, w, h}, false}};
      p.D = {0, h - ey / 2, w / 2 + 1, (h - ey) / 2 + h}, p.R = {0, h / 2 + 1, w / 2 + 1, h};
      break;
  }
  return p;
}

TRectPlan RectanglePlan(int style, const TTransitionMetrics& m) {
  if (style <= 17) return HorizontalPlan(style, m.W, m.H, m.Ex);
  if (style <= 34) {
    // The same movements along the other axis: plan in the exchanged frame, then swap back;
    // a mirrored copy then mirrors top to bottom.
    TRectPlan p = HorizontalPlan(style - 17, m.H, m.W, m.Ey);
    for (TCopy& c : p.Extras) c.D = Transposed(c.D), c.R = Transposed(c.R);
    p.D = Transposed(p.D), p.R = Transposed(p.R);
    return p;
  }
  return CornerPlan(style, m.W, m.H, m.Ex, m.Ey);
}

// Rectangles that do not meet give a result with its edges the wrong way round, not an empty
// rectangle at zero.
TRect Intersect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

// Rectangles gathered row by row and turned into one region at the end: the band patterns
// unite dozens of rectangles, and merging spans per row keeps that linear.
class TRectUnion {
 public:
  TRectUnion(int w, int h) : w_(w), rows_(std::max(h, 0)) {}
  // Clips to the picture, so the pattern code may pass bands that start before it or run past it.
  // An inverted height adds nothing because the loop does not run.
  void Add(int left, int top, int right, int bottom) {
    left = std::max(left, 0), right = std::min(right, w_);
    top = std::max(top, 0), bottom = std::min(bottom, static_cast<int>(rows_.size()));
    if (left >= right) return;
    for (int y = top; y < bottom; ++y) rows_[y].push_back({left, right});
  }
  // The rows are moved out, so an instance can be built once and must not be added to afterwards.
  TRegion Build() {
    TRegion r;
    for (int y = 0; y < static_cast<int>(rows_.size()); ++y)
      if (!rows_[y].empty()) r.AddRow(y, std::move(rows_[y]));
    return r;
  }

 private:
  int w_;
  std::vector<std::vector<TSpan>> rows_;
};

// Interlaced bands 5 pixels deep every 10. Along: the side the bands grow on (w for row bands);
// across: the side they repeat on. add(a0, a1, c0, c1) takes the band's extent along [a0, a1)
// and across [c0, c1).
template <typename Add>
void Bands(int kind, int extent, int snap, int along, int across, Add add) {
  // For kinds other than 3 the extent runs to twice the length: the first set of bands fills in
  // the first half and the set between them in the second. Kind 1 grows from the far end in both
  // halves and kind 2 from the near end, while 4 goes near then far and 5 far then near. With
  // along = 100 and extent = 150, kind 2 has full first bands and the others filled from 0 to 50.
  if (kind == 0) return;
  for (int i = 0; i < across + 5; i += 10) {
    int a = extent;
    if (a <= along) {
      // A front within snap of the end jumps to it, so no sliver is left for the next frame: with
      // along = 100 and snap = 4, a front at 97 becomes 100.
      if (a + snap > along) a = along;
      if (kind == 1 || kind == 5) add(along - a, along, i, i + 5);
      if (kind == 2 || kind == 4) add(0, a, i, i + 5);
      // Kind 3 grows both sets together from opposite ends, so its extent runs to the length once
      // and callers pass it undoubled.
      if (kind == 3) {
        add(along - a, along, i, i + 5);
        add(0, a, i + 5, i + 10);
      }
    } else {
      add(0, along, i, i + 5);
      if (kind == 1 || kind == 4) add(2 * along - a, along, i + 5, i + 10);
      if (kind == 2 || kind == 5) add(0, a - along, i + 5, i + 10);
      if (kind == 3) add(0, along, i + 5, i + 10);
    }
  }
}

void RowBands(TRectUnion& u, int kind, int extent, int snap, int w, int h) {
  Bands(kind, extent, snap, w, h, [&](int a0, int a1, int c0, int c1) { u.Add(a0, c0, a1, c1); });
}
void ColumnBands(TRectUnion& u, int kind, int extent, int snap, int w, int h) {
  Bands(kind, extent, snap, h, w, [&](int a0, int a1, int c0, int c1) { u.Add(c0, a0, c1, a1); });
}

// Bands every 5 pixels whose front is jittered afresh at every use, so the edge frays.
template <typename Add>
void Ragged(int kind, int e, int along, int across, RandomGenerator& random, Add add) {
  // The jitter stops once the front has reached the end, so the full extent has a straight edge.
  const int jitter = e < along ? along / 7 : 0;
  auto r = [&] {
    // The draws sit in separate statements because C++ does not fix the order in which the
    // operands of a subtraction are evaluated, and swapping them would flip the sign of the
    // offset.
    int a = random.Next(jitter);
    int b = random.Next(jitter);
    return a - b;
  };
  // The bands are deepened by the remainder of the side and so overlap: a side of 103 gives a
  // depth of 8 at a spacing of 5. Where two bands overlap, the one that reaches further decides
  // the edge.
  const int depth = 5 + across % 5;
  for (int c = 0; c < across; c += 5) {
    // Kind 1 grows from the far end, 2 from the near end, 3 from the middle outwards and 4 from
    // both ends inwards. In kinds 3 and 4 the two fronts draw their own jitter.
    switch (kind) {
      case 1:
        add(along - e + r(), along, c, c + depth);
        break;
      case 2:
        add(0, e + r(), c, c + depth);
        break;
      case 3:
        add((along - e + r()) / 2, along / 2, c, c + depth);
        add(along / 2, (along + e + r()) / 2, c, c + depth);
        break;
      case 4:
        add(along - (e + r()) / 2, along, c, c + depth);
        add(0, (e + r()) / 2, c, c + depth);
        break;
    }
  }
}

void RaggedRows(TRectUnion& u, int kind, const TTransitionMetrics& m, RandomGenerator& random) {
  Ragged(kind, m.Ex, m.W, m.H, random, [&](int a0, int a1, int c0, int c1) { u.Add(a0, c0, a1, c1); });
}
void RaggedColumns(TRectUnion& u, int kind, const TTransitionMetrics& m, RandomGenerator& random) {
  Ragged(kind, m.Ey, m.H, m.W, random, [&](int a0, int a1, int c0, int c1) { u.Add(c0, a0, c1, a1); });
}

// A straight front from one side with blocks scattered ahead of it, thinning with distance.
template <typename Add>
void ScatteredEdge(bool fromFar, int e, int along, int across, RandomGenerator& random, Add add) {
  // With along = 800 the zone is 80 pixels, a block is 4, n is 20, the threshold is 15 and lines
  // are 2 apart, so neighbouring blocks overlap. When the front arrives the zone drops to 0, n
  // with it, and no blocks are scattered.
  const int zone = e < along ? along / 10 : 0;
  const int block = std::max(zone / 20, 2);
  const int n = zone / block;
  const int threshold = (3 * zone / block) / 4;
  const int stride = std::max(block / 2, 1);
  for (int c = 0; c < across; c += stride) {
    if (fromFar)
      add(along - e, along, c, c + block);
    else
      add(0, e, c, c + block);
    for (int i = n; i >= 1; --i) {
      int draw = random.Next(i);
      // Up to the threshold a block stays on a draw of 0 or 1, beyond it on 0 alone. The bound of
      // the draw is the distance i itself, so hits grow rarer further out.
      if (i <= threshold ? draw > 1 : draw != 0) continue;
      if (fromFar)
        add(along - e - i * block, along - e - i * block + block, c, c + block);
      else
        add(e + (i - 1) * block, e + i * block, c, c + block);
    }
  }
}

// Turns a point about (cx, cy). With y pointing down, a positive angle turns clockwise on the
// screen. The offset is rounded before the centre is added back.
TPoint Turned(int x, int y, double a, int cx, int cy) {
  double dx = x - cx, dy = y - cy;
  return {cx + static_cast<int>(Round(std::cos(a) * dx - std::sin(a) * dy)),
          cy + static_cast<int>(Round(std::sin(a) * dx + std::cos(a) * dy))};
}

TRegion Union(const TRegion& a, const TRegion& b) { return TRegion::Combine(a, b, TRegionCombine::rcOr); }

TRegion Triangle(TPoint a, TPoint b, TPoint c) { return TRegion::Polygon({a, b, c}, TFillMode::fmWinding); }

// Region coordinates serve for both bitmaps, so the picture appears in place without scaling.
// Spans may reach outside either bitmap, as several shapes in TransitionRegion do; they are
// clipped here.
void CopyThroughRegion(TBitmap32& screen, const TBitmap32& picture, const TRegion& region) {
  const int w = std::min(screen.Width(), picture.Width());
  const int top = std::max(region.Top(), 0);
  const int bottom = std::min({region.Bottom(), screen.Height(), picture.Height()});
  for (int y = top; y < bottom; ++y) {
    const TColor32* src = picture.ScanLine(y);
    TColor32* dst = screen.ScanLine(y);
    for (const TSpan& s : region.Row(y)) {
      int l = std::max(s.Left, 0), r = std::min(s.Right, w);
      if (l < r) std::copy(src + l, src + r, dst + l);
    }
  }
}

// Reads the old image from the screen itself, so it must be restored before each frame or the fade
// would compound. At p = 30 a byte of 255 in both images gives 178 + 76 = 254; a sum cannot pass
// 255, so no channel spills into the next. The top byte of the screen is kept.
void Fade(TBitmap32& screen, const TBitmap32& picture, int p) {
  // Both weighted terms are truncated apart, so two tables give each byte exactly.
  std::array<uint8_t, 256> oldPart, newPart;
  for (int v = 0; v < 256; ++v) {
    oldPart[v] = static_cast<uint8_t>(v * (100 - p) / 100);
    newPart[v] = static_cast<uint8_t>(v * p / 100);
  }
  const int w = std::min(screen.Width(), picture.Width());
  const int h = std::min(screen.Height(), picture.Height());
  for (int y = 0; y < h; ++y) {
    TColor32* s = screen.ScanLine(y);
    const TColor32* t = picture.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t a = s[x], b = t[x];
      s[x] = (a & 0xFF000000u) | uint32_t(oldPart[(a >> 16) & 0xFF] + newPart[(b >> 16) & 0xFF]) << 16 |
             uint32_t(oldPart[(a >> 8) & 0xFF] + newPart[(b >> 8) & 0xFF]) << 8 |
             uint32_t(oldPart[a & 0xFF] + newPart[b & 0xFF]);
    }
  }
}

// Works backwards from each target pixel to the picture, so the turned image has no holes. The
// angle falls from a quarter turn at p = 0 to none at p = 100, and pixels that land outside the
// picture keep the old image.
void Rotate(TBitmap32& screen, const TBitmap32& picture, int p, int cx, int cy) {
  const int w = picture.Width(), h = picture.Height();
  const double t = (100 - p) * std::numbers::pi / 200;
  const double c = std::cos(t), s = std::sin(t);
  for (int y = 0; y < h; ++y) {
    TColor32* dst = screen.ScanLine(y);
    const double dy = y - cy;
    for (int x = 0; x < w; ++x) {
      const double dx = x - cx;
      // nearbyint rounds half to even in the default rounding mode, as Round does, and is
      // much cheaper per pixel.
      const double fx = std::nearbyint(dx * c - dy * s), fy = std::nearbyint(dx * s + dy * c);
      // Written as a negated test so that NaN is skipped too, before the casts to integer, which
      // are undefined for values out of range.
      if (!(std::abs(fx) < 1e9 && std::abs(fy) < 1e9)) continue;
      const int64_t sx = cx + static_cast<int64_t>(fx);
      const int64_t sy = cy + static_cast<int64_t>(fy);
      if (sx >= 0 && sy >= 0 && sx < w && sy < h) dst[x] = picture.Pixel(static_cast<int>(sx), static_cast<int>(sy));
    }
  }
}

}  // namespace

// Styles count from 1 here, while TransitionIconNumber takes an item counted from 0; style 0 has
// no caption.
const char* TransitionCaption(int style) {
  return style >= 1 && style <= kTransitionListCount ? kCaptions[style - 1] : "";
}

int TransitionIconNumber(int item) { return item >= 0 && item < kTransitionListCount ? kIcons[item] : 0; }

TTransitionKind TransitionKind(int style) {
  if (style == 0) return TTransitionKind::Custom;
  if (style >= 1 && style <= 57) return TTransitionKind::Rectangles;
  if (style >= 118 && style <= 122) return TTransitionKind::Direct;
  if (style >= 133 && style <= kTransitionStyleMax) return TTransitionKind::Nothing;
  // What remains is 58 to 117 and 123 to 132, provided the style was clamped to the valid range
  // first, as RenderFrame does.
  return TTransitionKind::Region;
}

// The longer side follows the progress and the shorter one is derived from it, so both fronts keep
// the picture's proportions: 200 by 100 at 50 percent gives Ex = 100 and Ey = 50. S scales the
// step against the longer side, 450 pixels at step 10 giving 50.
TTransitionMetrics TransitionMetrics(int w, int h, int progress, int step) {
  TTransitionMetrics m;
  m.W = w, m.H = h;
  if (w <= 0 || h <= 0) return m;
  if (w >= h) {
    m.Ex = MulDiv(w, progress, 100);
    m.Ey = MulDiv(m.Ex, h, w);
  } else {
    m.Ey = MulDiv(h, progress, 100);
    m.Ex = MulDiv(m.Ey, w, h);
  }
  m.S = MulDiv(std::max(w, h), step, 90);
  return m;
}

// Either rectangle may be inside out: the picture is mirrored on an axis when just one of the two
// is reversed there, and two reversals cancel out. Source positions outside the picture leave the
// screen pixel alone instead of repeating the edge.
void TransitionStretchCopy(TBitmap32& screen, const TRect& d, const TBitmap32& picture, const TRect& r) {
  int64_t dx = d.Left, dy = d.Top, dw = int64_t{d.Right} - d.Left, dh = int64_t{d.Bottom} - d.Top;
  int64_t sx = r.Left, sy = r.Top, sw = int64_t{r.Right} - r.Left, sh = int64_t{r.Bottom} - r.Top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  const bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  // The test for flipping has to come first, because these lines discard the sign. A destination
  // from 10 to 0 becomes one starting at 0 and 10 wide.
  if (dw < 0) dx += dw, dw = -dw;
  if (dh < 0) dy += dh, dh = -dh;
  if (sw < 0) sx += sw, sw = -sw;
  if (sh < 0) sy += sh, sh = -sh;
  const int64_t x0 = std::max<int64_t>(dx, 0), x1 = std::min<int64_t>(dx + dw, screen.Width());
  const int64_t y0 = std::max<int64_t>(dy, 0), y1 = std::min<int64_t>(dy + dh, screen.Height());
  if (x0 >= x1 || y0 >= y1) return;
  // The source pixel under each destination pixel's centre.
  std::vector<int64_t> mapX(x1 - x0);
  for (int64_t x = x0; x < x1; ++x) {
    // When flipped, the first column of a destination 10 wide counts as the tenth, so it reads the
    // right end of the source.
    int64_t i = flipX ? dw - 1 - (x - dx) : x - dx;
    mapX[x - x0] = sx + (2 * i + 1) * sw / (2 * dw);
  }
  for (int64_t y = y0; y < y1; ++y) {
    int64_t j = flipY ? dh - 1 - (y - dy) : y - dy;
    int64_t py = sy + (2 * j + 1) * sh / (2 * dh);
    if (py < 0 || py >= picture.Height()) continue;
    const TColor32* src = picture.ScanLine(static_cast<int>(py));
    TColor32* dst = screen.ScanLine(static_cast<int>(y));
    for (int64_t x = x0; x < x1; ++x) {
      int64_t px = mapX[x - x0];
      if (px >= 0 && px < picture.Width()) dst[x] = src[px];
    }
  }
}

// Returns the part of the new picture that shows at this progress. Band, ragged and scattered
// styles collect rectangles in u; the others build their shape directly and leave u empty. Shapes
// may lie partly outside the picture, since the copy clips them.
TRegion TransitionRegion(int style, const TTransitionMetrics& m, int progress, RandomGenerator& random) {
  const int w = m.W, h = m.H, ex = m.Ex, ey = m.Ey, S = m.S;
  TRectUnion u(w, h);
  auto rows = [&](int kind, int extent, int snap) { RowBands(u, kind, extent, snap, w, h); };
  auto cols = [&](int kind, int extent, int snap) { ColumnBands(u, kind, extent, snap, w, h); };
  static constexpr int kRowKinds[] = {1, 2, 4, 5};
  static constexpr std::array<std::array<int, 2>, 8> kBandPairs = {
      {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 4}, {4, 5}, {5, 4}, {5, 5}}};
  static constexpr std::array<std::array<int, 2>, 4> kHalfPairs = {{{1, 3}, {2, 3}, {3, 1}, {3, 2}}};
  static constexpr std::array<std::array<int, 2>, 10> kRaggedPairs = {
      {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 4}}};
  switch (style) {
    case 58:
      // The left end lies so far outside the picture that its round corners stay out of sight, and
      // the visible front is the rounded right end.
      return TRegion::RoundRect({-2 * w, -5, 2 * ex, h + 5}, 2 * w, 2 * w);
    case 59:
      return TRegion::RoundRect({w - 2 * ex, -5, 3 * w, h + 5}, 2 * w, 2 * w);
    case 60:
    case 61:
    case 62:
    case 63:
      // The extent is doubled because these kinds run through two halves, one for each set of
      // bands.
      rows(kRowKinds[style - 60], 2 * ex, S);
      return u.Build();
    case 64:
      rows(3, ex, 0);
      return u.Build();
    case 65:
    case 66:
    case 67:
    case 68:
      RaggedRows(u, style - 64, m, random);
      return u.Build();
    case 69:
      return TRegion::RoundRect({-5, -2 * h, w + 5, 2 * ey}, 2 * h, 2 * h);
    case 70:
      return TRegion::RoundRect({-5, h - 2 * ey, w + 5, 3 * h}, 2 * h, 2 * h);
    case 71:
    case 72:
    case 73:
    case 74:
      cols(kRowKinds[style - 71], 2 * ey, S);
      return u.Build();
    case 75:
      cols(3, ey, 0);
      return u.Build();
    case 76:
    case 77:
    case 78:
    case 79:
      RaggedColumns(u, style - 75, m, random);
      return u.Build();
    case 80:
      return TRegion::RoundRect({-2 * w, -2 * h, 2 * ex, 2 * ey}, 2 * w, 2 * h);
    case 81:
      return TRegion::RoundRect({w - 2 * ex, -2 * h, 3 * w, 2 * ey}, 2 * w, 2 * h);
    case 82:
      return TRegion::RoundRect({-2 * w, h - 2 * ey, 2 * ex, 3 * h}, 2 * w, 2 * h);
    // Deliberately a circular corner: on a wide picture this front differs from 80..82.
    case 83:
      return TRegion::RoundRect({w - 2 * ex, h - 2 * ey, 3 * w, 3 * h}, 2 * h, 2 * h);
    case 84:
      // The corner ellipse is nine tenths of the width, so the shape is almost an ellipse. At ex =
      // w / 2 the box spans the picture exactly, and it goes on growing so that the rounded
      // corners leave the view.
      return TRegion::RoundRect({w / 2 - ex, h / 2 - ey, w / 2 + ex, h / 2 + ey}, 9 * ex / 5, 9 * ey / 5);
    case 85:
      // Removes a shrinking rounded box from the whole picture, so the new image closes in from
      // the edges. Early on the box is larger than the picture, and the exclusive or then also
      // yields area outside it, which the copy clips away.
      return TRegion::Combine(TRegion::FromRect({0, 0, w, h}),
                              TRegion::RoundRect({ex - w / 2, ey - h / 2, 3 * w / 2 - ex, 3 * h / 2 - ey},
                                                 (w - ex) * 9 / 5, (h - ey) * 9 / 5),
                              TRegionCombine::rcXor);
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
    case 92:
    case 93: {
      // Row and column bands go into the same union, so a pixel shows as soon as one of the two
      // patterns covers it.
      const auto& k = kBandPairs[style - 86];
      rows(k[0], 2 * ex, S);
      cols(k[1], 2 * ey, S);
      return u.Build();
    }
    case 94:
    case 95:
    case 96:
    case 97: {
      // The extents are not doubled here, so the member of kind 1 or 2 lays just its first set of
      // bands, while its partner of kind 3 fills both sets.
      const auto& k = kHalfPairs[style - 94];
      rows(k[0], ex, S);
      cols(k[1], ey, S);
      return u.Build();
    }
    case 98:
      rows(3, ex, 0);
      cols(3, ey, 0);
      return u.Build();
    case 99:
      // Keeps what two band patterns running from opposite ends have in common, so a pixel waits
      // until both have reached it. Neither of these styles draws random numbers.
      return TRegion::Combine(TransitionRegion(86, m, progress, random), TransitionRegion(89, m, progress, random),
                              TRegionCombine::rcAnd);
    case 100:
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
    case 109: {
      const auto& k = kRaggedPairs[style - 100];
      RaggedRows(u, k[0], m, random);
      RaggedColumns(u, k[1], m, random);
      return u.Build();
    }
    case 110:
      // The legs are doubled so that the slanted edge passes through the opposite corner at full
      // progress; legs of w and h would cover half of the picture.
      return Triangle({0, 0}, {2 * ex, 0}, {0, 2 * ey});
    case 111:
      return Triangle({w, 0}, {w - 2 * ex, 0}, {w, 2 * ey});
    case 112:
      return Triangle({0, h}, {2 * ex, h}, {0, h - 2 * ey});
    case 113:
      return Triangle({w, h}, {w - 2 * ex, h}, {w, h - 2 * ey});
    case 114:
      // Two triangles grow from opposite sides and meet along the diagonal when ex reaches w.
      return Union(Triangle({0, h}, {0, 0}, {ex, h}), Triangle({w, h}, {w, 0}, {w - ex, 0}));
    case 115:
      return Union(Triangle({w, 0}, {0, 0}, {w, ey}), Triangle({w, h}, {0, h}, {0, h - ey}));
    case 116: {
      // Four triangles share the centre as a corner, and their bases grow clockwise along the four
      // sides.
      const TPoint c{w / 2, h / 2};
      TRegion r = Triangle(c, {0, h}, {0, h - ey});
      r = Union(r, Triangle({0, 0}, {ex, 0}, c));
      r = Union(r, Triangle({w - ex, h}, c, {w, h}));
      return Union(r, Triangle(c, {w, 0}, {w, ey}));
    }
    case 117: {
      TRegion r;
      // The legs reach two cells at full progress, enough to cover the cell they start in. With w
      // = 500 a cell is 50 wide and the leg grows to 100.
      const int side = ex / 5;
      const int down = MulDiv(side, h, w);
      for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
          const TPoint o{w * j / 10, h * i / 10};
          r = Union(r, Triangle(o, {o.X + side, o.Y}, {o.X, o.Y + down}));
        }
      return r;
    }
    case 123:
    case 124:
      ScatteredEdge(style == 123, ex, w, h, random, [&](int a0, int a1, int c0, int c1) { u.Add(a0, c0, a1, c1); });
      return u.Build();
    case 125:
    case 126:
      ScatteredEdge(style == 125, ey, h, w, random, [&](int a0, int a1, int c0, int c1) { u.Add(c0, a0, c1, a1); });
      return u.Build();
    case 127: {
      // The same cells come up at every frame, so the uncovered set only grows.
      random.SetSeed(static_cast<uint32_t>(w) * static_cast<uint32_t>(h));
      // One number is drawn per cell whether or not it is uncovered, which keeps the sequence in
      // step between frames, provided the step and size stay the same. The squares are 2 * c wide
      // at a spacing of c and so overlap. Reseeding also changes the caller's generator.
      const int c = std::max(S > 1 ? S / 2 : S, 1);
      for (int x = 0; x < w; x += c)
        for (int y = 0; y < h; y += c)
          if (random.Next(100) < progress) u.Add(x - c, y - c, x + c, y + c);
      return u.Build();
    }
    case 128: {
      // Lays boxes on a grid and lets them grow until they touch. With w = 900 and S = 100 there
      // are 50 columns 18 wide, and at ex = 900 hx is 9, so a box is 18 wide too. The lower limit
      // of 1 on s keeps the divisions valid.
      const int s = std::max(S, 1);
      const int hx = ex / s, hy = ey / s;
      const int c = s > 1 ? s / 2 : s;
      const int cw = w / c, ch = h / c;
      for (int n = c; n >= 0; --n)
        for (int k = c; k >= 0; --k) u.Add(k * cw - hx, n * ch - hy, k * cw + hx, n * ch + hy);
      return u.Build();
    }
    case 129:
    case 130: {
      const int cx = w / 2, cy = h / 2;
      // Progress 100 is one full turn, so the shape ends upright after growing and spinning.
      const double a = progress * std::numbers::pi / 50;
      std::vector<TPoint> pts;
      // The star has its points at twice the extent and its notches at half of it along both axes;
      // style 130 is a plain rectangle of ex by ey.
      if (style == 129)
        pts = {{cx - 2 * ex, cy}, {cx - ex / 2, cy - ey / 2}, {cx, cy - 2 * ey}, {cx + ex / 2, cy - ey / 2},
               {cx + 2 * ex, cy}, {cx + ex / 2, cy + ey / 2}, {cx, cy + 2 * ey}, {cx - ex / 2, cy + ey / 2}};
      else
        pts = {{cx - ex / 2, cy - ey / 2},
               {cx + ex / 2, cy - ey / 2},
               {cx + ex / 2, cy + ey / 2},
               {cx - ex / 2, cy + ey / 2}};
      for (TPoint& p : pts) p = Turned(p.X, p.Y, a, cx, cy);
      return TRegion::Polygon(pts, TFillMode::fmWinding);
    }
    case 131:
    case 132: {
      const int cx = w / 2, cy = h / 2;
      // The distance from the centre to a corner, rounded up, so that the pie slice reaches beyond
      // the edges of the picture.
      const double radius = std::ceil(std::sqrt(double(cx) * cx + double(cy) * cy));
      // One arc point per percent, 3.6 degrees apart; the substitute of 100 avoids dividing by
      // zero below.
      const int n = progress <= 0 ? 100 : progress;
      // Starts straight up. Style 131 then sweeps clockwise and 132 anticlockwise, as y points
      // down.
      const double start = -std::numbers::pi / 2;
      const double sweep = progress * std::numbers::pi / 50;
      const double end = style == 131 ? start + sweep : start - sweep;
      std::vector<TPoint> pts{{cx, cy}};
      for (int k = 0; k <= n; ++k) {
        const double a = start + k * (end - start) / n;
        pts.push_back(
            {cx + static_cast<int>(Round(std::cos(a) * radius)), cy + static_cast<int>(Round(std::sin(a) * radius))});
      }
      return TRegion::Polygon(pts, TFillMode::fmWinding);
    }
  }
  return TRegion();  // 133..140: nothing of the new picture until the last frame
}

// Returns -1, or 0 or 100 when a custom style has no handler and the run should end. The order is
// fixed: old image, BeforeNewFrame, drawing, Invalidate, AfterNewFrame.
int RenderFrame(TTransitionFrame& f) {
  TBitmap32& screen = *f.Screen;
  TBitmap32& picture = *f.Picture;
  const int p = std::clamp(f.Progress, 0, 100);
  const int style = std::clamp(f.Style, 0, kTransitionStyleMax);
  int progressOverride = -1;

  // 1, 2: the old image, then the caller may draw on either bitmap.
  if (f.Snapshot && f.Snapshot != &screen) {
    const int w = std::min(screen.Width(), f.Snapshot->Width());
    const int h = std::min(screen.Height(), f.Snapshot->Height());
    for (int y = 0; y < h; ++y) std::copy_n(f.Snapshot->ScanLine(y), w, screen.ScanLine(y));
  }
  if (f.BeforeNewFrame) f.BeforeNewFrame(picture, screen);

  // Read after BeforeNewFrame, so changes the handler makes to the picture are taken into account.
  const int w = picture.Width(), h = picture.Height();
  const TRect whole{0, 0, w, h};
  auto invalidate = [&](const TRect& r) {
    if (f.Invalidate) f.Invalidate(r);
  };
  // With nothing to draw the closing handler still runs, but no area is invalidated.
  if (w <= 0 || h <= 0 || screen.Empty()) {
    if (f.AfterNewFrame) f.AfterNewFrame(picture, screen);
    return progressOverride;
  }
  const TTransitionMetrics m = TransitionMetrics(w, h, p, f.Step);
  const TTransitionKind kind = TransitionKind(style);
  TRect finalD = whole;

  switch (kind) {
    case TTransitionKind::Custom:
      if (f.CustomDraw) {
        // The handler's frame stands as drawn.
        f.CustomDraw(picture, screen);
      } else if (f.Reverse) {
        // Nothing to play backwards: end the run on the old image.
        progressOverride = 0;
      } else {
        TransitionStretchCopy(screen, whole, picture, whole);
        progressOverride = 100;
      }
      break;
    case TTransitionKind::Rectangles: {
      const TRectPlan plan = RectanglePlan(style, m);
      for (const TCopy& c : plan.Extras) {
        TRect d = c.D;
        TRect r = c.R;
        if (c.Mirror) {
          // Exchanging the edges makes the copy mirror the fold, one pixel wider at both ends: a
          // fold from 50 to 60 becomes 61 to 49 and covers columns 49 to 60. Styles up to 17
          // mirror sideways, the others top to bottom.
          r = Intersect(r, whole);
          d = style <= 17 ? TRect{d.Right + 1, d.Top, d.Left - 1, d.Bottom}
                          : TRect{d.Left, d.Bottom + 1, d.Right, d.Top - 1};
        }
        TransitionStretchCopy(screen, d, picture, r);
        invalidate(d);
      }
      finalD = plan.D;
      // The last frame copies the whole picture, so rounding in the plans leaves no trace. At 0
      // the main copy is left out.
      if (p == 100)
        TransitionStretchCopy(screen, whole, picture, whole);
      else if (p != 0)
        TransitionStretchCopy(screen, plan.D, picture, plan.R);
      break;
    }
    case TTransitionKind::Region:
    case TTransitionKind::Nothing:
      if (p == 100) {
        TransitionStretchCopy(screen, whole, picture, whole);
      } else if (p != 0) {
        // Without a generator from the caller a fresh one with a fixed seed is used for each
        // frame, so the random pattern starts from the same sequence.
        RandomGenerator spare(0);
        RandomGenerator& random = f.Random ? *f.Random : spare;
        CopyThroughRegion(screen, picture, TransitionRegion(style, m, p, random));
      }
      break;
    case TTransitionKind::Direct:
      if (p == 100)
        TransitionStretchCopy(screen, whole, picture, whole);
      else if (style == 118)
        Fade(screen, picture, p);
      else {
        // Styles 119 to 122 turn about a point just outside the top left, bottom left, top right
        // and bottom right corner, in that order.
        static constexpr int kPivots[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        const int* pv = kPivots[style - 119];
        Rotate(screen, picture, p, pv[0] < 0 ? -1 : w, pv[1] < 0 ? -1 : h);
      }
      break;
  }
  invalidate(finalD);
  if (f.AfterNewFrame) f.AfterNewFrame(picture, screen);
  return progressOverride;
}
