/*
 * Converts colours between 0..255 channels and the HSV bars, draws the swatch pictures, and edits
 * or loads a table of 256 palette entries. The functions work on their arguments;
 * LoadPaletteByExtension alone also touches shared state, the application palette, which it swaps
 * out for the length of a load. The colour tables handed out by const reference are built on first
 * use. A TColor keeps red in its low byte, so channels are unpacked by shifting 0, 8 and 16.
 */
#include "effects/palette_colors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/app_palette.h"
#include "common/palette_files.h"
#include "platform/imageio/image_file_types.h"
#include "platform/numeric.h"

namespace {

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

HsvBars RgbToHsvBars(int r, int g, int b) {
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  HsvBars out;
  out.V = RoundHalfEven(mx / 255.0 * 100);
  // Greys leave here with H and S 0, which also keeps black from the division by mx and every grey
  // from the division by d.
  if (mx == mn) return out;
  out.S = RoundHalfEven(double(mx - mn) / mx * 100);
  const double d = mx - mn;
  double hue;
  // The largest channel picks the third of the circle: 255, 128, 0 gives 128 / 255 = 0.502, which
  // over 6 is 0.084 and times 359 is H 30.
  if (mx == r)
    hue = (g - b) / d;
  else if (mx == g)
    hue = 2 + (b - r) / d;
  else
    hue = 4 + (r - g) / d;
  hue /= 6;
  // Only the red case can go negative, when blue exceeds green: 255, 0, 128 gives -0.084, which
  // wraps to 0.916 and H 329.
  if (hue < 0) hue += 1;
  out.H = RoundHalfEven(hue * 359);
  return out;
}

TColor HsvBarsToColor(int h, int s, int v) {
  const double vv = v * 255.0 / 100, ss = s / 100.0;
  if (s == 0) {
    const uint8_t g = uint8_t(std::clamp(RoundHalfEven(vv), 0, 255));
    return RGB(g, g, g);
  }
  // H 90 with S and V at 100 falls in sector 1 with f 0.5, so q is 127.5 and the result is 128,
  // 255, 0. H 360 wraps to sector 0.
  const int sector = (h / 60) % 6;
  const double f = h / 60.0 - h / 60;
  const double p = vv * (1 - ss), q = vv * (1 - ss * f), t = vv * (1 - ss * (1 - f));
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0:
      r = vv, g = t, b = p;
      break;
    case 1:
      r = q, g = vv, b = p;
      break;
    case 2:
      r = p, g = vv, b = t;
      break;
    case 3:
      r = p, g = q, b = vv;
      break;
    case 4:
      r = t, g = p, b = vv;
      break;
    default:
      r = vv, g = p, b = q;
      break;
  }
  auto byte = [](double x) { return uint8_t(std::clamp(RoundHalfEven(x), 0, 255)); };
  return RGB(byte(r), byte(g), byte(b));
}

std::string ColorText(TColor color, bool hexIsRgb) {
  // Holds six digits and the terminator. Pure red is 255 as a TColor and reads FF0000 with
  // hexIsRgb, 0000FF without.
  char hex[8];
  const unsigned r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  if (hexIsRgb)
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", r, g, b);
  else
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", b, g, r);
  return "RGB: " + std::to_string(color) + "  HEX: " + hex;
}

const std::array<TColor32, 360>& HueRingTable() {
  static const std::array<TColor32, 360> table = [] {
    std::array<TColor32, 360> t{};
    for (int i = 0; i < 360; ++i) t[size_t(i)] = HSLtoRGB(float(i) / 359.0f, 1.0f, 0.47f);
    return t;
  }();
  return table;
}

double RingAngle(double x, double y, double cx, double cy) {
  // atan2 of (dx, -dy) measures clockwise from straight up.
  double a = std::atan2(x - cx, cy - y) * 180.0 / M_PI;
  if (a < 0) a += 360;
  // A tiny negative angle plus 360 can round to exactly 360; it becomes 0 here so that the result
  // stays below 360.
  if (a >= 360) a -= 360;
  return a;
}

void DrawGradientStrip(TBitmap32& picture, TColor left, TColor right, const LogPalette* nearest) {
  const int n = picture.Width() - 2;
  // The first test also guards the division by n; the second needs at least row 140 to exist.
  if (n <= 0 || picture.Height() < 141) return;
  float ch[3] = {float(left & 0xFF), float((left >> 8) & 0xFF), float((left >> 16) & 0xFF)};
  const float to[3] = {float(right & 0xFF), float((right >> 8) & 0xFF), float((right >> 16) & 0xFF)};
  float step[3];
  // Black to white on a width of 160 gives n 158 and a step of 1.61; the last line is drawn at
  // 253, one step short of the right colour.
  for (int k = 0; k < 3; ++k) step[k] = std::fabs(ch[k] - to[k]) / float(n);
  const int bottom = std::min(picture.Height(), 159);
  for (int x = 1; x <= n; ++x) {
    TColor32 c = MakeColor32(uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2]));
    // Only the drawn colour is snapped to the palette; ch runs on unsnapped, so the error does not
    // build up from line to line.
    if (nearest) c = nearest->Color32(nearest->NearestIndex(c));
    for (int y = 140; y < bottom; ++y) picture.SetPixel(x, y, c);
    for (int k = 0; k < 3; ++k) ch[k] += ch[k] < to[k] ? step[k] : -step[k];
  }
}

void DrawTrueColorPicture(TBitmap32& picture) {
  picture.SetSize(160, 160);
  picture.Clear(WinColorToColor32(clBtnFace));
  // Hue across, from black at the top through the full colour (row 49) to nearly white.
  for (int y = 1; y <= 98; ++y) {
    // Lightness is 0 on row 1, 0.5 on row 49 and 0.95 on row 98.
    const float l = y <= 49 ? 0.5f * float(y - 1) / 48.0f : 0.5f + 0.45f * float(y - 49) / 49.0f;
    for (int x = 0; x < 160; ++x) picture.SetPixel(x, y, HSLtoRGB(float(x) / 160.0f, 1.0f, l));
  }
  static const TColor standard[16] = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                                      clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  for (int i = 0; i < 16; ++i) {
    // Red is i 9: x0 20 and y0 120, so it fills columns 21..38 and rows 120..136 with a free
    // column on either side.
    const int x0 = (i % 8) * 20, y0 = i < 8 ? 101 : 120;
    const TColor32 c = WinColorToColor32(standard[i]);
    for (int y = y0; y < y0 + 17; ++y)
      for (int x = x0 + 1; x < x0 + 19; ++x) picture.SetPixel(x, y, c);
  }
  DrawGradientStrip(picture, clBlack, clWhite, nullptr);
}

void ShiftPaletteEntries(PaletteEntries& entries, int index) {
  if (index < 0 || index >= 255) return;
  // Runs downwards so that an entry is copied before it is overwritten; going up would smear entry
  // index over the rest. The old entry 255 is lost.
  for (int i = 254; i >= index; --i) entries[size_t(i + 1)] = entries[size_t(i)];
}

const std::array<TColor, 16>& Windows16Table() {
  static const std::array<TColor, 16> t = {
      RGB(0, 0, 0),          RGB(0x80, 0, 0),    RGB(0, 0x80, 0),    RGB(0x80, 0x80, 0),
      RGB(0, 0, 0x80),       RGB(0x80, 0, 0x80), RGB(0, 0x80, 0x80), RGB(0x80, 0x80, 0x80),
      RGB(0xC0, 0xC0, 0xC0), RGB(0xFF, 0, 0),    RGB(0, 0xFF, 0),    RGB(0xFF, 0xFF, 0),
      RGB(0, 0, 0xFF),       RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF)};
  return t;
}

const std::array<TColor, 16>& Gray16Table() {
  static const std::array<TColor, 16> t = [] {
    std::array<TColor, 16> g = Windows16Table();
    // Swaps in a copy, so Windows16Table keeps grey at 7 and silver at 8.
    std::swap(g[7], g[8]);
    return g;
  }();
  return t;
}

void MakeAllGrayEntries(PaletteEntries& entries, bool standard16) {
  for (int i = 0; i < 256; ++i) entries[size_t(i)] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  if (!standard16) return;
  for (int i = 0; i < 16; ++i) {
    const TColor c = Gray16Table()[size_t(i)];
    entries[size_t(i)] = PaletteEntry{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
  }
}

void PaletteGradientEntries(PaletteEntries& entries, int from, int to, TColor fromColor, TColor toColor) {
  from = std::clamp(from, 0, 255);
  to = std::clamp(to, 0, 255);
  float ch[3] = {float(fromColor & 0xFF), float((fromColor >> 8) & 0xFF), float((fromColor >> 16) & 0xFF)};
  const float target[3] = {float(toColor & 0xFF), float((toColor >> 8) & 0xFF), float((toColor >> 16) & 0xFF)};
  // The floor of 1 avoids dividing by zero when both ends meet. From 0 to 255 over entries 10..14
  // the step is 63.75, stored as 0, 63, 127, 191 and 255.
  const int m = std::max(1, std::abs(to - from));
  float step[3];
  for (int k = 0; k < 3; ++k) step[k] = std::fabs(ch[k] - target[k]) / float(m);
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
    entries[size_t(i)] = PaletteEntry{uint8_t(Trunc(ch[0])), uint8_t(Trunc(ch[1])), uint8_t(Trunc(ch[2])), 0};
    for (int k = 0; k < 3; ++k) ch[k] += ch[k] < target[k] ? step[k] : (ch[k] > target[k] ? -step[k] : 0);
  }
}

std::string LoadPaletteByExtension(const std::string& fileName, PaletteEntries& entries) {
  const size_t dot = fileName.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : Upper(fileName.substr(dot));
  PaletteHandle& app = AppPalette();
  // Keeps the application's own palette alive while the handle points at the copy. Both ways out
  // of the load must put it back.
  PaletteHandle saved = app;
  // The palette readers fill AppPalette; they run on a copy holding these entries.
  auto work = std::make_shared<LogPalette>();
  work->count = 256;
  work->entries = entries;
  app = work;
  std::string damage;
  try {
    if (ext == ".PAL" || ext == ".ACT") {
      damage = LoadPaletteFile(fileName);
    } else if (ext == ".LUT") {
      LoadLutPaletteFile(fileName);
    } else {
      RasterImage image = ReadImageFile(fileName);
      // Pictures deeper than 8 bits leave the entries as they were, and a shorter colour map
      // replaces only its own first entries.
      if (image.bitsPerPixel <= 8)
        for (int i = 0; i < image.palette.count && i < 256; ++i) {
          PaletteEntry e = image.palette.entries[size_t(i)];
          e.flags = 0;
          app->entries[size_t(i)] = e;
        }
    }
  } catch (...) {
    app = saved;
    throw;
  }
  // Reached only after a successful read, so a reader that throws leaves the caller's entries
  // untouched.
  entries = app->entries;
  app = saved;
  return damage;
}
