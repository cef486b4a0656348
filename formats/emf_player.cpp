// Enhanced metafiles: a header record with the picture's frame and its reference device, then
// records of 32-bit words, each with its type and size.

#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>

#include "formats/metafile_device.h"
#include "formats/metafile_player.h"
#include "formats/metafile_records.h"
#include "paint/freetype_faces.h"

namespace {

constexpr size_t kMinHeaderBytes = 88;
constexpr uint32_t kMaxClipRects = 4096;

enum EmfRecord : uint32_t {
  kHeader = 1,
  kPolyBezier = 2,
  kPolygon = 3,
  kPolyline = 4,
  kPolyBezierTo = 5,
  kPolylineTo = 6,
  kPolyPolyline = 7,
  kPolyPolygon = 8,
  kSetWindowExt = 9,
  kSetWindowOrg = 10,
  kSetViewportExt = 11,
  kSetViewportOrg = 12,
  kEof = 14,
  kSetPixelV = 15,
  kSetMapMode = 17,
  kSetBkMode = 18,
  kSetPolyFillMode = 19,
  kSetRop2 = 20,
  kSetBkColor = 25,
  kOffsetClipRgn = 26,
  kExcludeClipRect = 29,
  kIntersectClipRect = 30,
  kMoveTo = 27,
  kSaveDc = 33,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kRestoreDc = 34,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrush = 39,
  kDeleteObject = 40,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kArc = 45,
  kChord = 46,
  kPie = 47,
  kSelectPalette = 48,
  kCreatePalette = 49,
  kLineTo = 54,
  kArcTo = 55,
  kSetArcDirection = 57,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStrokeAndFillPath = 63,
  kStrokePath = 64,
  kFlattenPath = 65,
  kSelectClipPath = 67,
  kExtSelectClipRgn = 75,
  kAbortPath = 68,
  kBitBlt = 76,
  kStretchBlt = 77,
  kSetDiBitsToDevice = 80,
  kStretchDiBits = 81,
  kCreateFont = 82,
  kPolyBezier16 = 85,
  kPolygon16 = 86,
  kPolyline16 = 87,
  kPolyBezierTo16 = 88,
  kPolylineTo16 = 89,
  kPolyPolyline16 = 90,
  kPolyPolygon16 = 91,
  kCreateMonoBrush = 93,
  kCreateDibPatternBrush = 94,
  kExtCreatePen = 95,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kExtTextOutA = 83,
  kExtTextOutW = 84,
  kAlphaBlend = 114,
  kGradientFill = 118,
};

// The distances of a text give an x and a y per character.
constexpr uint32_t kTextVertical = 0x2000;
// The stock object that selects the default palette.
constexpr uint32_t kDefaultPalette = 0x8000000Fu;

class TEmfPlayer {
 public:
  TEmfPlayer(TMetafileDevice& device, TMetafilePicture& picture) : device_(device), picture_(picture) {}

  // One whole record, its type and size included.
  void Play(uint32_t type, const TRecordView& record) {
    r_ = &record;
    if (Dispatch(type)) return;
    ++picture_.Skipped;
    if (DrawsUnknownFigure(type)) ++picture_.Undrawn;
  }

  // Records that draw what the player has no drawing for: angle arcs, flood fills, poly-draws,
  // region fills, frames and inversions, masked, parallelogram and transparent blits, and the
  // rarer text records.
  static bool DrawsUnknownFigure(uint32_t type) {
    switch (type) {
      case 41:   // angle arc
      case 53:   // flood fill
      case 56:   // poly-draw
      case 71:   // fill region
      case 72:   // frame region
      case 73:   // invert region
      case 74:   // paint region
      case 78:   // masked blit
      case 79:   // parallelogram blit
      case 92:   // poly-draw, 16-bit points
      case 96:   // poly-text
      case 97:   // poly-text, wide
      case 108:  // small text
      case 116:  // transparent blit
        return true;
      default:
        return false;
    }
  }

 private:
  bool Need(size_t bytes) const { return r_->Size() >= bytes; }
  double S(size_t at) const { return GetLE32s(r_->Data() + at); }
  uint32_t U(size_t at) const { return GetLE32(r_->Data() + at); }
  TDPoint Pt(size_t at) const { return {S(at), S(at + 4)}; }

  // The slot, then the logical font: height, width, escapement, orientation, weight; italic,
  // underline, strike-out, character set, three precision and quality bytes and the pitch;
  // the face name in 32 UTF-16 units.
  bool CreateFont() {
    if (!Need(12)) return false;
    TMetaObject font{TMetaObjectKind::Font, {}, {}};
    if (!Need(12 + 28)) {
      device_.PutObject(U(8), font);
      return false;
    }
    const uint8_t* d = r_->Data();
    font.Font.Height = S(12);
    font.Font.Escapement = static_cast<int>(S(20));
    font.Font.Weight = static_cast<int>(S(28));
    font.Font.Italic = d[32] != 0, font.Font.Underline = d[33] != 0, font.Font.StrikeOut = d[34] != 0;
    font.Font.Quality = d[38];
    std::u16string face;
    for (size_t at = 40; at + 2 <= r_->Size() && at < 40 + 64 && GetLE16(d + at) != 0; at += 2)
      face += static_cast<char16_t>(GetLE16(d + at));
    font.Font.Face = Utf8Of(face);
    return device_.PutObject(U(8), font);
  }

  // UTF-16 to UTF-8, unpaired surrogates as the replacement character.
  static std::string Utf8Of(const std::u16string& units) {
    std::string out;
    for (char32_t c : CharsOf(units)) {
      if (c < 0x80) {
        out += char(c);
      } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
      } else {
        out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
      }
    }
    return out;
  }

  static std::u32string CharsOf(std::u16string_view units) {
    std::u32string chars;
    for (size_t i = 0; i < units.size(); ++i) {
      const char32_t u = units[i];
      if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
        chars += 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      } else {
        chars += u >= 0xD800 && u < 0xE000 ? char32_t{0xFFFD} : u;
      }
    }
    return chars;
  }

  // Bounds, graphics mode, two scales, then the text: reference point, character count, the
  // string's offset, options, rectangle and the offset of the distances (one per character,
  // or an x and a y each with the vertical option).
  bool ExtTextOut(bool wide) {
    if (!Need(76)) return false;
    const size_t count = U(44), at = U(48), dxAt = U(72);
    const uint32_t options = U(52);
    const size_t unit = wide ? 2 : 1;
    if (count > r_->Size() || at > r_->Size() || count * unit > r_->Size() - at) return false;
    const uint8_t* d = r_->Data();
    std::u32string chars;
    if (wide) {
      std::u16string units;
      for (size_t i = 0; i < count; ++i) units += static_cast<char16_t>(GetLE16(d + at + 2 * i));
      chars = CharsOf(units);
    } else {
      for (size_t i = 0; i < count; ++i) chars += Windows1252Char(d[at + i]);
    }
    const size_t step = options & kTextVertical ? 8 : 4;
    std::vector<double> dx;
    // A pair of UTF-16 units drawn as one character advances by the sum of its distances.
    if (dxAt != 0 && dxAt <= r_->Size() && count * step <= r_->Size() - dxAt) {
      for (size_t i = 0; i < count; ++i) dx.push_back(S(dxAt + step * i));
      if (chars.size() < count) {
        std::vector<double> joined;
        for (size_t k = 0; k < count; ++k) {
          const uint16_t u = GetLE16(d + at + 2 * k);
          const bool low = u >= 0xDC00 && u < 0xE000;
          const uint16_t before = k > 0 ? GetLE16(d + at + 2 * (k - 1)) : 0;
          if (low && before >= 0xD800 && before < 0xDC00) {
            joined.back() += dx[k];
            continue;
          }
          joined.push_back(dx[k]);
        }
        dx = std::move(joined);
      }
    }
    const TDRect rect{Pt(56), Pt(64)};
    const bool hasRect = options & (kTextOpaque | kTextClipped);
    device_.Text(Pt(36), chars, dx.empty() ? nullptr : &dx, options, hasRect ? &rect : nullptr);
    return true;
  }

  bool Dispatch(uint32_t type) {
    TMetaState& st = device_.State();
    switch (type) {
      case kSetWindowExt:
      case kSetWindowOrg:
      case kSetViewportExt:
      case kSetViewportOrg: {
        if (!Need(16)) return false;
        TDPoint* field[] = {&st.WindowExt, &st.WindowOrg, &st.ViewportExt, &st.ViewportOrg};
        *field[type - kSetWindowExt] = Pt(8);
        return true;
      }
      case kSetMapMode:
      case kSetBkMode:
      case kSetPolyFillMode:
      case kSetRop2:
      case kSetBkColor:
      case kSetArcDirection:
      case kRestoreDc:
        if (!Need(12)) return false;
        if (type == kSetMapMode) st.MapMode = static_cast<int>(U(8));
        if (type == kSetBkMode) st.OpaqueBack = U(8) == 2;
        if (type == kSetPolyFillMode) st.Winding = U(8) == 2;
        if (type == kSetRop2) st.Rop2 = static_cast<int>(U(8));
        if (type == kSetBkColor) st.BackColor = U(8);
        if (type == kSetArcDirection) st.Clockwise = U(8) == 2;
        if (type == kRestoreDc) device_.RestoreState(static_cast<int>(S(8)));
        return true;
      case kSaveDc:
        device_.SaveState();
        return true;
      case kSetWorldTransform:
      case kModifyWorldTransform: {
        if (!Need(type == kSetWorldTransform ? 32 : 36)) return false;
        std::array<double, 6> m;
        for (size_t i = 0; i < 6; ++i) m[i] = std::bit_cast<float>(U(8 + 4 * i));
        device_.ModifyWorldTransform(m, type == kSetWorldTransform ? 4 : static_cast<int>(U(32)));
        return true;
      }
      case kIntersectClipRect:
      case kExcludeClipRect:
        if (!Need(24)) return false;
        if (type == kIntersectClipRect)
          device_.IntersectClipRect(Pt(8), Pt(16));
        else
          device_.ExcludeClipRect(Pt(8), Pt(16));
        return true;
      case kOffsetClipRgn:
        if (!Need(16)) return false;
        device_.OffsetClip(Pt(8));
        return true;
      case kSelectObject:
        if (!Need(12)) return false;
        if (U(8) & 0x80000000u)
          device_.SelectStockObject(U(8) & 0x7FFFFFFFu);
        else
          device_.SelectObject(U(8));
        return true;
      case kDeleteObject:
        if (!Need(12)) return false;
        device_.DeleteObject(U(8));
        return true;
      case kCreatePen:
        if (!Need(28)) return false;
        return device_.PutObject(U(8), {TMetaObjectKind::Pen, {static_cast<int>(U(12)), std::abs(S(16)), U(24)}, {}});
      case kExtCreatePen: {
        if (!Need(48)) return false;
        // Cosmetic pens are one pixel wide whatever their width says; a hollow brush draws
        // nothing.
        const uint32_t style = U(28);
        const bool geometric = (style & 0x000F0000u) == 0x00010000u;
        TMetaPen pen{U(36) == kBrushNull ? int{kPenNull} : static_cast<int>(style & 0xF),
                     geometric ? std::abs(S(32)) : 0, U(40)};
        return device_.PutObject(U(8), {TMetaObjectKind::Pen, pen, {}});
      }
      case kCreateBrush: {
        if (!Need(24)) return false;
        TMetaBrush brush{static_cast<int>(U(12)), U(16), static_cast<int>(U(20))};
        return device_.PutObject(U(8), {TMetaObjectKind::Brush, {}, brush});
      }
      case kCreateMonoBrush:
      case kCreateDibPatternBrush: {
        if (!Need(32)) return false;
        // Patterns are filled with their average colour.
        auto bitmap = DecodeRecordBitmap(r_->Data(), r_->Size(), U(16), U(24), Palette(U(12)));
        if (bitmap) device_.Charge(int64_t{bitmap->Width()} * bitmap->Height());
        TMetaBrush brush{kBrushSolid, bitmap ? AverageColor(*bitmap) : 0x808080u, 0};
        return device_.PutObject(U(8), {TMetaObjectKind::Brush, {}, brush});
      }
      case kSetTextAlign:
      case kSetTextColor:
        if (!Need(12)) return false;
        if (type == kSetTextAlign) st.TextAlign = U(8);
        if (type == kSetTextColor) st.TextColor = U(8);
        return true;
      case kCreateFont:
        return CreateFont();
      case kExtTextOutA:
      case kExtTextOutW:
        return ExtTextOut(type == kExtTextOutW);
      case kCreatePalette:
        return CreatePalette();
      case kSelectPalette:
        if (!Need(12)) return false;
        if (U(8) == kDefaultPalette)
          device_.SelectDefaultPalette();
        else
          device_.SelectPalette(U(8));
        return true;
      case kAlphaBlend:
        return AlphaBlend();
      case kGradientFill:
        return GradientFill();
      case kSetPixelV:
        if (!Need(20)) return false;
        device_.SetPixel(Pt(8), U(16));
        return true;
      case kMoveTo:
      case kLineTo:
        if (!Need(16)) return false;
        if (type == kMoveTo)
          device_.MoveTo(Pt(8));
        else
          device_.LineTo(Pt(8));
        return true;
      case kPolyBezier:
      case kPolygon:
      case kPolyline:
      case kPolyBezierTo:
      case kPolylineTo:
        return Poly(type - kPolyBezier, true);
      case kPolyBezier16:
      case kPolygon16:
      case kPolyline16:
      case kPolyBezierTo16:
      case kPolylineTo16:
        return Poly(type - kPolyBezier16, false);
      case kPolyPolyline:
      case kPolyPolygon:
        return PolyPoly(type == kPolyPolygon, true);
      case kPolyPolyline16:
      case kPolyPolygon16:
        return PolyPoly(type == kPolyPolygon16, false);
      case kEllipse:
      case kRectangle:
        if (!Need(24)) return false;
        if (type == kEllipse)
          device_.Ellipse(Pt(8), Pt(16));
        else
          device_.Rectangle(Pt(8), Pt(16));
        return true;
      case kRoundRect:
        if (!Need(32)) return false;
        device_.RoundRect(Pt(8), Pt(16), Pt(24));
        return true;
      case kArc:
      case kArcTo:
      case kChord:
      case kPie: {
        if (!Need(40)) return false;
        const TArcKind kind = type == kChord ? TArcKind::Chord : type == kPie ? TArcKind::Pie : TArcKind::Arc;
        device_.ArcFigure(kind, Pt(8), Pt(16), Pt(24), Pt(32));
        return true;
      }
      case kBeginPath:
        device_.BeginPath();
        return true;
      case kEndPath:
        device_.EndPath();
        return true;
      case kCloseFigure:
        device_.CloseFigure();
        return true;
      case kFillPath:
      case kStrokeAndFillPath:
      case kStrokePath:
        device_.FillPath(type != kStrokePath, type != kFillPath);
        return true;
      case kFlattenPath:
        return true;  // paths hold flattened curves already
      case kSelectClipPath:
        if (!Need(12)) return false;
        device_.SelectClipPath(static_cast<int>(U(8)));
        return true;
      case kAbortPath:
        device_.AbortPath();
        return true;
      case kExtSelectClipRgn: {
        // The size of the region data, the mode, then the data: a 32-byte header (its size,
        // type 1, the count of rectangles, their bytes, the bounds) and the rectangles.
        if (!Need(16)) return false;
        const uint32_t bytes = U(8), mode = U(12);
        std::vector<TRect> rects;
        if (bytes >= 32) {
          if (!Need(16 + static_cast<size_t>(std::min<uint32_t>(bytes, 1u << 30)))) return false;
          const uint32_t count = U(16 + 8);
          // Each rectangle is merged into the region built so far: a few thousand keep that quick.
          if (count > (bytes - 32) / 16 || count > kMaxClipRects) return false;
          for (uint32_t i = 0; i < count; ++i) {
            const size_t at = 16 + 32 + 16 * static_cast<size_t>(i);
            rects.push_back({static_cast<int>(S(at)), static_cast<int>(S(at + 4)), static_cast<int>(S(at + 8)),
                             static_cast<int>(S(at + 12))});
          }
        }
        device_.CombineClipRects(rects, static_cast<int>(mode));
        return true;
      }
      case kBitBlt:
      case kStretchBlt:
        return Blt(type == kStretchBlt);
      case kStretchDiBits:
        if (!Need(80)) return false;
        return Bitmap(U(48), U(56), U(64), S(32), S(36), S(40), S(44), Pt(24), Pt(72), U(68), true);
      case kSetDiBitsToDevice:
        return SetDiBitsToDevice();
      default:
        return false;
    }
  }

  // Bounds, count and points; which: 0 bezier, 1 polygon, 2 polyline, 3 bezier-to, 4 line-to.
  bool Poly(uint32_t which, bool wide) {
    std::vector<TDPoint> points;
    if (!Need(28) || !ReadRecordPoints(*r_, 28, U(24), wide, points)) return false;
    switch (which) {
      case 0:
        device_.PolyBezier(points);
        break;
      case 1:
        device_.PolyPolygon({points});
        break;
      case 2:
        device_.Polyline(points);
        break;
      case 3:
        device_.PolyBezier(points, true);
        break;
      default:
        device_.Polyline(points, true);
        break;
    }
    return true;
  }

  // Bounds, figure count, point count, the figures' point counts, then the points.
  bool PolyPoly(bool polygons, bool wide) {
    if (!Need(32)) return false;
    const uint64_t figures = U(24), total = U(28);
    if (figures > (r_->Size() - 32) / 4) return false;
    std::vector<TDPoint> points;
    if (!ReadRecordPoints(*r_, 32 + 4 * figures, total, wide, points)) return false;
    std::vector<std::vector<TDPoint>> all;
    uint64_t used = 0;
    for (uint64_t i = 0; i < figures; ++i) {
      const uint64_t count = U(32 + 4 * i);
      if (count > total - used) return false;
      all.emplace_back(points.begin() + static_cast<ptrdiff_t>(used),
                       points.begin() + static_cast<ptrdiff_t>(used + count));
      used += count;
    }
    if (polygons)
      device_.PolyPolygon(all);
    else
      device_.PolyPolyline(all);
    return true;
  }

  // Bit block transfers: destination, raster operation, source origin, the source's transform
  // and background (not used), colour use, bitmap header and bits; stretched ones end with the
  // source size. Without a bitmap the brush goes through the raster operation.
  bool Blt(bool stretched) {
    if (!Need(stretched ? 108 : 100)) return false;
    const TDPoint dest = Pt(24), size = Pt(32);
    if (U(88) == 0) {
      device_.PatBlt(dest, {dest.X + size.X, dest.Y + size.Y}, U(40));
      return true;
    }
    const double sw = stretched ? S(100) : size.X, sh = stretched ? S(104) : size.Y;
    return Bitmap(U(84), U(92), U(80), S(44), S(48), sw, sh, dest, size, U(40), false);
  }

  // The palette a bitmap's colour table indexes, for the colour use that says it does.
  const std::vector<TColor32>* Palette(uint32_t usage) const {
    return usage == kDibPalColors ? &device_.PaletteColors() : nullptr;
  }

  static int Clamped(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

  bool Bitmap(uint32_t headerAt, uint32_t bitsAt, uint32_t usage, double sx, double sy, double sw, double sh,
              TDPoint dest, TDPoint size, uint32_t rop, bool fromBottom) {
    auto bitmap = DecodeRecordBitmap(r_->Data(), r_->Size(), headerAt, bitsAt, Palette(usage));
    if (!bitmap || !device_.Charge(int64_t{bitmap->Width()} * bitmap->Height())) return false;
    const bool bottomUp = fromBottom && DibBottomUp(r_->Data(), r_->Size(), headerAt);
    const int top = RowFromTop(*bitmap, Clamped(sy), Clamped(sh), bottomUp);
    device_.DrawBitmap(*bitmap, Clamped(sx), top, Clamped(sw), Clamped(sh), dest, size, rop);
    return true;
  }

  // The slot, then a logical palette: its version, the count of entries and the entries (red,
  // green, blue and flags).
  bool CreatePalette() {
    if (!Need(16)) return false;
    const size_t count = GetLE16(r_->Data() + 14);
    if (count > (r_->Size() - 16) / 4) return false;
    TMetaObject palette{TMetaObjectKind::Palette, {}, {}};
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = r_->Data() + 16 + 4 * i;
      palette.Colors.push_back(TColor32{e[0]} << 16 | TColor32{e[1]} << 8 | e[2]);
    }
    return device_.PutObject(U(8), palette);
  }

  // Bounds, destination point, source rectangle, the bitmap's header and bits, colour use, then
  // the band the bits hold: its first scan line and the count of lines. The rest of the bitmap
  // comes in other records; this one draws the part of the source rectangle in its band.
  bool SetDiBitsToDevice() {
    if (!Need(76)) return false;
    const uint32_t headerAt = U(48), startScan = U(68), scans = U(72);
    if (headerAt > r_->Size() || r_->Size() - headerAt < 12) return false;
    const bool core = GetLE32(r_->Data() + headerAt) == 12;
    if (!core && r_->Size() - headerAt < 16) return false;
    const int64_t height = core ? GetLE16(r_->Data() + headerAt + 6) : GetLE32s(r_->Data() + headerAt + 8);
    const bool bottomUp = height > 0;
    const int64_t rows = std::abs(height);
    if (scans == 0 || startScan >= rows) return true;  // a band outside the bitmap draws nothing
    const int64_t bandRows = std::min<int64_t>(scans, rows - startScan);
    // The band as a bitmap of its own: the header says the band's height.
    std::vector<uint8_t> band(r_->Data(), r_->Data() + r_->Size());
    if (core)
      PutLE16(band.data() + headerAt + 6, static_cast<uint16_t>(bandRows));
    else
      PutLE32(band.data() + headerAt + 8, static_cast<uint32_t>(bottomUp ? bandRows : -bandRows));
    auto bitmap = DecodeRecordBitmap(band.data(), band.size(), headerAt, U(56), Palette(U(64)));
    if (!bitmap || !device_.Charge(int64_t{bitmap->Width()} * bitmap->Height())) return false;
    // Lines of the whole bitmap counted from its first one (the bottom line of a bottom-up
    // bitmap): the source rectangle's and the band's.
    const int64_t sx = Clamped(S(32)), sy = Clamped(S(36)), sw = Clamped(S(40)), sh = Clamped(S(44));
    const int64_t from = std::max<int64_t>(sy, startScan), to = std::min<int64_t>(sy + sh, startScan + bandRows);
    if (from >= to || sw <= 0) return true;
    const TDPoint dest = Pt(24);
    // The line nearest the top of the source rectangle, its place in the band and in the destination.
    const int64_t topLine = bottomUp ? to - 1 : from;
    const int64_t bandTop = bottomUp ? startScan + bandRows - 1 - topLine : topLine - startScan;
    const int64_t destTop = bottomUp ? sy + sh - 1 - topLine : topLine - sy;
    device_.DrawBitmap(*bitmap, static_cast<int>(sx), static_cast<int>(bandTop), static_cast<int>(sw),
                       static_cast<int>(to - from), {dest.X, dest.Y + static_cast<double>(destTop)},
                       {static_cast<double>(sw), static_cast<double>(to - from)}, cmSrcCopy);
    return true;
  }

  // Destination, the blend (operation, flags, constant alpha, alpha format), source origin,
  // the source's transform and background, colour use, bitmap header and bits, source size.
  bool AlphaBlend() {
    if (!Need(108)) return false;
    const uint8_t* blend = r_->Data() + 40;
    auto bitmap = DecodeRecordBitmap(r_->Data(), r_->Size(), U(84), U(92), Palette(U(80)));
    if (!bitmap || !device_.Charge(int64_t{bitmap->Width()} * bitmap->Height())) return false;
    constexpr uint8_t kSourceAlpha = 1;
    device_.AlphaBlend(*bitmap, Clamped(S(44)), Clamped(S(48)), Clamped(S(100)), Clamped(S(104)), Pt(24), Pt(32),
                       blend[2], (blend[3] & kSourceAlpha) != 0);
    return true;
  }

  // Bounds, the counts of vertices and of shapes, the mode (0 rectangles shaded across, 1
  // rectangles shaded down, 2 triangles); the vertices (x, y, then red, green, blue and alpha
  // in 16 bits each), then the shapes as vertex indices, two a rectangle, three a triangle.
  bool GradientFill() {
    if (!Need(36)) return false;
    const uint64_t vertexCount = U(24), shapeCount = U(28);
    const uint32_t mode = U(32);
    if (mode > 2 || vertexCount > (r_->Size() - 36) / 16) return false;
    const size_t shapesAt = 36 + 16 * static_cast<size_t>(vertexCount);
    const size_t shapeBytes = mode == 2 ? 12 : 8;
    if (shapeCount > (r_->Size() - shapesAt) / shapeBytes) return false;
    std::vector<TGradientVertex> vertices;
    for (size_t i = 0; i < vertexCount; ++i) {
      const uint8_t* v = r_->Data() + 36 + 16 * i;
      // The colours' high bytes.
      vertices.push_back(
          {{static_cast<double>(GetLE32s(v)), static_cast<double>(GetLE32s(v + 4))}, v[9], v[11], v[13]});
    }
    std::vector<std::array<uint32_t, 3>> triangles;
    for (size_t i = 0; i < shapeCount; ++i) {
      const size_t at = shapesAt + shapeBytes * i;
      if (mode == 2) {
        triangles.push_back({U(at), U(at + 4), U(at + 8)});
      } else if (U(at) < vertexCount && U(at + 4) < vertexCount) {
        device_.GradientRect(vertices[U(at)], vertices[U(at + 4)], mode == 1);
        if (device_.Spent()) return true;
      }
    }
    if (!triangles.empty()) device_.GradientFill(vertices, triangles);
    return true;
  }

  TMetafileDevice& device_;
  TMetafilePicture& picture_;
  const TRecordView* r_ = nullptr;
};

struct TEmfFrame {
  double Left, Top, Width, Height;  // reference-device pixels
  TSize Picture;
};

// The frame (hundredths of a millimetre) in pixels of the reference device, and the picture's
// size: the frame at 96 dpi, or the bounds when the frame is empty.
TEmfFrame FrameOf(const uint8_t* data, double pxPerMmX, double pxPerMmY, int maxSide) {
  const double fl = GetLE32s(data + 24), ft = GetLE32s(data + 28), fr = GetLE32s(data + 32), fb = GetLE32s(data + 36);
  TEmfFrame frame{};
  if (fr > fl && fb > ft) {
    frame = {fl * pxPerMmX / 100, ft * pxPerMmY / 100, (fr - fl) * pxPerMmX / 100, (fb - ft) * pxPerMmY / 100, {}};
    frame.Picture = MetafilePictureSize(fr - fl, fb - ft, 2540, maxSide);
    return frame;
  }
  const double bl = GetLE32s(data + 8), bt = GetLE32s(data + 12), br = GetLE32s(data + 16), bb = GetLE32s(data + 20);
  frame = {bl, bt, br - bl + 1, bb - bt + 1, {}};
  frame.Picture = MetafilePictureSize(frame.Width / pxPerMmX, frame.Height / pxPerMmY, 25.4, maxSide);
  return frame;
}

}  // namespace

bool IsEnhancedMetafile(const uint8_t* data, size_t size) {
  return size >= kMinHeaderBytes && GetLE32(data) == kHeader && GetLE32(data + 40) == 0x464D4520u;
}

TMetafilePicture PlayEmf(const uint8_t* data, size_t size, const TMetafileLimits& limits) {
  if (!IsEnhancedMetafile(data, size)) FailMetafile("EMF", "the header record is missing");
  const uint32_t headerBytes = GetLE32(data + 4);
  if (headerBytes < kMinHeaderBytes || headerBytes > size || headerBytes % 4 != 0)
    FailMetafile("EMF", "the header record has a bad size");
  const double devW = GetLE32s(data + 72), devH = GetLE32s(data + 76);
  const double mmW = GetLE32s(data + 80), mmH = GetLE32s(data + 84);
  const bool known = devW > 0 && devH > 0 && mmW > 0 && mmH > 0;
  TMetaMappingSetup setup;
  setup.FixedModes = true;
  if (known) setup.PixelsPerMmX = devW / mmW, setup.PixelsPerMmY = devH / mmH;
  const TEmfFrame frame = FrameOf(data, setup.PixelsPerMmX, setup.PixelsPerMmY, limits.MaxSide);
  if (frame.Picture.cx <= 0 || frame.Picture.cy <= 0 || !(frame.Width > 0) || !(frame.Height > 0))
    FailMetafile("EMF", "the picture frame is empty");
  setup.ScaleX = frame.Picture.cx / frame.Width;
  setup.ScaleY = frame.Picture.cy / frame.Height;
  setup.OffsetX = -frame.Left * setup.ScaleX;
  setup.OffsetY = -frame.Top * setup.ScaleY;

  TMetafilePicture picture;
  TMetafileDevice device(frame.Picture.cx, frame.Picture.cy, setup, limits.WorkBudget);
  device.SetTableSize(GetLE16(data + 56));
  TEmfPlayer player(device, picture);

  // The header's size of the whole file: a record running past the end of a file shorter
  // than that was cut off, in a file of that size its size is wrong.
  const uint64_t declared = GetLE32(data + 48);
  size_t at = headerBytes;
  int records = 0;
  bool ended = false;
  while (at < size) {
    if (size - at < 8) {
      picture.Damage = CutShortDamage(size, declared, at);
      break;
    }
    const uint32_t type = GetLE32(data + at), bytes = GetLE32(data + at + 4);
    if (bytes >= 8 && bytes % 4 == 0 && bytes > size - at && declared > size) {
      picture.Damage = CutShortDamage(size, declared, at);
      break;
    }
    if (bytes < 8 || bytes % 4 != 0 || bytes > size - at) {
      picture.Damage = "the record at offset " + std::to_string(at) + " has a bad size";
      break;
    }
    if (type == kEof) {
      ended = true;
      break;
    }
    player.Play(type, TRecordView(data + at, bytes));
    ++records;
    if (device.Spent()) break;
    at += bytes;
  }
  if (at >= size && !ended) picture.Damage = CutShortDamage(size, declared, std::nullopt);
  return device.Finish(std::move(picture), records, "EMF");
}
