/*
 * Supplies the value types for pixel, float and 16.16 coordinates, with inline helpers that
 * convert between them and combine rectangles. Nothing here holds shared state, so calls may come
 * in any order. Rectangles may be inverted: the Make functions store edges as given, and
 * IsRectEmpty decides what counts as empty for IntersectRect.
 */
#pragma once
// Points and rectangles of the paint engine. Rectangles exclude their right and bottom edges;
// sub-pixel coordinates use 16.16 fixed point.

#include <algorithm>
#include <cmath>
#include <cstdint>

using TFixed = int32_t;  // 16.16 fixed point

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TFloatPoint {
  float X = 0;
  float Y = 0;
  bool operator==(const TFloatPoint&) const = default;
};

struct TFixedPoint {
  TFixed X = 0;
  TFixed Y = 0;
  bool operator==(const TFixedPoint&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  // Negative when the edges are inverted, since nothing is clamped.
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TFloatRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  bool operator==(const TFloatRect&) const = default;
};

inline TPoint MakePoint(int x, int y) { return {x, y}; }
inline TFloatPoint FloatPoint(float x, float y) { return {x, y}; }
inline TFixedPoint FixedPoint(int x, int y) { return {x << 16, y << 16}; }

// Halves round away from zero; 0.5 gives 32768. The value must lie within about ±32768 to fit.
inline TFixed Fixed(float v) { return static_cast<TFixed>(std::lround(static_cast<double>(v) * 65536.0)); }
// Shifting as unsigned keeps the sign bits intact: -1 becomes -65536, which is -1.0.
inline TFixed IntToFixed(int v) { return static_cast<TFixed>(static_cast<uint32_t>(v) << 16); }
// Adding just under a half sends exact halves down: 1.5 (0x18000) gives 1, 0x18001 gives 2, and
// -0.5 gives -1.
inline int FixedRound(TFixed v) { return (v + 0x7FFF) >> 16; }

// a * b div c with a 64-bit product, truncating toward zero.
inline int MulDivTrunc(int a, int b, int c) {
  // c must not be zero, and the quotient must fit an int.
  return static_cast<int>(static_cast<int64_t>(a) * b / c);
}

inline TRect MakeRect(int l, int t, int r, int b) { return {l, t, r, b}; }
inline TFloatRect MakeFloatRect(float l, float t, float r, float b) { return {l, t, r, b}; }
inline TFloatRect RectToFloatRect(const TRect& r) {
  return {static_cast<float>(r.Left), static_cast<float>(r.Top), static_cast<float>(r.Right),
          static_cast<float>(r.Bottom)};
}

enum class TRectRounding { rrClosest = 0, rrOutside = 1, rrInside = 2 };

// Mode 0 rounds each edge, 1 grows outward, 2 shrinks inward (never inverted).
inline TRect FloatRectToRect(const TFloatRect& f, TRectRounding mode = TRectRounding::rrClosest) {
  TRect r;
  switch (mode) {
    case TRectRounding::rrClosest:
      // In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives
      // 4, unlike Fixed.
      r = {static_cast<int>(std::nearbyint(f.Left)), static_cast<int>(std::nearbyint(f.Top)),
           static_cast<int>(std::nearbyint(f.Right)), static_cast<int>(std::nearbyint(f.Bottom))};
      break;
    case TRectRounding::rrOutside:
      r = {static_cast<int>(std::floor(f.Left)), static_cast<int>(std::floor(f.Top)),
           static_cast<int>(std::ceil(f.Right)), static_cast<int>(std::ceil(f.Bottom))};
      break;
    case TRectRounding::rrInside:
      r = {static_cast<int>(std::ceil(f.Left)), static_cast<int>(std::ceil(f.Top)),
           static_cast<int>(std::floor(f.Right)), static_cast<int>(std::floor(f.Bottom))};
      // Edges 1.2 and 1.8 become 2 and 1; raising Right to 2 leaves a zero width.
      if (r.Right < r.Left) r.Right = r.Left;
      if (r.Bottom < r.Top) r.Bottom = r.Top;
      break;
  }
  return r;
}

inline bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Intersection of a and b; an empty result is zeroed and gives false.
inline bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  // Built in a local so that dst may be the same object as a or b. Rectangles that merely touch
  // give an empty result.
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (IsRectEmpty(r)) {
    dst = {};
    return false;
  }
  dst = r;
  return true;
}

inline void OffsetRect(TRect& r, int dx, int dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

// A point on the right or bottom edge is outside.
inline bool PtInRect(const TRect& r, TPoint p) {
  // Two rectangles sharing an edge never both contain a point on it, and an empty one contains
  // none.
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
