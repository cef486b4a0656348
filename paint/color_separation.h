#pragma once
// Colour channel separation: a 24-bit picture turned into one colour component (a channel, a
// separation plate, hue, saturation or value) or into the picture with one component taken
// away, with the small integer colour-model routines it is built from.

#include <cstdint>
#include <memory>

#include "paint/form_bitmap.h"
#include "platform/pixels.h"

// Three bytes of a 24-bit scan line, in memory order.
struct TRGBTriple {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
  bool operator==(const TRGBTriple&) const = default;
};

void MakeTriple(int r, int g, int b, TRGBTriple& triple);
// color: red in bits 16-23, green 8-15, blue 0-7. Hue 0..359 degrees, s and v 0..255.
void RgbToHsv(TColor32 color, int& h, int& s, int& v);
// A hue of 360 counts as 0; hues past it give black.
void HsvToTriple(int h, int s, int v, TRGBTriple& triple);
void RgbToCmy(TColor32 color, int& c, int& m, int& y);
// Black taken out of cyan, magenta and yellow.
void RgbToCmyk(TColor32 color, int& c, int& m, int& y, int& k);
void CmykToTriple(int c, int m, int y, int k, TRGBTriple& triple);

// kind 1-3 red, green, blue (in colour or grey), 4-6 hue, saturation, value, 10-13 the cyan,
// magenta, yellow and black plates, 16-18 the picture without red, green or blue, 19-22
// without cyan, magenta, yellow or black, 23-25 hue, saturation or value replaced. Other
// kinds give black. A new 24-bit picture of the source's size.
std::unique_ptr<TBitmap> MakeColorSeparation(uint8_t kind, bool inColor, bool negative, const TBitmap& source);
