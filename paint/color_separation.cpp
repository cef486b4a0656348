// Colour channel separation and its integer colour models.

#include "paint/color_separation.h"

#include <algorithm>

#include "platform/numeric.h"

// Keeps the low 8 bits without clamping, so callers must bring values already in 0..255.
void MakeTriple(int r, int g, int b, TRGBTriple& triple) {
  triple.Red = uint8_t(r);
  triple.Green = uint8_t(g);
  triple.Blue = uint8_t(b);
}

void RgbToHsv(TColor32 color, int& h, int& s, int& v) {
  const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
  v = std::max({r, g, b});
  const int m = std::min({r, g, b});
  // Black has no saturation to divide out. Since v is at most 255, any difference between v and m
  // gives s of at least 1, so s == 0 means exactly v == m and the divisions by v - m below never
  // meet zero.
  s = v == 0 ? 0 : MulDiv(v - m, 255, v);
  if (s == 0) {
    h = 0;
    return;
  }
  // The largest channel picks a 120 degree sector and the other two the offset within it: (255,
  // 128, 0) gives 30, while (255, 0, 128) gives -30, wrapped to 330.
  if (r == v)
    h = MulDiv(g - b, 60, v - m);
  else if (g == v)
    h = MulDiv(b - r, 60, v - m) + 120;
  else
    h = MulDiv(r - g, 60, v - m) + 240;
  if (h < 0) h += 360;
}

void HsvToTriple(int h, int s, int v, TRGBTriple& triple) {
  if (s == 0) {
    MakeTriple(v, v, v, triple);
    return;
  }
  if (h == 360) h = 0;
  const int f = h % 60, i = h / 60;
  // p is the lowest channel, q the falling and t the rising one. The divisor 15300 is 255 * 60,
  // undoing the scales of s and f in one step, after the products, to keep precision. Hue 30 with
  // s = v = 255 gives p = 0 and t = 255 - 127 = 128, hence (255, 128, 0).
  const int p = v - s * v / 255;
  const int q = v - s * v * f / 15300;
  const int t = v - s * v * (60 - f) / 15300;
  switch (i) {
    case 0:
      MakeTriple(v, t, p, triple);
      break;
    case 1:
      MakeTriple(q, v, p, triple);
      break;
    case 2:
      MakeTriple(p, v, t, triple);
      break;
    case 3:
      MakeTriple(p, q, v, triple);
      break;
    case 4:
      MakeTriple(t, p, v, triple);
      break;
    case 5:
      MakeTriple(v, p, q, triple);
      break;
    default:
      MakeTriple(0, 0, 0, triple);
      break;
  }
}

void RgbToCmy(TColor32 color, int& c, int& m, int& y) {
  c = 255 - RedOf(color);
  m = 255 - GreenOf(color);
  y = 255 - BlueOf(color);
}

void RgbToCmyk(TColor32 color, int& c, int& m, int& y, int& k) {
  RgbToCmy(color, c, m, y);
  // The part common to all three inks moves to black: (200, 100, 50) is 55, 155, 205, which
  // becomes 0, 100, 150 with k = 55.
  k = std::min({c, m, y});
  c -= k;
  m -= k;
  y -= k;
}

void CmykToTriple(int c, int m, int y, int k, TRGBTriple& triple) {
  // An ink plus black above 255 wraps instead of clamping. Values from RgbToCmyk cannot reach
  // that, since each sum is 255 minus a source channel, and setting an ink or black to 0 only
  // lowers it.
  MakeTriple((255 - c - k) & 0xFF, (255 - m - k) & 0xFF, (255 - y - k) & 0xFF, triple);
}

namespace {

TRGBTriple Separate(uint8_t kind, bool inColor, TColor32 color) {
  const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
  // Starts as black through the member initialisers, which is what kinds without a case return.
  TRGBTriple t;
  int h = 0, s = 0, v = 0, c = 0, m = 0, y = 0, k = 0;
  if ((kind >= 4 && kind <= 6) || kind >= 23) RgbToHsv(color, h, s, v);
  if ((kind >= 10 && kind <= 13) || (kind >= 19 && kind <= 22)) RgbToCmyk(color, c, m, y, k);
  switch (kind) {
    case 1:
      inColor ? MakeTriple(r, 0, 0, t) : MakeTriple(r, r, r, t);
      break;
    case 2:
      inColor ? MakeTriple(0, g, 0, t) : MakeTriple(g, g, g, t);
      break;
    case 3:
      inColor ? MakeTriple(0, 0, b, t) : MakeTriple(b, b, b, t);
      break;
    case 4:
      // Grey pixels have hue 0, so they come out as pure red here.
      HsvToTriple(h, 255, 255, t);
      break;
    case 5:
      MakeTriple(s, s, s, t);
      break;
    case 6:
      MakeTriple(v, v, v, t);
      break;
    case 10:
      MakeTriple(c, c, c, t);
      break;
    case 11:
      MakeTriple(m, m, m, t);
      break;
    case 12:
      MakeTriple(y, y, y, t);
      break;
    case 13:
      MakeTriple(k, k, k, t);
      break;
    case 16:
      MakeTriple(0, g, b, t);
      break;
    case 17:
      MakeTriple(r, 0, b, t);
      break;
    case 18:
      MakeTriple(r, g, 0, t);
      break;
    case 19:
      CmykToTriple(0, m, y, k, t);
      break;
    case 20:
      CmykToTriple(c, 0, y, k, t);
      break;
    case 21:
      CmykToTriple(c, m, 0, k, t);
      break;
    case 22:
      // Dropping black brightens all channels equally: (200, 100, 50) becomes (255, 155, 105).
      CmykToTriple(c, m, y, 0, t);
      break;
    case 23:
      // Grey pixels stay grey, because HsvToTriple ignores the hue when s is 0.
      HsvToTriple(255, s, v, t);
      break;
    case 24:
      HsvToTriple(h, v, v, t);
      break;
    case 25:
      HsvToTriple(h, s, s, t);
      break;
    default:
      break;
  }
  return t;
}

}  // namespace

std::unique_ptr<TBitmap> MakeColorSeparation(uint8_t kind, bool inColor, bool negative, const TBitmap& source) {
  auto out = std::make_unique<TBitmap>(source.Width(), source.Height(), pf24bit);
  for (int y = 0; y < source.Height(); ++y) {
    uint8_t* row = out->ScanLine(y);
    for (int x = 0; x < source.Width(); ++x) {
      TRGBTriple t = Separate(kind, inColor, source.PixelColor(x, y));
      // Inverts the finished component, not the source, so an unlisted kind gives white instead of
      // black.
      if (negative) MakeTriple(255 - t.Red, 255 - t.Green, 255 - t.Blue, t);
      // Scan line bytes run blue, green, red, three to a pixel.
      row[3 * x] = t.Blue;
      row[3 * x + 1] = t.Green;
      row[3 * x + 2] = t.Red;
    }
  }
  out->Changed();
  return out;
}
