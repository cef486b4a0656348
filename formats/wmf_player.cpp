// Windows metafiles: the 22-byte placeable header gives the picture's box and its units per
// inch, then the metafile header and the records of 16-bit words follow. A file without the
// placeable header is the window its records set, or else the box its figures draw, at a unit
// a pixel.

#include <cmath>
#include <optional>
#include <string>

#include "formats/metafile_device.h"
#include "formats/metafile_player.h"
#include "formats/metafile_records.h"
#include "paint/freetype_faces.h"

namespace {

constexpr size_t kPlaceableBytes = 22;
constexpr size_t kHeaderBytes = 18;

enum WmfRecord : uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kCreatePalette = 0x00F7,
  kSelectPalette = 0x0234,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetRop2 = 0x0104,
  kSetPolyFillMode = 0x0106,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kSetBkColor = 0x0201,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kOffsetWindowOrg = 0x020F,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kScaleWindowExt = 0x0410,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kOffsetClipRgn = 0x0220,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kSetPixel = 0x041F,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kCreateRegion = 0x06FF,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kDibBitBlt = 0x0940,
  kDibStretchBlt = 0x0B41,
  kSetDibToDevice = 0x0D33,
  kStretchDib = 0x0F43,
  kSetTextColor = 0x0209,
  kSetTextAlign = 0x012E,
  kSelectClipRegion = 0x012C,
  kTextOut = 0x0521,
  kExtTextOut = 0x0A32,
};

// Bytes of a record's text as characters: the files of this era store the western code page.
std::u32string CodePageChars(const uint8_t* bytes, size_t count) {
  std::u32string chars;
  chars.reserve(count);
  for (size_t i = 0; i < count; ++i) chars += Windows1252Char(bytes[i]);
  return chars;
}

class TWmfPlayer {
 public:
  TWmfPlayer(TMetafileDevice& device, TMetafilePicture& picture) : device_(device), picture_(picture) {}

  // One record: its function and parameter words.
  void Play(uint16_t function, const TRecordView& params) {
    p_ = &params;
    if (Dispatch(function)) return;
    ++picture_.Skipped;
    if (DrawsUnknownFigure(function)) ++picture_.Undrawn;
  }

  // Records that draw what the player has no drawing for: flood fills, region fills, frames and
  // inversions, device-dependent bitmaps and formatted text.
  static bool DrawsUnknownFigure(uint16_t function) {
    switch (function) {
      case 0x0419:  // flood fill
      case 0x0548:  // flood fill, extended
      case 0x0228:  // fill region
      case 0x0429:  // frame region
      case 0x012A:  // invert region
      case 0x012B:  // paint region
      case 0x0922:  // bitmap blit
      case 0x0B23:  // bitmap stretch
      case 0x062F:  // formatted text
        return true;
      default:
        return false;
    }
  }

 private:
  // The i-th parameter word; words are checked with Need first.
  double P(size_t i) const { return GetLE16s(p_->Data() + 2 * i); }
  bool Need(size_t words) const { return p_->Size() >= 2 * words; }
  TDPoint Pt(size_t x, size_t y) const { return {P(x), P(y)}; }

  // Height, width, escapement, orientation and weight words; italic, underline, strike-out,
  // character set, three precision and quality bytes and the pitch; then the face name.
  bool CreateFont() {
    TMetaObject font{TMetaObjectKind::Font, {}, {}};
    if (Need(9)) {
      const uint8_t* d = p_->Data();
      font.Font.Height = P(0);
      font.Font.Escapement = static_cast<int>(P(2));
      font.Font.Weight = static_cast<int>(P(4));
      font.Font.Italic = d[10] != 0, font.Font.Underline = d[11] != 0, font.Font.StrikeOut = d[12] != 0;
      font.Font.Quality = d[16];
      for (size_t i = 18; i < p_->Size() && i < 18 + 32 && d[i] != 0; ++i) font.Font.Face += char(d[i]);
    }
    // A short record still takes its slot, which later indices count with.
    return device_.AddObject(font) && Need(9);
  }

  // The region's header (next, type, count, size, scan count, largest scan, bounds), then its
  // scans: a count of sides, top, bottom, the left/right pairs and the count again.
  bool CreateRegion() {
    TMetaObject region{TMetaObjectKind::Region, {}, {}};
    size_t scans = Need(11) ? GetLE16(p_->Data() + 10) : 0;
    size_t at = 22;
    bool whole = Need(11);
    for (size_t i = 0; i < scans && whole; ++i) {
      if (at + 6 > p_->Size()) {
        whole = false;
        break;
      }
      const size_t sides = GetLE16(p_->Data() + at);
      const double top = GetLE16s(p_->Data() + at + 2), bottom = GetLE16s(p_->Data() + at + 4);
      if (sides % 2 != 0 || at + 8 + 2 * sides > p_->Size()) {
        whole = false;
        break;
      }
      for (size_t k = 0; k < sides; k += 2)
        region.Rects.push_back({{double(GetLE16s(p_->Data() + at + 6 + 2 * k)), top},
                                {double(GetLE16s(p_->Data() + at + 8 + 2 * k)), bottom}});
      at += 8 + 2 * sides;
    }
    if (!whole) region.Rects.clear();
    return device_.AddObject(region) && whole;
  }

  // Length, the string (padded to words), y, x.
  bool TextOut() {
    if (!Need(1)) return false;
    const size_t length = GetLE16(p_->Data());
    const size_t words = 1 + (length + 1) / 2;
    if (!Need(words + 2)) return false;
    device_.Text(Pt(words + 1, words), CodePageChars(p_->Data() + 2, length));
    return true;
  }

  // y, x, length, options, the rectangle when the options use one, the string (padded to
  // words), then optionally a distance per character.
  bool ExtTextOut() {
    if (!Need(4)) return false;
    const size_t length = GetLE16(p_->Data() + 4);
    const uint32_t options = GetLE16(p_->Data() + 6);
    TDRect rect;
    size_t at = 8;
    const bool hasRect = options & (kTextOpaque | kTextClipped);
    if (hasRect) {
      if (!Need(8)) return false;
      rect = {Pt(4, 5), Pt(6, 7)};
      at += 8;
    }
    if (at + length > p_->Size()) return false;
    const std::u32string chars = CodePageChars(p_->Data() + at, length);
    at += length + (length & 1);
    std::vector<double> dx;
    if (at + 2 * length <= p_->Size())
      for (size_t i = 0; i < length; ++i) dx.push_back(GetLE16s(p_->Data() + at + 2 * i));
    device_.Text(Pt(1, 0), chars, dx.empty() ? nullptr : &dx, options, hasRect ? &rect : nullptr);
    return true;
  }

  bool Dispatch(uint16_t function) {
    TMetaState& st = device_.State();
    switch (function) {
      case kSetBkColor:
        if (!Need(2)) return false;
        st.BackColor = GetLE32(p_->Data());
        return true;
      case kSetBkMode:
        if (!Need(1)) return false;
        st.OpaqueBack = P(0) == 2;
        return true;
      case kSetMapMode:
        if (!Need(1)) return false;
        st.MapMode = static_cast<int>(P(0));
        return true;
      case kSetRop2:
        if (!Need(1)) return false;
        st.Rop2 = static_cast<int>(P(0));
        return true;
      case kSetPolyFillMode:
        if (!Need(1)) return false;
        st.Winding = P(0) == 2;
        return true;
      case kSetWindowOrg:
        if (!Need(2)) return false;
        st.WindowOrg = Pt(1, 0);
        return true;
      case kSetWindowExt:
        if (!Need(2)) return false;
        st.WindowExt = Pt(1, 0);
        return true;
      case kOffsetWindowOrg:
        if (!Need(2)) return false;
        st.WindowOrg = {st.WindowOrg.X + P(1), st.WindowOrg.Y + P(0)};
        return true;
      case kScaleWindowExt:
        if (!Need(4)) return false;
        if (P(2) != 0) st.WindowExt.X = st.WindowExt.X * P(3) / P(2);
        if (P(0) != 0) st.WindowExt.Y = st.WindowExt.Y * P(1) / P(0);
        return true;
      case kSaveDc:
        device_.SaveState();
        return true;
      case kIntersectClipRect:
      case kExcludeClipRect:
        if (!Need(4)) return false;
        if (function == kIntersectClipRect)
          device_.IntersectClipRect(Pt(3, 2), Pt(1, 0));
        else
          device_.ExcludeClipRect(Pt(3, 2), Pt(1, 0));
        return true;
      case kOffsetClipRgn:
        if (!Need(2)) return false;
        device_.OffsetClip(Pt(1, 0));
        return true;
      case kRestoreDc:
        if (!Need(1)) return false;
        device_.RestoreState(static_cast<int>(P(0)));
        return true;
      case kSelectObject:
        if (!Need(1)) return false;
        device_.SelectObject(GetLE16(p_->Data()));
        return true;
      case kDeleteObject:
        if (!Need(1)) return false;
        device_.DeleteObject(GetLE16(p_->Data()));
        return true;
      case kCreatePenIndirect: {
        if (!Need(5)) return false;
        TMetaObject pen{TMetaObjectKind::Pen, {GetLE16(p_->Data()), std::abs(P(1)), GetLE32(p_->Data() + 6)}, {}};
        return device_.AddObject(pen);
      }
      case kCreateBrushIndirect: {
        if (!Need(4)) return false;
        TMetaBrush brush{GetLE16(p_->Data()), GetLE32(p_->Data() + 2), GetLE16(p_->Data() + 6)};
        return device_.AddObject({TMetaObjectKind::Brush, {}, brush});
      }
      case kDibCreatePatternBrush: {
        if (!Need(2)) return false;
        // Patterns are filled with their average colour (which measuring does not need).
        auto bitmap = device_.Measuring()
                          ? std::nullopt
                          : DecodeRecordBitmap(p_->Data(), p_->Size(), 4, 0, Palette(GetLE16(p_->Data() + 2)));
        if (bitmap) device_.Charge(int64_t{bitmap->Width()} * bitmap->Height());
        TMetaBrush brush{kBrushSolid, bitmap ? AverageColor(*bitmap) : 0x808080, 0};
        return device_.AddObject({TMetaObjectKind::Brush, {}, brush});
      }
      case kCreatePatternBrush:
        return device_.AddObject({TMetaObjectKind::Brush, {}, {kBrushSolid, 0x808080, 0}});
      case kCreateFontIndirect:
        return CreateFont();
      case kCreateRegion:
        return CreateRegion();
      case kSelectClipRegion:
        if (!Need(1)) return false;
        device_.SelectClipRegion(GetLE16(p_->Data()));
        return true;
      case kSetTextColor:
        if (!Need(2)) return false;
        st.TextColor = GetLE32(p_->Data());
        return true;
      case kSetTextAlign:
        if (!Need(1)) return false;
        st.TextAlign = GetLE16(p_->Data());
        return true;
      case kTextOut:
        return TextOut();
      case kExtTextOut:
        return ExtTextOut();
      case kCreatePalette: {
        // A slot of the table that later indices count with, whatever it holds: the start word,
        // the count of entries, then the entries (red, green, blue and flags).
        TMetaObject palette{TMetaObjectKind::Palette, {}, {}};
        const bool whole = Need(2) && (p_->Size() - 4) / 4 >= GetLE16(p_->Data() + 2);
        for (size_t i = 0; whole && i < GetLE16(p_->Data() + 2); ++i) {
          const uint8_t* e = p_->Data() + 4 + 4 * i;
          palette.Colors.push_back(TColor32{e[0]} << 16 | TColor32{e[1]} << 8 | e[2]);
        }
        device_.AddObject(palette);
        return whole;
      }
      case kSelectPalette:
        if (!Need(1)) return false;
        device_.SelectPalette(GetLE16(p_->Data()));
        return true;
      case kMoveTo:
        if (!Need(2)) return false;
        device_.MoveTo(Pt(1, 0));
        return true;
      case kLineTo:
        if (!Need(2)) return false;
        device_.LineTo(Pt(1, 0));
        return true;
      case kPolyline:
      case kPolygon: {
        std::vector<TDPoint> points;
        if (!Need(1) || !ReadRecordPoints(*p_, 2, GetLE16(p_->Data()), false, points)) return false;
        if (function == kPolyline)
          device_.Polyline(points);
        else
          device_.PolyPolygon({points});
        return true;
      }
      case kPolyPolygon:
        return PolyPolygon();
      case kRectangle:
      case kEllipse:
        if (!Need(4)) return false;
        if (function == kRectangle)
          device_.Rectangle(Pt(3, 2), Pt(1, 0));
        else
          device_.Ellipse(Pt(3, 2), Pt(1, 0));
        return true;
      case kRoundRect:
        if (!Need(6)) return false;
        device_.RoundRect(Pt(5, 4), Pt(3, 2), Pt(1, 0));
        return true;
      case kArc:
      case kChord:
      case kPie: {
        if (!Need(8)) return false;
        const TArcKind kind = function == kArc ? TArcKind::Arc : function == kChord ? TArcKind::Chord : TArcKind::Pie;
        device_.ArcFigure(kind, Pt(7, 6), Pt(5, 4), Pt(3, 2), Pt(1, 0));
        return true;
      }
      case kSetPixel:
        if (!Need(4)) return false;
        device_.SetPixel(Pt(3, 2), GetLE32(p_->Data()));
        return true;
      case kPatBlt:
        if (!Need(6)) return false;
        device_.PatBlt(Pt(5, 4), {P(5) + P(3), P(4) + P(2)}, GetLE32(p_->Data()));
        return true;
      case kStretchDib:
        // Raster operation, colour use, source height, width, y, x, destination height, width,
        // y, x, then the bitmap. Source rows count from the bitmap's bottom when it is stored so.
        if (!Need(11)) return false;
        return Bitmap(22, 6, 5, 4, 3, Pt(10, 9), {P(8), P(7)}, true, GetLE32(p_->Data()), GetLE16(p_->Data() + 4));
      case kDibStretchBlt:
        // Without a bitmap the record fills with the brush, and a reserved word comes in.
        if (p_->Size() == 22) return Pat(7, 8, 9, 10);
        if (!Need(10)) return false;
        return Bitmap(20, 5, 4, 3, 2, Pt(9, 8), {P(7), P(6)}, false, GetLE32(p_->Data()));
      case kDibBitBlt:
        if (p_->Size() == 18) return Pat(5, 6, 7, 8);
        if (!Need(8)) return false;
        return Bitmap(16, 3, 2, 5, 4, Pt(7, 6), {P(5), P(4)}, false, GetLE32(p_->Data()));
      case kSetDibToDevice:
        if (!Need(9)) return false;
        return Bitmap(18, 4, 3, 6, 5, Pt(8, 7), {P(6), P(5)}, true, cmSrcCopy, GetLE16(p_->Data()));
      default:
        return false;
    }
  }

  bool PolyPolygon() {
    if (!Need(1)) return false;
    const size_t polygons = GetLE16(p_->Data());
    if (!Need(1 + polygons)) return false;
    size_t at = 2 + 2 * polygons;
    std::vector<std::vector<TDPoint>> all;
    for (size_t i = 0; i < polygons; ++i) {
      const uint16_t count = GetLE16(p_->Data() + 2 + 2 * i);
      if (!ReadRecordPoints(*p_, at, count, false, all.emplace_back())) return false;
      at += 4 * size_t{count};
    }
    device_.PolyPolygon(all);
    return true;
  }

  // The palette a bitmap's colour table indexes, for the colour use that says it does.
  const std::vector<TColor32>* Palette(uint32_t usage) const {
    return usage == kDibPalColors ? &device_.PaletteColors() : nullptr;
  }

  // A bitmap record with the bitmap at byte `dibAt`; the source rectangle's words by index.
  bool Bitmap(size_t dibAt, size_t sx, size_t sy, size_t sw, size_t sh, TDPoint dest, TDPoint size, bool fromBottom,
              uint32_t rop, uint32_t usage = 0) {
    if (device_.Measuring()) {
      device_.MeasureLogicalBox(dest, {dest.X + size.X, dest.Y + size.Y});
      return true;
    }
    auto bitmap = DecodeRecordBitmap(p_->Data(), p_->Size(), dibAt, 0, Palette(usage));
    if (!bitmap || !device_.Charge(int64_t{bitmap->Width()} * bitmap->Height())) return false;
    const bool bottomUp = fromBottom && DibBottomUp(p_->Data(), p_->Size(), dibAt);
    const int w = static_cast<int>(P(sw)), h = static_cast<int>(P(sh));
    const int top = RowFromTop(*bitmap, static_cast<int>(P(sy)), h, bottomUp);
    device_.DrawBitmap(*bitmap, static_cast<int>(P(sx)), top, w, h, dest, size, rop);
    return true;
  }

  // A block transfer without a bitmap: the brush through the raster operation.
  bool Pat(size_t h, size_t w, size_t y, size_t x) {
    device_.PatBlt({P(x), P(y)}, {P(x) + P(w), P(y) + P(h)}, GetLE32(p_->Data()));
    return true;
  }

  TMetafileDevice& device_;
  TMetafilePicture& picture_;
  const TRecordView* p_ = nullptr;
};

// The mapping that shows the whole drawing: none while the window holds it (a one-pixel pen
// along the window's edge still counts as held), else the drawn box onto the picture.
TMetaMappingSetup FrameOfDrawing(const TDrawnBox& drawn, TSize picture) {
  TMetaMappingSetup setup;
  constexpr double kSlack = 1.0;
  if (drawn.Empty) return setup;
  const bool held = drawn.Left >= -kSlack && drawn.Top >= -kSlack && drawn.Right <= picture.cx + kSlack &&
                    drawn.Bottom <= picture.cy + kSlack;
  const double width = drawn.Right - drawn.Left, height = drawn.Bottom - drawn.Top;
  // A drawing without area on an axis (one line) has no frame of its own to stretch.
  if (held || !(width >= 1) || !(height >= 1)) return setup;
  setup.ScaleX = picture.cx / width;
  setup.ScaleY = picture.cy / height;
  setup.OffsetX = -drawn.Left * setup.ScaleX;
  setup.OffsetY = -drawn.Top * setup.ScaleY;
  return setup;
}

}  // namespace

bool IsPlaceableWmf(const uint8_t* data, size_t size) {
  return size >= kPlaceableBytes && GetLE32(data) == 0x9AC6CDD7u;
}

bool IsPlainWmf(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return false;
  const uint16_t type = GetLE16(data), words = GetLE16(data + 2), version = GetLE16(data + 4);
  return (type == 1 || type == 2) && words == kHeaderBytes / 2 && (version == 0x0100 || version == 0x0300);
}

namespace {

struct TWmfBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint16_t Inch = 96;
};

// The first window origin and extent a file without a placeable header sets; nullopt when it
// sets no extent.
std::optional<TWmfBox> WindowOfRecords(const uint8_t* data, size_t size) {
  TDPoint org{0, 0};
  std::optional<TDPoint> ext;
  bool haveOrg = false;
  size_t at = kHeaderBytes;
  // Each record is at least 6 bytes, so the walk ends within the file.
  while (size - at >= 6 && !(haveOrg && ext)) {
    const uint64_t bytes = uint64_t{GetLE32(data + at)} * 2;
    const uint16_t function = GetLE16(data + at + 4);
    if (bytes < 6 || bytes > size - at || function == kEof) break;
    if (bytes >= 10 && (function == kSetWindowOrg || function == kSetWindowExt)) {
      const TDPoint p{double(GetLE16s(data + at + 8)), double(GetLE16s(data + at + 6))};
      if (function == kSetWindowOrg && !haveOrg) org = p, haveOrg = true;
      if (function == kSetWindowExt && !ext) ext = p;
    }
    at += static_cast<size_t>(bytes);
  }
  if (!ext || ext->X == 0 || ext->Y == 0) return std::nullopt;
  return TWmfBox{org.X, org.Y, org.X + ext->X, org.Y + ext->Y, 96};
}

TMetafilePicture PlayWmfRecords(const uint8_t* data, size_t size, size_t base, const TWmfBox& box,
                                const TMetafileLimits& limits, TMetafileDevice* measuring);

}  // namespace

TMetafilePicture PlayWmf(const uint8_t* data, size_t size, const TMetafileLimits& limits) {
  if (IsPlaceableWmf(data, size)) {
    if (size < kPlaceableBytes + kHeaderBytes) FailMetafile("WMF", "the file ends inside its header");
    const TWmfBox box{double(GetLE16s(data + 6)), double(GetLE16s(data + 8)), double(GetLE16s(data + 10)),
                      double(GetLE16s(data + 12)), GetLE16(data + 14)};
    return PlayWmfRecords(data, size, kPlaceableBytes, box, limits, nullptr);
  }
  if (!IsPlainWmf(data, size)) FailMetafile("WMF", "neither the placeable header nor a metafile header is there");
  // Without the placeable header the picture is the window the records set, a unit a pixel;
  // else the box of what the figures draw, measured on a device where a unit is a pixel.
  std::optional<TWmfBox> box = WindowOfRecords(data, size);
  if (!box) {
    TMetafileDevice measure(1, 1, TMetaMappingSetup{}, limits.WorkBudget, true);
    PlayWmfRecords(data, size, 0, TWmfBox{0, 0, 1, 1, 96}, limits, &measure);
    const TDrawnBox& drawn = measure.Drawn();
    if (drawn.Empty) FailMetafile("WMF", "it has no placeable header, sets no window and draws nothing");
    box = TWmfBox{std::floor(drawn.Left), std::floor(drawn.Top), std::ceil(drawn.Right), std::ceil(drawn.Bottom), 96};
  }
  return PlayWmfRecords(data, size, 0, *box, limits, nullptr);
}

namespace {

// Plays the records after the metafile header at `base` into a picture of the box. With
// `measuring`, plays onto that measuring device only and leaves the picture empty.
TMetafilePicture PlayWmfRecords(const uint8_t* data, size_t size, size_t base, const TWmfBox& wmfBox,
                                const TMetafileLimits& limits, TMetafileDevice* measuring) {
  if (size < base + kHeaderBytes) FailMetafile("WMF", "the file ends inside its header");
  const double left = wmfBox.Left, top = wmfBox.Top, right = wmfBox.Right, bottom = wmfBox.Bottom;
  const uint16_t inch = wmfBox.Inch;
  if (inch == 0) FailMetafile("WMF", "the units per inch are 0");
  const TSize out = measuring != nullptr
                        ? TSize{1, 1}
                        : MetafilePictureSize(std::abs(right - left), std::abs(bottom - top), inch, limits.MaxSide);
  if (out.cx <= 0 || out.cy <= 0) FailMetafile("WMF", "the picture box is empty");
  const uint8_t* header = data + base;
  const uint16_t type = GetLE16(header), headerWords = GetLE16(header + 2);
  if ((type != 1 && type != 2) || headerWords != kHeaderBytes / 2)
    FailMetafile("WMF", "the metafile header is not valid");
  // The placeable box decides the picture's size and, normally, its frame: window onto
  // viewport in every map mode, and the file's own viewport records (in the units of a device
  // we do not have) are passed over. Some writers set a window that does not hold their
  // drawing; then a first pass measures what the records draw and that box becomes the frame,
  // so the whole drawing shows, as other metafile readers show it.
  auto play = [&](TMetafileDevice& device, TMetafilePicture& picture) {
    TMetaState& st = device.State();
    st.MapMode = kMapAnisotropic;
    st.WindowOrg = {left, top};
    st.WindowExt = {right - left, bottom - top};
    st.ViewportExt = {static_cast<double>(out.cx), static_cast<double>(out.cy)};
    device.SetTableSize(GetLE16(header + 10));
    TWmfPlayer player(device, picture);

    // The header's size of the whole file in words: a record running past the end of a file
    // shorter than that was cut off, in a file of that size its size is wrong.
    const uint64_t declared = base + uint64_t{GetLE32(header + 6)} * 2;
    size_t at = base + kHeaderBytes;
    int records = 0;
    bool ended = false;
    while (at < size) {
      if (size - at < 6) {
        picture.Damage = CutShortDamage(size, declared, at);
        break;
      }
      const uint64_t bytes = uint64_t{GetLE32(data + at)} * 2;
      const uint16_t function = GetLE16(data + at + 4);
      if (bytes >= 6 && bytes > size - at && declared > size) {
        picture.Damage = CutShortDamage(size, declared, at);
        break;
      }
      if (bytes < 6 || bytes > size - at) {
        picture.Damage = "the record at offset " + std::to_string(at) + " has a bad size";
        break;
      }
      if (function == kEof) {
        ended = true;
        break;
      }
      player.Play(function, TRecordView(data + at + 6, static_cast<size_t>(bytes - 6)));
      ++records;
      if (device.Spent()) break;
      at += static_cast<size_t>(bytes);
    }
    if (at >= size && !ended) picture.Damage = CutShortDamage(size, declared, std::nullopt);
    return records;
  };

  TMetafilePicture unused;
  if (measuring != nullptr) {
    play(*measuring, unused);
    return unused;
  }
  TMetafileDevice measure(out.cx, out.cy, TMetaMappingSetup{}, limits.WorkBudget, true);
  play(measure, unused);
  TMetafilePicture picture;
  TMetafileDevice device(out.cx, out.cy, FrameOfDrawing(measure.Drawn(), out), limits.WorkBudget);
  const int records = play(device, picture);
  return device.Finish(std::move(picture), records, "WMF");
}

}  // namespace
