// The interactive half of TBitmapLayer: handle tests and the drags that move, resize and
// reshape a drawing object.

#include <algorithm>

#include "paint/bitmap_layer.h"
#include "paint/layer_geometry.h"

namespace {

// Both bounds are inclusive, so a half of 3 accepts a square of 7 x 7 pixels around the centre.
bool InHandle(int x, int y, TPoint centre, int half) {
  return std::abs(x - centre.X) <= half && std::abs(y - centre.Y) <= half;
}

}  // namespace

bool TBitmapLayer::HitTest(int x, int y) { return TPositionedLayer::HitTest(x, y); }

// For kinds 11 to 14 the points are tested before the body, so a point inside the object can still
// be grabbed. HitPoint is set as a side effect, even while Editing is off, and keeps its former
// value when no point matches; MouseUp later deletes by it.
uint8_t TBitmapLayer::HandleAt(int x, int y) {
  const double z = Zoom;
  const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
  if (Kind == 11 && z != 0) {
    uint8_t result = 0;
    for (int i = 0; i < n; ++i) {
      const TPoint p = Points[size_t(i)];
      // Image pixels become view pixels: at zoom 2 and ScrollX 10 a point at X 30 is tested at 2 *
      // (30 - 5) = 50.
      const TPoint v{TruncI(z * (p.X - ScrollX / z)), TruncI(z * (p.Y - ScrollY / z))};
      if (InHandle(x, y, v, HandleSize)) {
        HitPoint = i;  // the last matching point wins
        if (Editing) result = hcPoint;
      }
    }
    if (result) return result;
    const TFloatRect l = Location();
    const TRect m{TruncI(z * (l.Left - ScrollX / z)), TruncI(z * (l.Top - ScrollY / z)),
                  TruncI(z * (l.Right - ScrollX / z)), TruncI(z * (l.Bottom - ScrollY / z))};
    return PtInRect(m, {x, y}) ? hcBody : hcNone;
  }
  if (Kind >= 12 && Kind <= 14) {
    // Here the scroll is added to the mouse position instead of being taken off the points, so
    // both sides of the test are in zoomed image pixels.
    const int px = x + ScrollX, py = y + ScrollY;
    bool matched = false;
    for (int i = 0; i < n; ++i) {
      const TPoint p = Points[size_t(i)];
      if (InHandle(px, py, {TruncI(p.X * z), TruncI(p.Y * z)}, HandleSize)) {
        HitPoint = i;
        matched = true;
      }
    }
    if (matched && Editing) return hcPoint;
    const TRect l = RoundLocation(Location());
    const TRect m{TruncI(l.Left * z), TruncI(l.Top * z), TruncI(l.Right * z), TruncI(l.Bottom * z)};
    return PtInRect(m, {px, py}) ? hcBody : hcNone;
  }
  const int code = FrameHandleAt(RoundLocation(GetAdjustedLocation()), x, y, HandleSize);
  // With editing off the object can still be moved, but its resize handles count as a miss.
  if (!Editing && code != hcBody) return hcNone;
  return uint8_t(code);
}

bool TBitmapLayer::SegmentAt(int x, int y) {
  if (Zoom == 0) return false;
  // The caller has already added the scroll; dividing by the zoom gives image pixels, so the
  // margin of 5 below is in image pixels too.
  const TPoint p{TruncI(x / double(Zoom)), TruncI(y / double(Zoom))};
  const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
  bool hit = false;
  // The box of a segment is spanned by its first point moved up-left by 5 and its second
  // moved down-right by 5, then put in order: a segment running left or up gets a box that is
  // narrower on each side rather than wider.
  auto test = [&](TPoint a, TPoint b, int segment) {
    const int x1 = a.X - 5, y1 = a.Y - 5, x2 = b.X + 5, y2 = b.Y + 5;
    const TRect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (PtInRect(box, p)) {
      HitSegment = segment;
      hit = true;
    }
  };
  // The number stored is the index at which a new point belongs: a hit between points 2 and 3
  // gives 3, and the closing segment gives n, which appends. Where boxes overlap, the last one
  // tested wins.
  for (int i = 0; i + 1 < n; ++i) test(Points[size_t(i)], Points[size_t(i + 1)], i + 1);
  if (n > 0) test(Points[0], Points[size_t(n - 1)], n);
  return hit;
}

void TBitmapLayer::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  IsDragging = true;
  if (!Visible()) return;
  // -1 marks a ratio not yet taken. It is height over width, so a 200 x 100 bitmap gives 0.5.
  if (AspectRatio == -1 && Bitmap->Width() > 0) AspectRatio = float(Bitmap->Height()) / float(Bitmap->Width());
  // A second button pressed during a drag must not replace the DragState and OldLocation of the
  // running one.
  if (DragActive) return;
  DragState = HandleAt(x, y);
  DragActive = DragState != 0;
  LastPoint = {x, y};
  if (DragActive) {
    OldLocation = Location();
    const TFloatRect a = GetAdjustedLocation();
    const bool onPoint = DragState == hcPoint;
    // Shift on a point drags the whole object. onPoint was read before this change, so the cursor
    // is hidden for such a drag as well.
    if (onPoint && (shift & ssShift)) DragState = hcBody;
    // A body drag remembers where in the frame it was grabbed; MouseMove subtracts that to get the
    // new top-left corner, so the object does not jump to the pointer. Other handles follow the
    // pointer itself.
    if (DragState == hcBody)
      MouseShift = {float(x) - a.Left, float(y) - a.Top};
    else
      MouseShift = {0, 0};
    if (onPoint) SetCursor(crNone);
  }
  TPositionedLayer::MouseDown(button, shift, x, y);
}

void TBitmapLayer::MouseMove(TShiftState shift, int x, int y) {
  if (!DragActive) {
    // Hovering writes DragState too, so a nonzero value does not mean that a drag is running;
    // DragActive tells that.
    DragState = HandleAt(x, y);
    int cursor = crDefault;
    if (DragState == hcBody || DragState == hcPoint)
      cursor = HandleCursor(DragState);
    else if (DragState >= hcLeft && DragState <= hcBottomRight && Visible() && Editing)
      cursor = HandleCursor(DragState);
    SetCursor(cursor);
    return;
  }
  TPositionedLayer::MouseMove(shift, x, y);
  float dx = float(x) - MouseShift.X, dy = float(y) - MouseShift.Y;
  const double z = Zoom;
  if (z != 0) {
    // Snaps to whole image pixels: at zoom 4 a dx of 10 becomes trunc(10 / 4) * 4 = 8.
    dx = float(TruncI(TruncI(dx) / z) * z);
    dy = float(TruncI(TruncI(dy) / z) * z);
  }
  if (Scaled()) {
    const TFloatRect l = Location(), a = GetAdjustedLocation();
    const float aw = a.Right - a.Left, ah = a.Bottom - a.Top;
    // An empty frame would divide by zero below. No update has been opened yet, so returning
    // leaves nothing to close.
    if (aw == 0 || ah == 0) return;
    // Maps view coordinates back to the location's own: with a location of 10..60 shown at
    // 20..120, a dx of 40 gives (40 - 20) * 50 / 100 + 10 = 20.
    dx = (dx - a.Left) * (l.Right - l.Left) / aw + l.Left;
    dy = (dy - a.Top) * (l.Bottom - l.Top) / ah + l.Top;
  }
  TLayerCollection* owner = LayerCollection();
  bool begun = false;
  auto begin = [&] {
    if (owner && !begun) owner->BeginUpdate();
    begun = true;
  };
  const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
  if (Kind >= 11 && Kind <= 14) {
    TFloatRect bounds = OldLocation;
    bool moved = false;
    if (DragState == hcPoint && z != 0) {
      const TPoint p{TruncI((x + ScrollX) / z), TruncI((y + ScrollY) / z)};
      const size_t hp = size_t(std::clamp(HitPoint, 0, kObjectPointSlots - 1));
      if (IsDragging) {
        Points[hp] = p;
        for (int i = 0; i < n; ++i)
          PrecisePoints[size_t(i)] = {double(Points[size_t(i)].X), double(Points[size_t(i)].Y)};
      }
      SavedPoints[hp] = p;
      // The location must follow the points, because HandleAt tests the body against it.
      bounds = PointBounds(Points.data(), n, 32000, 0);
      LastPoint = p;
      moved = true;
    } else if (DragState == hcBody) {
      const float w = OldLocation.Right - OldLocation.Left, h = OldLocation.Bottom - OldLocation.Top;
      bounds = {dx, dy, dx + w, dy + h};
      // This is the step since the last move, not since the press. Points take its whole part,
      // PrecisePoints the full value.
      const int mx = TruncI(dx - OldLocation.Left), my = TruncI(dy - OldLocation.Top);
      for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        Points[k] = {Points[k].X + mx, Points[k].Y + my};
        PrecisePoints[k] = {PrecisePoints[k].X + (dx - OldLocation.Left), PrecisePoints[k].Y + (dy - OldLocation.Top)};
        SavedPoints[k] = Points[k];
      }
      LastPoint = {x, y};
      moved = true;
    }
    if (moved) {
      begin();
      SetLocation(bounds);
      // Without this the next move would add the earlier steps again: going from 0 to 10 and then
      // to 15 must shift the points by 10 and then by 5.
      OldLocation = bounds;
    }
  } else if (DragState >= hcBody && DragState <= hcBottomRight) {
    // OldLocation stays as it was at the press here, so each move resizes the starting frame
    // rather than the last result.
    const TFloatRect r = DragFrame(OldLocation, DragState, dx, dy, MinWidth, MinHeight);
    if (!(r == Location())) {
      begin();
      SetLocation(r);
    }
  }
  if (owner) {
    // EndUpdate needs a matching BeginUpdate, so one is opened here if no location change did so.
    if (!begun) owner->BeginUpdate();
    owner->EndUpdate();
  }
}

void TBitmapLayer::DeletePoint(int index) {
  // Only one of the object's own points can go, and never below none.
  if (index < 0 || index >= PointCount || PointCount <= 0) return;
  RemoveObjectPoint(index, PointCount, Points, PrecisePoints, nullptr);
  --PointCount;
}

void TBitmapLayer::InsertPoint(int index, TPoint p) {
  // An index equal to PointCount is allowed and appends. The limit lies one below the number of
  // slots, so moving the later points up stays within the lists.
  if (PointCount >= kMaxObjectPoints || index < 0 || index > PointCount) return;
  OpenObjectPoint(index, PointCount, Points, PrecisePoints, nullptr);
  // The opened slot still holds its old value, so both lists must be filled before the count
  // grows.
  Points[size_t(index)] = p;
  PrecisePoints[size_t(index)] = {double(p.X), double(p.Y)};
  ++PointCount;
}

void TBitmapLayer::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  DragActive = false;
  IsDragging = false;
  if (Kind < 12 || Kind > 14) {
    if (shift & ssShift) {
      if (EditMode == 6 || EditMode == 7) {
        DeletePoint(HitPoint);
        Changed();
      } else if (AspectRatio > 0) {
        // A picture keeps its proportions; an object without a picture has none to keep.
        TFloatRect l = Location();
        // Left, top and right stay; a width of 80 at ratio 0.5 gives a height of 40.
        l.Bottom = l.Top + (l.Right - l.Left) * AspectRatio;
        SetLocation(l);
      }
    }
    // SegmentAt comes last in the condition because it sets HitSegment, which the insertion uses
    // as its index.
    if ((shift & ssAlt) && (EditMode == 6 || EditMode == 7) && SegmentAt(x + ScrollX, y + ScrollY)) {
      InsertPoint(HitSegment, {x + ScrollX, y + ScrollY});
      Changed();
    }
  }
  if (Kind == 13) {
    const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
    SetLocation(PointBounds(Points.data(), n, 32000, 0));
  }
  TPositionedLayer::MouseUp(button, shift, x, y);
}
