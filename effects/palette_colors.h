#pragma once
// The colour arithmetic of the colour drop-down and the palette editor, apart from their
// windows: the HSV bars' conversions, the colour text, the hue ring's geometry and table, the
// gradient strip, the true-colour picture and the palette editor's operations on 256 entries.

#include <array>
#include <string>

#include "paint/bitmap32.h"
#include "paint/colors.h"
#include "platform/default_palettes.h"
#include "platform/palette.h"

struct HsvBars {
  int H = 0;  // degrees 0..359
  int S = 0;  // percent
  int V = 0;  // percent
};
// V = round(max / 255 x 100), S = round((max - min) / max x 100), H = round(hue x 359) with the
// hexcone hue as a fraction of the circle (red 0); greys have H and S 0.
HsvBars RgbToHsvBars(int r, int g, int b);
// The standard sectors: v = V x 255 / 100, s = S / 100, sector = H div 60, bytes rounded.
TColor HsvBarsToColor(int h, int s, int v);

// "RGB: <decimal>  HEX: RRGGBB" with hexIsRgb, else the six hex digits of the device colour
// itself (BBGGRR).
std::string ColorText(TColor color, bool hexIsRgb);

// The hue ring's colours: entry i is HSL(i / 359, 1.0, 0.47).
const std::array<TColor32, 360>& HueRingTable();
// Clockwise angle on screen from straight up, seen from (cx, cy), in 0 <= a < 360.
double RingAngle(double x, double y, double cx, double cy);

// The gradient strip over rows 140..158 of a swatch picture: n = width - 2 lines from left to
// right; with nearest set each line takes its nearest entry (a palette display).
void DrawGradientStrip(TBitmap32& picture, TColor left, TColor right, const LogPalette* nearest);
// The drop-down's true-colour picture, 160 x 160: hues across rows 1..98 (black at the top,
// full colour in the middle, nearly white at the bottom), the 16 standard colours in two rows
// of eight swatches, and the strip rows below.
void DrawTrueColorPicture(TBitmap32& picture);

// The palette editor's operations on the 256 entries.
// Entries index..254 move up by one; index keeps its value; 255 changes nothing.
void ShiftPaletteEntries(PaletteEntries& entries, int index);
// Entry i becomes (i, i, i); with standard16 entries 0-15 take the standard colours (silver
// at 7, grey at 8).
void MakeAllGrayEntries(PaletteEntries& entries, bool standard16);
// Entries min(from, to)..max(from, to) run from fromColor to toColor with truncated channels
// (the From colour always on the lower index).
void PaletteGradientEntries(PaletteEntries& entries, int from, int to, TColor fromColor, TColor toColor);
// The "Use Windows default 16 colors" table and the table "Make All Gray" restores.
const std::array<TColor, 16>& Windows16Table();
const std::array<TColor, 16>& Gray16Table();
// Loads a file into entries by its extension, as the palette editor does: .PAL and .ACT as
// palette files, .LUT as a lookup table, any other picture's colour map into entries
// 0..n-1 (a picture without one changes nothing). Raises EInOutError. Gives the note of a
// damaged palette file (LoadPaletteFile), whose entries read are loaded; empty otherwise.
std::string LoadPaletteByExtension(const std::string& fileName, PaletteEntries& entries);
