/*
 * Slants a picture, or squeezes it into a trapezoid that looks tilted away, and fills uncovered
 * pixels with a ground colour. The shear first measures where the corners land, then sizes the
 * output and shifts the transform to fit before drawing. The perspective knows one direction only:
 * the picture is turned by a quarter-turn multiple, warped row by row and turned back.
 */
#include "paint/picture_warp.h"

#include <algorithm>
#include <cmath>

#include "paint/affine.h"
#include "paint/picture_ops.h"
#include "platform/numeric.h"

TBitmap32 ShearPicture(const TBitmap32& picture, int amount, bool vertical, TColor32 ground) {
  TBitmap32 out;
  if (picture.Empty()) return out;
  const double f = std::clamp(amount, -100, 100) / 100.0;
  TAffineTransformation t;
  t.Skew(vertical ? 0 : f, vertical ? f : 0);
  // The extent of the pixel centres' corners.
  const double w = picture.Width() - 1, h = picture.Height() - 1;
  const double corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    double x, y;
    t.Transform(corners[i][0], corners[i][1], x, y);
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  // The corners are pixel centres, so an extent of 9 needs 10 pixels. The small subtraction keeps
  // rounding noise from adding an empty row or column.
  const int ow = int(std::ceil(maxX - minX - 1e-9)) + 1, oh = int(std::ceil(maxY - minY - 1e-9)) + 1;
  out.SetSize(ow, oh);
  if (out.Empty()) return out;
  out.Clear(ground);
  TBitmap32 source(picture);
  source.SetDrawMode(dmOpaque);
  source.SetStretchFilter(sfNearest);
  // Added after the skew was measured: it brings the smallest coordinates, negative for some
  // slants, to 0.
  t.Translate(-minX, -minY);
  AffineTransformInto(out, source, t);
  return out;
}

int PerspectiveAngle(int direction) {
  switch (direction) {
    case pdTopToBottom:
      return 180;
    case pdRightToLeft:
      return 270;
    case pdBottomToTop:
      return 360;
    default:
      return 90;
  }
}

namespace {

int Rint(double x) { return int(Round(x)); }

// The warp in the turned frame: rows far .. H - 1 - near of target from the rows of source.
void WarpRows(TBitmap32& target, const TBitmap32& source, const PerspectiveSettings& s) {
  const int H = source.Height(), W = source.Width();
  const int a = H - 1;
  const int nearRows = Rint(std::clamp(s.NearMargin, 1, 100) / 100.0 * (a / 2));
  const int far = Rint(a * std::clamp(s.FarMargin, 1, 100) / 100.0);
  // The margins leave no row to draw, so target stays as the caller prepared it.
  if (a - nearRows < far) return;
  const int inset = Rint(std::clamp(s.FocalPoint, 1, 100) / 100.0 * (W / 2));
  const int span = W - inset;
  const int band = a - nearRows - far;
  // A band of one row has no height to stretch over: it takes the first source row.
  const double scale = band > 0 ? double(a) / band : 0.0;
  const double slope = a > 0 ? double(inset) / a : 0.0;
  for (int h = far; h <= H - 1 - nearRows; ++h) {
    const int row = std::clamp(Rint((h - far) * scale), 0, H - 1);
    // Rows widen downward. With W 100 and inset 25, row 0 would cover 25..74 and the last row
    // 0..99.
    const int x0 = Rint(inset - h * slope);
    const int x1 = Rint(h * slope + span) - 1;
    const int n = x1 - x0 + 1;
    if (n <= 0) continue;
    const double m = double(W - 1) / n;
    double sum = 0;
    for (int x = x0; x <= x1; ++x) {
      // Stepping before sampling makes the last pixel of the row reach source column W - 1.
      sum += m;
      target.SetPixelS(x, h, source.PixelS(std::clamp(Rint(sum), 0, W - 1), row));
    }
  }
}

}  // namespace

TBitmap32 PerspectivePicture(const TBitmap32& picture, const PerspectiveSettings& s, TColor32 ground) {
  if (picture.Empty()) return TBitmap32();
  const int angle = PerspectiveAngle(s.Direction);
  const TBitmap32 turned = RotateWholeDegrees(picture, angle, false, ground);
  // Starting from a copy lets the unwarped picture show around the trapezoid when RetainImage is
  // set.
  TBitmap32 warped(turned);
  if (!s.RetainImage) warped.Clear(ground);
  WarpRows(warped, turned, s);
  return RotateWholeDegrees(warped, -angle, false, ground);
}
