#pragma once
// Device colours (TColor, red in the low byte, system colours as $80000000 + index) and the
// colour functions of the paint engine.

#include <array>
#include <cstdint>

#include "platform/pixels.h"

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor kSystemColorBase = 0x80000000;
inline constexpr TColor clScrollBar = kSystemColorBase + 0;
inline constexpr TColor clBackground = kSystemColorBase + 1;
inline constexpr TColor clActiveCaption = kSystemColorBase + 2;
inline constexpr TColor clInactiveCaption = kSystemColorBase + 3;
inline constexpr TColor clMenu = kSystemColorBase + 4;
inline constexpr TColor clWindow = kSystemColorBase + 5;
inline constexpr TColor clWindowFrame = kSystemColorBase + 6;
inline constexpr TColor clMenuText = kSystemColorBase + 7;
inline constexpr TColor clWindowText = kSystemColorBase + 8;
inline constexpr TColor clCaptionText = kSystemColorBase + 9;
inline constexpr TColor clActiveBorder = kSystemColorBase + 10;
inline constexpr TColor clInactiveBorder = kSystemColorBase + 11;
inline constexpr TColor clAppWorkSpace = kSystemColorBase + 12;
inline constexpr TColor clHighlight = kSystemColorBase + 13;
inline constexpr TColor clHighlightText = kSystemColorBase + 14;
inline constexpr TColor clBtnFace = kSystemColorBase + 15;
inline constexpr TColor clBtnShadow = kSystemColorBase + 16;
inline constexpr TColor clGrayText = kSystemColorBase + 17;
inline constexpr TColor clBtnText = kSystemColorBase + 18;
inline constexpr TColor clInactiveCaptionText = kSystemColorBase + 19;
inline constexpr TColor clBtnHighlight = kSystemColorBase + 20;
inline constexpr TColor cl3DDkShadow = kSystemColorBase + 21;
inline constexpr TColor cl3DLight = kSystemColorBase + 22;
inline constexpr TColor clInfoText = kSystemColorBase + 23;
inline constexpr TColor clInfoBk = kSystemColorBase + 24;

// Resolves a system colour to its RGB value; other colours are returned as given.
TColor ColorToRGB(TColor color);

// System colour to an opaque TColor32 (red and blue swapped into place).
TColor32 WinColorToColor32(TColor color);
// TColor32 to a device colour: red and blue swapped, alpha dropped.
constexpr TColor Color32ToWinColor(TColor32 c) {
  return (c & 0x00FF00) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
}
constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return TColor{r} | (TColor{g} << 8) | (TColor{b} << 16);
}
constexpr TColor32 GrayColor32(uint8_t intensity, uint8_t alpha = 255) {
  return MakeColor32(intensity, intensity, intensity, alpha);
}
constexpr int Intensity(TColor32 c) { return (RedOf(c) * 61 + GreenOf(c) * 174 + BlueOf(c) * 21) >> 8; }
// Colour with its alpha replaced; the alpha is limited to 0..255.
constexpr TColor32 Color32WithAlpha(TColor32 c, int alpha) {
  alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
  return (c & 0x00FFFFFF) | (static_cast<TColor32>(alpha) << 24);
}

// Hue, saturation and lightness in 0..1.
TColor32 HSLtoRGB(float h, float s, float l);
void RGBtoHSL(TColor32 c, float& h, float& s, float& l);

// The gamma table of the sub-pixel routines: round(255 * (i / 255) ^ gamma). Built with 0.7
// when the paint engine starts.
void SetGamma(double gamma);
const std::array<uint8_t, 256>& GammaTable();
