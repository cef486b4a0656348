// The curve stroke: stamps along a cubic Bezier curve.
#include <algorithm>

#include "paint/strokes.h"

void StampBrushCurve(TBrushEngine& engine, const TPoint points[4], TColor32 color) {
  TBitmap32& image = engine.Image();
  int prevX = points[0].X, prevY = points[0].Y;
  // The longer side bounds how far one sample can be from the next, so the curve never needs
  // more samples than that to stay joined.
  const int n = std::max(image.Width(), image.Height());
  for (int i = 1; i <= n; i += 2) {
    const long double t = static_cast<long double>(i) / n, u = 1.0L - t;
    const long double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
    const long double x = b0 * points[0].X + b1 * points[1].X + b2 * points[2].X + b3 * points[3].X;
    const long double y = b0 * points[0].Y + b1 * points[1].Y + b2 * points[2].Y + b3 * points[3].Y;
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    engine.StampBrushLine(prevX, prevY, cx, cy, color);
    prevX = cx;
    prevY = cy;
  }
  engine.StampBrush(prevX, prevY, color);
}
