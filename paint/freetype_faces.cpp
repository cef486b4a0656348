/*
 * Turns a font description into an open FreeType face through two caches, one from description to
 * font file and one from file to face. Find fills both on demand and stores failures as well, so a
 * font that cannot be had is searched for once. A FreeType that did not start shows as a null
 * library_, and Find then returns an empty result. Nothing here takes the lock; callers hold it
 * over Find and their use of the face. The text decoding at the end is independent of the caches
 * and holds no changing state.
 */
#include "paint/freetype_faces.h"


#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "paint/font_libraries.h"
#include "platform/errors.h"

struct TFontFaces::Impl {
  struct Choice {
    // Stays empty when fontconfig had no answer, which Find reads as no face.
    std::string File;
    int Index = 0;
    bool Embolden = false;
    bool Slant = false;
  };
  std::map<std::tuple<std::string, bool, bool>, Choice> choices;
  // Keyed by file and index, so descriptions that resolve to the same file share one face and
  // differ only in their synthetic flags. A null face marks a file that could not be used.
  std::map<std::pair<std::string, int>, FT_Face> faces;
};

TFontFaces& TFontFaces::Shared() {
  // Built on the first call; the language guarantees that this happens once even when threads
  // race.
  static TFontFaces faces;
  return faces;
}

TFontFaces::TFontFaces() : impl_(new Impl) {
  // Without FreeType there are no faces, as when it cannot start: text draws nothing.
  try {
    if (FreeTypeLibrary().FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  } catch (const Exception&) {
    library_ = nullptr;
  }
}

TFontFaces::~TFontFaces() {
  // Faces go before the library, because FT_Done_FreeType destroys those still open and would
  // leave these handles dangling.
  for (auto& [key, face] : impl_->faces)
    if (face) FreeTypeLibrary().FT_Done_Face(face);
  if (library_) FreeTypeLibrary().FT_Done_FreeType(library_);
  delete impl_;
}

std::string DesktopFamilyFor(const std::string& name) {
  std::string lower;
  // The cast matters: std::tolower is undefined for a negative char, which bytes from 0x80 up can
  // be.
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  static const std::map<std::string, std::string> kAliases = {
      {"", "sans-serif"},
      {"arial", "sans-serif"},
      {"ms sans serif", "sans-serif"},
      {"microsoft sans serif", "sans-serif"},
      {"ms shell dlg", "sans-serif"},
      {"ms shell dlg 2", "sans-serif"},
      {"times new roman", "serif"},
      {"courier new", "monospace"},
  };
  auto it = kAliases.find(lower);
  // An unlisted name goes back with its own spelling, not the lowered one; "Arial" gives
  // "sans-serif".
  return it == kAliases.end() ? name : it->second;
}

namespace {

// Fontconfig's best face for the description; the file is empty when there is none.
void Lookup(const std::string& family, bool bold, bool italic, std::string& file, int& index, bool& embolden,
            bool& slant) {
  // Runs once per process and the outcome stays: after a failure each later call returns with the
  // outputs untouched.
  static const bool ready = [] {
    try {
      return FontconfigLibrary().FcInit() == FcTrue;
    } catch (const Exception&) {
      return false;
    }
  }();
  if (!ready) return;
  FcPattern* pattern = FontconfigLibrary().FcPatternCreate();
  if (!pattern) return;
  FontconfigLibrary().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FontconfigLibrary().FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FontconfigLibrary().FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Asks for scalable fonts, as Find refuses others.
  FontconfigLibrary().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must precede FcFontMatch, which expects a pattern with the configuration's
  // rules and the defaults filled in.
  FontconfigLibrary().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FontconfigLibrary().FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FontconfigLibrary().FcFontMatch(nullptr, pattern, &result);
  FontconfigLibrary().FcPatternDestroy(pattern);
  if (!match) return;
  FcChar8* path = nullptr;
  if (FontconfigLibrary().FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
    // Copied now because path points into match, which is destroyed at the end.
    file = reinterpret_cast<const char*>(path);
    int i = 0;
    if (FontconfigLibrary().FcPatternGetInteger(match, FC_INDEX, 0, &i) == FcResultMatch) index = i;
    FcBool b = FcFalse;
    if (FontconfigLibrary().FcPatternGetBool(match, FC_EMBOLDEN, 0, &b) == FcResultMatch) embolden = b == FcTrue;
    int weight = 0;
    // Fontconfig's own rule asks for emboldening only where its configuration says so; a bold
    // request answered by a light face is emboldened here as well.
    if (bold && FontconfigLibrary().FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch && weight < FC_WEIGHT_DEMIBOLD)
      embolden = true;
    int matchSlant = FC_SLANT_ROMAN;
    FcMatrix* matrix = nullptr;
    // A nonzero xy shifts x in proportion to y, which is a slant. The test after it covers an
    // italic request answered by an upright face.
    if (FontconfigLibrary().FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix && matrix->xy != 0) slant = true;
    if (italic && FontconfigLibrary().FcPatternGetInteger(match, FC_SLANT, 0, &matchSlant) == FcResultMatch && matchSlant == FC_SLANT_ROMAN)
      slant = true;
  }
  FontconfigLibrary().FcPatternDestroy(match);
}

}  // namespace

TFaceUse TFontFaces::Find(const TFont& font) {
  TFaceUse use;
  if (!library_) return use;
  const bool bold = font.Style & fsBold, italic = font.Style & fsItalic;
  // Uses the name as given, so "Arial" and "arial" are looked up separately yet end at the same
  // face.
  auto key = std::make_tuple(font.Name, bold, italic);
  auto it = impl_->choices.find(key);
  if (it == impl_->choices.end()) {
    Impl::Choice c;
    Lookup(DesktopFamilyFor(font.Name), bold, italic, c.File, c.Index, c.Embolden, c.Slant);
    it = impl_->choices.emplace(key, c).first;
  }
  const Impl::Choice& c = it->second;
  if (c.File.empty()) return use;
  auto faceKey = std::make_pair(c.File, c.Index);
  auto f = impl_->faces.find(faceKey);
  if (f == impl_->faces.end()) {
    FT_Face face = nullptr;
    // FT_New_Face also opens bitmap-only fonts; such a face is closed again and remembered as
    // null.
    if (FreeTypeLibrary().FT_New_Face(library_, c.File.c_str(), c.Index, &face) != 0 || !FT_IS_SCALABLE(face)) {
      if (face) FreeTypeLibrary().FT_Done_Face(face);
      face = nullptr;
    }
    // The decoded characters are Unicode values, so glyph lookup needs the Unicode map.
    if (face) FreeTypeLibrary().FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    f = impl_->faces.emplace(faceKey, face).first;
  }
  use.Face = f->second;
  use.SyntheticBold = c.Embolden;
  use.SyntheticSlant = c.Slant;
  return use;
}

char32_t Windows1252Char(uint8_t byte) {
  static const char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Only 0x80 to 0x9F differ from Unicode: 0x80 is U+20AC, while 0xE9 is U+00E9 already. Table
  // entries such as 0x81 map to themselves.
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

std::u32string DecodeText(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    // Number of continuation bytes the lead byte calls for. Leads 0xC0 and 0xC1 could only start
    // overlong forms, so two-byte sequences begin at 0xC2.
    const int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
    char32_t c = 0;
    // The last test keeps the loop below inside the text when a sequence is cut off at its end.
    bool ok = b >= 0xC2 && b < 0xF5 && i + extra < text.size();
    if (ok) {
      // Keeps the payload bits of the lead byte, 5, 4 or 3 of them. For C3 A9: 0xC3 & 0x1F = 3,
      // then (3 << 6) | 0x29 = 0xE9.
      c = b & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) {
        const uint8_t n = static_cast<uint8_t>(text[i + k]);
        if ((n & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        c = (c << 6) | (n & 0x3F);
      }
      // Overlong forms, surrogates and values past the last plane are not characters.
      if (ok &&
          ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c < 0xE000)))
        ok = false;
    }
    if (ok) {
      out += c;
      i += extra + 1;
    } else {
      // Plain ASCII comes this way too and maps to itself. Only one byte is consumed, so after a
      // failed sequence the next byte gets its own try: E9 74 yields U+00E9 and then "t".
      out += Windows1252Char(b);
      ++i;
    }
  }
  return out;
}
