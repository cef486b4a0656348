/*
 * Picture effects on 32-bit bitmaps: lens and wave distortions, mosaics, plasma clouds, tinting
 * and colour balance. Lens and RotateImage leave their source alone and deliver the result in
 * another bitmap, while the other effects that take a bitmap redraw it in place. Helpers carry the
 * shared work: one block walker serves both mosaics, one shift function serves the three sine
 * effects, and one plasma field generator feeds both the cloud overlay and the marble. Callers own
 * every bitmap, and nothing is kept between calls except a constant tone table and the program's
 * random generator, which each plasma field reseeds.
 */
#include "paint/effect_routines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "paint/colors.h"
#include "paint/picture_ops.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Takes 64 bits so that callers can add offsets to a coordinate before it is narrowed to int.
int Clamp(int64_t v, int least, int most) { return int(std::clamp<int64_t>(v, least, most)); }

// A sample position near the lens rim may run far off the picture (or overflow). It is reduced
// by whole picture sizes, which the wrap that follows does anyway, so no float beyond the integer
// range (or NaN) is ever converted.
float TamePosition(float v, int size) {
  // Infinity counts here as well as NaN, because fmod of an infinite value is itself NaN.
  if (!std::isfinite(v)) return 0;
  return std::fabs(v) > 1e9f ? std::fmod(v, float(size)) : v;
}

TColor32 Opaque(int r, int g, int b) { return MakeColor32(uint8_t(r), uint8_t(g), uint8_t(b), 255); }

}  // namespace

// For each target pixel at distance r from the centre, the source lies on the same ray at distance
// (1 / (1 - r / radius) - 1) * radius / 2. With radius 100, distance 25 samples at about 16.7,
// which magnifies the middle, distance 50 samples at 50, and beyond that the picture is squeezed.
// The sample is a weighted mix of four neighbouring pixels, and positions off the picture wrap
// round to the opposite side.
void FishEye(TBitmap32& bitmap, float factor, const EffectProgress& progress) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const float cx = float(w) / 2.0f, cy = float(h) / 2.0f;
  float radius = float(w) * factor;
  for (int y = 0; y < h; ++y) {
    if (progress) progress(y, h);
    for (int x = 0; x < w; ++x) {
      const float dx = float(x) - cx, dy = float(y) - cy;
      const float r = std::sqrt(dx * dx + dy * dy);
      float sx = cx, sy = cy;
      if (r != 0.0f) {
        // A distance equal to the radius would divide by zero in the next line. The nudge stays in
        // force for the remaining pixels.
        if (r == radius) radius += 0.01f;
        const float c = (1.0f / (1.0f - r / radius) - 1.0f) * (radius / 2.0f);
        sx = cx + dx * c / r;
        sy = cy + dy * c / r;
      }
      sx = TamePosition(sx, w);
      sy = TamePosition(sy, h);
      // Truncation goes towards zero, so the fraction of a negative position is negative and the
      // weights need the separate branches below.
      int64_t ix = Trunc(sx), iy = Trunc(sy);
      float wx[2], wy[2];
      const float fx = sx - float(ix), fy = sy - float(iy);
      if (sx >= 0) {
        wx[0] = 1.0f - fx;
        wx[1] = fx;
      } else {
        // For a negative position the first weight belongs to the pixel further out. With sx =
        // -2.3, ix is -2 and the weights are 0.3 and 0.7; at width 10 the wrap below turns ix into
        // 7, which stands for -3, and its neighbour 8 stands for -2.
        wx[0] = float(ix) - sx;
        wx[1] = 1.0f - (float(ix) - sx);
      }
      if (sy >= 0) {
        wy[0] = 1.0f - fy;
        wy[1] = fy;
      } else {
        wy[0] = float(iy) - sy;
        wy[1] = 1.0f - (float(iy) - sy);
      }
      if (ix < 0) ix = w - 1 - ((-ix) % w);
      if (ix > w - 1) ix %= w;
      if (iy < 0) iy = h - 1 - ((-iy) % h);
      if (iy > h - 1) iy %= h;
      float red = 0, green = 0, blue = 0;
      for (int j = 0; j < 2; ++j) {
        // When iy is the last row, the second sample comes from row 0, since h - (h - 1) - 1 is 0.
        // The columns wrap in the same way.
        const int64_t row = iy + j < h ? iy + j : h - iy - j;
        const TColor32* line = bitmap.ScanLine(int(row));
        for (int i = 0; i < 2; ++i) {
          const int64_t col = ix + i < w ? ix + i : w - ix - i;
          const TColor32 p = line[col];
          const float weight = wx[i] * wy[j];
          red += weight * float(RedOf(p));
          green += weight * float(GreenOf(p));
          blue += weight * float(BlueOf(p));
        }
      }
      bitmap.ScanLine(y)[x] =
          Opaque(ClampByte(int(Round(red))), ClampByte(int(Round(green))), ClampByte(int(Round(blue))));
    }
  }
  // The closing call reports position 0, so a progress display returns to its start.
  if (progress) progress(0, h);
}

// Bends each axis on its own at a half ellipsoid with half axes a and b and height min(a, b). At u
// = 3 and z = 4 the sine of the incoming angle is 0.6; with refraction 1.5 it becomes 0.4, the ray
// turns by about 13.3 degrees and the result is about 2.06. Refraction 1 returns the point
// unchanged. The caller must pass non-zero half axes and a refraction of at least 1, which keeps
// the arcsine within its domain.
RefractedPoint BubbleRefract(double x, double y, double a, double b, double refraction) {
  const double c = std::min(a, b);
  // Points outside the ellipse would give a negative square; they get height 0 instead.
  const double z = std::sqrt(std::max(0.0, (1.0 - x * x / (a * a) - y * y / (b * b)) * c * c));
  auto bend = [&](double u) {
    const double length = std::sqrt(u * u + z * z);
    if (length == 0) return u;  // on the rim's axis: no height to bend by
    const double alpha = std::acos(std::clamp(u / length, -1.0, 1.0));
    const double beta = std::numbers::pi / 2 - alpha;
    const double delta = beta - std::asin(std::sin(beta) / refraction);
    return u - z * std::tan(delta);
  };
  return {bend(x), bend(y)};
}

// centreX and centreY go in as the centre of the lens and come back as the top left corner of the
// box that work covers, so the caller knows where to put it. With an empty source, work becomes
// empty and both coordinates stay as they were.
void Lens(const TBitmap32& source, TBitmap32& work, int& centreX, int& centreY, int width, int height,
          double refraction) {
  const int sw = source.Width(), sh = source.Height();
  if (sw <= 0 || sh <= 0) {
    work.SetSize(0, 0);
    return;
  }
  // The strength arrives in tenths, so 15 means an index of 1.5. Anything below 10 counts as 1,
  // which bends nothing.
  const double index = std::max(refraction / 10.0, 1.0);
  // The box is cut to the source first and the ellipse is then fitted to what remains, so a lens
  // near an edge becomes narrower or flatter instead of losing a part.
  const int x0 = Clamp(int64_t(centreX) - width / 2, 0, sw - 1), y0 = Clamp(int64_t(centreY) - height / 2, 0, sh - 1);
  const int x1 = Clamp(int64_t(centreX) + width / 2, 0, sw - 1), y1 = Clamp(int64_t(centreY) + height / 2, 0, sh - 1);
  const int w = x1 - x0, h = y1 - y0;
  const double a = w / 2.0, b = h / 2.0;
  work.SetSize(w, h);
  for (int i = 0; i < w; ++i) {
    const double u = i - a + 0.5;
    for (int j = 0; j < h; ++j) {
      // Pixel centres are used and v points upwards. With b = 10, row 0 gives v = 9.5; an unbent
      // point comes back as oy = -9.5, and -9.5 + 10 truncates to row 0 again.
      const double v = -(j - b) - 0.5;
      int col = i, row = j;
      // The ellipse equation multiplied by b squared. Pixels outside it keep their own column and
      // row and so are plain copies.
      if (b * b - b * b * u * u / (a * a) > v * v) {
        const RefractedPoint o = BubbleRefract(u, v, a, b, index);
        const double oy = -o.y;
        row = std::isfinite(oy) ? Clamp(Trunc(std::clamp(oy + b, -1e9, 1e9)), 0, sh - 1) : j;
        col = std::isfinite(o.x) ? Clamp(Trunc(std::clamp(o.x + a, -1e9, 1e9)), 0, sw - 1) : i;
      }
      // The refracted column and row are clamped to the source's size but still offset by the
      // box corner; the sum is kept inside the source too.
      work.ScanLine(j)[i] = source.Pixel(std::min(x0 + col, sw - 1), std::min(y0 + row, sh - 1));
    }
  }
  centreX = x0;
  centreY = y0;
}

// Each pixel takes the colour of a random neighbour. One reach d is drawn per pixel and limits
// both axes, so some pixels move far and others hardly at all. A sample off the picture leaves the
// pixel as it is. Reading and writing share one bitmap, so a pixel can pick up a colour that has
// already been moved.
void Spray(int amount, TBitmap32& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = Random(amount);
      const int sx = x + d - Random(2 * d);
      const int sy = y + d - Random(2 * d);
      if (sx >= 0 && sx < w && sy >= 0 && sy < h) bitmap.ScanLine(y)[x] = bitmap.Pixel(sx, sy);
    }
}

namespace {

// The block layout Pixelize and CircMosaic share: whole blocks, then per block row the strip
// at the right, then the strip at the bottom block by block and the corner. visit receives the
// rectangle a block covers (right and bottom exclusive), the point whose colour it takes and,
// for the shapes, the rectangle they are drawn in.
template <typename Visit>
void VisitBlocks(int n, int w, int h, Visit visit, const EffectProgress& progress = {}) {
  // A block size below 1 would divide by zero in the next line, so nothing is visited.
  if (n < 1 || w <= 0 || h <= 0) return;
  // With n = 10 and a 25 by 32 picture there are 2 columns and 3 rows of whole blocks, a right
  // strip 5 wide from x = 20 and a bottom strip 2 high from y = 30. Strip blocks take their colour
  // from the last column or row, because the usual middle point could lie off the picture. Their
  // shapes keep the full size by reaching back: the right one spans 15 to 25 and overlaps the
  // whole block before it.
  const int rows = h / n, cols = w / n, half = n / 2;
  const bool rightStrip = w % n != 0, bottomStrip = h % n != 0;
  const int stripLeft = cols * n, stripTop = rows * n;
  for (int a = 0; a < rows; ++a) {
    if (progress) progress(a, rows);
    for (int b = 0; b < cols; ++b)
      visit(TRect{b * n, a * n, b * n + n, a * n + n}, b * n + half, a * n + half,
            TRect{b * n, a * n, b * n + n, a * n + n});
    if (rightStrip)
      visit(TRect{stripLeft, a * n, w, a * n + n}, w - 1, a * n + half, TRect{w - n, a * n, w, a * n + n});
  }
  if (bottomStrip) {
    for (int b = 0; b < cols; ++b)
      visit(TRect{b * n, stripTop, b * n + n, h}, b * n + half, h - 1, TRect{b * n, h - n, b * n + n, h});
    if (rightStrip) visit(TRect{stripLeft, stripTop, w, h}, w - 1, h - 1, TRect{w - n, h - n, w, h});
  }
  if (progress) progress(0, rows);
}

}  // namespace

// The sample point of each block lies inside that block, and its colour is read before the fill,
// so blocks already filled don't influence later ones.
void Pixelize(int n, TBitmap32& bitmap) {
  VisitBlocks(n, bitmap.Width(), bitmap.Height(), [&](const TRect& block, int px, int py, const TRect&) {
    const TColor32 c = bitmap.Pixel(px, py);
    for (int y = block.Top; y < block.Bottom; ++y)
      std::fill(bitmap.ScanLine(y) + block.Left, bitmap.ScanLine(y) + block.Right, c);
  });
}

// Circles and stars are drawn over the existing picture, one per block, so the corners between the
// shapes keep their old pixels. For clip art the blocks only set how many stamps are made: each
// lands at a random point and is tinted with the colour found there, which may come from an
// earlier stamp.
void CircMosaic(int n, TBitmap32& bitmap, MosaicKind kind, const std::vector<TBitmap32>& clipart, int intensity,
                const EffectProgress& progress) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (kind == MosaicKind::Clipart) {
    // Without clip art there is nothing to stamp with.
    if (clipart.empty()) return;
    // The first clip art picture sets the centring offset for all of them, whatever their own
    // sizes.
    const int halfW = clipart.front().Width() / 2, halfH = clipart.front().Height() / 2;
    const uint32_t alpha = uint32_t(std::clamp(intensity, 0, 255));
    VisitBlocks(
        n, w, h,
        [&](const TRect&, int, int, const TRect&) {
          const int px = Random(w), py = Random(h);
          const TColor32 colour = bitmap.Pixel(px, py);
          // A copy is tinted, so the caller's clip art keeps its colours for the next stamp.
          TBitmap32 stamp(clipart[size_t(Random(int(clipart.size())))]);
          stamp.Tint(colour);
          stamp.SetDrawMode(dmBlend);
          stamp.SetMasterAlpha(alpha);
          stamp.DrawToAt(bitmap, px - halfW, py - halfH);
        },
        progress);
    // The bitmap itself also leaves here in blend mode with this master alpha, which a caller
    // drawing it afterwards has to reckon with.
    bitmap.SetDrawMode(dmBlend);
    bitmap.SetMasterAlpha(alpha);
    return;
  }
  VisitBlocks(
      n, w, h,
      [&](const TRect&, int px, int py, const TRect& shape) {
        const TColor32 c = bitmap.Pixel(px, py) | 0xFF000000u;
        if (kind == MosaicKind::Circles) {
          const TColor wc = Color32ToWinColor(c);
          bitmap.DrawCircleShape(shape.Left, shape.Top, shape.Right - 1, shape.Bottom - 1, 1, wc, wc, 255);
        } else {
          bitmap.DrawStarShape(shape.Left, shape.Top, shape.Right - 1, shape.Bottom - 1, c, c, 5, n, 255);
        }
      },
      progress);
}

namespace {

// The shift of a wave at position p; 0 where the wave length is 0 (or the result not finite).
int WaveShift(double p, double length, int amplitude) {
  if (length == 0) return 0;
  // The position divided by the length is an angle in radians, so a full wave spans 2 * pi *
  // length pixels. With length 10 and amplitude 8, position 16 shifts by 8 and position 47 by -8.
  // The result never exceeds the amplitude, which the buffers of the sine effects rely on.
  const double s = std::sin(p / length) * amplitude;
  return std::isfinite(s) ? int(Round(s)) : 0;
}

// What the device layer leaves of a 24-bit copy: the colours, alpha 0.
TColor32 Device(TColor32 c) { return c & 0x00FFFFFFu; }

}  // namespace

// Each row is laid into a longer buffer at offset a + s, and the first w pixels are copied back.
// Rows therefore move right by 0 to 2 * a pixels, and the gap is filled from the edge colour. The
// whole picture ends with alpha 0.
void SineLr(int amplitude, TBitmap32& bitmap, float waveLength) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  // The limits keep the buffer index in range: with w = 100 and a = 10 the highest index is 99 +
  // 10 + 10 = 119, the last of 120 entries.
  const int a = std::clamp(amplitude, 0, w);
  std::vector<TColor32> extended(size_t(w) + 2 * size_t(a));
  for (int y = 0; y < h; ++y) {
    TColor32* row = bitmap.ScanLine(y);
    std::fill(extended.begin(), extended.begin() + 2 * a + 1, Device(row[0]));
    std::fill(extended.begin() + (w - 1), extended.end(), Device(row[w - 1]));
    const int s = WaveShift(y, waveLength, a);
    // The row goes in after both fills, because it has to cover the filler wherever they overlap.
    for (int c = 0; c < w; ++c) extended[size_t(c + a + s)] = Device(row[c]);
    std::copy(extended.begin(), extended.begin() + w, row);
  }
}

// The same scheme turned by a quarter: every column moves down by 0 to 2 * a pixels, and the
// buffer holds one column at a time.
void SineUD(int amplitude, TBitmap32& bitmap, float waveLength) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const int a = std::clamp(amplitude, 0, h);
  std::vector<TColor32> extended(size_t(h) + 2 * size_t(a));
  for (int x = 0; x < w; ++x) {
    std::fill(extended.begin(), extended.begin() + 2 * a + 1, Device(bitmap.Pixel(x, 0)));
    std::fill(extended.begin() + (h - 1), extended.end(), Device(bitmap.Pixel(x, h - 1)));
    const int s = WaveShift(x, waveLength, a);
    for (int r = 0; r < h; ++r) extended[size_t(r + a + s)] = Device(bitmap.Pixel(x, r));
    for (int r = 0; r < h; ++r) bitmap.ScanLine(r)[x] = extended[size_t(r)];
  }
}

void SineBoth(int shiftY, int shiftX, TBitmap32& bitmap, double halfWavesX, double halfWavesY,
              const EffectProgress& progress) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const int p2 = std::min(shiftX, w), p1 = std::min(shiftY, h);
  // Scaled so that the picture's width spans halfWavesX half waves. At width 101 and 2 half waves
  // kx is about 15.9, and column 100 reaches 2 * pi, one full wave. Zero half waves give an
  // infinite or undefined length, which WaveShift turns into no shift.
  const double kx = (w - 1) / std::numbers::pi / halfWavesX, ky = (h - 1) / std::numbers::pi / halfWavesY;
  // Shifted samples can come from either side of the current pixel, so they are read from an
  // untouched copy.
  const TBitmap32 source(bitmap);
  for (int x = 0; x < w; ++x) {
    if (progress) progress(x, w);
    // A picture one pixel wide has no room for a wave across it (kx 0): that axis stays.
    const int dy = WaveShift(x, kx, p1);
    for (int y = 0; y < h; ++y) {
      const int dx = WaveShift(y, ky, p2);
      int sy = y + dy, sx = x + dx;
      // One wrap is enough for shifts up to the picture's size. The amplitudes are capped only
      // from above, so a large negative one can still miss the picture, and the clamp below
      // catches that.
      if (sy < 0) sy += h;
      if (sy >= h) sy -= h;
      if (sx < 0) sx += w;
      if (sx >= w) sx -= w;
      sy = std::clamp(sy, 0, h - 1);
      sx = std::clamp(sx, 0, w - 1);
      bitmap.ScanLine(y)[x] = Device(source.Pixel(sx, sy));
    }
  }
  if (progress) progress(0, w);
}

namespace {

// Fills a rectangle of the field by repeated halving, starting from its four corners. A cell
// holding 0 counts as not yet set; computed edge points are at least 1, so a neighbouring
// rectangle reuses them and the two meet without a seam. The field must outlive the builder and
// already have its full size.
class PlasmaBuilder {
 public:
  PlasmaBuilder(PlasmaField& field, int roughness) : f_(field), roughness_(roughness) {}

  int& At(int x, int y) { return f_.values[size_t(x) + size_t(y) * size_t(f_.width)]; }

  void Divide(int x1, int y1, int x2, int y2) {
    // Splitting goes on while either side spans at least 2, so long thin rectangles are still
    // filled along their length.
    if (x2 - x1 < 2 && y2 - y1 < 2) return;
    ++depth_;
    const int xm = int((unsigned(x1) + unsigned(x2)) / 2), ym = int((unsigned(y1) + unsigned(y2)) / 2);
    const int top = Edge(x1, y1, x2, y1, xm, y1);
    const int right = Edge(x2, y1, x2, y2, x2, ym);
    const int bottom = Edge(x1, y2, x2, y2, xm, y2);
    const int left = Edge(x1, y1, x1, y2, x1, ym);
    // The middle is the rounded mean of the four edge points and gets no noise of its own.
    if (At(xm, ym) == 0) At(xm, ym) = (top + right + bottom + left + 2) / 4;
    Divide(x1, y1, xm, ym);
    Divide(xm, y1, x2, ym);
    Divide(xm, ym, x2, y2);
    Divide(x1, ym, xm, y2);
    --depth_;
  }
  void ResetDepth() { depth_ = 0; }

 private:
  int Edge(int ax, int ay, int bx, int by, int tx, int ty) {
    if (At(tx, ty) != 0) return At(tx, ty);
    // The noise halves with each level, giving broad differences first and fine grain later. With
    // roughness 80 the drawn value is shifted by 1 at the first level and by 2 at the next. The
    // mask keeps the shift count valid for a 32-bit int.
    int noise = Random(roughness_) >> (depth_ & 31);
    if (Random(2) == 0) noise = -noise;
    const int value = std::clamp((At(ax, ay) + At(bx, by) + 1) / 2 + noise, 1, 255);
    At(tx, ty) = value;
    return value;
  }

  PlasmaField& f_;
  int roughness_;
  int depth_ = 0;
};

}  // namespace

// Builds the field in four quarters so that opposite edges match. Before a quarter is divided, the
// finished edge across from it is copied to its outer side, where Divide finds the cells set and
// keeps them. The order of copies and divisions is therefore fixed. At 8 by 8 the quarters span 0
// to 4 and 4 to 7 on each axis, and column 7 repeats column 0.
void MakePlasma(PlasmaField& field, int roughness, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  field.width = width;
  field.height = height;
  field.values.assign(size_t(width) * size_t(height), 0);
  // The generator is reseeded at every field, with a seed it draws itself: a fixed program seed
  // repeats the cloud, and the next field still differs.
  ProgramRandom().SetSeed(uint32_t(Random(0x7FFFFFFF)));
  if (width == 0 || height == 0) return;
  const int hw = width / 2, hh = std::abs(height / 2);
  PlasmaBuilder p(field, roughness);
  p.At(0, 0) = Random(255);
  p.At(hw, 0) = Random(255);
  p.At(0, hh) = Random(255);
  p.At(hw, hh) = Random(255);
  // A side below 2 has no second half to mirror the first into.
  if (hw == 0 || hh == 0) return;
  p.ResetDepth();
  p.Divide(0, 0, hw, hh);
  for (int y = 0; y <= hh; ++y) p.At(2 * hw - 1, y) = p.At(0, y);
  p.ResetDepth();
  p.Divide(hw, 0, 2 * hw - 1, hh);
  for (int x = 0; x <= 2 * hw - 1; ++x) p.At(x, 2 * hh - 1) = p.At(x, 0);
  p.ResetDepth();
  p.Divide(hw, hh, 2 * hw - 1, 2 * hh - 1);
  for (int y = hh; y <= 2 * hh - 1; ++y) p.At(0, y) = p.At(2 * hw - 1, y);
  p.ResetDepth();
  p.Divide(0, hh, hw, 2 * hh - 1);
}

// Mixes the same cloud value into all three channels, so the cloud itself is grey. At intensity
// 25, a cloud value of 200 over a channel of 100 gives 0.25 * 200 + 0.75 * 100 = 125.
void DoPlasma(TBitmap32& bitmap, int intensity, int cloudiness) {
  const int w = bitmap.Width(), h = bitmap.Height();
  PlasmaField field;
  MakePlasma(field, cloudiness * 10, w, h);
  const float t = float(intensity) / 100.0f;
  for (int y = 0; y < h; ++y) {
    TColor32* row = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const float p = float(field.At(x, y));
      auto mix = [&](uint8_t c) { return ClampByte(int(Trunc(t * p + (1.0f - t) * float(c)))); };
      row[x] = Opaque(mix(RedOf(row[x])), mix(GreenOf(row[x])), mix(BlueOf(row[x])));
    }
  }
}

void Marble(int turbulence, int symmetry, TBitmap32& bitmap, float diffusion) {
  const int w = bitmap.Width(), h = bitmap.Height();
  std::array<float, 256> sx{}, sy{};
  for (int i = 0; i < 256; ++i) {
    // A symmetry of 0 would divide by zero; the tables then stay 0 (no movement).
    if (symmetry == 0) break;
    sx[size_t(i)] = float(std::sin(double(i) / symmetry)) * diffusion;
    sy[size_t(i)] = float(std::cos(double(i) / symmetry)) * diffusion;
  }
  PlasmaField p, q;
  MakePlasma(p, turbulence, w, h);
  // A second, independent field lets rows and columns be displaced separately.
  MakePlasma(q, turbulence, w, h);
  // Scales the distance from the middle and folds it to the positive side. At width 100, column 11
  // has d = -40; a factor of 0.5 gives -20, and so column 19. Results of -1 are clamped to 0 by
  // the caller.
  auto offset = [](float f, int d) {
    const float v = f * float(d);
    return std::isfinite(v) ? std::llabs(Round(v)) - 1 : -1;
  };
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) {
      const int col = Clamp(offset(sx[size_t(p.At(i, j) & 255)], i - w / 2 - 1), 0, w - 1);
      const int row = Clamp(offset(sy[size_t(q.At(i, j) & 255)], j - h / 2 - 1), 0, h - 1);
      bitmap.ScanLine(j)[i] = bitmap.Pixel(col, row);
    }
}

// Two ramps meet at the tint: entries 0 to 128 run from the low end to it, entries 128 to 255 from
// it to the high end. Each step is 1/128 of the distance. For a red of 128 with both flags off,
// entry 64 has red 64, entry 128 has 128 and entry 255 has 254, since the second ramp takes only
// 127 steps.
std::array<TColor32, 256> BuildTintPalette(TColor32 tint, bool lightenFirst, bool darkenLast) {
  std::array<TColor32, 256> palette{};
  auto ramp = [&](int first, int last, const float start[3], const float target[3]) {
    float value[3], step[3];
    for (int k = 0; k < 3; ++k) {
      value[k] = start[k];
      step[k] = std::fabs(start[k] - target[k]) / 128.0f;
    }
    for (int i = first; i <= last; ++i) {
      palette[size_t(i)] =
          Opaque(ClampByte(int(Trunc(value[0]))), ClampByte(int(Trunc(value[1]))), ClampByte(int(Trunc(value[2]))));
      for (int k = 0; k < 3; ++k) {
        if (value[k] < target[k])
          value[k] += step[k];
        else if (value[k] > target[k])
          value[k] -= step[k];
      }
    }
  };
  const float c[3] = {float(RedOf(tint)), float(GreenOf(tint)), float(BlueOf(tint))};
  const float low = lightenFirst ? 55.0f : 0.0f, high = darkenLast ? 200.0f : 255.0f;
  const float lows[3] = {low, low, low}, highs[3] = {high, high, high};
  ramp(0, 128, lows, c);
  ramp(128, 255, c, highs);
  return palette;
}

const std::array<int, 256>& ColorToneTable() {
  // A parabola over the mean level: full weight for the middle tones, none for black and
  // white, so a balance or gamma shift never tints the extremes.
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    // The weights run from 0 at both ends to 256 in the middle, so dividing by 256 later applies a
    // shift in full there.
    for (int i = 0; i < 256; ++i) t[size_t(i)] = int(Round(1024.0 * i * (255 - i) / (255.0 * 255.0)));
    return t;
  }();
  return table;
}

// Modes 1, 6 and 7 shift the balance, change the saturation and mix channels; mode 8 measures the
// picture and then continues as mode 1. Other modes only make the pixels opaque.
void Couleurs(TBitmap32& bitmap, int a, int b, int mode, int c) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  int dr, dg, db;
  if (mode == 8) {
    // Only the central part is averaged, rows 30 to 130 of a picture 160 high. The range holds at
    // least one pixel even at size 1, so count is never 0. The shifts move this average towards
    // 200, 160, 145.
    const int y1 = 3 * h / 16, y2 = 13 * h / 16, x1 = 3 * w / 16, x2 = 13 * w / 16;
    int64_t sr = 0, sg = 0, sb = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        const TColor32 p = bitmap.Pixel(x, y);
        sr += RedOf(p);
        sg += GreenOf(p);
        sb += BlueOf(p);
      }
    const int64_t count = int64_t(y2 - y1 + 1) * (x2 - x1 + 1);
    dr = 200 - int(sr / count);
    dg = 160 - int(sg / count);
    db = 145 - int(sb / count);
    mode = 1;
  } else {
    // Percentages become 256ths: 50 gives 128.
    dr = a * 256 / 100;
    dg = b * 256 / 100;
    db = c * 256 / 100;
  }
  const std::array<int, 256>& tone = ColorToneTable();
  for (int y = 0; y < h; ++y) {
    TColor32* row = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      int r = RedOf(row[x]), g = GreenOf(row[x]), bl = BlueOf(row[x]);
      if (mode == 1) {
        const int t = tone[size_t((r + g + bl) / 3)];
        r += dr * (t - 4) / 256;
        g += dg * (t - 8) / 256;
        bl += db * t / 256;
      } else if (mode == 6) {
        // m lies halfway between the weakest and strongest channel, and each channel moves away
        // from it or towards it. At 50 percent, a red of 200 with m = 150 rises to 250; at -50
        // percent it falls to 150, which is grey.
        const int m = (std::min({r, g, bl}) + std::max({r, g, bl})) / 2;
        r += dr * (r - m) * 2 / 256;
        g += dg * (g - m) * 2 / 256;
        bl += db * (bl - m) * 2 / 256;
      } else if (mode == 7) {
        // Here a is a selector, not a percentage. One channel takes an eighth of another: red 80
        // and green 160 give (560 + 160) / 8 = 90 in case 1.
        switch (a) {
          case 1:
            r = (7 * r + g) / 8;
            break;
          case 2:
            bl = (7 * bl + g) / 8;
            break;
          case 3:
            g = (7 * g + r) / 8;
            break;
          case 4:
            bl = (7 * bl + r) / 8;
            break;
          case 5:
            r = (7 * r + bl) / 8;
            break;
          case 6:
            g = (7 * g + bl) / 8;
            break;
          default:
            break;
        }
      }
      row[x] = Opaque(ClampByte(r), ClampByte(g), ClampByte(bl));
    }
  }
}

TBitmap32 RotateImage(const TBitmap32& picture, int degrees) {
  return RotateWholeDegrees(picture, degrees, false, 0xFF000000u);
}

// Draws a horizontal gradient into rows 140 to 158, as far as the bitmap reaches, leaving the
// first and last columns alone. At width 102, a channel going from 0 to 200 rises by 2 per column,
// from 0 in column 1 to 198 in column 100. With 256 colours or fewer and a filled palette, each
// colour is replaced by its nearest entry. Alpha is 0 throughout.
void DoGrad(TBitmap32& bitmap, TColor32 left, TColor32 right, const LogPalette* palette, int colorCount) {
  const int n = bitmap.Width() - 2;
  if (n <= 0) return;
  float value[3] = {float(RedOf(left)), float(GreenOf(left)), float(BlueOf(left))};
  const float target[3] = {float(RedOf(right)), float(GreenOf(right)), float(BlueOf(right))};
  float step[3];
  for (int k = 0; k < 3; ++k) step[k] = std::fabs(value[k] - target[k]) / float(n);
  for (int x = 1; x <= n; ++x) {
    TColor32 c = MakeColor32(uint8_t(ClampByte(int(Trunc(value[0])))), uint8_t(ClampByte(int(Trunc(value[1])))),
                             uint8_t(ClampByte(int(Trunc(value[2])))), 0);
    if (colorCount <= 256 && palette && palette->count > 0)
      c = palette->Color32(palette->NearestIndex(c)) & 0x00FFFFFFu;
    for (int y = 140; y < std::min(159, bitmap.Height()); ++y) bitmap.ScanLine(y)[x] = c;
    for (int k = 0; k < 3; ++k) {
      if (value[k] < target[k])
        value[k] += step[k];
      else if (value[k] > target[k])
        value[k] -= step[k];
    }
  }
}
