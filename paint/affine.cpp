// Transform-draw of a whole surface through an affine matrix.

#include "paint/affine.h"

#include <algorithm>
#include <cmath>

#include "paint/blend.h"
#include "platform/pixels.h"

// Adding to the offsets applies the shift after whatever the matrix already does. Rotate and Skew
// also multiply from the left, so calls take effect in the order they are made.
void TAffineTransformation::Translate(double dx, double dy) {
  m_[2] += dx;
  m_[5] += dy;
}

void TAffineTransformation::Rotate(double degrees) {
  const double a = degrees * M_PI / 180.0;
  double c = std::cos(a), s = std::sin(a);
  // Exact quarter turns keep whole-pixel positions whole.
  if (std::fmod(degrees, 90.0) == 0) {
    // std::cos of a quarter turn gives about 6e-17 instead of 0; rounding leaves exactly -1, 0 or
    // 1.
    c = std::round(c);
    s = std::round(s);
  }
  // Built aside because both rows need the old values. After Translate(10, 0), Rotate(90) turns
  // the offsets into 0 and 10.
  const double n[6] = {c * m_[0] - s * m_[3], c * m_[1] - s * m_[4], c * m_[2] - s * m_[5],
                       s * m_[0] + c * m_[3], s * m_[1] + c * m_[4], s * m_[2] + c * m_[5]};
  std::copy(n, n + 6, m_);
}

void TAffineTransformation::Skew(double fx, double fy) {
  const double n[6] = {m_[0] + fx * m_[3], m_[1] + fx * m_[4], m_[2] + fx * m_[5],
                       fy * m_[0] + m_[3], fy * m_[1] + m_[4], fy * m_[2] + m_[5]};
  std::copy(n, n + 6, m_);
}

void TAffineTransformation::Transform(double x, double y, double& outX, double& outY) const {
  outX = m_[0] * x + m_[1] * y + m_[2];
  outY = m_[3] * x + m_[4] * y + m_[5];
}

bool TAffineTransformation::Inverse(TAffineTransformation& out) const {
  const double det = m_[0] * m_[4] - m_[1] * m_[3];
  if (det == 0 || !std::isfinite(det)) return false;
  const double a = m_[4] / det, b = -m_[1] / det, d = -m_[3] / det, e = m_[0] / det;
  out.m_[0] = a;
  out.m_[1] = b;
  out.m_[2] = -(a * m_[2] + b * m_[5]);
  out.m_[3] = d;
  out.m_[4] = e;
  // m_[2] is read after out.m_[2] was written, so out must not be the matrix being inverted.
  out.m_[5] = -(d * m_[2] + e * m_[5]);
  return true;
}

namespace {

TColor32 At(const TBitmap32& s, int x, int y) {
  return s.Pixel(std::clamp(x, 0, s.Width() - 1), std::clamp(y, 0, s.Height() - 1));
}

// Weighted sum of up to 4 x 4 pixels; weights per axis sum to 1.
TColor32 Mix(const TBitmap32& s, int x0, int y0, const double* wx, const double* wy, int taps) {
  double acc[4] = {0, 0, 0, 0};
  for (int j = 0; j < taps; ++j)
    for (int i = 0; i < taps; ++i) {
      const double w = wx[i] * wy[j];
      if (w == 0) continue;
      const TColor32 c = At(s, x0 + i, y0 + j);
      for (int k = 0; k < 4; ++k) acc[k] += w * double((c >> (8 * k)) & 0xFF);
    }
  TColor32 out = 0;
  for (int k = 0; k < 4; ++k) out |= TColor32(std::clamp(int(std::lround(acc[k])), 0, 255)) << (8 * k);
  return out;
}

// Cubic B-spline weights for the four taps around a fraction f.
void SplineWeights(double f, double* w) {
  const double t = 1 - f;
  w[0] = t * t * t / 6;
  w[1] = (3 * f * f * f - 6 * f * f + 4) / 6;
  w[2] = (-3 * f * f * f + 3 * f * f + 3 * f + 1) / 6;
  w[3] = f * f * f / 6;
}

TColor32 Sample(const TBitmap32& s, double x, double y) {
  if (s.StretchFilter == sfNearest) return At(s, int(std::floor(x + 0.5)), int(std::floor(y + 0.5)));
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  const double fx = x - fx0, fy = y - fy0;
  const int x0 = int(fx0), y0 = int(fy0);
  if (s.StretchFilter == sfSpline) {
    double wx[4], wy[4];
    SplineWeights(fx, wx);
    SplineWeights(fy, wy);
    // Starts one pixel before the floor, since the four taps cover x0 - 1 to x0 + 2; taps beyond
    // the border repeat the edge pixel through At.
    return Mix(s, x0 - 1, y0 - 1, wx, wy, 4);
  }
  const double wx[2] = {1 - fx, fx}, wy[2] = {1 - fy, fy};
  return Mix(s, x0, y0, wx, wy, 2);
}

}  // namespace

// Walks the destination and maps each pixel back through the inverse, so an enlarged picture has
// no holes. An empty surface or a singular matrix leaves dst as it was, with no notification. dst
// must not be src, or later samples would read pixels already drawn.
void AffineTransformInto(TBitmap32& dst, const TBitmap32& src, const TAffineTransformation& t) {
  TAffineTransformation inv;
  if (src.Empty() || dst.Empty() || !t.Inverse(inv)) return;
  const double maxX = src.Width() - 0.5, maxY = src.Height() - 0.5;
  for (int y = 0; y < dst.Height(); ++y) {
    TColor32* row = dst.ScanLine(y);
    for (int x = 0; x < dst.Width(); ++x) {
      double sx = 0, sy = 0;
      inv.Transform(x, y, sx, sy);
      // A tiny tolerance keeps exact edge positions from flickering in and out on rounding.
      sx = std::round(sx * 1e9) / 1e9;
      sy = std::round(sy * 1e9) / 1e9;
      // The range is half open: a source 4 pixels wide takes -0.5 up to but not including 3.5,
      // which nearest sampling turns into columns 0 to 3.
      if (sx < -0.5 || sy < -0.5 || sx >= maxX || sy >= maxY) continue;
      const TColor32 c = Sample(src, sx, sy);
      if (src.DrawMode == dmBlend)
        BlendMemEx(c, row[x], src.MasterAlpha);
      else if (src.DrawMode == dmCustom && src.OnPixelCombine)
        src.OnPixelCombine(c, row[x], src.MasterAlpha);
      else
        row[x] = c;
    }
  }
  dst.NotifyChange();
}
