#pragma once
// The seam between the raster canvas and the text layer. The canvas knows fonts only as a
// description; measuring and rasterising text is done by a TTextRasterizer that the text layer
// installs (FreeType glyph masks). Without one, text measures 0 x 0 and draws nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "paint/colors.h"
#include "paint/geometry.h"

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// How glyph edges are rendered. Non-antialiased quality gives on/off coverage; every other
// quality gives grey coverage.
enum TFontQuality : uint8_t {
  fqDefault = 0,
  fqDraft,
  fqProof,
  fqNonAntialiased,
  fqAntialiased,
  fqClearType,
  fqClearTypeNatural
};

// A font description as the canvas and the surface's text routines carry it.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;  // points
  TColor Color = clWindowText;
  uint8_t Style = 0;    // TFontStyle bits
  int Orientation = 0;  // tenths of a degree, anticlockwise
  int Charset = 1;      // default character set
  TFontQuality Quality = fqDefault;
  std::function<void()> OnChange;

  void Changed() {
    if (OnChange) OnChange();
  }
  // Copies the description, keeping this font's change handler, and announces the change.
  void Assign(const TFont& other) {
    auto handler = OnChange;
    *this = other;
    OnChange = handler;
    Changed();
  }
  // Character height in pixels at 96 dots per inch.
  int PixelHeight() const { return (Size * 96 + 36) / 72; }
  bool HardEdged() const { return Quality == fqNonAntialiased; }
};

// Coverage of a rendered text, 0..255 per pixel, placed relative to the text's reference
// point (the top-left of its character cell; for rotated fonts the top-left of the rotated
// cell, the text turning about that point).
struct TGlyphMask {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Coverage;  // Width * Height bytes, rows from the top
  uint8_t At(int x, int y) const { return Coverage[static_cast<size_t>(y) * Width + x]; }
};

class TTextRasterizer {
 public:
  virtual ~TTextRasterizer() = default;
  // Size of the character cells of the text (advance width, line height).
  virtual TSize Measure(const TFont& font, std::string_view text) = 0;
  virtual TGlyphMask Render(const TFont& font, std::string_view text) = 0;
  // Distance from the top of the character cell down to the baseline.
  virtual int Ascent(const TFont& font) { return Measure(font, "M").cy * 4 / 5; }
};

// The program-wide text rasterizer; null until the text layer installs one.
TTextRasterizer* TextRasterizer();
void SetTextRasterizer(std::shared_ptr<TTextRasterizer> rasterizer);
