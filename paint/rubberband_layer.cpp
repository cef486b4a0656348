/*
 * Keeps one outline in two coordinate systems: Points are read as image pixels, while Location is
 * in zoomed pixels with the scroll not yet taken off. ViewPoint and ViewRect turn both into view
 * positions, which PaintGDI draws and HandleAt tests. MouseDown keeps the handle found by HandleAt
 * in DragState, MouseMove passes each step to DragPoints or DragFrameAndRotation, and MouseUp ends
 * the drag and may add or remove a polygon point. Painting also changes state, since an ellipse
 * gets its 360 points there.
 */
#include "paint/rubberband_layer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "paint/canvas.h"
#include "paint/layer_geometry.h"

TRubberbandLayer::TRubberbandLayer(TLayerCollection* collection) : TPositionedLayer(collection) {
  FramePattern = std::make_unique<TBitmap32>();
  DrawFramePatternInto(*FramePattern);
  SetLayerOptions(LOB_MOUSE_EVENTS | LOB_GDI_OVERLAY);
}

TRubberbandLayer::~TRubberbandLayer() = default;

// Multiplies by the zoom and takes off the scroll, which is counted in zoomed pixels: at zoom 2
// with ScrollX 10, X 20 becomes 2 * (20 - 5) = 30. Zoom 0 returns the point unchanged, which
// avoids the division.
TPoint TRubberbandLayer::ViewPoint(TPoint p) const {
  const double z = Zoom;
  if (z == 0) return p;
  return {TruncI(z * (p.X - ScrollX / z)), TruncI(z * (p.Y - ScrollY / z))};
}

// Location already includes the zoom, so only the scroll comes off here; scaling again would part
// the frame from the points drawn through ViewPoint.
TRect TRubberbandLayer::ViewRect() const {
  TRect r = RoundLocation(Location());
  OffsetRect(r, -ScrollX, -ScrollY);
  return r;
}

// Goes through HandleAt, so for kinds 4 and 6 even a plain hit test can change HitPoint.
bool TRubberbandLayer::HitTest(int x, int y) { return HandleAt(x, y) != 0; }

void TRubberbandLayer::SetEditing(bool value) {
  if (value == Editing) return;
  Editing = value;
  Changed();
}

void TRubberbandLayer::SetDrawColor(TColor color) {
  if (color == DrawColor) return;
  DrawColor = color;
  TLayerCollection* owner = LayerCollection();
  if (owner) owner->BeginUpdate();
  Changed();
  if (owner) owner->EndUpdate();
}

// Reverses the view mapping: takes the frame in view pixels, adds the scroll and divides by the
// zoom, one point per degree. The walk starts at 90 degrees, the bottom of the ellipse as y grows
// downwards: a 100 x 100 frame at 0,0 with zoom 2 and no scroll gives (25, 50) first.
void TRubberbandLayer::StoreEllipse(const TRect& r) {
  if (Zoom == 0) return;
  const double w = r.Width(), h = r.Height(), z = Zoom;
  PointCount = 360;
  for (int i = 0; i < 360; ++i) {
    const double t = (90 + i) * std::numbers::pi / 180;
    const TDoublePoint p{(std::cos(t) * w / 2 + ScrollX + r.Left + w / 2) / z,
                         (std::sin(t) * h / 2 + ScrollY + r.Top + h / 2) / z};
    PrecisePoints[size_t(i)] = p;
    SavedPoints[size_t(i)] = {TruncI(p.X), TruncI(p.Y)};
    Points[size_t(i)] = SavedPoints[size_t(i)];
  }
}

void TRubberbandLayer::PaintGDI(TCanvas& c) {
  if (!Visible() || Kind == 0) return;
  const TRect r = ViewRect();
  // Taken before the switch, because the ellipse and bezier cases overwrite PointCount.
  const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
  const double z = Zoom;
  c.Pen.Color = PenColor1;
  c.Pen.Style = psSolid;
  c.Pen.Width = std::max(1, PenWidth);
  c.Brush.Style = bsClear;
  // Draws the same path solid and then dotted on top, so the first colour shows in the gaps of the
  // second. The pen is put back to solid for whatever is drawn next.
  auto twice = [&](const std::function<void()>& draw) {
    c.Pen.Color = PenColor1;
    c.Pen.Style = psSolid;
    draw();
    c.Pen.Color = PenColor2;
    c.Pen.Style = psDot;
    draw();
    c.Pen.Color = PenColor1;
    c.Pen.Style = psSolid;
  };
  switch (Kind) {
    case 2: {
      // Half a zoomed pixel moves the line ends from the corner of an image pixel to its middle: 4
      // view pixels at zoom 8.
      const int half = TruncI(z / 2);
      const TPoint a = ViewPoint(Points[0]), b = ViewPoint(Points[1]);
      twice([&] {
        c.MoveTo(a.X + half, a.Y + half);
        c.LineTo(b.X + half, b.Y + half);
      });
      break;
    }
    case 3:
      twice([&] { c.Ellipse(r); });
      StoreEllipse(r);
      break;
    case 4: {
      // A bezier has exactly four points; a count left at 360 by an ellipse would make DragPoints
      // move and measure stale slots.
      PointCount = 4;
      TPoint v[4];
      for (size_t k = 0; k < 4; ++k) v[k] = ViewPoint(Points[k]);
      c.Pen.Color = DrawColor;
      c.Pen.Width = std::max(1, TruncI(PenWidth * z));
      DrawObjectBezier(c, v, 3);
      c.Pen.Width = std::max(1, PenWidth);
      c.Pen.Color = PenColor1;
      break;
    }
    case 6:
    case 16: {
      std::vector<TPoint> pts;
      for (int i = 0; i < n; ++i) pts.push_back(ViewPoint(Points[size_t(i)]));
      // Repeats the first point to close the outline. The check matters because front() on an
      // empty vector is undefined.
      if (!pts.empty()) pts.push_back(pts.front());
      twice([&] { c.Polyline(pts); });
      break;
    }
    default:
      break;
  }
  c.Pen.Width = 1;
  if (Kind == 3 || Kind == 8 || Kind == 16) {
    c.Brush.Style = bsPattern;
    c.Brush.Pattern = FramePatternBits(*FramePattern);
    c.Brush.Color = clBlack;
    c.Brush.PatternBackground = clWhite;
    c.FrameRect(r);
  }
  if (Editing) {
    const int h = HandleSize;
    auto handle = [&](TPoint p, TColor fill, TColor pen) {
      c.Brush.Style = bsSolid;
      c.Brush.Color = fill;
      c.Pen.Color = pen;
      c.Rectangle(p.X - h, p.Y - h, p.X + h, p.Y + h);
    };
    if (Kind == 4 || Kind == 6) {
      for (int i = 0; i < (Kind == 4 ? 4 : n); ++i) {
        // In a bezier, points 0 and 3 are the ends of the curve and 1 and 2 its control points;
        // swapping the two colours tells them apart. Polygon points are all drawn as ends.
        const bool end = Kind != 4 || i % 3 == 0;
        handle(ViewPoint(Points[size_t(i)]), end ? PenColor2 : PenColor1, end ? PenColor1 : PenColor2);
      }
    } else if (Kind == 2 || Kind == 3 || Kind == 8 || Kind == 16) {
      TPoint centres[8];
      FrameHandleCentres(r, centres);
      for (const TPoint& p : centres) handle(p, PenColor2, PenColor1);
    }
  }
  c.Pen.Color = PenColor1;
  c.Brush.Style = bsSolid;
  c.Changed();
}

// Kinds 4 and 6 are tested point by point and then as a whole rectangle; other kinds use the
// frame's handles. The loop does not stop at a hit, so where points overlap the highest index
// wins, which is also the one painted on top.
uint8_t TRubberbandLayer::HandleAt(int x, int y) {
  const TRect r = ViewRect();
  if (Kind == 4 || Kind == 6) {
    const int n = std::clamp(Kind == 4 ? 4 : PointCount, 0, kMaxObjectPoints);
    uint8_t result = 0;
    for (int i = 0; i < n; ++i) {
      const TPoint v = ViewPoint(Points[size_t(i)]);
      if (std::abs(x - v.X) <= HandleSize && std::abs(y - v.Y) <= HandleSize) {
        // Recorded even when Editing is off, although the result then falls through to the body
        // test.
        HitPoint = i;
        if (Editing) result = hcPoint;
      }
    }
    if (result) return result;
    return PtInRect(r, {x, y}) ? hcBody : hcNone;
  }
  return uint8_t(FrameHandleAt(r, x, y, HandleSize));
}

// Expects zoomed coordinates with the scroll already added, as it only divides by the zoom. A
// segment counts only if the position lies within its bounding box widened by 5 image pixels; of
// equally near ones the first is kept. HitSegment is left alone when nothing is found.
bool TRubberbandLayer::SegmentAt(int x, int y) {
  if (Zoom == 0) return false;
  const double px = x / double(Zoom), py = y / double(Zoom);
  const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
  if (n < 2) return false;
  double best = -1;
  for (int i = 0; i < n; ++i) {
    const TPoint a = Points[size_t(i)], b = Points[size_t((i + 1) % n)];
    const double x1 = std::min(a.X, b.X) - 5, x2 = std::max(a.X, b.X) + 5;
    const double y1 = std::min(a.Y, b.Y) - 5, y2 = std::max(a.Y, b.Y) + 5;
    if (!(px > x1 && px < x2 && py > y1 && py < y2)) continue;
    const double ex = b.X - a.X, ey = b.Y - a.Y, len = std::hypot(ex, ey);
    // The cross product over the length gives the distance to the line: from (0, 0) to (10, 0),
    // the position (4, 3) gives 30 / 10 = 3. Two equal points have no length to divide by, so the
    // plain distance is used.
    const double d = len == 0 ? std::hypot(px - a.X, py - a.Y) : std::abs(ey * (px - a.X) - ex * (py - a.Y)) / len;
    if (best < 0 || d < best) {
      best = d;
      HitSegment = i + 1;
    }
  }
  return best >= 0;
}

void TRubberbandLayer::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  LastPoint = {x, y};
  if (!IsDragging) {
    DragState = HandleAt(x, y);
    IsDragging = DragState != 0;
    if (IsDragging) {
      OldLocation = Location();
      const TFloatRect a = GetAdjustedLocation();
      // Remembers where inside the frame the pointer took hold, so that a body drag does not jump
      // its corner to the pointer.
      MouseShift = DragState == hcBody ? TFloatPoint{float(x) - a.Left, float(y) - a.Top} : TFloatPoint{0, 0};
      // Point, move and rotation drags count their steps in image pixels from here on; a view
      // position would make the first step jump by the scroll and zoom.
      if (Zoom != 0 && (Kind == 4 || Kind == 6 || Kind == 16))
        LastPoint = {TruncI((x + ScrollX) / double(Zoom)), TruncI((y + ScrollY) / double(Zoom))};
      // A rotatable ellipse whose unrotated box was never set takes it from where it stands.
      if (Kind == 16 && PointCount == 360 && RotWidth == 0 && RotHeight == 0 && Zoom != 0) {
        // RotCenterX and RotCenterY hold the left and top edges of the unrotated box, not its
        // middle; RebuildRotated adds half the width and height to reach the centre.
        const TFloatRect l = Location();
        RotCenterX = l.Left / Zoom;
        RotCenterY = l.Top / Zoom;
        RotWidth = (l.Right - l.Left) / Zoom;
        RotHeight = (l.Bottom - l.Top) / Zoom;
      }
    }
  }
  TPositionedLayer::MouseDown(button, shift, x, y);
}

void TRubberbandLayer::MouseMove(TShiftState shift, int x, int y) {
  if (!IsDragging) {
    DragState = HandleAt(x, y);
    SetCursor(HandleCursor(DragState));
    return;
  }
  x += ScrollX;
  y += ScrollY;
  TPositionedLayer::MouseMove(shift, x, y);
  float dx = float(x) - MouseShift.X, dy = float(y) - MouseShift.Y;
  const double z = Zoom;
  if (z == 0) return;
  // Snaps the offset to whole image pixels, still counted in zoomed ones: at zoom 4 an offset of
  // 11 becomes 2 * 4 = 8.
  dx = float(TruncI(TruncI(dx) / z) * z);
  dy = float(TruncI(TruncI(dy) / z) * z);
  if (Kind == 4 || Kind == 6 || (Kind == 16 && DragState == hcBody)) {
    DragPoints(x, y);
    return;
  }
  DragFrameAndRotation(x, y, dx, dy);
}

void TRubberbandLayer::DragPoints(int x, int y) {
  const double z = Zoom;
  const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
  const TPoint p{TruncI(x / z), TruncI(y / z)};
  if (DragState == hcPoint) {
    const size_t hp = size_t(std::clamp(HitPoint, 0, kObjectPointSlots - 1));
    Points[hp] = p;
    PrecisePoints[hp] = {double(p.X), double(p.Y)};
    SavedPoints[hp] = {TruncI(p.X / z), TruncI(p.Y / z)};
    SetCursor(crHandPoint);
  } else if (DragState == hcBody) {
    // A body drag adds whole-pixel steps since the last move, so LastPoint must be updated at the
    // end. The precise points and the unrotated box move along, or a later rotation would start
    // from the old place.
    const int mx = p.X - LastPoint.X, my = p.Y - LastPoint.Y;
    for (int i = 0; i < n; ++i) {
      const size_t k = size_t(i);
      Points[k] = {Points[k].X + mx, Points[k].Y + my};
      PrecisePoints[k] = {PrecisePoints[k].X + mx, PrecisePoints[k].Y + my};
      SavedPoints[k] = {TruncI(Points[k].X / z), TruncI(Points[k].Y / z)};
    }
    RotCenterX += mx;
    RotCenterY += my;
  } else {
    return;
  }
  // Location follows from the points here, and is scaled back up by the zoom.
  const TFloatRect b = PointBounds(Points.data(), n, 32000, 0);
  SetLocation({float(b.Left * z), float(b.Top * z), float(b.Right * z), float(b.Bottom * z)});
  LastPoint = p;
}

void TRubberbandLayer::DragFrameAndRotation(int x, int y, float dx, float dy) {
  const double z = Zoom;
  const TFloatRect before = Location();
  TFloatRect r;
  if (DragState == hcBody) {
    const float w = OldLocation.Right - OldLocation.Left, h = OldLocation.Bottom - OldLocation.Top;
    // MouseMove added the scroll to the pointer position, so it comes off again here. The size is
    // taken from OldLocation and stays fixed throughout the move.
    r.Left = dx - float(ScrollX) + float(ScrollRemainderX);
    r.Top = dy - float(ScrollY) + float(ScrollRemainderY);
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    PrecisePoints[0] = {before.Left, before.Top};
    PrecisePoints[1] = {before.Right, before.Top};
    PrecisePoints[2] = {before.Right, before.Bottom};
    PrecisePoints[3] = {before.Left, before.Bottom};
  } else if (DragState >= hcLeft && DragState <= hcBottomRight) {
    r = DragFrame(OldLocation, DragState, dx, dy, MinWidth, MinHeight);
  } else {
    return;
  }
  const double cx = x / z - LastPoint.X, cy = y / z - LastPoint.Y;
  const int s = DragState;
  // As these tests show, states 2 to 5 are the left, top, right and bottom edges and 6 to 9 the
  // corners; 6 moves left and top together.
  const bool left = s == 2 || s == 6 || s == 8, right = s == 4 || s == 7 || s == 9;
  const bool top = s == 3 || s == 6 || s == 7, bottom = s == 5 || s == 8 || s == 9;
  // Moving the left edge changes position and width by opposite amounts, so the right edge stays:
  // left 10 and width 40 with a step of 5 become 15 and 35, still ending at 50.
  if (left) RotCenterX += cx, RotWidth -= cx;
  if (right) RotWidth += cx;
  if (top) RotCenterY += cy, RotHeight -= cy;
  if (bottom) RotHeight += cy;
  if (r == before) return;
  LastPoint = {TruncI(x / z), TruncI(y / z)};
  SetLocation(r);
  if (Kind != 16 || DragState == hcBody) return;
  if (PointCount == 4) {
    auto& pp = PrecisePoints;
    // The corners run top left, top right, bottom right, bottom left. A step that would carry an
    // edge onto or past the opposite one is dropped, so the unrotated box cannot turn inside out.
    if (right && pp[1].X + cx > pp[0].X) pp[1].X += cx, pp[2].X += cx;
    if (bottom && pp[2].Y + cy > pp[1].Y) pp[2].Y += cy, pp[3].Y += cy;
    if (left && pp[0].X + cx < pp[1].X) pp[0].X += cx, pp[3].X += cx;
    if (top && pp[0].Y + cy < pp[3].Y) pp[0].Y += cy, pp[1].Y += cy;
  }
  RebuildRotated();
}

// Computes Points afresh from unrotated positions each time, so rounding does not build up over a
// drag. A rectangle turns round the middle of Location, an ellipse round its Rot box; other point
// counts are left alone. With y growing downwards a positive angle turns clockwise: at 90 degrees
// an offset of (10, 0) becomes (0, 10).
void TRubberbandLayer::RebuildRotated() {
  const double z = Zoom, a = RotAngle * std::numbers::pi / 180, ca = std::cos(a), sa = std::sin(a);
  double cx = 0, cy = 0;
  int n = 0;
  if (PointCount == 4) {
    const TFloatRect l = Location();
    cx = (l.Left + l.Right) / 2.0 / z;
    cy = (l.Top + l.Bottom) / 2.0 / z;
    n = 4;
  } else if (PointCount == 360) {
    for (int i = 0; i < 360; ++i) {
      const double t = (90 + i) * std::numbers::pi / 180;
      PrecisePoints[size_t(i)] = {std::cos(t) * RotWidth / 2 + RotWidth / 2 + RotCenterX,
                                  std::sin(t) * RotHeight / 2 + RotHeight / 2 + RotCenterY};
    }
    cx = RotCenterX + RotWidth / 2;
    cy = RotCenterY + RotHeight / 2;
    n = 360;
  } else {
    return;
  }
  for (int i = 0; i < n; ++i) {
    const TDoublePoint p = PrecisePoints[size_t(i)];
    Points[size_t(i)] = {RoundI(ca * (p.X - cx) - sa * (p.Y - cy) + cx),
                         RoundI(cy + sa * (p.X - cx) + ca * (p.Y - cy))};
  }
  const TFloatRect b = PointBounds(Points.data(), n, 7000, -7300);
  SetLocation({float(b.Left * z), float(b.Top * z), float(b.Right * z), float(b.Bottom * z)});
}

void TRubberbandLayer::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  IsDragging = false;
  // Shift on release removes the polygon point last hit; the range checks guard against an index
  // that no longer exists.
  if ((shift & ssShift) && Kind == 6 && HitPoint >= 0 && HitPoint < PointCount && PointCount > 0) {
    RemoveObjectPoint(HitPoint, PointCount, Points, PrecisePoints, &SavedPoints);
    --PointCount;
  }
  if (shift & ssAlt) {
    TFloatRect l = Location();
    // Alt on release makes the location a square of the longer side, anchored at the top left: 30
    // x 50 becomes 50 x 50.
    const float w = l.Right - l.Left, h = l.Bottom - l.Top, side = std::max(w, h);
    l.Right = l.Left + side;
    l.Bottom = l.Top + side;
    SetLocation(l);
    if (Kind == 6 && Zoom != 0 && PointCount < kMaxObjectPoints && SegmentAt(x + ScrollX, y + ScrollY)) {
      // The 1-based segment number is also the index for the new point: segment 1 joins points 0
      // and 1, so the point goes in at 1. For the closing segment it equals PointCount, and the
      // point is appended.
      const int at = std::clamp(HitSegment, 0, PointCount);
      OpenObjectPoint(at, PointCount, Points, PrecisePoints, &SavedPoints);
      const TPoint p{TruncI((x + ScrollX) / double(Zoom)), TruncI((y + ScrollY) / double(Zoom))};
      Points[size_t(at)] = p;
      PrecisePoints[size_t(at)] = {double(p.X), double(p.Y)};
      SavedPoints[size_t(at)] = p;
      ++PointCount;
    }
  }
  Changed();
  TPositionedLayer::MouseUp(button, shift, x, y);
}

void TRubberbandLayer::ApplyZoom() {
  // A layer never zoomed before was made at zoom 1.
  const float prev = PrevZoom > 0 ? PrevZoom : 1.0f;
  const double k = Zoom / prev;
  // Stored before the checks on Kind, so the next ratio starts from this zoom even when a polygon
  // leaves early.
  PrevZoom = Zoom;
  if (Kind == 6) return;
  const TFloatRect l = Location();
  SetLocation({float(l.Left * k), float(l.Top * k), float(l.Right * k), float(l.Bottom * k)});
  if (Kind == 16) return;
  const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
  for (int i = 0; i < n; ++i) {
    const size_t j = size_t(i);
    Points[j] = {TruncI(Points[j].X * k), TruncI(Points[j].Y * k)};
    PrecisePoints[j] = {double(Points[j].X), double(Points[j].Y)};
  }
}

void TRubberbandLayer::DrawOutlineToDC(TCanvas& c) {
  c.Pen.Color = PenColor1;
  c.Pen.Style = psSolid;
  c.Pen.Width = std::max(1, PenWidth);
  if (Kind != 4) return;
  c.Pen.Color = DrawColor;
  c.Pen.Width = PenWidth + 1;
  // Uses Points without ViewPoint, so the curve lands in image pixels, free of zoom and scroll.
  DrawObjectBezier(c, Points.data(), 3);
  c.Pen.Width = 1;
  c.Pen.Color = PenColor1;
  c.Changed();
}
