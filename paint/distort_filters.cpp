// The mapping distortions: every target pixel takes the source pixel at a computed position
// (whirlpool, ripple, pinch and the fish-eye lens of the lens brush).

#include <algorithm>
#include <cmath>
#include <numbers>

#include "paint/bitmap32.h"
#include "paint/region.h"
#include "platform/numeric.h"

namespace {

constexpr double kPi = std::numbers::pi;

bool SameSize(const TBitmap32& a, const TBitmap32& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

// Rounded coordinates are kept far inside the integer range: extreme strengths can send a
// source position anywhere, and it is wrapped or clamped afterwards anyway.
int64_t RoundBounded(double v) {
  if (!(v == v)) return 0;  // NaN
  return Round(std::clamp(v, -1e9, 1e9));
}

// The wrap of the pinch: negative coordinates come back from the far edge.
int WrapInto(int64_t s, int size) {
  if (s < 0) return size - int((-s) % size) - 1;
  if (s >= size) return int(s % size);
  return int(s);
}

}  // namespace

void TBitmap32::Whirlpool(const TBitmap32& src, int strength, int direction, int centerX, int centerY) {
  if (Empty() || !SameSize(*this, src)) return;
  if (centerX <= 0) centerX = 1;
  if (centerY <= 0) centerY = 1;
  StrokeQuadrant = direction == 1 ? -1 : 1;
  const double sign = StrokeQuadrant;
  const double radius = std::max(centerX, centerY);
  const int w = Width(), h = Height();
  for (int y = 0; y < h; ++y) {
    TColor32* out = ScanLine(y);
    const double dy = y - centerY;
    for (int x = 0; x < w; ++x) {
      const double dx = x - centerX;
      const double dist = std::sqrt(dx * dx + dy * dy);
      const double t = dist / radius;
      int sx = x, sy = y;
      if (t <= 1) {
        const double theta = std::atan2(dx, dy) + sign * (t * kPi / 8 + (1 - t) * strength * kPi / 8);
        sx = int(std::clamp<int64_t>(centerX + RoundBounded(dist * std::sin(theta)), 0, w - 1));
        sy = int(std::clamp<int64_t>(centerY + RoundBounded(dist * std::cos(theta)), 0, h - 1));
      }
      out[x] = src.Pixel(sx, sy);
    }
  }
  NotifyChange();
}

void TBitmap32::Ripple(const TBitmap32& src, int amplitude, int waveLength, float phase, bool reflect,
                       const TRect& rect) {
  if (Empty() || !SameSize(*this, src)) return;
  const int l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
  // The ellipse leaves two pixels at the top left and one at the bottom right: below four
  // pixels a side there is nothing inside it (and the aspect factors would divide by zero).
  const TRegion region = TRegion::Ellipse({l + 2, t + 2, r - 1, b - 1});
  if (region.IsEmpty() || r - l < 1 || b - t < 1) return;
  // A wave of no length has no phase to follow (the ripple brush passes 0): the shortest
  // wave the dialog offers stands in for it.
  waveLength = std::max(waveLength, 1);
  const double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  double fx = 1, fy = 1;
  if (rx < ry) fx = ry / rx;
  if (rx > ry) fy = rx / ry;
  const double cx = l + (r - l - 1) / 2.0, cy = t + (b - t - 1) / 2.0;
  const double phaseTerm = double(phase * float(kPi) / 180.0f);
  const int dw = r - l, dh = b - t;
  const int y0 = std::max({t, region.Top(), 0}), y1 = std::min({b, region.Bottom() - 1, Height() - 1});
  for (int y = y0; y <= y1; ++y) {
    TColor32* out = ScanLine(y);
    for (const TSpan& span : region.Row(y)) {
      const int x0 = std::max({l, span.Left, 0}), x1 = std::min({r, span.Right - 1, Width() - 1});
      for (int x = x0; x <= x1; ++x) {
        const double ox = (x - cx) * fx, oy = (y - cy) * fy;
        const double v = std::sqrt(ox * ox + oy * oy) / (2.0 * waveLength) * 2 * kPi + phaseTerm;
        int64_t sx, sy;
        if (reflect) {
          const double k = std::fabs(std::sin(v)) * amplitude;
          sx = std::clamp<int64_t>(RoundBounded(cx + ox * k / fx), l, r);
          sy = std::clamp<int64_t>(RoundBounded(cy + oy * k / fy), t, b);
        } else {
          const double k = amplitude * std::sin(v);
          sx = RoundBounded(cx + (ox + k) / fx);
          sy = RoundBounded(cy + (oy + k) / fy);
          if (sx < l)
            sx = dw - ((-sx) % dw) - 1;
          else if (sx > r)
            sx = sx % dw;
          if (sy < t)
            sy = dh - ((-sy) % dh) - 1;
          else if (sy > b)
            sy = sy % dh;
        }
        sx = std::clamp<int64_t>(sx, 0, Width() - 1);
        sy = std::clamp<int64_t>(sy, 0, Height() - 1);
        out[x] = src.Pixel(int(sx), int(sy));
      }
    }
  }
  NotifyChange();
}

void TBitmap32::Pinch(const TBitmap32& src, int centerX, double twist, double degree, double size, int centerY) {
  if (!SameSize(*this, src)) return;
  const int w = Width(), h = Height();
  // Below three pixels a side the half extents reach zero and the aspect would divide by it:
  // small brush dabs simply keep their pixels.
  if (w < 3 || h < 3) {
    std::copy(src.Bits(), src.Bits() + int64_t(w) * h, Bits());
    NotifyChange();
    return;
  }
  degree = std::min(degree, 1.0);
  size = std::max(size, 0.0);
  const double hx = (w - 2) / 2.0, hy = (h - 2) / 2.0;
  double mx = 1, my = 1;
  if (hx < hy) mx = hy / hx;
  if (hx > hy) my = hx / hy;
  const double r = std::max(hx, hy);
  const double limit = r * r * size;
  const double power = -std::max(degree, -1.0);
  const double turn = twist * kPi / 180;
  for (int y = 1; y < h; ++y) {
    TColor32* out = ScanLine(y);
    for (int x = 1; x < w; ++x) {
      double pw = mx * (x - centerX), pa = my * (y - centerY);
      const double q = pw * pw + pa * pa;
      if (q >= limit) {
        out[x] = src.Pixel(x, y);
        continue;
      }
      const double e = std::sqrt(q / size) / r;
      double f = std::sin(e * kPi / 2);
      if (f != 0) f = std::pow(f, power);
      const double g = turn * (1 - e) * (1 - e);
      pw *= f;
      pa *= f;
      const double sxf = (pw * std::cos(g) - pa * std::sin(g)) / mx + centerX;
      const double syf = (pw * std::sin(g) + pa * std::cos(g)) / my + centerY;
      const int64_t sx = sxf >= 0 ? RoundBounded(sxf) : RoundBounded(sxf - 1);
      const int64_t sy = syf >= 0 ? RoundBounded(syf) : RoundBounded(syf - 1);
      out[x] = src.Pixel(WrapInto(sx, w), WrapInto(sy, h));
    }
  }
  NotifyChange();
}

void TBitmap32::FishEyeLens(TBitmap32& dab, TBitmap32& work, long double strength) {
  const int w = dab.Width(), h = dab.Height();
  // Without strength the lens has no focal length (every ratio would divide by zero).
  if (dab.Empty() || strength == 0) return;
  work.SetSize(w, h);
  const int cx = w / 2, cy = h / 2;
  const long double g0 = strength * w;
  for (int y = 0; y < h; ++y) {
    TColor32* out = work.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const long double dx = x - cx, dy = y - cy;
      const long double r = std::sqrt(dx * dx + dy * dy);
      int64_t sx = cx, sy = cy;
      if (r != 0) {
        const long double f = r == g0 ? r + 1 : r;
        const long double g = g0 / 2 * (1 / (1 - f / g0) - 1);
        sx = Trunc(double(std::clamp<long double>(dx * g / f + cx, -1e9, 1e9)));
        sy = Trunc(double(std::clamp<long double>(dy * g / f + cy, -1e9, 1e9)));
      }
      out[x] = (sx < 0 || sy < 0 || sx >= w || sy >= h) ? 0xFF000000u : dab.Pixel(int(sx), int(sy));
    }
  }
  dab.Assign(work);
  dab.NotifyChange();
}
