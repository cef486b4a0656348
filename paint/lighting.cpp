// Lighting: a coloured point light over a flat surface or over the image's own relief, and
// the glare burst of the spotlight effect.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/numeric.h"
#include "platform/random.h"

// Lights this bitmap in place inside the rectangle, whose corners are inclusive and clipped to the
// picture. src is only scratch and must be another bitmap, since the heights overwrite the start
// of its rows. Strength is a percentage: with flat it adds white on top of the coloured light,
// otherwise it sets how much of the original pixel remains.
void TBitmap32::ApplyLighting(TBitmap32& src, int lightX, int lightY, int lightWidth, int lightHeight, int strength,
                              int x1, int y1, int x2, int y2, TColor32 color, bool flat) {
  if (Empty()) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, Width() - 1);
  y2 = std::min(y2, Height() - 1);
  if (x1 > x2 || y1 > y2) return;
  // The height map lives in the scratch bitmap, one byte per pixel at the start of each row.
  if (src.Width() < Width() || src.Height() < Height()) src.SetSize(Width(), Height());
  // The whole map is built before any pixel is lit, because the slopes below need the unlit
  // neighbours. The constant 255 for flat makes each slope zero.
  for (int y = y1; y <= y2; ++y) {
    const TColor32* row = ScanLine(y);
    uint8_t* map = reinterpret_cast<uint8_t*>(src.ScanLine(y));
    for (int x = x1; x <= x2; ++x) {
      const TColor32 c = row[x];
      map[x] = flat ? 255 : uint8_t((30 * RedOf(c) + 59 * GreenOf(c) + 11 * BlueOf(c)) / 100);
    }
  }
  auto height = [&](int x, int y) { return int(reinterpret_cast<const uint8_t*>(src.ScanLine(y))[x]); };
  const double k = strength / 100.0;
  const double lr = RedOf(color) / 255.0, lg = GreenOf(color) / 255.0, lb = BlueOf(color) / 255.0;
  const double keep = (100 - strength) / 100.0;
  const uint8_t* falloff = FalloffTable;
  // Scales a distance so that the light's extent spans 128 table steps: 50 of 100 gives 64.
  // Without a positive extent, d / 128 avoids dividing by zero.
  auto reach = [](int d, int extent) { return int(Trunc(extent <= 0 ? d / 128.0 : double(d) / extent * 128)); };
  for (int y = y1; y <= y2; ++y) {
    TColor32* row = ScanLine(y);
    const int v = reach(y - lightY, lightHeight);
    for (int x = x1; x <= x2; ++x) {
      const int gx = height(std::min(x + 1, x2), y) - height(std::max(x - 1, x1), y);
      // Rows above the rectangle hold no height map: the slope is taken inside it.
      const int gy = height(x, std::min(y + 1, y2)) - height(x, std::max(y - 1, y1));
      const int w = reach(x - lightX, lightWidth);
      // Slope and distance combine into one index per axis, centred on 128: a level pixel 64 steps
      // right of the light uses 64 on the x axis. Clamping keeps the table index within 0..65535
      // however steep or distant the point.
      const double f = falloff[ClampByte(gx - w + 128) * 256 + ClampByte(gy - v + 128)];
      const TColor32 c = row[x];
      int r, g, b;
      if (flat) {
        r = ClampByte(int(Round(k * f + RedOf(c) + lr * f)));
        g = ClampByte(int(Round(k * f + GreenOf(c) + lg * f)));
        b = ClampByte(int(Round(k * f + BlueOf(c) + lb * f)));
      } else if (x == lightX && y == lightY) {
        r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
      } else {
        // The light gets the share the pixel gives up: at strength 70, a channel of 100 under
        // white light with f = 200 becomes 70 + 60 = 130.
        const double lit = keep * f;
        r = ClampByte(int(Round(k * RedOf(c) + lr * lit)));
        g = ClampByte(int(Round(k * GreenOf(c) + lg * lit)));
        b = ClampByte(int(Round(k * BlueOf(c) + lb * lit)));
      }
      row[x] = MakeColor32(uint8_t(r), uint8_t(g), uint8_t(b), AlphaOf(c));
    }
  }
  NotifyChange();
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kMaxRays = 1 << 16;

struct Hsl {
  double h = 0, s = 0, l = 0;
};

Hsl RgbToHslGlare(TColor32 c) {
  const double r = RedOf(c) / 255.0, g = GreenOf(c) / 255.0, b = BlueOf(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl out;
  out.l = (mx + mn) / 2;
  const double delta = mx - mn;
  // Greys leave with hue and saturation 0, since the divisions below need a spread between the
  // channels.
  if (delta <= 0) return out;
  out.s = out.l <= 0.5 ? delta / (mx + mn) : delta / (2 - mx - mn);
  double h;
  if (mx == r)
    h = (g - b) / delta;
  else if (mx == g)
    h = 2 + (b - r) / delta;
  else
    h = 4 + (r - g) / delta;
  h /= 6;
  // Reds leaning to blue come out negative: r 1, g 0, b 0.5 gives -0.083, which wraps to 0.917.
  if (h < 0) h += 1;
  out.h = h;
  return out;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Works from the largest channel v and the smallest m, with p the climb between them inside a
// sextant. Hue 0.25, s 1, l 0.5 gives v 1, m 0, sextant 1 and p 0.5, so 127, 255, 0.
Rgb HslToRgbGlare(double hue, double s, double l) {
  const double v = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  // Black returns early because v is a divisor below.
  if (v <= 0) return {};
  const double m = 2 * l - v;
  double h6 = 6 * (hue >= 1 ? 0 : hue);
  const int sextant = std::clamp(int(Trunc(h6)), 0, 5);
  const double f = h6 - sextant;
  const double p = v * ((v - m) / v) * f;
  double r, g, b;
  switch (sextant) {
    case 0:
      r = v, g = m + p, b = m;
      break;
    case 1:
      r = v - p, g = v, b = m;
      break;
    case 2:
      r = m, g = v, b = m + p;
      break;
    case 3:
      r = m, g = v - p, b = v;
      break;
    case 4:
      r = m + p, g = m, b = v;
      break;
    default:
      r = v, g = m, b = v - p;
      break;
  }
  return {int(Trunc(r * 255)), int(Trunc(g * 255)), int(Trunc(b * 255))};
}

double Uniform(RandomGenerator& rng) { return rng.Next(2147483647) / 2147483647.0; }

}  // namespace

// Does nothing unless src has this bitmap's size. Each pixel depends only on the src pixel at the
// same place, read before the write, and the result is opaque.
void TBitmap32::DrawGlare(const TBitmap32& src, TColor32 color, int centerX, int centerY, int radius, int rays,
                          int hueSpread) {
  if (Empty() || src.Width() != Width() || src.Height() != Height() || rays <= 0) return;
  const int n = std::min(rays, kMaxRays);
  const double r = std::max(6, radius);
  // A generator of its own, seeded from the program's: other users of the shared sequence are
  // not disturbed by the many draws here, and a fixed program seed repeats the same glare.
  RandomGenerator rng(uint32_t(ProgramRandom().Next(2147483647)));
  const Hsl light = RgbToHslGlare(color);
  std::vector<double> strength(static_cast<size_t>(n));
  std::vector<Rgb> colors(static_cast<size_t>(n));
  double hue = light.h;
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (int j = 0; j < 6; ++j) sum += Uniform(rng);
    // The mean of six draws gathers around the middle, so very strong or very weak rays are rare.
    strength[size_t(i)] = sum / 6;
    // The hue drifts from ray to ray, by at most half the spread: 60 allows 30 degrees either way
    // per step.
    hue += (Uniform(rng) - 0.5) * hueSpread / 360.0;
    hue -= std::floor(hue);  // back into 0..1, also for spreads beyond a full turn
    colors[size_t(i)] = HslToRgbGlare(hue, light.s, light.l);
  }
  for (int y = 0; y < Height(); ++y) {
    const TColor32* s = src.ScanLine(y);
    TColor32* out = ScanLine(y);
    const double dy = (y - centerY) / r;
    for (int x = 0; x < Width(); ++x) {
      const double dx = (x - centerX) / r;
      // The angle runs from straight down, and 0.51 keeps the value positive so that truncation
      // and % work on it: with 100 rays, down is 51 and right is 76.
      const double a = (std::atan2(dx, dy) / (2 * kPi) + 0.51) * n;
      const double fl = std::floor(a);
      // The value can pass n, up to 101 for 100 rays, so both neighbours wrap to the start.
      const int i0 = int(int64_t(fl) % n), i1 = (i0 + 1) % n;
      const double f = a - fl;
      const double mix = (1 - f) * strength[size_t(i0)] + f * strength[size_t(i1)];
      const double sq = mix * mix;
      // Falls off with distance in radii; 0.001 keeps the centre finite. At two radii it is about
      // 0.45, so the base is 55% picture and 45% ray colour.
      const double lum = 0.9 / (std::sqrt(dx * dx + dy * dy) + 0.001);
      const double t = std::min(lum, 1.0);
      // Added equally to the three channels, which bleaches strong rays towards white near the
      // centre.
      const double glow = std::min(sq * lum, 1.0);
      auto channel = [&](int c0, int c1, int under) {
        const double ray = (1 - f) * c0 + f * c1;
        const int base =
            lum > 1 ? ClampByte(int(Trunc(std::min(ray * lum, 1e6)))) : int(Trunc((1 - t) * under + t * ray));
        return uint8_t(ClampByte(int(Trunc(glow * 255 + base))));
      };
      const Rgb& c0 = colors[size_t(i0)];
      const Rgb& c1 = colors[size_t(i1)];
      out[x] = MakeColor32(channel(c0.r, c1.r, RedOf(s[x])), channel(c0.g, c1.g, GreenOf(s[x])),
                           channel(c0.b, c1.b, BlueOf(s[x])), 255);
    }
  }
  NotifyChange();
}
