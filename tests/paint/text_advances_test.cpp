#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "paint/freetype_faces.h"
#include "paint/freetype_text.h"

namespace {

// The width of a text measured the plain way: every glyph loaded through FreeType with the
// face, size, rendering and synthetic styles the text layer uses, its advance summed.
int PlainWidth(const TFont& font, const std::string& text) {
  auto lock = TFontFaces::Shared().Lock();
  const TFaceUse use = TFontFaces::Shared().Find(font);
  if (!use.Face) return 0;
  FT_Face face = use.Face;
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::clamp(std::abs(font.PixelHeight()), 1, 4096)));
  const FT_Int32 flags =
      FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | (font.HardEdged() ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  double total = 0;
  for (char32_t c : DecodeText(text)) {
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c)), flags) != 0) continue;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (use.SyntheticBold) FT_GlyphSlot_Embolden(face->glyph);
      if (use.SyntheticSlant) FT_GlyphSlot_Oblique(face->glyph);
    }
    total += face->glyph->advance.x / 64.0;
  }
  return int(std::lround(total));
}

// Widths measured over and over, in many faces, sizes, styles and renderings taken in turn
// (so remembered advances of one never stand in for another's), with characters from ASCII,
// Latin-1 bytes, other scripts and ones no face holds, stay the plain sums.
TEST(TextAdvances, MeasuredWidthsAreThePlainSumsOfTheGlyphsAdvances) {
  TFreeTypeText text;
  std::mt19937 random(65);
  const std::string pieces[] = {
      "a",  "W",  "i",           " ", "\xE9", "\xC3\xA9", "\xCE\xA9", "\xD0\x96", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
      "fi", "\t", "\xEF\xBF\xBF"};
  for (int round = 0; round < 300; ++round) {
    TFont font;
    font.Name = round % 3 == 0 ? "DejaVu Sans" : round % 3 == 1 ? "DejaVu Serif" : "DejaVu Sans Mono";
    font.Size = 4 + int(random() % 60);
    font.Style = uint8_t(random() % 4);  // bold and italic
    font.Quality = random() % 2 ? fqNonAntialiased : fqDefault;
    std::string s;
    for (int k = int(random() % 40); k > 0; --k) s += pieces[random() % std::size(pieces)];
    ASSERT_EQ(text.Measure(font, s).cx, PlainWidth(font, s))
        << font.Name << " " << font.Size << " style " << int(font.Style) << " \"" << s << "\"";
  }
}

}  // namespace
