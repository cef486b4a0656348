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
#include <string_view>
#include <vector>

#include "paint/text_seam.h"

class TFreeTypeText : public TTextRasterizer {
 public:
  TSize Measure(const TFont& font, std::string_view text) override;
  TGlyphMask Render(const TFont& font, std::string_view text) override;
  int Ascent(const TFont& font) override;
};

// Text measured by its caller rather than by the font's size in points, for pictures that give
// their own measures (metafile records): the em in pixels and, when `advances` is given, the
// distance in pixels from each character to the next along the (turned) baseline. The mask is
// placed as Render's, relative to the top-left of the first character cell.
struct TMeasuredRun {
  TGlyphMask Mask;
  int Ascent = 0;
  int Descent = 0;
  double Width = 0;  // the whole advance along the baseline
};
TMeasuredRun RenderTextRun(const TFont& font, int emPixels, std::u32string_view chars,
                       const std::vector<double>* advances = nullptr);
// The same measures without the glyphs (Mask left empty): for a caller that only needs the
// text's box.
TMeasuredRun MeasureTextRun(const TFont& font, int emPixels, std::u32string_view chars,
                        const std::vector<double>* advances = nullptr);
// The em whose character cell (ascent plus descent) is `cellPixels` high in the font's face.
int EmForCellHeight(const TFont& font, int cellPixels);

// Installs the FreeType text layer unless a text layer is installed already.
void InstallFreeTypeText();
