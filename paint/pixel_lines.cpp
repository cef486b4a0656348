// One-pixel lines: blended runs, the blended Bresenham line, the gamma-weighted Wu line, the
// sub-pixel lines of 16.16 end points and the fixed-point pen the polygon outlines use.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/canvas.h"
#include "paint/colors.h"

namespace {

// Runs the drawing and notifies the change whether it finished or failed, so views never
// miss a half-drawn line.
template <typename Draw>
void NotifiedDraw(TBitmap32& b, Draw draw) {
  try {
    draw();
  } catch (...) {
    b.NotifyChange();
    throw;
  }
  b.NotifyChange();
}

void BlendAt(TBitmap32& b, int x, int y, TColor32 c) { BlendMem(c, *b.PixelAddress(x, y)); }

void BlendAtWeighted(TBitmap32& b, int x, int y, TColor32 c, uint32_t w) {
  if (x >= 0 && y >= 0 && x < b.Width() && y < b.Height()) BlendMemEx(c, *b.PixelAddress(x, y), w);
}

// Clips the segment to [lo, hi] on both axes (Liang-Barsky); false when nothing is left.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double xlo, double ylo, double xhi, double yhi) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - xlo, xhi - x1, y1 - ylo, yhi - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

// The sub-pixel walk shared by LineX and LineXS; put(x, y, color) takes 24.8 positions.
template <typename Put>
void SubpixelWalk(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool includeLast, Put put) {
  const double nx = double(x2) - x1, ny = double(y2) - y1;
  const double length = std::hypot(nx, ny);  // in 1/65536 pixel
  double total = length + (includeLast ? 65536.0 : 0.0);
  if (total < 256.0) return;  // shorter than 1/256 pixel
  // One pixel along the line; a point has no direction, so its extra pixel runs along x.
  const double ux = length > 0 ? nx / length * 65536.0 : 65536.0, uy = length > 0 ? ny / length * 65536.0 : 0.0;
  const int n = int(total / 65536.0);
  double x = x1, y = y1;
  for (int i = 0; i < n; ++i) {
    put(int(std::lround(x / 256.0)), int(std::lround(y / 256.0)), color);
    x += ux;
    y += uy;
  }
  const double rest = total - double(n) * 65536.0;
  const uint32_t a = uint32_t(double(color >> 24) * rest / 65536.0);
  if (a > 0) put(int(std::lround(x / 256.0)), int(std::lround(y / 256.0)), (color & 0x00FFFFFFu) | (a << 24));
}

// The axes of a line: a step along the longer (major) axis every pixel, along the other
// (minor) axis when the line has drifted far enough.
struct LineSteps {
  int sx, sy, major, minor;
  bool xMajor;
  LineSteps(int dx, int dy)
      : sx(dx > 0 ? 1 : -1),
        sy(dy > 0 ? 1 : -1),
        major(std::max(std::abs(dx), std::abs(dy))),
        minor(std::min(std::abs(dx), std::abs(dy))),
        xMajor(std::abs(dx) >= std::abs(dy)) {}
  void StepMajor(int& x, int& y) const { (xMajor ? x : y) += xMajor ? sx : sy; }
  void StepMinor(int& x, int& y) const { (xMajor ? y : x) += xMajor ? sy : sx; }
};

}  // namespace

void TBitmap32::DrawGdiLine(const TRect& r, TColor color, int width) {
  TCanvas& c = Canvas();
  const TPen saved = c.Pen;
  c.Pen.Color = color;
  c.Pen.Width = std::max(1, width);
  c.Pen.Style = psSolid;
  c.Pen.Mode = pmCopy;
  // The canvas reports its own drawing; this line leaves that to the caller.
  HoldChanges();
  try {
    c.MoveTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Bottom);
  } catch (...) {
    ReleaseChanges();
    c.Pen = saved;
    throw;
  }
  ReleaseChanges();
  c.Pen = saved;
}

void TBitmap32::HorzLineT(int x1, int y, int x2, TColor32 color) {
  NotifiedDraw(*this, [&] {
    if (x2 < x1) std::swap(x1, x2);
    for (int x = x1; x <= x2; ++x) BlendAt(*this, x, y, color);
  });
}

void TBitmap32::VertLineT(int x, int y1, int y2, TColor32 color) {
  NotifiedDraw(*this, [&] {
    if (y2 < y1) std::swap(y1, y2);
    for (int y = y1; y <= y2; ++y) BlendAt(*this, x, y, color);
  });
}

void TBitmap32::HorzLineTS(int x1, int y, int x2, TColor32 color) {
  if (x2 < x1) std::swap(x1, x2);
  if (y < 0 || y >= height_ || x2 < 0 || x1 >= width_) {
    NotifyChange();
    return;
  }
  HorzLineT(std::max(x1, 0), y, std::min(x2, width_ - 1), color);
}

void TBitmap32::VertLineTS(int x, int y1, int y2, TColor32 color) {
  if (y2 < y1) std::swap(y1, y2);
  if (x < 0 || x >= width_ || y2 < 0 || y1 >= height_) {
    NotifyChange();
    return;
  }
  VertLineT(x, std::max(y1, 0), std::min(y2, height_ - 1), color);
}

void TBitmap32::LineT(int x1, int y1, int x2, int y2, TColor32 color, bool includeLast) {
  const int dx = x2 - x1, dy = y2 - y1;
  // Straight runs go through the run routines; the end point joins only when asked for.
  if (dx == 0 && dy == 0) {
    NotifiedDraw(*this, [&] {
      if (includeLast) BlendAt(*this, x2, y2, color);
    });
    return;
  }
  if (dy == 0) {
    const int end = includeLast ? x2 : x2 - (dx > 0 ? 1 : -1);
    HorzLineT(x1, y1, end, color);
    return;
  }
  if (dx == 0) {
    const int end = includeLast ? y2 : y2 - (dy > 0 ? 1 : -1);
    VertLineT(x1, y1, end, color);
    return;
  }
  NotifiedDraw(*this, [&] {
    const LineSteps k(dx, dy);
    // Error term centred so the chosen pixel is the one nearest the ideal line.
    int err = k.major / 2;
    int x = x1, y = y1;
    for (int i = 0; i < k.major; ++i) {
      BlendAt(*this, x, y, color);
      err -= k.minor;
      if (err < 0) {
        err += k.major;
        k.StepMinor(x, y);
      }
      k.StepMajor(x, y);
    }
    if (includeLast) BlendAt(*this, x2, y2, color);
  });
}

void TBitmap32::DrawBlendedLine(int x1, int y1, int x2, int y2, TColor32 color, bool includeLast) {
  if (x1 == x2 || y1 == y2) {
    // Straight lines need no weights; clip them here since LineT does not.
    NotifiedDraw(*this, [&] {
      HoldChanges();
      try {
        if (y1 == y2) {
          if (x1 != x2 || includeLast) {
            const int end = includeLast ? x2 : x2 - (x2 > x1 ? 1 : -1);
            HorzLineTS(x1, y1, end, color);
          }
        } else {
          const int end = includeLast ? y2 : y2 - (y2 > y1 ? 1 : -1);
          VertLineTS(x1, y1, end, color);
        }
      } catch (...) {
        ReleaseChanges();
        throw;
      }
      ReleaseChanges();
    });
    return;
  }
  NotifiedDraw(*this, [&] {
    const auto& gamma = GammaTable();
    BlendAtWeighted(*this, x1, y1, color, 255);
    const LineSteps k(x2 - x1, y2 - y1);
    // The minor offset accumulates in 16-bit fractions; a wrap steps the minor axis.
    const uint32_t adjust = uint32_t((int64_t(k.minor) << 16) / k.major);
    uint32_t acc = 0;
    int x = x1, y = y1;
    for (int i = 1; i < k.major; ++i) {
      acc += adjust;
      if (acc >= 0x10000u) {
        acc -= 0x10000u;
        k.StepMinor(x, y);
      }
      k.StepMajor(x, y);
      const uint32_t w = acc >> 8;
      BlendAtWeighted(*this, x, y, color, gamma[w ^ 255]);
      int nx = x, ny = y;
      k.StepMinor(nx, ny);
      BlendAtWeighted(*this, nx, ny, color, gamma[w]);
    }
    if (includeLast) BlendAtWeighted(*this, x2, y2, color, 255);
  });
}

void TBitmap32::LineX(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool includeLast) {
  NotifiedDraw(*this, [&] {
    SubpixelWalk(x1, y1, x2, y2, color, includeLast, [this](int x, int y, TColor32 c) { SetPixelSubpixel(x, y, c); });
  });
}

void TBitmap32::LineXS(TFixed x1, TFixed y1, TFixed x2, TFixed y2, TColor32 color, bool includeLast) {
  NotifiedDraw(*this, [&] {
    double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    const double lo = -65536.0, xhi = double(width_) * 65536.0, yhi = double(height_) * 65536.0;
    if (!ClipSegment(fx1, fy1, fx2, fy2, lo, lo, xhi, yhi)) return;
    // A clipped-away end is not the line's end: the extra pixel belongs only to the real one.
    const bool endKept = fx2 == double(x2) && fy2 == double(y2);
    SubpixelWalk(TFixed(std::lround(fx1)), TFixed(std::lround(fy1)), TFixed(std::lround(fx2)), TFixed(std::lround(fy2)),
                 color, includeLast && endKept, [this](int x, int y, TColor32 c) { SetPixelSubpixelClipped(x, y, c); });
  });
}

void TBitmap32::LineToFS(TFixed x, TFixed y) {
  const TFixed fromX = RasterXF, fromY = RasterYF;
  RasterXF = x;
  RasterYF = y;
  LineXS(fromX, fromY, x, y, PenColor, false);
}
