// The ICO and CUR writers. WriteIconFile writes every image of a document; WriteSingleIcon one
// image (also the frames of animated cursors and the icons of libraries). Both keep what the
// mask covers: a transparent pixel (alpha 0) as black under a set AND bit, one that inverts
// the screen (alpha 1) as white under a set AND bit.

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "formats/ico_format.h"
#include "formats/png_icon.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/byte_sink.h"
#include "platform/imageio/image_file_types.h"
#include "platform/quantize/quantize.h"

namespace {

constexpr TColor32 kOpaqueWhite = 0xFFFFFFFFu;

void PutEntry(std::vector<uint8_t>& out, const PaletteEntry& e) {
  out.push_back(e.blue);
  out.push_back(e.green);
  out.push_back(e.red);
  out.push_back(0);
}

// Nearest palette entry with a small memo: icons repeat few colours, so most lookups hit.
class NearestIndex {
 public:
  NearestIndex(const LogPalette& palette, int entries) : palette_(palette) {
    palette_.count = entries;
    keys_.fill(0);
  }
  int operator()(TColor32 color) {
    const uint32_t rgb = color & 0x00FFFFFF;
    const uint32_t slot = (rgb * 2654435761u) >> 20;  // 12 bits
    if (keys_[slot] == rgb + 1) return values_[slot];
    const int index = palette_.NearestIndex(rgb);
    keys_[slot] = rgb + 1;
    values_[slot] = static_cast<int16_t>(index);
    return index;
  }

 private:
  LogPalette palette_;
  std::array<uint32_t, 4096> keys_;
  std::array<int16_t, 4096> values_{};
};

uint32_t RgbOf(const PaletteEntry& e) { return uint32_t{e.red} << 16 | uint32_t{e.green} << 8 | e.blue; }

struct ImageToWrite {
  const TBitmap32* bitmap;
  int32_t colors;
  int32_t hotSpotX;  // directory words of the single-image writer
  int32_t hotSpotY;
};

uint32_t ImageSize(const TBitmap32& b, int32_t colors) {
  return static_cast<uint32_t>(ComputeBytesInRes(b.Width(), b.Height(), colors));
}

void PutDirectoryEntry(std::vector<uint8_t>& out, const TBitmap32& b, int32_t colors, uint16_t word1, uint16_t word2,
                       uint32_t offset, uint32_t size) {
  // Each side is one byte, 0 standing for 256: a larger image would get an entry that
  // disagrees with its bitmap.
  if (b.Width() > 256 || b.Height() > 256)
    throw EIconFormatError("An icon or cursor image can be at most 256 x 256 pixels, and this one is " +
                           std::to_string(b.Width()) + " x " + std::to_string(b.Height()) + ".");
  out.push_back(static_cast<uint8_t>(b.Width()));
  out.push_back(static_cast<uint8_t>(b.Height()));
  const int bpp = BitsPerPixelOf(colors);
  out.push_back(static_cast<uint8_t>(bpp <= 4 ? colors : 0));
  out.push_back(0);
  AppendLE16(out, word1);
  AppendLE16(out, word2);
  AppendLE32(out, size);
  AppendLE32(out, offset);
}

// The entries of a 16- or 256-colour table that the pixels under a set AND bit take. The screen
// is XORed with that colour: black leaves it as it is (a transparent pixel), white inverts it.
struct MaskIndices {
  int Black = 0;
  int White = 255;
};

// Bitmap header, palette, colour rows and AND rows of one image. palette holds the entries
// written (already prepared by the caller); lookup maps a colour to its index; mask gives the
// entries of transparent and inverting pixels in 16- and 256-colour images.
void PutImage(TByteSink& sink, const TBitmap32& b, int32_t colors, const LogPalette& palette, LogPalette* lookupPalette,
              int lookupEntries, MaskIndices mask = {}) {
  const int32_t w = b.Width(), h = b.Height();
  const int bpp = BitsPerPixelOf(colors);
  const int64_t xorRow = RowBytesOf(int64_t{w} * bpp);
  const int64_t andRow = RowBytesOf(w);
  std::vector<uint8_t> out;
  out.reserve(40 + 4 * 256);
  AppendLE32(out, 40);
  AppendLE32(out, static_cast<uint32_t>(w));
  AppendLE32(out, static_cast<uint32_t>(2 * h));
  AppendLE16(out, 1);
  AppendLE16(out, static_cast<uint32_t>(bpp));
  AppendLE32(out, 0);
  AppendLE32(out, static_cast<uint32_t>((xorRow + andRow) * h));
  for (int i = 0; i < 4; ++i) AppendLE32(out, 0);

  const int entries = PaletteEntriesOf(colors);
  for (int i = 0; i < entries; ++i) PutEntry(out, palette.entries[static_cast<size_t>(i)]);
  sink.Append(out);

  NearestIndex nearest(lookupPalette != nullptr ? *lookupPalette : palette, lookupEntries);
  // A monochrome pixel has the set bit when it is opaque in the colour of entry 1 (and that
  // colour differs from entry 0's) or when it inverts the screen.
  const uint32_t setRgb = RgbOf(palette.entries[1]);
  const bool setDiffers = setRgb != RgbOf(palette.entries[0]);
  // Each row is made in a buffer that stays in the cache and then written once.
  std::vector<uint8_t> rowBytes(static_cast<size_t>(std::max(xorRow, andRow)));
  uint8_t* row = rowBytes.data();
  for (int32_t y = h - 1; y >= 0; --y) {
    const TColor32* src = b.ScanLine(y);
    std::fill(rowBytes.begin(), rowBytes.end(), 0);
    switch (bpp) {
      case 1:
        for (int32_t x = 0; x < w; ++x) {
          const TColor32 c = src[x];
          const uint8_t a = AlphaOf(c);
          if ((a == 255 && setDiffers && (c & 0x00FFFFFF) == setRgb) || a == 1)
            row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x) {
          const TColor32 c = src[x];
          const uint8_t a = AlphaOf(c);
          const int index = a == 0 ? mask.Black : a == 1 ? mask.White : nearest(c);
          row[x >> 1] |= static_cast<uint8_t>((x & 1) ? index : index << 4);
        }
        break;
      case 8:
        for (int32_t x = 0; x < w; ++x) {
          const TColor32 c = src[x];
          const uint8_t a = AlphaOf(c);
          const int index = a == 0 ? mask.Black : a == 1 ? mask.White : nearest(c);
          row[x] = static_cast<uint8_t>(index);
        }
        break;
      case 24:
        for (int32_t x = 0; x < w; ++x) {
          TColor32 c = src[x];
          const uint8_t a = AlphaOf(c);
          if (a == 0) continue;
          if (a == 1) c = kOpaqueWhite;
          uint8_t* p = row + 3 * x;
          p[0] = BlueOf(c);
          p[1] = GreenOf(c);
          p[2] = RedOf(c);
        }
        break;
      default:
        // Blue, green, red, alpha: the colour's own little-endian bytes.
        for (int32_t x = 0; x < w; ++x) {
          TColor32 c = AlphaOf(src[x]) == 0 ? 0 : src[x];
          if constexpr (std::endian::native == std::endian::big) c = __builtin_bswap32(c);
          std::memcpy(row + 4 * x, &c, 4);
        }
        break;
    }
    sink.Append(row, static_cast<size_t>(xorRow));
  }
  // Transparent and inverting pixels: alpha below the limit.
  const TColor32 limit = 0x02000000u;
  for (int32_t y = h - 1; y >= 0; --y) {
    const TColor32* src = b.ScanLine(y);
    std::fill(rowBytes.begin(), rowBytes.end(), 0);
    int32_t x0 = 0;
    for (; x0 + 8 <= w; x0 += 8) {
      const TColor32* p = src + x0;
      row[x0 >> 3] =
          static_cast<uint8_t>((p[0] < limit) << 7 | (p[1] < limit) << 6 | (p[2] < limit) << 5 | (p[3] < limit) << 4 |
                               (p[4] < limit) << 3 | (p[5] < limit) << 2 | (p[6] < limit) << 1 | (p[7] < limit));
    }
    for (int32_t k = 0; x0 + k < w; ++k)
      if (src[x0 + k] < limit) row[x0 >> 3] |= static_cast<uint8_t>(0x80 >> k);
    sink.Append(row, static_cast<size_t>(andRow));
  }
}

bool IsCursorName(const std::string& fileName) { return UpperExtension(fileName) == ".CUR"; }

void SetBlackWhiteEnds(LogPalette& p) {
  p.entries[0] = PaletteEntry{0, 0, 0, 0};
  p.entries[255] = PaletteEntry{255, 255, 255, 0};
}

// The two colours a monochrome image is written with: black and white, white the set bit,
// unless the image shows other colours. Then its own pair is written when every visible pixel
// is opaque in one of the pair's colours (a monochrome image read with a coloured table and
// not recoloured since). A table of two entries (as the picture readers leave it) is the pair
// itself; a longer one holds it at 0 and 15, where the icon reader puts it. A pair that does
// not hold the pixels would change their colours, so they are then written in black and white.
LogPalette MonochromePalette(const TBitmap32& b, const LogPalette& palette) {
  LogPalette pair;
  pair.count = 2;
  pair.entries[0] = palette.entries[0];
  pair.entries[1] = palette.entries[palette.count == 2 ? 1 : 15];
  const uint32_t unset = RgbOf(pair.entries[0]), set = RgbOf(pair.entries[1]);
  bool blackAndWhite = true, held = true;
  for (int32_t y = 0; y < b.Height() && held; ++y) {
    const TColor32* src = b.ScanLine(y);
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TColor32 c = src[x];
      if (AlphaOf(c) <= 1) continue;
      if (AlphaOf(c) != 255 || ((c & 0x00FFFFFF) != unset && (c & 0x00FFFFFF) != set)) {
        held = false;
        break;
      }
      if (c != 0xFF000000u && c != kOpaqueWhite) blackAndWhite = false;
    }
  }
  if (!blackAndWhite && held) return pair;
  pair.entries[0] = PaletteEntry{0, 0, 0, 0};
  pair.entries[1] = PaletteEntry{255, 255, 255, 0};
  return pair;
}

// Whether the first `entries` colours of the palette hold the colour of every visible pixel.
bool HoldsEveryColour(const TBitmap32& b, const LogPalette& palette, int entries, uint8_t visibleFrom) {
  LogPalette first = palette;
  first.count = entries;
  NearestIndex nearest(first, entries);
  for (int32_t y = 0; y < b.Height(); ++y) {
    const TColor32* src = b.ScanLine(y);
    for (int32_t x = 0; x < b.Width(); ++x) {
      if (AlphaOf(src[x]) < visibleFrom) continue;
      const int index = nearest(src[x]);
      if (RgbOf(first.entries[static_cast<size_t>(index)]) != (src[x] & 0x00FFFFFF)) return false;
    }
  }
  return true;
}

// A 16-colour image is written with its own first 16 colours, nearest colours where they miss
// one; only when they miss colours its pixels have and the 16 standard colours hold them all
// (an image whose palette its reader never meant for it) are the standard colours written.
bool UseStandardSixteen(const TBitmap32& b, const LogPalette& own, const LogPalette& standard) {
  const uint8_t visibleFrom = 2;
  return !HoldsEveryColour(b, own, 16, visibleFrom) && HoldsEveryColour(b, standard, 16, visibleFrom);
}

// Whether the image's own 256-entry palette holds the colour of every visible pixel: then it is
// written as it is, which keeps every pixel's exact colour where forcing black and white into
// its ends would not.
bool OwnPaletteHolds(const TBitmap32& b, const LogPalette& palette) { return HoldsEveryColour(b, palette, 256, 2); }

// Makes sure the first `entries` colours of the table hold exactly black for the image's
// transparent pixels and white for those that invert the screen, whatever table the image
// has: an optimised one often has neither, and a pixel under a set AND bit in any other colour
// shows the screen XORed with that colour. A missing colour goes into an entry no visible
// pixel uses, black preferably at entry 0 and white at the last, where the standard tables
// keep them. When every entry is in use there is no room: nothing, unless `squeeze` (a slot
// of fixed size), which gives up the entry fewest pixels use (they then take their nearest
// remaining colour).
std::optional<MaskIndices> PlaceMaskColours(const TBitmap32& b, LogPalette& palette, int entries, bool squeeze) {
  std::vector<uint32_t> uses(static_cast<size_t>(entries), 0);
  bool transparent = false, inverting = false;
  {
    NearestIndex nearest(palette, entries);
    for (int32_t y = 0; y < b.Height(); ++y) {
      const TColor32* src = b.ScanLine(y);
      for (int32_t x = 0; x < b.Width(); ++x) {
        const uint8_t a = AlphaOf(src[x]);
        if (a == 0)
          transparent = true;
        else if (a == 1)
          inverting = true;
        else
          ++uses[static_cast<size_t>(nearest(src[x]))];
      }
    }
  }
  auto rgb = [&](int i) { return RgbOf(palette.entries[static_cast<size_t>(i)]); };
  MaskIndices mask{-1, -1};
  for (int i = 0; i < entries && mask.Black < 0; ++i)
    if (rgb(i) == 0) mask.Black = i;
  for (int i = entries - 1; i >= 0 && mask.White < 0; --i)
    if (rgb(i) == 0x00FFFFFF) mask.White = i;
  // An entry to give up: the preferred one when no pixel uses it, else any unused one
  // (searched from the preferred end), else the least used when squeezing, else none (-1);
  // never `keep`.
  auto freeEntry = [&](int preferred, int step, int keep) {
    if (preferred != keep && uses[static_cast<size_t>(preferred)] == 0) return preferred;
    int least = -1;
    for (int i = preferred, n = 0; n < entries; i += step, ++n) {
      if (i == keep) continue;
      if (uses[static_cast<size_t>(i)] == 0) return i;
      if (least < 0 || uses[static_cast<size_t>(i)] < uses[static_cast<size_t>(least)]) least = i;
    }
    return squeeze ? least : -1;
  };
  // Decided before either colour goes in, so that a table without room stays as it was.
  LogPalette placed = palette;
  if (mask.Black < 0 && transparent) {
    mask.Black = freeEntry(0, 1, mask.White);
    if (mask.Black < 0) return std::nullopt;
    placed.entries[static_cast<size_t>(mask.Black)] = PaletteEntry{0, 0, 0, 0};
    uses[static_cast<size_t>(mask.Black)] = 0;
  }
  if (mask.White < 0 && inverting) {
    mask.White = freeEntry(entries - 1, -1, mask.Black);
    if (mask.White < 0) return std::nullopt;
    placed.entries[static_cast<size_t>(mask.White)] = PaletteEntry{255, 255, 255, 0};
  }
  if (mask.Black < 0) mask.Black = 0;
  if (mask.White < 0) mask.White = entries - 1;
  palette = placed;
  return mask;
}

// How a 16- or 256-colour image is written: its colour code, the table and the entries of the
// pixels under the mask.
struct TableToWrite {
  int32_t colors;
  LogPalette table;
  MaskIndices mask;
};

// `table` is the image's 16 or 256 colours as they would be written. When black (or white)
// does not fit beside the colours the image shows, the image is written with the next larger
// table, 16 colours with 256 and 256 colours as true colour, rather than lose a colour; only
// `fixedDepth` (a slot of fixed size) keeps the depth and gives up the least used entry.
TableToWrite PlanTable(const TBitmap32& b, int32_t colors, LogPalette table, bool fixedDepth) {
  const int entries = BitsPerPixelOf(colors) == 4 ? 16 : 256;
  if (std::optional<MaskIndices> mask = PlaceMaskColours(b, table, entries, fixedDepth)) return {colors, table, *mask};
  if (entries == 256) return {kColors24Bit, table, {}};
  for (size_t i = 16; i < 256; ++i) table.entries[i] = PaletteEntry{};
  table.count = 256;
  const MaskIndices mask = *PlaceMaskColours(b, table, 256, true);
  return {256, table, mask};
}

// A table of the colours the image shows (alpha 2 and above), in the order they first appear,
// the entries left over black; none when it shows more than `entries` colours.
std::optional<LogPalette> ShownColours(const TBitmap32& b, int entries) {
  LogPalette table;
  table.count = entries;
  std::unordered_set<uint32_t> seen;
  for (int32_t y = 0; y < b.Height(); ++y) {
    const TColor32* src = b.ScanLine(y);
    for (int32_t x = 0; x < b.Width(); ++x) {
      if (AlphaOf(src[x]) < 2) continue;
      const uint32_t rgb = src[x] & 0x00FFFFFF;
      if (!seen.insert(rgb).second) continue;
      if (seen.size() > static_cast<size_t>(entries)) return std::nullopt;
      table.entries[seen.size() - 1] = PaletteEntry{RedOf(src[x]), GreenOf(src[x]), BlueOf(src[x]), 0};
    }
  }
  return table;
}

// How a 16- or 256-colour image whose `table` (its own, or the standard one) is written. A
// table that lacks colours the image shows (a grey picture read with the program's palette, an
// animation frame drawn over the one before it) would move those pixels to its nearest
// entries: the image is then written with a table of the colours it shows when they fit, else
// one depth up, 16 colours with 256 and 256 colours as true colour. Only `fixedDepth` (a slot
// of fixed size) keeps the table and its nearest colours.
TableToWrite PlanImageTable(const TBitmap32& b, int32_t colors, const LogPalette& table, bool fixedDepth) {
  const int entries = BitsPerPixelOf(colors) == 4 ? 16 : 256;
  if (fixedDepth || HoldsEveryColour(b, table, entries, 2)) return PlanTable(b, colors, table, fixedDepth);
  if (std::optional<LogPalette> own = ShownColours(b, entries)) return PlanTable(b, colors, *own, false);
  if (entries == 16)
    if (std::optional<LogPalette> own = ShownColours(b, 256)) return PlanTable(b, 256, *own, false);
  return {kColors24Bit, table, {}};
}

void PutTable(TByteSink& sink, const TBitmap32& b, const TableToWrite& t) {
  const int entries = PaletteEntriesOf(t.colors);
  PutImage(sink, b, t.colors, t.table, nullptr, entries, t.mask);
}

}  // namespace

TIconEntryWords IconEntryWordsOf(int32_t colorCount) { return {1, static_cast<uint16_t>(BitsPerPixelOf(colorCount))}; }

namespace {

// Every image of the document; a cursor file's entries carry each image's hot spot where an
// icon file's carry planes and bit count.
void EncodeImages(TImageDocument& doc, bool cursor, TByteSink& sink) {
  TFormatServices& services = doc.Services();
  const int count = doc.Images.Count();
  if (count == 0) throw EIconFormatError("The document holds no images to write.");
  if (count > 65535) throw EIconFormatError("An icon file holds at most 65535 images.");
  struct PaletteReset {
    TImageDocument& doc;
    ~PaletteReset() { doc.Services().CreateSystemPalette(doc.DepthIndex <= 1 ? 16 : 256); }
  } reset{doc};

  // An image read from a PNG and still 32-bit goes back as PNG: as a bitmap it would be many
  // times larger (a 256 x 256 image takes 262 KB uncompressed). An image unchanged since it
  // was read goes back as the bytes it was stored as.
  struct Planned {
    const TStoredEncoding* kept = nullptr;
    std::vector<uint8_t> png;
    uint32_t size = 0;
    std::optional<TableToWrite> table;  // 16- and 256-colour images written anew
    int32_t colors = 0;                 // the colour code written
  };
  std::vector<Planned> plan(static_cast<size_t>(count));
  uint64_t total = 6 + 16 * static_cast<uint64_t>(count);
  {
    size_t i = 0;
    for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next, ++i) {
      Planned& p = plan[i];
      const bool png = r->StoredAsPng && r->Colors == kColors32Bit && !r->Image.Empty();
      p.kept = StoredEncodingFor(r->Stored, png, r->Image, r->Colors, r->Palette);
      p.colors = r->Colors;
      if (p.kept != nullptr) {
        p.size = static_cast<uint32_t>(p.kept->Size);
      } else {
        r->Stored = TStoredEncoding{};  // bytes the image no longer is are of no use: they go now
        if (png) p.png = EncodePngIcon(r->Image);
        const int bpp = BitsPerPixelOf(r->Colors);
        if (!png && bpp == 4) {
          // The standard 16 colours, or the record's own first 16.
          LogPalette sixteen = r->Palette;
          if (UseStandardSixteen(r->Image, r->Palette, services.Default16Palette()))
            sixteen = services.Default16Palette();
          sixteen.count = 16;
          p.table = PlanImageTable(r->Image, r->Colors, sixteen, false);
        } else if (!png && bpp == 8) {
          LogPalette table = r->Palette;
          table.count = 256;
          p.table = PlanImageTable(r->Image, r->Colors, table, false);
        }
        if (p.table) p.colors = p.table->colors;
        p.size = png ? static_cast<uint32_t>(p.png.size()) : ImageSize(r->Image, p.colors);
      }
      total += p.size;
    }
  }
  if (total > UINT32_MAX) throw EIconFormatError("The images do not fit in one icon file (at most 4 GB).");

  std::vector<uint8_t> out;
  out.reserve(6 + 16 * static_cast<size_t>(count));
  AppendLE16(out, 0);
  AppendLE16(out, cursor ? 2 : 1);
  AppendLE16(out, static_cast<uint32_t>(count));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(count);
  {
    size_t i = 0;
    for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next, ++i) {
      // A hot spot lies inside its image; any other point (an image grown from a larger one's)
      // becomes the corner, as a one-image cursor's does.
      const bool inside =
          r->HotSpotX >= 0 && r->HotSpotX < r->Image.Width() && r->HotSpotY >= 0 && r->HotSpotY < r->Image.Height();
      const TIconEntryWords words =
          !cursor  ? IconEntryWordsOf(plan[i].colors)
          : inside ? TIconEntryWords{static_cast<uint16_t>(r->HotSpotX), static_cast<uint16_t>(r->HotSpotY)}
                   : TIconEntryWords{0, 0};
      PutDirectoryEntry(out, r->Image, plan[i].colors, words.Word1, words.Word2, offset, plan[i].size);
      offset += plan[i].size;
    }
  }
  sink.Append(out);
  out = {};
  size_t i = 0;
  for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next, ++i) {
    Planned& p = plan[i];
    if (p.kept != nullptr) {
      AppendStoredBytes(*p.kept, sink);
      continue;
    }
    if (!p.png.empty()) {
      sink.Append(p.png);
      p.png = {};
      continue;
    }
    const int bpp = BitsPerPixelOf(r->Colors);
    services.CreateSystemPalette(bpp <= 4 ? 16 : 256);
    LogPalette& app = services.AppPalette();
    app.entries = r->Palette.entries;
    services.RealizeAppPalette();
    if (bpp == 1) {
      PutImage(sink, r->Image, r->Colors, MonochromePalette(r->Image, r->Palette), nullptr, 0);
    } else if (p.table) {
      PutTable(sink, r->Image, *p.table);
    } else {
      PutImage(sink, r->Image, r->Colors, app, nullptr, 0);
    }
  }
}

std::vector<uint8_t> EncodeImages(TImageDocument& doc, bool cursor) {
  std::vector<uint8_t> out;
  TVectorSink sink(out);
  EncodeImages(doc, cursor, sink);
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeIconFile(TImageDocument& doc) { return EncodeImages(doc, false); }

namespace {

// Whether the many-image writer would write the image as the bytes it was stored as (or as a
// PNG): those bytes hold no pixel that inverts the screen except in a monochrome image, so
// they are what the single-image writer would give too, only smaller.
bool KeepsStoredForm(const tMultiRec& r) {
  const bool png = r.StoredAsPng && r.Colors == kColors32Bit && !r.Image.Empty();
  return png || StoredEncodingFor(r.Stored, png, r.Image, r.Colors, r.Palette) != nullptr;
}

// An icon file, or a cursor file when the name says so. One image is written as the
// single-image writer writes it; several with the many-image writer, a cursor's directory
// entries carrying each image's hot spot.
void EncodeIconOrCursor(TImageDocument& doc, const std::string& fileName, TByteSink& sink) {
  const bool cursor = IsCursorName(fileName);
  if (doc.Images.Count() == 1 && (cursor || !KeepsStoredForm(*doc.Images.Head())))
    sink.Append(EncodeSingleIcon(doc, fileName, doc.Images.Head()));
  else
    EncodeImages(doc, cursor, sink);
}

// Written to the file as it is made: a file of thousands of images is never held whole.
template <class Encode>
void StreamTo(const std::string& fileName, Encode encode) {
  AtomicFileWriter writer(fileName);
  TFileSink sink(writer.File());
  encode(sink);
  sink.Flush();
  writer.Commit();
}

}  // namespace

std::vector<uint8_t> EncodeIconOrCursorFile(TImageDocument& doc, const std::string& fileName) {
  std::vector<uint8_t> out;
  TVectorSink sink(out);
  EncodeIconOrCursor(doc, fileName, sink);
  return out;
}

void WriteIconOrCursorFile(TImageDocument& doc, const std::string& fileName) {
  StreamTo(fileName, [&](TByteSink& sink) { EncodeIconOrCursor(doc, fileName, sink); });
}

void WriteIconFile(TImageDocument& doc, const std::string& fileName) {
  StreamTo(fileName, [&](TByteSink& sink) { EncodeImages(doc, false, sink); });
  doc.Modified = false;
}

std::vector<uint8_t> EncodeSingleIcon(TImageDocument& doc, const std::string& fileName, tMultiRec* record,
                                      bool fixedDepth) {
  TFormatServices& services = doc.Services();
  const TBitmap32* bitmap;
  int32_t colors;
  if (record != nullptr) {
    bitmap = &record->Image;
    colors = record->Colors;
    doc.HotSpotX = record->HotSpotX;
    doc.HotSpotY = record->HotSpotY;
    services.CreateSystemPalette(256);
    services.AppPalette().entries = record->Palette.entries;
  } else {
    bitmap = &doc.Canvas;
    colors = ColorCountOfDepthIndex(doc.DepthIndex);
  }
  if (bitmap->Empty()) throw EIconFormatError("The image is empty.");
  doc.CurrentWidth = bitmap->Width();
  doc.CurrentHeight = bitmap->Height();
  // A hot spot must lie inside the image.
  if (doc.HotSpotX < 0 || doc.HotSpotX >= doc.CurrentWidth) doc.HotSpotX = 0;
  if (doc.HotSpotY < 0 || doc.HotSpotY >= doc.CurrentHeight) doc.HotSpotY = 0;

  // The table comes first: it decides the colour code the directory entry gives.
  LogPalette& app = services.AppPalette();
  const int bpp = BitsPerPixelOf(colors);
  std::optional<TableToWrite> table;
  if (bpp == 4) {
    if (UseStandardSixteen(*bitmap, app, services.Default16Palette()))
      for (int i = 0; i < 16; ++i) app.entries[static_cast<size_t>(i)] = services.Default16Palette().entries[i];
    for (int i = 16; i < 256; ++i) app.entries[static_cast<size_t>(i)] = PaletteEntry{};
    // Only the 16 entries written can be chosen: a pixel must never get an index the file
    // does not have.
    table = PlanImageTable(*bitmap, colors, app, fixedDepth);
  } else if (bpp == 8) {
    LogPalette own = app;
    own.count = 256;
    if (fixedDepth && !OwnPaletteHolds(*bitmap, own)) {
      SetBlackWhiteEnds(app);
      own = app;
    }
    table = PlanImageTable(*bitmap, colors, own, fixedDepth);
  }
  const int32_t written = table ? table->colors : colors;

  std::vector<uint8_t> out;
  AppendLE16(out, 0);
  const bool cursor = IsCursorName(fileName);
  AppendLE16(out, cursor ? 2 : 1);
  AppendLE16(out, 1);
  // Only a cursor has a hot spot; an icon's entry carries its planes and bit count, which other
  // readers rely on (for example to find the alpha channel of a 32-bit image).
  if (cursor) {
    PutDirectoryEntry(out, *bitmap, written, static_cast<uint16_t>(doc.HotSpotX), static_cast<uint16_t>(doc.HotSpotY),
                      22, ImageSize(*bitmap, written));
  } else {
    const TIconEntryWords words = IconEntryWordsOf(written);
    PutDirectoryEntry(out, *bitmap, written, words.Word1, words.Word2, 22, ImageSize(*bitmap, written));
  }

  TVectorSink sink(out);
  if (bpp == 1) {
    const LogPalette& source = record != nullptr ? record->Palette : app;
    PutImage(sink, *bitmap, colors, MonochromePalette(*bitmap, source), nullptr, 0);
  } else if (table) {
    PutTable(sink, *bitmap, *table);
  } else {
    PutImage(sink, *bitmap, colors, app, nullptr, 0);
  }
  return out;
}

int32_t WrittenIconColors(const std::vector<uint8_t>& iconFile) {
  if (iconFile.size() < 22 + 16) throw EIconFormatError("An icon of the library could not be encoded.");
  return ColorCountFromBitCount(iconFile[22 + 14] | iconFile[22 + 15] << 8);
}

void WriteSingleIcon(TImageDocument& doc, const std::string& fileName, tMultiRec* record,
                     std::vector<uint8_t>* stream) {
  std::vector<uint8_t> bytes = EncodeSingleIcon(doc, fileName, record);
  if (stream != nullptr) {
    *stream = std::move(bytes);
    return;
  }
  WriteFileAtomically(fileName, bytes);
}

LogPalette OptimizedIconPalette(const PixelView& image, int colors) {
  colors = std::clamp(colors, 2, 256);
  constexpr uint32_t kBlackRgb = 0, kWhiteRgb = 0x00FFFFFF;
  std::vector<TColor32> seen;
  std::unordered_set<uint32_t> distinct;  // counted up to one more than fits
  bool transparent = false, inverting = false;
  for (int y = 0; y < image.height; ++y) {
    const TColor32* row = image.Row(y);
    for (int x = 0; x < image.width; ++x) {
      const uint8_t a = AlphaOf(row[x]);
      if (a == 0) {
        transparent = true;
      } else if (a == 1) {
        inverting = true;
      } else {
        seen.push_back(row[x]);
        if (distinct.size() <= static_cast<size_t>(colors)) distinct.insert(row[x] & 0x00FFFFFF);
      }
    }
  }
  const bool needBlack = transparent, needWhite = inverting;
  const size_t missing =
      (needBlack && !distinct.count(kBlackRgb) ? 1 : 0) + (needWhite && !distinct.count(kWhiteRgb) ? 1 : 0);
  // When the picture's own colours and the mask's fit, every one is kept (a picture that shows
  // black or white shares that entry with the mask); otherwise the picture's colours are
  // reduced to the entries the mask leaves.
  const bool allFit = distinct.size() + missing <= static_cast<size_t>(colors);
  // The picture's own colours fit, only the mask's do not beside them: the table keeps every
  // colour, and the writers give the image the next larger table, with room for the mask. A
  // monochrome image has no larger table: its mask keeps its colours and the picture's merge
  // into what is left.
  if (!allFit && colors > 2 && distinct.size() <= static_cast<size_t>(colors)) {
    LogPalette palette = BuildOptimizedPalette(seen.data(), seen.size(), colors);
    for (int i = 0; i < palette.count; ++i) palette.entries[static_cast<size_t>(i)].flags = 0;
    return palette;
  }
  const int room = allFit ? colors : colors - (needBlack ? 1 : 0) - (needWhite ? 1 : 0);
  std::vector<PaletteEntry> own;
  if (!seen.empty() && room > 0) {
    const LogPalette built = BuildOptimizedPalette(seen.data(), seen.size(), room);
    for (int i = 0; i < built.count && i < room; ++i) {
      const PaletteEntry& e = built.entries[static_cast<size_t>(i)];
      // Black and white of the picture go where the mask wants them.
      if (allFit && ((needBlack && RgbOf(e) == kBlackRgb) || (needWhite && RgbOf(e) == kWhiteRgb))) continue;
      own.push_back(PaletteEntry{e.red, e.green, e.blue, 0});
    }
  }
  LogPalette palette;  // entries not set are black
  const int first = needBlack ? 1 : 0;
  for (size_t i = 0; i < own.size(); ++i) palette.entries[first + i] = own[i];
  palette.count = first + static_cast<int>(own.size());
  if (needWhite) {
    palette.entries[static_cast<size_t>(colors - 1)] = PaletteEntry{255, 255, 255, 0};
    palette.count = colors;
  }
  palette.count = std::max(palette.count, 1);
  return palette;
}
