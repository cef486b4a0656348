#pragma once
// The program's text layer: glyphs rendered by FreeType from the faces fontconfig finds, with
// the metrics of the classic device text (see text_seam.h):
// - the em is TFont::PixelHeight() pixels; the cell height is the face's Windows ascent plus
//   descent, and a text's reference point is the top-left of its cell;
// - Orientation turns the text about that point (tenths of a degree, anticlockwise);
// - underline and strike-out follow the face's own positions and thickness;
// - non-antialiased quality gives on/off coverage, every other quality grey coverage;
// - characters come from UTF-8, bytes that do not form UTF-8 being Windows-1252 characters.

#include <memory>

#include "paint/text_seam.h"

class TFreeTypeText : public TTextRasterizer {
 public:
  TSize Measure(const TFont& font, std::string_view text) override;
  TGlyphMask Render(const TFont& font, std::string_view text) override;
  int Ascent(const TFont& font) override;
};

// Installs the FreeType text layer unless a text layer is installed already.
void InstallFreeTypeText();
