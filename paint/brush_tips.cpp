/*
 * Draws brush tips as stacks of nested filled shapes. RenderBrushTip lays an opaque background,
 * then calls FillRing with a growing inset, and Ramp shifts the colour between calls; each fill
 * covers the middle of the one before, so only a rim of it stays visible. The chalk, pencil and
 * crayon tips start from such a disc or a plain ellipse, and chalk and crayon are then dimmed by
 * seeded noise in Modulate. Alpha 0 marks the pixels of the shape throughout, and Modulate relies
 * on that mark.
 */
#include "paint/brush_tips.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "paint/affine.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Clip regions of the tip shapes, tested at pixel centres. Polygons use the winding rule.
struct Point2 {
  double x, y;
};

// Counts signed edge crossings of a ray from the point. Each edge includes its lower y and
// excludes its upper one, so a vertex level with the point is not counted twice, and horizontal
// edges count nothing.
bool InsidePolygon(const Point2* p, int n, double x, double y) {
  int winding = 0;
  for (int i = 0; i < n; ++i) {
    const Point2& a = p[i];
    const Point2& b = p[(i + 1) % n];
    double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
    if (a.y <= y) {
      if (b.y > y && cross > 0) ++winding;
    } else if (b.y <= y && cross < 0) {
      --winding;
    }
  }
  return winding != 0;
}

bool InsideEllipse(double left, double top, double right, double bottom, double x, double y) {
  double rx = (right - left) / 2, ry = (bottom - top) / 2;
  if (rx <= 0 || ry <= 0) return false;
  double dx = (x - (left + right) / 2) / rx, dy = (y - (top + bottom) / 2) / ry;
  return dx * dx + dy * dy <= 1.0;
}

bool InsideShape(int shape, int w, int h, double x, double y) {
  switch (shape) {
    case 0:
      return InsideEllipse(0, 0, w, h, x, y);
    case 2: {
      Point2 p[] = {{10, 0}, {double(w), double(h - 10)}, {double(w - 10), double(h)}, {0, 10}};
      return InsidePolygon(p, 4, x, y);
    }
    case 3: {
      Point2 p[] = {{double(w - 10), 0}, {double(w), 10}, {10, double(h)}, {0, double(h - 10)}};
      return InsidePolygon(p, 4, x, y);
    }
    case 4:
      // Ten pixels wide about the integer middle: w = 100 keeps centres 45.5 to 54.5. The limit h
      // - 1 drops the last row, whose centre is h - 0.5.
      return x >= w / 2 - 5 && x < w / 2 + 5 && y >= 0 && y < h - 1;
    case 5:
      return x >= 0 && x < w - 1 && y >= h / 2 - 5 && y < h / 2 + 5;
    case 6: {
      Point2 p[] = {{double(w / 2), 0}, {double(w), double(h / 2)}, {double(w / 2), double(h)}, {0, double(h / 2)}};
      return InsidePolygon(p, 4, x, y);
    }
    default:
      return true;
  }
}

// One ramp colour that moves channel by channel towards a target by a fixed step.
struct Ramp {
  double c[3];
  double step[3];
  int target[3];

  // Steps are kept as fractions so that rounding does not build up: 255 to 0 with divisor 20 moves
  // 12.75 a ring, shown as 255, 242, 229, and lands on 0 after 20 advances.
  void Start(TColor32 from, TColor32 to, int divisor) {
    int f[3] = {RedOf(from), GreenOf(from), BlueOf(from)};
    int t[3] = {RedOf(to), GreenOf(to), BlueOf(to)};
    for (int i = 0; i < 3; ++i) {
      c[i] = f[i];
      target[i] = t[i];
      // A ring count of 0 would divide by zero: such a tip jumps straight to its inner colour.
      step[i] = divisor > 0 ? std::abs(t[i] - f[i]) / double(divisor) : std::abs(t[i] - f[i]);
    }
  }
  void Advance() {
    for (int i = 0; i < 3; ++i) {
      if (c[i] < target[i])
        c[i] = std::min<double>(c[i] + step[i], target[i]);
      else if (c[i] > target[i])
        c[i] = std::max<double>(c[i] - step[i], target[i]);
    }
  }
  // Device writes leave alpha 0.
  TColor32 Color() const { return MakeColor32(uint8_t(Trunc(c[0])), uint8_t(Trunc(c[1])), uint8_t(Trunc(c[2])), 0); }
};

// Fills the whole inset area, not just its rim, so callers must go from the outside inwards. An
// inset that leaves no area draws nothing, which lets callers run past the middle.
void FillRing(TBitmap32& t, int shape, bool ellipse, int g, TColor32 color) {
  int w = t.Width(), h = t.Height();
  int left = g, top = g, right = w - g, bottom = h - g;
  if (right <= left || bottom <= top) return;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      double cx = x + 0.5, cy = y + 0.5;
      if (ellipse && !InsideEllipse(left, top, right, bottom, cx, cy)) continue;
      if (!InsideShape(shape, w, h, cx, cy)) continue;
      t.SetPixel(x, y, color);
    }
  }
}

}  // namespace

void RenderBrushTip(TBitmap32& target, TColor32 color1, TColor32 color2, int kind, int shape, int softness, int width,
                    int height) {
  if (target.Width() != width || target.Height() != height) target.SetSize(width, height);
  if (target.Empty()) return;
  // The empty check comes before the hold, so every hold is matched by the release below.
  target.HoldChanges();
  const bool whiteBack = kind == tkRoundWhite || kind == tkHaloWhite;
  TColor32* bits = target.Bits();
  std::fill(bits, bits + int64_t(width) * height, whiteBack ? 0xFFFFFFFFu : 0xFF000000u);
  const int smaller = std::min(width, height);
  Ramp ramp;
  if (kind == tkHalo || kind == tkHaloWhite) {
    std::fill(bits, bits + int64_t(width) * height, 0xFF000000u);
    int s = softness > 0 ? softness : smaller;
    int divisor = softness > 0 ? std::max(1, s / 4) : smaller / 2;
    ramp.Start(color2, color1, divisor);
    int g = 0;
    for (; g <= s / 4; ++g) {
      FillRing(target, shape, true, g, ramp.Color());
      ramp.Advance();
    }
    ramp.Start(color1, color2, divisor);
    // g runs on from the rising half while k counts the falling one. Softness 40 gives insets 0 to
    // 10 rising, 11 to 21 falling, and one last fill at 22 for the centre.
    for (int k = 0; k <= s / 4; ++k, ++g) {
      FillRing(target, shape, true, g, ramp.Color());
      ramp.Advance();
    }
    FillRing(target, shape, true, g, ramp.Color());
  } else {
    int divisor, rings;
    if (softness > 0) {
      // The ramp length follows softness alone, but the rings also stop at the middle of the tip.
      // Softness 40 on 100 x 100 reaches color1 at inset 20; softness 200 stops at ring 50 of a
      // ramp of 100, halfway to color1.
      divisor = softness / 2;
      rings = std::min({softness, width, height}) / 2;
    } else {
      divisor = smaller / 2;
      rings = smaller / 2;
    }
    ramp.Start(color2, color1, divisor);
    const bool ellipse = kind != tkBox;
    for (int g = 0; g <= rings; ++g) {
      FillRing(target, shape, ellipse, g, ramp.Color());
      ramp.Advance();
    }
  }
  target.ReleaseChanges();
  target.NotifyChange();
}

// Works on the top left area common to both bitmaps. The weights add up to 256, so white gives
// exactly 255 and the shifted value fits the alpha byte.
void TipIntensityToAlpha(TBitmap32& target, const TBitmap32& source) {
  int w = std::min(target.Width(), source.Width()), h = std::min(target.Height(), source.Height());
  for (int y = 0; y < h; ++y) {
    TColor32* d = target.ScanLine(y);
    const TColor32* s = source.ScanLine(y);
    for (int x = 0; x < w; ++x) d[x] = (d[x] & 0x00FFFFFFu) | (TColor32(TipIntensity(s[x])) << 24);
  }
}

void RotateTipInto(TBitmap32& target, const TBitmap32& source, int degrees) {
  if (source.Empty() || target.Empty()) return;
  TAffineTransformation t;
  // (n - 1) / 2 is the middle in pixel indices, 49.5 for 100 pixels. Centre goes to origin, turns,
  // then moves to the target's centre, so the two sizes may differ.
  t.Translate(-(source.Width() - 1) / 2.0, -(source.Height() - 1) / 2.0);
  t.Rotate(degrees);
  t.Translate((target.Width() - 1) / 2.0, (target.Height() - 1) / 2.0);
  AffineTransformInto(target, source, t);
}

namespace {

// Changing this value changes the look of the chalk and crayon tips.
constexpr uint32_t kGrainSeed = 0x5EED7u;

// Grey noise around mid-grey, drawn from a fixed seed with the program's generator put back.
TBitmap32 Grain() {
  TBitmap32 grain(kDrawnTipSide, kDrawnTipSide);
  grain.Clear(0xFF808080u);
  RandomGenerator& rng = ProgramRandom();
  const uint32_t kept = rng.Seed();
  rng.SetSeed(kGrainSeed);
  grain.AddNoise(0xFF808080u, true);
  rng.SetSeed(kept);
  return grain;
}

// shape's lit pixels scaled by the texture's intensity (stretched by contrast around mid-grey).
void Modulate(TBitmap32& shape, const TBitmap32& texture, int contrast) {
  for (int y = 0; y < shape.Height(); ++y)
    for (int x = 0; x < shape.Width(); ++x) {
      const TColor32 s = shape.Pixel(x, y);
      // Other alpha means background, which must stay opaque.
      if (AlphaOf(s) != 0) continue;
      // With contrast 3, texture 100 becomes 128 - 84 = 44, so a lit 255 drops to 44; texture 85
      // and below gives 0, 171 and above leaves the pixel as it was.
      const int t = std::clamp(128 + (TipIntensity(texture.Pixel(x, y)) - 128) * contrast, 0, 255);
      const uint8_t v = uint8_t(TipIntensity(s) * t / 255);
      shape.SetPixel(x, y, MakeColor32(v, v, v, 0));
    }
}

}  // namespace

void RenderChalkTip(TBitmap32& target) {
  RenderBrushTip(target, 0xFFFFFFFFu, 0xFF000000u, tkRound, 0, 40, kDrawnTipSide, kDrawnTipSide);
  Modulate(target, Grain(), 3);
}

void RenderPencilTip(TBitmap32& target) {
  // A hard disc a third of the tip across: the pencil marks narrower than the brush.
  target.SetSize(kDrawnTipSide, kDrawnTipSide);
  target.Clear(0xFF000000u);
  // Distances are between pixel indices: the middle rows light x = 33 to 66, 34 pixels.
  const double c = (kDrawnTipSide - 1) / 2.0, r = kDrawnTipSide / 6.0;
  for (int y = 0; y < kDrawnTipSide; ++y)
    for (int x = 0; x < kDrawnTipSide; ++x)
      if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) target.SetPixel(x, y, 0x00FFFFFFu);
  target.NotifyChange();
}

void RenderCrayonTip(TBitmap32& target) {
  // A flat ellipse: the crayon lies on its side.
  target.SetSize(kDrawnTipSide, kDrawnTipSide);
  target.Clear(0xFF000000u);
  // The middle rows are lit across the full width, the middle columns only for y = 17 to 82.
  const double c = (kDrawnTipSide - 1) / 2.0, rx = kDrawnTipSide / 2.0, ry = kDrawnTipSide / 3.0;
  for (int y = 0; y < kDrawnTipSide; ++y)
    for (int x = 0; x < kDrawnTipSide; ++x) {
      const double dx = (x - c) / rx, dy = (y - c) / ry;
      if (dx * dx + dy * dy <= 1.0) target.SetPixel(x, y, 0x00FFFFFFu);
    }
  // Streaks: the grain smeared along the width.
  TBitmap32 streaks = Grain(), work(streaks);
  TBitmap32 blurred(streaks);
  // Set after blurred was copied, so these two settings are on streaks alone.
  streaks.DrawMode = dmBlend;
  streaks.MasterAlpha = 40;
  blurred.MotionBlur(streaks, work, 20, 0, 0);
  Modulate(target, blurred, 4);
}
