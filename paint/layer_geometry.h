#pragma once
// Small pieces shared by the drawing-object and selection-outline layers.

#include <algorithm>
#include <cmath>

#include "paint/geometry.h"

// Trunc of a real into an int; values beyond the range any view or image can reach are
// clamped there, so a wild zoom or point never makes an undefined conversion.
inline int TruncI(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -1073741824.0, 1073741823.0)));
}
inline int RoundI(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(v, -1073741824.0, 1073741823.0)));
}

inline TRect RoundLocation(const TFloatRect& f) {
  return {RoundI(f.Left), RoundI(f.Top), RoundI(f.Right), RoundI(f.Bottom)};
}

// True when v lies within reach of the edge e.
inline bool NearEdge(int v, int e, int reach) { return std::abs(v - e) <= reach; }

// The corner, side and body test of a framed object: (L, T, R, B) its rectangle rounded.
inline int FrameHandleAt(const TRect& r, int x, int y, int handleSize) {
  const int rr = r.Right - 1, bb = r.Bottom - 1, t = handleSize + 1;
  const bool nl = NearEdge(x, r.Left, t), nr = NearEdge(x, rr, t), nt = NearEdge(y, r.Top, t), nb = NearEdge(y, bb, t);
  if (nr && nb) return 9;
  if (nl && nb) return 8;
  if (nr && nt) return 7;
  if (nl && nt) return 6;
  if (nr) return 4;
  if (nb) return 5;
  if (nl) return 2;
  if (nt) return 3;
  return (x >= r.Left && x < rr && y >= r.Top && y < bb) ? 1 : 0;
}

// The eight handle centres of a frame: corners, then edge midpoints.
inline void FrameHandleCentres(const TRect& r, TPoint out[8]) {
  const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  out[0] = {r.Left, r.Top};
  out[1] = {r.Right, r.Top};
  out[2] = {r.Left, r.Bottom};
  out[3] = {r.Right, r.Bottom};
  out[4] = {mx, r.Top};
  out[5] = {mx, r.Bottom};
  out[6] = {r.Left, my};
  out[7] = {r.Right, my};
}

// The new bounds of a handle drag (codes 1..9) from the old location and the mouse position
// (dx, dy) in whole pixels, kept at least minW x minH.
inline TFloatRect DragFrame(const TFloatRect& old, int code, float dx, float dy, float minW, float minH) {
  TFloatRect r = old;
  const float w = old.Right - old.Left, h = old.Bottom - old.Top;
  if (code == 1) return {dx, dy, dx + w, dy + h};
  if (code == 2 || code == 6 || code == 8) {
    r.Left = dx;
    if (r.Right - r.Left < minW) r.Left = r.Right - minW;
  }
  if (code == 4 || code == 7 || code == 9) {
    r.Right = dx;
    if (r.Right - r.Left < minW) r.Right = r.Left + minW;
  }
  if (code == 3 || code == 6 || code == 7) {
    r.Top = dy;
    if (r.Bottom - r.Top < minH) r.Top = r.Bottom - minH;
  }
  if (code == 5 || code == 8 || code == 9) {
    r.Bottom = dy;
    if (r.Bottom - r.Top < minH) r.Bottom = r.Top + minH;
  }
  return r;
}

// Bounding box of n points, the minimum starting at `start` and the maximum at `end` (so a
// box that starts out of reach shows which way the points were searched).
inline TFloatRect PointBounds(const TPoint* pts, int n, int start, int end) {
  int x1 = start, y1 = start, x2 = end, y2 = end;
  for (int i = 0; i < n; ++i) {
    x1 = std::min(x1, pts[i].X);
    y1 = std::min(y1, pts[i].Y);
    x2 = std::max(x2, pts[i].X);
    y2 = std::max(y2, pts[i].Y);
  }
  return {float(x1), float(y1), float(x2), float(y2)};
}
