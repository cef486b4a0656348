#include "paint/freetype_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "paint/font_libraries.h"
#include "paint/freetype_faces.h"

namespace {

// Ems beyond this are not rendered: one glyph image would outgrow any sensible picture.
constexpr int kMaxEm = 4096;
// Nor is a whole text mask beyond this many pixels.
constexpr int64_t kMaxMaskPixels = int64_t(1) << 26;

struct TSizedFace {
  TFaceUse use;
  int em = 0;
  int ascent = 0;
  int descent = 0;
  double scale = 0;  // pixels per font unit
  bool mono = false;
};

// The face of the font set to its em (call under the faces' lock); Face is null when there
// is no usable face.
TSizedFace SizeFace(const TFont& font, int em) {
  TSizedFace f;
  f.use = TFontFaces::Shared().Find(font);
  if (!f.use.Face) return f;
  f.em = std::clamp(std::abs(em), 1, kMaxEm);
  if (FreeTypeLibrary().FT_Set_Pixel_Sizes(f.use.Face, 0, FT_UInt(f.em)) != 0) {
    f.use.Face = nullptr;
    return f;
  }
  FT_Face face = f.use.Face;
  f.scale = double(f.em) / std::max<int>(1, face->units_per_EM);
  double asc = face->ascender, desc = -face->descender;
  auto* os2 = static_cast<TT_OS2*>(FreeTypeLibrary().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    asc = os2->usWinAscent;
    desc = os2->usWinDescent;
  }
  f.ascent = int(std::lround(asc * f.scale));
  f.descent = int(std::lround(desc * f.scale));
  f.mono = font.HardEdged();
  return f;
}

FT_Int32 LoadFlags(const TSizedFace& f) {
  return FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | (f.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
}

// Loads the glyph of c into the face's slot with the synthetic styles; false when the font
// cannot give it.
bool LoadStyled(const TSizedFace& f, char32_t c) {
  FT_Face face = f.use.Face;
  if (FreeTypeLibrary().FT_Load_Glyph(face, FreeTypeLibrary().FT_Get_Char_Index(face, FT_ULong(c)), LoadFlags(f)) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  if (f.use.SyntheticBold) FreeTypeLibrary().FT_GlyphSlot_Embolden(face->glyph);
  if (f.use.SyntheticSlant) FreeTypeLibrary().FT_GlyphSlot_Oblique(face->glyph);
  return true;
}

// Advances of the glyphs already loaded, per face, em, rendering and synthetic style: width
// measurement (word wrapping measures each line again and again) would otherwise load every
// glyph through the hinter each time. Faces live as long as the process, so their addresses
// identify them. Used under the faces' lock.
class TAdvanceCache {
 public:
  // The advance of c in 26.6 pixels; false when the font cannot give the glyph.
  bool Find(const TSizedFace& f, char32_t c, FT_Pos& advance) {
    Glyphs& glyphs = Of(f);
    if (c < kDirect) {
      Entry& e = glyphs.direct[c];
      if (!e.known) e = Load(f, c);
      advance = e.advance;
      return e.loads;
    }
    auto it = glyphs.others.find(c);
    if (it == glyphs.others.end()) it = glyphs.others.emplace(c, Load(f, c)).first;
    advance = it->second.advance;
    return it->second.loads;
  }

 private:
  static constexpr char32_t kDirect = 256;
  struct Entry {
    FT_Pos advance = 0;
    bool known = false, loads = false;
  };
  struct Glyphs {
    std::vector<Entry> direct = std::vector<Entry>(kDirect);
    std::unordered_map<char32_t, Entry> others;
  };
  using Key = std::tuple<FT_Face, int, bool, bool, bool>;

  static Entry Load(const TSizedFace& f, char32_t c) {
    Entry e;
    e.known = true;
    e.loads = LoadStyled(f, c);
    if (e.loads) e.advance = f.use.Face->glyph->advance.x;
    return e;
  }

  Glyphs& Of(const TSizedFace& f) {
    const Key key{f.use.Face, f.em, f.mono, f.use.SyntheticBold, f.use.SyntheticSlant};
    if (last_ && lastKey_ == key) return *last_;
    // A bound on what a long session of many fonts and sizes keeps.
    if (sets_.size() >= 256) sets_.clear();
    last_ = &sets_[key];
    lastKey_ = key;
    return *last_;
  }

  std::map<Key, Glyphs> sets_;
  Glyphs* last_ = nullptr;
  Key lastKey_{};
};

TAdvanceCache& Advances() {
  static TAdvanceCache cache;
  return cache;
}

// Sum of the advances in pixels (fractions kept).
double Advance(const TSizedFace& f, const std::u32string& chars) {
  double total = 0;
  for (char32_t c : chars) {
    FT_Pos advance;
    if (Advances().Find(f, c, advance)) total += advance / 64.0;
  }
  return total;
}

// One rendered piece (glyph image or line) in mask coordinates before the final placement.
struct Piece {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<uint8_t> cov;
};

Piece CopyBitmap(const FT_Bitmap& bm, int x, int y) {
  Piece p;
  p.x = x;
  p.y = y;
  p.w = int(bm.width);
  p.h = int(bm.rows);
  p.cov.assign(size_t(p.w) * p.h, 0);
  for (int r = 0; r < p.h; ++r) {
    const uint8_t* row = bm.buffer + ptrdiff_t(r) * bm.pitch;
    for (int c = 0; c < p.w; ++c) {
      uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0) : row[c];
      p.cov[size_t(r) * p.w + c] = v;
    }
  }
  return p;
}

// A band `thickness` pixels thick, `offset` pixels below the baseline (negative: above),
// from the baseline start (bx, by) along the direction for `length` pixels.
Piece Band(double bx, double by, double cosv, double sinv, double length, int offset, int thickness) {
  std::vector<std::pair<int, int>> pts;
  // Caller-given advances can claim any length: a line bigger than any mask is not drawn.
  if (length * thickness > double(kMaxMaskPixels / 16)) return {};
  // A turned line's box grows with the square of its length: one whose box no mask may hold is
  // not drawn either, before a point of it is gathered.
  double left = bx, right = bx, top = by, bottom = by;
  for (double s : {0.0, length})
    for (double d : {double(offset), double(offset) + thickness}) {
      const double x = bx + s * cosv + d * sinv, y = by - s * sinv + d * cosv;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if ((right - left + 2) * (bottom - top + 2) > double(kMaxMaskPixels)) return {};
  for (double s = 0; s < length; s += 0.5)
    for (int k = 0; k < thickness; ++k) {
      const double d = offset + k + 0.5;
      pts.emplace_back(int(std::floor(bx + s * cosv + d * sinv)), int(std::floor(by - s * sinv + d * cosv)));
    }
  Piece p;
  if (pts.empty()) return p;
  int x0 = pts[0].first, y0 = pts[0].second, x1 = x0, y1 = y0;
  for (auto [x, y] : pts) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  p.x = x0, p.y = y0, p.w = x1 - x0 + 1, p.h = y1 - y0 + 1;
  p.cov.assign(size_t(p.w) * p.h, 0);
  for (auto [x, y] : pts) p.cov[size_t(y - y0) * p.w + (x - x0)] = 255;
  return p;
}

}  // namespace

TSize TFreeTypeText::Measure(const TFont& font, std::string_view text) {
  const std::u32string chars = DecodeText(text);
  auto lock = TFontFaces::Shared().Lock();
  TSizedFace f = SizeFace(font, font.PixelHeight());
  if (!f.use.Face) return {};
  return {int(std::lround(Advance(f, chars))), f.ascent + f.descent};
}

int TFreeTypeText::Ascent(const TFont& font) {
  auto lock = TFontFaces::Shared().Lock();
  return SizeFace(font, font.PixelHeight()).ascent;
}

namespace {

// The glyphs of the characters along the turned baseline, each `advances[i]` pixels after the
// one before when advances are given, else by the face's own advance; `length` receives the
// whole advance. Call under the faces' lock with a sized face.
TGlyphMask RenderChars(const TSizedFace& f, const TFont& font, std::u32string_view chars,
                       const std::vector<double>* advances, double& length) {
  length = 0;
  if (!f.use.Face || chars.empty()) return {};
  FT_Face face = f.use.Face;
  const double angle = font.Orientation / 10.0 * M_PI / 180.0;
  const double cosv = std::cos(angle), sinv = std::sin(angle);
  const bool turned = font.Orientation % 3600 != 0;
  FT_Matrix turn{FT_Fixed(std::lround(cosv * 65536)), FT_Fixed(std::lround(-sinv * 65536)),
                 FT_Fixed(std::lround(sinv * 65536)), FT_Fixed(std::lround(cosv * 65536))};
  // The baseline starts `ascent` below the reference point, measured across the turned cell.
  const double bx = f.ascent * sinv, by = f.ascent * cosv;
  double penX = bx, penY = by;
  std::vector<Piece> pieces;
  int64_t held = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const bool given = advances && i < advances->size();
    if (!LoadStyled(f, chars[i])) {
      if (given) penX += (*advances)[i] * cosv, penY -= (*advances)[i] * sinv, length += (*advances)[i];
      continue;
    }
    FT_GlyphSlot slot = face->glyph;
    const double adv = given ? (*advances)[i] : slot->advance.x / 64.0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
      const double ix = std::floor(penX), iy = std::floor(penY);
      if (turned) FreeTypeLibrary().FT_Outline_Transform(&slot->outline, &turn);
      FreeTypeLibrary().FT_Outline_Translate(&slot->outline, FT_Pos(std::lround((penX - ix) * 64)),
                           FT_Pos(-std::lround((penY - iy) * 64)));
      if (FreeTypeLibrary().FT_Render_Glyph(slot, f.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.width > 0) {
        pieces.push_back(CopyBitmap(slot->bitmap, int(ix) + slot->bitmap_left, int(iy) - slot->bitmap_top));
        // Glyphs past what one mask may hold are not gathered: the text would be refused anyway.
        held += int64_t(pieces.back().w) * pieces.back().h;
        if (held > kMaxMaskPixels) return {};
      }
    }
    penX += adv * cosv;
    penY -= adv * sinv;
    length += adv;
  }
  if (font.Style & (fsUnderline | fsStrikeOut)) {
    auto* os2 = static_cast<TT_OS2*>(FreeTypeLibrary().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (font.Style & fsUnderline) {
      const int thick = std::max(1, int(std::lround(face->underline_thickness * f.scale)));
      const int pos = std::max(1, int(std::lround(-face->underline_position * f.scale - thick / 2.0)));
      pieces.push_back(Band(bx, by, cosv, sinv, length, pos, thick));
    }
    if (font.Style & fsStrikeOut) {
      double size = face->underline_thickness, above = f.ascent / f.scale / 3;
      if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        size = os2->yStrikeoutSize;
        above = os2->yStrikeoutPosition;
      }
      const int thick = std::max(1, int(std::lround(size * f.scale)));
      pieces.push_back(Band(bx, by, cosv, sinv, length, -int(std::lround(above * f.scale)), thick));
    }
  }
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.w <= 0 || p.h <= 0; }),
               pieces.end());
  if (pieces.empty()) return {};
  int x0 = pieces[0].x, y0 = pieces[0].y, x1 = x0, y1 = y0;
  for (const Piece& p : pieces) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x + p.w), y1 = std::max(y1, p.y + p.h);
  }
  if (int64_t(x1 - x0) * (y1 - y0) > kMaxMaskPixels) return {};
  TGlyphMask mask;
  mask.Left = x0;
  mask.Top = y0;
  mask.Width = x1 - x0;
  mask.Height = y1 - y0;
  mask.Coverage.assign(size_t(mask.Width) * mask.Height, 0);
  for (const Piece& p : pieces)
    for (int r = 0; r < p.h; ++r) {
      uint8_t* dst = mask.Coverage.data() + size_t(p.y - y0 + r) * mask.Width + (p.x - x0);
      const uint8_t* src = p.cov.data() + size_t(r) * p.w;
      for (int c = 0; c < p.w; ++c) dst[c] = std::max(dst[c], src[c]);
    }
  return mask;
}

}  // namespace

TGlyphMask TFreeTypeText::Render(const TFont& font, std::string_view text) {
  const std::u32string chars = DecodeText(text);
  auto lock = TFontFaces::Shared().Lock();
  double length = 0;
  return RenderChars(SizeFace(font, font.PixelHeight()), font, chars, nullptr, length);
}

TMeasuredRun RenderTextRun(const TFont& font, int emPixels, std::u32string_view chars,
                       const std::vector<double>* advances) {
  auto lock = TFontFaces::Shared().Lock();
  TMeasuredRun run;
  const TSizedFace f = SizeFace(font, emPixels);
  if (!f.use.Face) return run;
  run.Ascent = f.ascent;
  run.Descent = f.descent;
  run.Mask = RenderChars(f, font, chars, advances, run.Width);
  return run;
}

TMeasuredRun MeasureTextRun(const TFont& font, int emPixels, std::u32string_view chars,
                        const std::vector<double>* advances) {
  auto lock = TFontFaces::Shared().Lock();
  TMeasuredRun run;
  const TSizedFace f = SizeFace(font, emPixels);
  if (!f.use.Face) return run;
  run.Ascent = f.ascent;
  run.Descent = f.descent;
  for (size_t i = 0; i < chars.size(); ++i)
    if (advances && i < advances->size())
      run.Width += (*advances)[i];
    else if (LoadStyled(f, chars[i]))
      run.Width += f.use.Face->glyph->advance.x / 64.0;
  return run;
}

int EmForCellHeight(const TFont& font, int cellPixels) {
  auto lock = TFontFaces::Shared().Lock();
  // Sized at a large em so that the ratio of cell to em is exact enough.
  const TSizedFace f = SizeFace(font, 1000);
  if (!f.use.Face || f.ascent + f.descent <= 0) return cellPixels;
  return std::max(1, int(std::lround(double(cellPixels) * f.em / (f.ascent + f.descent))));
}

void InstallFreeTypeText() {
  if (!TextRasterizer()) SetTextRasterizer(std::make_shared<TFreeTypeText>());
}
