#pragma once
// The font faces behind the text layer: fontconfig picks the face file for a font description
// (family, bold, italic) and FreeType opens it once; both the glyph rasterizer and the outline
// converter draw from this one cache. FreeType objects are not thread-safe, so every user holds
// Lock() while it touches a face.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "paint/text_seam.h"

// A face ready for one font description: the FreeType face (owned by the cache) and what
// fontconfig asks to be synthesised because the family has no such face.
struct TFaceUse {
  FT_Face Face = nullptr;
  bool SyntheticBold = false;
  bool SyntheticSlant = false;
};

class TFontFaces {
 public:
  static TFontFaces& Shared();
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
  // The face for the font (call under Lock()); Face is null when no face can be found.
  TFaceUse Find(const TFont& font);
  FT_Library Library() const { return library_; }
  ~TFontFaces();

 private:
  TFontFaces();
  std::mutex mutex_;
  FT_Library library_ = nullptr;
  struct Impl;
  Impl* impl_;
};

// The family fontconfig is asked for: the classic dialog faces stand for the desktop's sans face.
std::string DesktopFamilyFor(const std::string& name);

// Characters of a text: UTF-8 sequences where the bytes form them, any other byte read as a
// Windows-1252 character (so texts from old files still show their accented letters).
std::u32string DecodeText(std::string_view text);
// A Windows-1252 byte as a character.
char32_t Windows1252Char(uint8_t byte);
