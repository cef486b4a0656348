#pragma once
// FreeType and fontconfig, opened at the first text drawn rather than when the program starts:
// a program that converts or lists icons draws no text, and would otherwise load and relocate
// both libraries and what they pull in before main. The text layer calls them through these
// tables, with the libraries' own signatures.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#define TESS_FREETYPE_FUNCTIONS(X)                                                                                \
  X(FT_Init_FreeType)                                                                                             \
  X(FT_Done_FreeType)                                                                                             \
  X(FT_New_Face) X(FT_Done_Face) X(FT_Select_Charmap) X(FT_Set_Pixel_Sizes) X(FT_Get_Char_Index) X(FT_Load_Glyph) \
      X(FT_Get_Sfnt_Table) X(FT_Render_Glyph) X(FT_GlyphSlot_Embolden) X(FT_GlyphSlot_Oblique) X(FT_MulFix)      \
          X(FT_Outline_EmboldenXY) X(FT_Outline_Transform) X(FT_Outline_Translate)

#define TESS_FONTCONFIG_FUNCTIONS(X)                                                                      \
  X(FcInit)                                                                                               \
  X(FcPatternCreate)                                                                                      \
  X(FcPatternDestroy) X(FcPatternAddString) X(FcPatternAddInteger) X(FcPatternAddBool) X(FcConfigSubstitute) \
      X(FcDefaultSubstitute) X(FcFontMatch) X(FcPatternGetString) X(FcPatternGetInteger) X(FcPatternGetBool)   \
          X(FcPatternGetMatrix)

#define TESS_FONT_MEMBER(name) decltype(&::name) name = nullptr;
struct TFreeTypeLibrary {
  TESS_FREETYPE_FUNCTIONS(TESS_FONT_MEMBER)
};
struct TFontconfigLibrary {
  TESS_FONTCONFIG_FUNCTIONS(TESS_FONT_MEMBER)
};
#undef TESS_FONT_MEMBER

// The library, opened on the first call; raises Exception naming it when it cannot be opened or
// lacks a function (and tries again at the next call). Safe from several threads.
const TFreeTypeLibrary& FreeTypeLibrary();
const TFontconfigLibrary& FontconfigLibrary();
