/*
 * Moves pixels between 32-bit surfaces, one to one or stretched, and computes the offset of a
 * shadow. BlockTransfer clips the source rectangle and then the target, and passes rows through a
 * buffer to an opaque, blending or custom step. StretchTransfer picks its path by filter and size:
 * nearest sampling, also used when nothing is scaled, maps whole pixels, while the other filters
 * build weighted taps per axis and run a horizontal pass, then a vertical one. In both functions
 * dmCustom without an event acts as dmOpaque.
 */
#include "paint/transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "paint/blend.h"
#include "paint/canvas.h"
#include "paint/region.h"
#include "platform/errors.h"

namespace {

inline void Combine(TColor32 s, TColor32& d, TDrawMode mode, uint32_t master, const TPixelCombineEvent& combine) {
  switch (mode) {
    case dmBlend:
      BlendMemEx(s, d, master);
      break;
    case dmCustom:
      // Without an event the case falls through to the plain copy, so an unset event is not
      // called.
      if (combine) {
        combine(s, d, master);
        break;
      }
      [[fallthrough]];
    case dmOpaque:
      d = s;
      break;
  }
}

// One destination coordinate's taps into the source: indexes and weights summing to 1 << 14.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
struct Taps {
  int first = 0;
  std::vector<int> index;
  std::vector<int> weight;
};

double LinearKernel(double t) {
  t = std::fabs(t);
  return t < 1 ? 1 - t : 0;
}

// The two pieces meet at t = 1, where both give 1/6. A sample right on a source pixel takes 2/3
// from it and 1/6 from the pixel on either side, so this filter smooths even without a change of
// size.
double SplineKernel(double t) {
  t = std::fabs(t);
  if (t < 1) return 2.0 / 3.0 - t * t + t * t * t / 2;
  if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6;
  return 0;
}

// Rounding can leave the total slightly off, and the largest weight takes the difference so that a
// flat colour keeps its value. Three equal weights round to 5461 apiece, 16383 together, and the
// first becomes 5462. The sum of w must not be zero.
void Normalise(Taps& taps, const std::vector<double>& w) {
  double sum = 0;
  for (double v : w) sum += v;
  int total = 0, largest = 0;
  taps.weight.resize(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    taps.weight[i] = static_cast<int>(std::lround(w[i] / sum * kWeightOne));
    total += taps.weight[i];
    if (taps.weight[i] > taps.weight[largest]) largest = static_cast<int>(i);
  }
  taps.weight[largest] += kWeightOne - total;
}

// Taps for destination positions d0..d1-1 of a destination span [dstL, dstL + dw) that shows
// source span [srcL, srcL + sw).
std::vector<Taps> BuildTaps(TStretchFilter filter, int dstL, int dw, int srcL, int sw, int d0, int d1) {
  std::vector<Taps> all;
  all.reserve(d1 - d0);
  double scale = static_cast<double>(dw) / sw;
  for (int d = d0; d < d1; ++d) {
    Taps taps;
    double s = (d - dstL + 0.5) / scale - 0.5;  // source position in pixel-centre units
    std::vector<double> w;
    if (filter == sfLinear) {
      // Stretching two pixels to four puts d = 1 at s = 0.25, so pixel 0 weighs 0.75 and pixel 1
      // weighs 0.25. At d = 0, s is -0.25 and the first index is -1, which the clamp below turns
      // into 0.
      int i = static_cast<int>(std::floor(s));
      double f = s - i;
      taps.index = {i, i + 1};
      w = {1 - f, f};
    } else {
      double (*kernel)(double) = filter == sfSpline ? SplineKernel : LinearKernel;
      double radius = filter == sfSpline ? 2.0 : 1.0;
      // When shrinking, the kernel is widened by the reduction so that no source pixel falls
      // between taps. Eight pixels into two gives widen = 4, and sfLinear2 then reaches 4 pixels
      // to either side of s.
      double widen = scale < 1 ? 1 / scale : 1;
      double support = radius * widen;
      int lo = static_cast<int>(std::ceil(s - support)), hi = static_cast<int>(std::floor(s + support));
      for (int j = lo; j <= hi; ++j) {
        double v = kernel((s - j) / widen);
        if (v <= 0) continue;
        taps.index.push_back(j);
        w.push_back(v);
      }
      // Normalise divides by the sum of the weights, so the list needs at least one entry.
      if (w.empty()) {
        taps.index.push_back(static_cast<int>(std::lround(s)));
        w.push_back(1);
      }
    }
    // Indexes past an edge collapse onto the edge pixel but keep their own weights, so that pixel
    // may be counted several times. From here on the indexes are absolute source coordinates.
    for (int& i : taps.index) i = srcL + std::clamp(i, 0, sw - 1);
    Normalise(taps, w);
    all.push_back(std::move(taps));
  }
  return all;
}

// Channel sums (already holding half a weight for rounding) back to a pixel.
inline TColor32 Pack(int32_t b, int32_t g, int32_t r, int32_t a) {
  auto ch = [](int32_t v) { return static_cast<TColor32>(std::clamp(v >> kWeightBits, 0, 255)); };
  return ch(b) | (ch(g) << 8) | (ch(r) << 16) | (ch(a) << 24);
}

}  // namespace

TPoint ShadowStep(int direction, int d) {
  switch (direction) {
    case 1: return {-d, 0};
    case 2: return {d, 0};
    case 3: return {0, -d};
    case 4: return {0, d};
    case 5: return {d, d};
    case 6: return {-d, d};
    case 7: return {d, -d};
    case 8: return {-d, -d};
    default: return {0, 0};
  }
}

void BlockTransfer(TBitmap32& dst, int dstX, int dstY, const TBitmap32& src, TRect srcRect, TDrawMode mode,
                   uint32_t masterAlpha, const TPixelCombineEvent& combine) {
  if (dst.Empty() || src.Empty()) return;
  if (mode == dmBlend && masterAlpha == 0) return;
  // Clip the source rectangle to the source, moving the target point along.
  if (srcRect.Left < 0) { dstX -= srcRect.Left; srcRect.Left = 0; }
  if (srcRect.Top < 0) { dstY -= srcRect.Top; srcRect.Top = 0; }
  srcRect.Right = std::min(srcRect.Right, src.Width());
  srcRect.Bottom = std::min(srcRect.Bottom, src.Height());
  // Then to the destination.
  int x0 = std::max(dstX, 0), y0 = std::max(dstY, 0);
  // With dstX = -3 and a source 10 wide, x0 is 0 and x1 is 7, and process starts reading 3 pixels
  // into the source rectangle.
  int x1 = std::min(dstX + srcRect.Width(), dst.Width()), y1 = std::min(dstY + srcRect.Height(), dst.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const TRegion* clip = nullptr;
  bool opaque = mode == dmOpaque || (mode == dmCustom && !combine);
  // Blending and custom drawing do not consult the region. A null region means that rows are
  // copied whole.
  if (opaque && dst.HasCanvas()) clip = dst.Canvas().ClipRegion();
  // Rows are copied through a buffer so a transfer within one surface reads unchanged pixels.
  std::vector<TColor32> row(x1 - x0);
  auto process = [&](int y) {
    const TColor32* s = src.ScanLine(y - dstY + srcRect.Top) + (x0 - dstX + srcRect.Left);
    std::memcpy(row.data(), s, row.size() * sizeof(TColor32));
    TColor32* d = dst.ScanLine(y) + x0;
    if (opaque) {
      if (!clip) {
        std::memcpy(d, row.data(), row.size() * sizeof(TColor32));
      } else {
        for (const TSpan& span : clip->Row(y)) {
          int a = std::max(span.Left, x0), b = std::min(span.Right, x1);
          if (a < b) std::memcpy(d + (a - x0), row.data() + (a - x0), (b - a) * sizeof(TColor32));
        }
      }
    } else if (mode == dmBlend) {
      BlendLineEx(row.data(), d, static_cast<int>(row.size()), masterAlpha);
    } else {
      for (size_t i = 0; i < row.size(); ++i) combine(row[i], d[i], masterAlpha);
    }
  };
  // Overlapping transfers within one surface run away from the overlap.
  bool sameAndDown = &dst == &src && dstY > srcRect.Top;
  // Moving rows 0..9 down to row 3 from the top would overwrite row 3 before it was read, so the
  // last row goes first. A purely sideways move needs no special order, because the row buffer
  // holds the pixels.
  if (sameAndDown)
    for (int y = y1 - 1; y >= y0; --y) process(y);
  else
    for (int y = y0; y < y1; ++y) process(y);
}

void StretchTransfer(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, TRect srcRect,
                     TStretchFilter filter, TDrawMode mode, uint32_t masterAlpha, const TPixelCombineEvent& combine) {
  if (dst.Empty() || src.Empty()) return;
  TRect clippedSrc;
  // This test precedes the one on the destination, so an empty source rectangle throws even when
  // nothing would be drawn.
  if (!IntersectRect(clippedSrc, srcRect, src.BoundsRect()))
    throw Exception("Stretch transfer: the source rectangle is empty");
  srcRect = clippedSrc;
  if (IsRectEmpty(dstRect)) return;
  if (mode == dmBlend && masterAlpha == 0) return;
  TRect clip;
  if (!IntersectRect(clip, dstRect, dst.BoundsRect())) return;
  // The scale comes from the full destination rectangle, not the clipped one, so clipping does not
  // shift the picture.
  int dw = dstRect.Width(), dh = dstRect.Height(), sw = srcRect.Width(), sh = srcRect.Height();

  // A separate source copy keeps a stretch within one surface from reading its own output.
  TBitmap32 copy;
  const TBitmap32* from = &src;
  if (&src == &dst) {
    copy.SetSize(src.Width(), src.Height());
    std::memcpy(copy.Bits(), src.Bits(), static_cast<size_t>(src.Width()) * src.Height() * sizeof(TColor32));
    from = &copy;
  }

  // Equal sizes take this path whatever the filter. For sfSpline that matters, as its weights of
  // 1/6, 2/3 and 1/6 would blur a plain copy.
  if (filter == sfNearest || (dw == sw && dh == sh)) {
    std::vector<int> mapX(clip.Width());
    // Takes the source pixel under the destination pixel's centre, in 64 bits to keep the product
    // from overflowing. Two pixels stretched to four give 2/8, 6/8, 10/8 and 14/8, so the map is
    // 0, 0, 1, 1.
    for (int x = clip.Left; x < clip.Right; ++x)
      mapX[x - clip.Left] = srcRect.Left + static_cast<int>((2LL * (x - dstRect.Left) + 1) * sw / (2LL * dw));
    // Without a stretch across the row the source pixels lie side by side; otherwise they are
    // gathered, and a row is copied or blended at once.
    const bool sameWidth = dw == sw;
    const bool opaque = mode == dmOpaque || (mode == dmCustom && !combine);
    std::vector<TColor32> gathered(sameWidth ? 0 : size_t(clip.Width()));
    for (int y = clip.Top; y < clip.Bottom; ++y) {
      int sy = srcRect.Top + static_cast<int>((2LL * (y - dstRect.Top) + 1) * sh / (2LL * dh));
      const TColor32* s = from->ScanLine(sy);
      TColor32* d = dst.ScanLine(y);
      if (opaque || mode == dmBlend) {
        const TColor32* row = s + mapX[0];
        if (!sameWidth) {
          for (int x = clip.Left; x < clip.Right; ++x) gathered[size_t(x - clip.Left)] = s[mapX[x - clip.Left]];
          row = gathered.data();
        }
        if (opaque)
          std::memcpy(d + clip.Left, row, size_t(clip.Width()) * sizeof(TColor32));
        else
          BlendLineEx(row, d + clip.Left, clip.Width(), masterAlpha);
        continue;
      }
      for (int x = clip.Left; x < clip.Right; ++x) Combine(s[mapX[x - clip.Left]], d[x], mode, masterAlpha, combine);
    }
    return;
  }

  std::vector<Taps> tapsX = BuildTaps(filter, dstRect.Left, dw, srcRect.Left, sw, clip.Left, clip.Right);
  std::vector<Taps> tapsY = BuildTaps(filter, dstRect.Top, dh, srcRect.Top, sh, clip.Top, clip.Bottom);
  // Horizontal pass over the source rows the vertical taps reach.
  int rowLo = src.Height(), rowHi = -1;
  // The taps are clamped to the source rectangle and clip is not empty, so rowLo ends at or below
  // rowHi and the buffer has at least one row.
  for (const Taps& t : tapsY)
    for (int i : t.index) rowLo = std::min(rowLo, i), rowHi = std::max(rowHi, i);
  int cw = clip.Width();
  std::vector<TColor32> horz(static_cast<size_t>(rowHi - rowLo + 1) * cw);
  for (int sy = rowLo; sy <= rowHi; ++sy) {
    const TColor32* s = from->ScanLine(sy);
    TColor32* out = horz.data() + static_cast<size_t>(sy - rowLo) * cw;
    for (int x = 0; x < cw; ++x) {
      const Taps& t = tapsX[x];
      int32_t b = kWeightOne / 2, g = b, r = b, a = b;
      for (size_t k = 0; k < t.index.size(); ++k) {
        TColor32 c = s[t.index[k]];
        int32_t w = t.weight[k];
        b += static_cast<int32_t>(c & 0xFF) * w;
        g += static_cast<int32_t>((c >> 8) & 0xFF) * w;
        r += static_cast<int32_t>((c >> 16) & 0xFF) * w;
        a += static_cast<int32_t>(c >> 24) * w;
      }
      // Channels are rounded to 8 bits here, so the vertical pass works on rounded values and
      // rounds once more.
      out[x] = Pack(b, g, r, a);
    }
  }
  // Vertical pass: whole rows at a time, so the inner loop runs along memory.
  std::vector<int32_t> acc(static_cast<size_t>(cw) * 4);
  std::vector<TColor32> line(cw);
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    const Taps& t = tapsY[y - clip.Top];
    // The sums restart for each output row at half a weight, which makes the shift in Pack round
    // to nearest.
    std::fill(acc.begin(), acc.end(), kWeightOne / 2);
    for (size_t k = 0; k < t.index.size(); ++k) {
      const TColor32* row = horz.data() + static_cast<size_t>(t.index[k] - rowLo) * cw;
      int32_t w = t.weight[k];
      int32_t* p = acc.data();
      for (int x = 0; x < cw; ++x, p += 4) {
        TColor32 c = row[x];
        p[0] += static_cast<int32_t>(c & 0xFF) * w;
        p[1] += static_cast<int32_t>((c >> 8) & 0xFF) * w;
        p[2] += static_cast<int32_t>((c >> 16) & 0xFF) * w;
        p[3] += static_cast<int32_t>(c >> 24) * w;
      }
    }
    for (int x = 0; x < cw; ++x) line[x] = Pack(acc[4 * x], acc[4 * x + 1], acc[4 * x + 2], acc[4 * x + 3]);
    TColor32* d = dst.ScanLine(y) + clip.Left;
    if (mode == dmOpaque || (mode == dmCustom && !combine))
      std::copy(line.begin(), line.end(), d);
    else
      for (int x = 0; x < cw; ++x) Combine(line[x], d[x], mode, masterAlpha, combine);
  }
}
