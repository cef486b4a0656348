// Rotation of a whole picture by whole degrees into its enlarged bounding box.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "paint/picture_ops.h"

namespace {

int Normalised(int degrees) { return ((degrees % 360) + 360) % 360; }

// floor() of a coordinate well within the int range, without a library call per pixel: the
// conversion cuts toward zero, so a negative value with a fraction steps down once more.
inline int FloorToInt(double v) {
  const int i = int(v);
  return v < i ? i - 1 : i;
}

TColor32 Mix(TColor32 a, TColor32 b, double t) {
  TColor32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
    // Rounded half up, as lround does for these non-negative values: the fraction v - trunc(v)
    // is exact, so no sum can round across the half.
    uint32_t r = uint32_t(v);
    if (v - r >= 0.5) ++r;
    out |= TColor32(r) << shift;
  }
  return out;
}

}  // namespace

TSize RotatedSize(int width, int height, int degrees) {
  const int d = Normalised(degrees);
  if (d % 180 == 0) return {width, height};
  if (d % 90 == 0) return {height, width};
  const double a = d * std::numbers::pi / 180;
  const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
  // The box that holds the turned corners; a hair below a whole number stays that number.
  return {int(std::ceil(width * c + height * s - 1e-9)), int(std::ceil(width * s + height * c - 1e-9))};
}

TBitmap32 RotateWholeDegrees(const TBitmap32& picture, int degrees, bool antialias, TColor32 background) {
  const int w = picture.Width(), h = picture.Height();
  const int d = Normalised(degrees);
  const TSize size = RotatedSize(w, h, d);
  TBitmap32 out(size.cx, size.cy);
  if (picture.Empty()) return out;
  if (d % 90 == 0) {
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) {
        int sx = x, sy = y;
        if (d == 90) sx = w - 1 - y, sy = x;           // the top-right corner comes to the top-left
        if (d == 180) sx = w - 1 - x, sy = h - 1 - y;  // upside down
        if (d == 270) sx = y, sy = h - 1 - x;          // the bottom-left corner comes to the top-left
        out.SetPixel(x, y, picture.Pixel(sx, sy));
      }
    return out;
  }
  const double a = d * std::numbers::pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  // The column's products are the same for every row: kept once, the sums below are the very
  // expressions of a pixel-by-pixel evaluation, in the same order.
  std::vector<double> columnC(size_t(size.cx)), columnS(size_t(size.cx));
  for (int x = 0; x < size.cx; ++x) {
    const double dx = x + 0.5 - size.cx / 2.0;
    columnC[size_t(x)] = dx * c;
    columnS[size_t(x)] = dx * s;
  }
  const TColor32* bits = picture.Bits();
  for (int y = 0; y < size.cy; ++y) {
    // Back from the turned box's centre to the picture's (y grows downward, so a visual
    // anticlockwise turn takes the source point (dx, dy) to (dx c + dy s, -dx s + dy c)).
    const double dy = y + 0.5 - size.cy / 2.0;
    const double rowS = dy * s, rowC = dy * c;
    TColor32* row = out.ScanLine(y);
    for (int x = 0; x < size.cx; ++x) {
      const double sx = columnC[size_t(x)] - rowS + w / 2.0 - 0.5, sy = columnS[size_t(x)] + rowC + h / 2.0 - 0.5;
      TColor32 colour = background;
      if (!antialias) {
        const int ix = FloorToInt(sx + 0.5), iy = FloorToInt(sy + 0.5);
        if (ix >= 0 && iy >= 0 && ix < w && iy < h) colour = bits[size_t(iy) * size_t(w) + size_t(ix)];
      } else if (sx > -1 && sy > -1 && sx < w && sy < h) {
        const int x0 = FloorToInt(sx), y0 = FloorToInt(sy);
        const double fx = sx - x0, fy = sy - y0;
        auto at = [&](int px, int py) {
          return px >= 0 && py >= 0 && px < w && py < h ? bits[size_t(py) * size_t(w) + size_t(px)] : background;
        };
        colour = Mix(Mix(at(x0, y0), at(x0 + 1, y0), fx), Mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
      }
      row[x] = colour;
    }
  }
  out.NotifyChange();
  return out;
}
