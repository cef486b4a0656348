#pragma once
// The document editor's seed fill in every fill style, with the texture preparation of the
// "Image Attributes" options and the HLS conversions of the "Hue " style. Pixels belong to the
// fill when each of red, green and blue lies within 150 x Tolerance of the seed colour and they
// are 4-connected to the start; the area is walked by horizontal spans with a pending list that
// grows as needed. Each call owns all of its buffers; the one result that outlives a call (the
// bounds of the last mask fill) travels in the settings record the caller keeps.

#include <cstdint>
#include <string>

#include "paint/bitmap32.h"
#include "paint/form_bitmap.h"

enum TFloodFillMode : uint8_t {
  fmNormal = 0,
  fmHue = 1,
  fmSaturation = 2,
  fmImage = 3,
  fmDarken = 4,
  fmLighten = 5,
  fmMask = 7,
  fmStyle = 10
};

// Right and bottom exclusive.
struct TFillBounds {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TFillBounds&) const = default;
};

// What the fill reads of the main window's fill panel and of the active document.
struct TFloodFillSettings {
  int FillAlpha = 255;          // 0 transparent, 1 inverted, above 1 the opacity
  TColor PaperColor = clWhite;  // colour of pixels made transparent
  int ImageLayout = 0;          // 0 tile, 1 stretch, 2 centre, 3 at ImageStart
  int ImageStartX = 0, ImageStartY = 0;
  bool ImageTint = false;
  bool ImageEmboss = false;
  int ImageColorIntensity = 50;  // the emboss percentage
  // The document window's canvas bitmap (its gradient and texture settings) for the style
  // fill; null when no document window is active.
  const TBitmap32* StyleCanvas = nullptr;
  TColor32 PrimaryColor = 0xFF000000;
  TColor32 SecondaryColor = 0xFFFFFFFF;
  std::string DocumentCaption;  // tried as the texture file when the named one is missing
  // Written by the mask fill, read by the style fill.
  TFillBounds FillBounds;
};

// Fills `image` (made 24-bit) from (x, y); writes grey levels into `layer32` for the modes that
// set alpha. Mode 7 replaces the picture by the white-on-black mask and sets FillBounds.
// A start outside the picture does nothing; a texture file that cannot be read raises.
void FloodFill(TBitmap32& layer32, TBitmap& image, int x, int y, TColor fillColor, TColor seedColor, double tolerance,
               int mode, double strength, double weight, const std::string& textureName, TFloodFillSettings& settings);

// Texture options (pictures are used as 24-bit: alpha is ignored and written as 0).
void TintTexture(TBitmap32& picture, uint8_t red, uint8_t green, uint8_t blue);
void EmbossTexture(TBitmap32& picture, TColor color, int percentage);
// Bump lighting from a light at (cx, cy) with radii (rx, ry); lightColor is $00RRGGBB. Does
// nothing for a zero radius or an empty rectangle.
void EmbossWithLight(TBitmap32& picture, int cx, int cy, int rx, int ry, int percentage, uint32_t lightColor, int left,
                     int top, int right, int bottom);

// Red, green and blue on 0..1; hue in degrees.
void RGBToHLS(double r, double g, double b, double& h, double& l, double& s);
void HLSToRGB(double h, double l, double s, double& r, double& g, double& b);
