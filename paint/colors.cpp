#include "paint/colors.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric.h"

namespace {

// Default colours of the system colour indexes 0..24 (the standard desktop scheme).
constexpr std::array<TColor, 25> kSystemColors = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // desktop
    RGB(153, 180, 209),  // active caption
    RGB(191, 205, 219),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(0, 0, 0),        // caption text
    RGB(180, 180, 180),  // active border
    RGB(244, 247, 252),  // inactive border
    RGB(171, 171, 171),  // application workspace
    RGB(51, 153, 255),   // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(67, 78, 84),     // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3D dark shadow
    RGB(227, 227, 227),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
};

std::array<uint8_t, 256> MakeGamma(double gamma) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(ClampByte(static_cast<int>(Round(255.0 * std::pow(i / 255.0, gamma)))));
  return t;
}

std::array<uint8_t, 256>& Gamma() {
  static std::array<uint8_t, 256> table = MakeGamma(0.7);
  return table;
}

}  // namespace

TColor ColorToRGB(TColor color) {
  if (color & kSystemColorBase) {
    unsigned index = color & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
  }
  return color;
}

TColor32 WinColorToColor32(TColor color) { return Color32ToWinColor(ColorToRGB(color)) | 0xFF000000u; }

TColor32 HSLtoRGB(float h, float s, float l) {
  auto hue = [](float m1, float m2, float h6) {
    if (h6 < 0) h6 += 1;
    if (h6 > 1) h6 -= 1;
    if (6 * h6 < 1) return m1 + (m2 - m1) * h6 * 6;
    if (2 * h6 < 1) return m2;
    if (3 * h6 < 2) return m1 + (m2 - m1) * (2.0f / 3 - h6) * 6;
    return m1;
  };
  if (s == 0) {
    uint8_t v = static_cast<uint8_t>(ClampByte(static_cast<int>(Round(l * 255.0))));
    return GrayColor32(v);
  }
  float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
  float m1 = 2 * l - m2;
  auto byte = [](float v) { return static_cast<uint8_t>(ClampByte(static_cast<int>(Round(v * 255.0)))); };
  return MakeColor32(byte(hue(m1, m2, h + 1.0f / 3)), byte(hue(m1, m2, h)), byte(hue(m1, m2, h - 1.0f / 3)));
}

void RGBtoHSL(TColor32 c, float& h, float& s, float& l) {
  float r = RedOf(c) / 255.0f, g = GreenOf(c) / 255.0f, b = BlueOf(c) / 255.0f;
  float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  float d = mx - mn;
  s = l <= 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
  if (r == mx)
    h = (g - b) / d;
  else if (g == mx)
    h = 2 + (b - r) / d;
  else
    h = 4 + (r - g) / d;
  h /= 6;
  if (h < 0) h += 1;
}

void SetGamma(double gamma) { Gamma() = MakeGamma(gamma); }
const std::array<uint8_t, 256>& GammaTable() { return Gamma(); }
