/*
 * Turns two colours into a gradient in three steps: a 256-entry ramp, a small pattern whose pixels
 * look their colour up in that ramp, and a stretch of the pattern onto a canvas. Where each pixel
 * looks depends on the style alone, so those index tables are shared by the whole process, while
 * ramp and pattern are rebuilt when a setting changes. The setters of TGradient all end in
 * BuildColorRamp, which does nothing during loading, builds ramp and pattern, and then asks for a
 * repaint.
 */
#include "paint/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/numeric.h"

namespace {

// Distance from the middle of a 362-pixel side: the two middle pixels are both 0.
int FromMiddle(int v) { return v <= 180 ? 180 - v : v - 181; }

int RoundedDistance(int dx, int dy) { return static_cast<int>(std::lround(std::sqrt(double(dx * dx + dy * dy)))); }

struct PatternSize {
  int w, h;
};

// These sizes and the formulas in RampIndex belong together: constants there such as 180 and 255
// are last rows or columns here, so change both at once. A style whose colour varies along one
// axis needs few pixels on the other, as the stretch fills it out.
PatternSize SizeOf(TGradientStyle style) {
  switch (style) {
    case gsRadialC:
      return {362, 362};
    case gsRadialT:
    case gsRadialB:
      return {362, 181};
    case gsRadialL:
    case gsRadialR:
      return {181, 362};
    case gsRadialTL:
    case gsRadialTR:
    case gsRadialBL:
    case gsRadialBR:
      return {181, 181};
    case gsLinearH:
      return {1, 256};
    case gsLinearV:
      return {256, 10};
    case gsReflectedH:
      return {1, 512};
    case gsReflectedV:
      return {512, 1};
    case gsDiagonalLF:
    case gsDiagonalLB:
      return {128, 129};
    case gsArrowL:
    case gsArrowR:
      return {129, 256};
    case gsArrowU:
    case gsArrowD:
      return {256, 129};
    default:
      return {256, 256};
  }
}

// The ramp index of pixel (x, y) for every style but gsCustom.
int RampIndex(TGradientStyle style, int x, int y) {
  switch (style) {
    case gsRadialC:
      // The farthest corner is 180 away on both axes, and sqrt(64800) = 254.6 rounds to 255, so
      // the circle just uses up the ramp.
      return RoundedDistance(FromMiddle(x), FromMiddle(y));
    case gsRadialT:
      return RoundedDistance(FromMiddle(x), y);
    case gsRadialB:
      return RoundedDistance(FromMiddle(x), 180 - y);
    case gsRadialL:
      return RoundedDistance(x, FromMiddle(y));
    case gsRadialR:
      return RoundedDistance(180 - x, FromMiddle(y));
    case gsRadialTL:
      return RoundedDistance(x, y);
    case gsRadialTR:
      return RoundedDistance(180 - x, y);
    case gsRadialBL:
      return RoundedDistance(x, 180 - y);
    case gsRadialBR:
      return RoundedDistance(180 - x, 180 - y);
    case gsLinearH:
      return y;
    case gsLinearV:
      return x;
    case gsReflectedH:
      // Two mirrored halves: rows 0 to 255 run down from 255 to 0, rows 256 to 511 back up to 255.
      return y <= 255 ? 255 - y : y - 256;
    case gsReflectedV:
      return x <= 255 ? 255 - x : x - 256;
    case gsDiagonalLF:
      // With x up to 127 and y up to 128 this spans 0 (top right) to 255 (bottom left).
      return 127 + y - x;
    case gsDiagonalLB:
      return x + y;
    case gsDiagonalRF:
      return std::abs(x - y);
    case gsDiagonalRB:
      return std::abs(x + y - 255);
    case gsArrowL:
      return y <= 127 ? 255 - x - y : y - x;
    case gsArrowR:
      return y <= 127 ? 127 + x - y : x + y - 128;
    case gsArrowU:
      return x <= 127 ? 255 - x - y : x - y;
    case gsArrowD:
      return x <= 127 ? 127 + y - x : x + y - 128;
    case gsDiamond:
      // Each quadrant has its own plane; they meet at index 1 on the four middle pixels and reach
      // 255 in the corners.
      if (y <= 127) return x <= 127 ? 255 - x - y : x - y;
      return x <= 127 ? y - x : x + y - 255;
    case gsButterfly:
      if (y <= 127) return x <= 127 ? 128 + x - y : 383 - x - y;
      return x <= 127 ? x + y - 128 : 128 + y - x;
    case gsRectangleul:
      return std::max(x, y);
    case gsrectangleur:
      return std::max(255 - x, y);
    case gsrectanglell:
      return std::max(x, 255 - y);
    case gsrectanglelr:
      return 255 - std::min(x, y);
    default:
      return 0;
  }
}

// Every pixel's ramp index of a style's pattern, row by row: the same for any colours, so
// worked out once per style for the process (the radial styles take a square root a pixel).
const std::vector<uint8_t>& RampIndices(TGradientStyle style) {
  static std::array<std::vector<uint8_t>, kGradientStyleCount> tables;
  static std::array<std::once_flag, kGradientStyleCount> made;
  // Values past the last style (all alike: 256 x 256 of index 0) share the custom style's slot,
  // which the custom style itself never uses.
  const size_t slot = style < kGradientStyleCount ? style : gsCustom;
  // The once flag lets threads ask for the same style together: one fills the table, the others
  // wait. After that the table is only read, so the returned reference stays valid without a lock.
  std::call_once(made[slot], [style, slot] {
    const PatternSize size = SizeOf(style);
    std::vector<uint8_t>& table = tables[slot];
    table.resize(size_t(size.w) * size_t(size.h));
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x)
        table[size_t(y) * size_t(size.w) + size_t(x)] = uint8_t(std::clamp(RampIndex(style, x, y), 0, 255));
  });
  return tables[slot];
}

uint8_t Channel(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Works in integers, channel by channel: shift first moves one end colour, then rotation decides
// where in the ramp the far colour sits.
TGradientColors BuildGradientRamp(TColor first, TColor second, int shift, int rotation) {
  int c1[3] = {int((first >> 16) & 0xFF), int((first >> 8) & 0xFF), int(first & 0xFF)};  // blue, green, red
  int c2[3] = {int((second >> 16) & 0xFF), int((second >> 8) & 0xFF), int(second & 0xFF)};
  for (int ch = 0; ch < 3; ++ch) {
    // A positive shift pulls the first colour toward the second, a negative one pulls the second
    // toward the first; at 100 or -100 both are equal and the ramp is flat.
    if (shift > 0) c1[ch] += MulDiv(c2[ch] - c1[ch], shift, 100);
    if (shift < 0) c2[ch] += MulDiv(c2[ch] - c1[ch], shift, 100);
  }
  // Rotation becomes a turning point on the 0..255 scale: 20 gives k = 51, -20 gives k = -51.
  const int k = MulDiv(255, rotation, 100);
  TGradientColors ramp{};
  for (int ch = 0; ch < 3; ++ch) {
    const int a = c1[ch], b = c2[ch], d = b - a;
    for (int i = 0; i < 256; ++i) {
      int v;
      if (k == 0) {
        v = a + i * d / 255;
      } else if (k > 0) {
        const int n = 255 - k;
        // Rises from a to b at entry n, then falls back to a at 255. For k = 51 the peak is at
        // entry 204. At k = 255, n is 0 and the first branch is not taken, so nothing is divided
        // by zero.
        v = i < n ? a + i * d / n : a + (255 - i) * d / k;
      } else {
        const int m = -k;
        // The opposite shape: b at both ends and a at entry m. At m = 255 the first branch takes
        // every entry, which keeps the zero divisor 255 - m out of use.
        v = i <= m ? b - i * d / m : b - (255 - i) * d / (255 - m);
      }
      ramp[size_t(i)][size_t(ch)] = Channel(v);
    }
  }
  return ramp;
}

void BuildGradientPattern(TGradientStyle style, const TGradientColors& ramp, TBitmap& pattern) {
  // The pattern is both source and result here and keeps its size, so a later build takes its
  // luminance from the colours this one wrote.
  if (style == gsCustom) {
    if (pattern.PixelFormat() != pf24bit) pattern.SetPixelFormat(pf24bit);
    for (int y = 0; y < pattern.Height(); ++y) {
      uint8_t* row = pattern.ScanLine(y);
      for (int x = 0; x < pattern.Width(); ++x) {
        uint8_t* p = row + 3 * x;
        // Pixels are stored blue, green, red, so p[2] is red. Pure green gives 0.71 * 255 =
        // 181.05, entry 181. The index must be taken before the copy overwrites the pixel.
        const int i = static_cast<int>(0.21L * p[2] + 0.71L * p[1] + 0.08L * p[0]);
        std::copy(ramp[size_t(std::clamp(i, 0, 255))].begin(), ramp[size_t(std::clamp(i, 0, 255))].end(), p);
      }
    }
    pattern.Changed();
    return;
  }
  BuildGradientPatternFor(style, ramp, pattern, 0, 0);
}

void BuildGradientPatternFor(TGradientStyle style, const TGradientColors& ramp, TBitmap& pattern, int width,
                             int height) {
  const PatternSize size = SizeOf(style);
  if (pattern.PixelFormat() != pf24bit) pattern.SetPixelFormat(pf24bit);
  pattern.SetSize(size.w, size.h);
  // The pixels a nearest-pixel stretch to `count` pixels reads of `side`: pixel i of the
  // stretch takes source pixel (2i + 1) * side / (2 * count). All of them when the stretch is
  // not smaller.
  auto sampled = [](int side, int count) {
    std::vector<int> at;
    // A count of 0 means no particular stretch, so the whole side is listed.
    if (count <= 0 || count >= side) {
      for (int i = 0; i < side; ++i) at.push_back(i);
      return at;
    }
    for (int i = 0; i < count; ++i) {
      // Samples at the middle of each target pixel: a side of 362 stretched to 4 pixels reads 45,
      // 135, 226 and 316.
      const int v = static_cast<int>((2 * int64_t{i} + 1) * side / (2 * int64_t{count}));
      if (at.empty() || at.back() != v) at.push_back(v);
    }
    return at;
  };
  const std::vector<int> columns = sampled(size.w, width), rows = sampled(size.h, height);
  const std::vector<uint8_t>& indices = RampIndices(style);
  for (int y : rows) {
    uint8_t* row = pattern.ScanLine(y);
    // The table is stored row by row with the style's full width as its stride, even when only
    // some columns are visited.
    const uint8_t* index = indices.data() + size_t(y) * size_t(size.w);
    for (int x : columns) {
      const auto& e = ramp[index[x]];
      std::copy(e.begin(), e.end(), row + 3 * x);
    }
  }
  pattern.Changed();
}

// A virtual call in a constructor runs this class's version, so an override in a derived class
// does not take part in the first build.
TGradient::TGradient() { BuildColorRamp(); }

void TGradient::SetColorBegin(TColor c) {
  if (c == colorBegin_) return;
  colorBegin_ = c;
  BuildColorRamp();
}

void TGradient::SetColorEnd(TColor c) {
  if (c == colorEnd_) return;
  colorEnd_ = c;
  BuildColorRamp();
}

// Changing to gsCustom recolours whatever pattern the previous style left, since that style brings
// no pixels of its own.
void TGradient::SetStyle(TGradientStyle s) {
  if (s == style_) return;
  style_ = s;
  BuildColorRamp();
}

void TGradient::SetShift(int s) {
  // Clamping comes before the comparison, so asking for 150 when the value is already 100 causes
  // no rebuild.
  s = std::clamp(s, -100, 100);
  if (s == shift_) return;
  shift_ = s;
  BuildColorRamp();
}

void TGradient::SetRotation(int r) {
  r = std::clamp(r, -100, 100);
  if (r == rotation_) return;
  rotation_ = r;
  BuildColorRamp();
}

void TGradient::SetReverse(bool r) {
  if (r == reverse_) return;
  reverse_ = r;
  BuildColorRamp();
}

void TGradient::Loaded() {
  // Must be cleared first, or BuildColorRamp would return without building.
  loading_ = false;
  BuildColorRamp();
}

void TGradient::BuildColorRamp() {
  if (loading_) return;
  const TColor a = ColorToRGB(colorBegin_), b = ColorToRGB(colorEnd_);
  // Reverse swaps the colours before shift and rotation apply, so with a shift the result is not
  // simply the mirrored ramp.
  colors_ = reverse_ ? BuildGradientRamp(b, a, shift_, rotation_) : BuildGradientRamp(a, b, shift_, rotation_);
  busy_ = true;
  // Resets the flag even if building the pattern throws; otherwise Paint would draw nothing from
  // then on.
  struct ClearBusy {
    bool& flag;
    ~ClearBusy() { flag = false; }
  } clear{busy_};
  BuildGradientPattern(style_, colors_, pattern_);
  ++builds_;
  // Cleared before the callback rather than at the end of the scope, so a handler that paints at
  // once is not turned away by Paint.
  busy_ = false;
  if (OnInvalidate) OnInvalidate();
}

void TGradient::Paint(TCanvas& canvas, const TRect& client) {
  if (busy_ || pattern_.Empty()) return;
  canvas.StretchDraw(client, pattern_);
}
