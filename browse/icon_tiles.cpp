/*
 * Turns icon images from icon files and from a module's icon groups into opaque tile pictures, and
 * works out the tag, status text and grid place of a tile. DecodeIconTiles reads a whole file,
 * while ListModuleTiles wraps each resource as a one-image stream for DrawIconStream. Either way
 * an image is decoded, its colour table is published to the program-wide palette, and it is
 * painted over the preview background. That palette is shared state, so it ends up with the last
 * table published. Each listing has one image budget for all its pictures.
 */
#include "browse/icon_tiles.h"

#include <algorithm>

#include "common/app_palette.h"
#include "formats/icon_library.h"
#include "formats/resource_file.h"
#include "platform/byte_order.h"

namespace {

LogPalette Standard16() {
  LogPalette p;
  p.count = 16;
  p.entries = Default16Palette();
  return p;
}

TColor32 Opaque(TColor32 c) { return c | 0xFF000000u; }

// Weighs each channel by alpha out of 255: 200 over 100 at alpha 128 gives (25600 + 12700) / 255 =
// 150.
TColor32 Blend(TColor32 pixel, TColor32 background) {
  const uint32_t a = AlphaOf(pixel);
  auto mix = [a](uint8_t f, uint8_t b) { return static_cast<uint8_t>((f * a + b * (255 - a)) / 255); };
  return MakeColor32(mix(RedOf(pixel), RedOf(background)), mix(GreenOf(pixel), GreenOf(background)),
                     mix(BlueOf(pixel), BlueOf(background)));
}

void FillTile(TIconTile& tile, int width, int height, TColor32 background) {
  tile.Picture.SetSize(std::clamp(width, 1, 256), std::clamp(height, 1, 256));
  tile.Picture.Clear(Opaque(background));
}

}  // namespace

// A 32 x 32 tile with 256 colours gives 0x202000FF. Colours are stored less one, so TileStatusText
// adds one back.
uint32_t TileTag(int width, int height, int colors) {
  return (static_cast<uint32_t>(width & 255) << 24) | (static_cast<uint32_t>(height & 255) << 16) |
         (static_cast<uint32_t>(colors - 1) & 0xFFFF);
}

std::string TileStatusText(uint32_t tag, int n, int m, bool playerShown) {
  const std::string prefix = playerShown ? std::string(10, ' ') : std::string();
  const int field = TileTagColorField(tag);
  const std::string size = "  " + std::to_string(TileTagWidth(tag)) + " x " + std::to_string(TileTagHeight(tag));
  const std::string count = " out of " + std::to_string(m);
  // Field 31 is the 32-bit code less one. It must be tested before the general case, which would
  // print it as 32 colours.
  if (field == 31) return prefix + " Icon  " + std::to_string(n) + count + size + " x 16M (32 bit XP)";
  if (field > 255) return prefix + " Icon " + std::to_string(n) + count + size + " x 16M";
  return prefix + " Icon " + std::to_string(n) + count + size + " x " + std::to_string(field + 1);
}

// Leaves room for the next tile and a margin: with a box of 200 and a step of 40 the limit is 150,
// so tiles stand at 10, 50, 90 and 130 before the row changes.
void TTileGrid::Advance(int boxWidth) {
  X += StepX;
  if (X >= boxWidth - StepX - 10) {
    X = 10;
    Y += StepY;
  }
}

void TTileGrid::WrapIfFull(int boxWidth) {
  // A tile at the left edge stays there even if the box is too narrow for it; wrapping would only
  // leave an empty row.
  if (X > 10 && X >= boxWidth - StepX - 10) {
    X = 10;
    Y += StepY;
  }
}

void PaintTileImage(TIconImage& decoded, TColor32 background, bool blend32, TBitmap32& out) {
  const TBitmap32& source = decoded.Bitmap();
  out.SetSize(source.Width(), source.Height());
  // Only a 32-bit image has real degrees of transparency. In the others alpha is a mask mark, so
  // it is compared with 255 and not mixed.
  const bool alphaImage = decoded.Colors == kColors32Bit;
  const TColor32 shown = Opaque(background);
  for (int y = 0; y < source.Height(); ++y) {
    const TColor32* s = source.ScanLine(y);
    TColor32* d = out.ScanLine(y);
    for (int x = 0; x < source.Width(); ++x) {
      const TColor32 p = s[x];
      if (!alphaImage) {
        // The mask leaves alpha 0 (transparent) or 1 (inverting); both show the background.
        d[x] = AlphaOf(p) == 255 ? p : shown;
      } else if (AlphaOf(p) == 0) {
        d[x] = shown;
      } else {
        d[x] = blend32 ? Blend(p, background) : Opaque(p);
      }
    }
  }
}

TBitmap32 OpaqueTilePicture(const TBitmap32& image) {
  TBitmap32 out;
  out.Assign(image);
  for (int y = 0; y < out.Height(); ++y) {
    TColor32* row = out.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) row[x] |= 0xFF000000u;
  }
  return out;
}

void PublishTilePalette(const TIconImage& decoded) {
  if (decoded.Colors != 2 && decoded.Colors != 16 && decoded.Colors != 256) return;
  PaletteHandle& app = AppPalette();
  // The handle may be empty, and then no table is copied. Otherwise all 256 entries are replaced,
  // so nothing of the previous image's colours remains.
  if (app) {
    // The decoder leaves the entries after the image's table zero (black), and puts a
    // monochrome image's two colours at 0 and 15 of the standard ones.
    app->entries = decoded.Palette.entries;
    app->count = 256;
  }
  RealizeAppPalette();
}

int PreviewIconCount(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  if (GetLE16(data) == 257) return 1;
  // Only the low byte counts, so a header count of 300 gives 44, whereas DecodeIconTiles reads
  // both bytes.
  return data[4];
}

TIconTileList DecodeIconTiles(const uint8_t* data, size_t size, TColor32 background) {
  TIconTileList list;
  if (size < 6) {
    list.Errors.push_back("file too short for an icon header");
    return list;
  }
  // The header's count, but no more entries than the data holds.
  size_t count = GetLE16(data) == 257 ? 1 : GetLE16(data + 4);
  // Directory entries take 16 bytes after the 6-byte header, so 70 bytes hold at most 4. The size
  // check above keeps the subtraction from wrapping.
  const size_t room = (size - 6) / 16;
  if (count > room) {
    list.Errors.push_back("icon directory cut short (" + std::to_string(room) + " of " + std::to_string(count) +
                          " entries)");
    count = room;
  }
  const LogPalette standard = Standard16();
  TImageBudget budget;
  for (size_t i = 0; i < count; ++i) {
    const TIconDirEntry entry = ParseIconDirEntry(data + 6 + 16 * i);
    TIconTile tile;
    TIconImage decoded;
    try {
      DecodeIconEntry(data, size, entry, background, standard, decoded);
      // Charged after decoding, when the true size is known. The image that exceeds the budget
      // gets no tile, and the loop ends there.
      if (!budget.TakeImage(decoded.Width, decoded.Height)) {
        list.Errors.push_back("image " + std::to_string(i + 1) + ": " + ImageBudgetExceeded());
        break;
      }
      PublishTilePalette(decoded);
      PaintTileImage(decoded, background, false, tile.Picture);
      tile.Width = decoded.Width;
      tile.Height = decoded.Height;
      tile.Colors = decoded.Colors;
    } catch (const std::exception& e) {
      // The tile keeps its place so the numbers of the later images stay those of the file.
      list.Errors.push_back("image " + std::to_string(i + 1) + ": " + e.what());
      // A directory byte of 0 means 256 pixels. The failed image's tile has only the directory
      // entry to go by, since the decoder gave no usable size.
      tile.Width = entry.Width == 0 ? 256 : entry.Width;
      tile.Height = entry.Height == 0 ? 256 : entry.Height;
      tile.Colors = entry.Word2 >= 32 ? kColors32Bit : ColorCountFromBitCount(std::max<int>(1, entry.Word2));
      FillTile(tile, tile.Width, tile.Height, background);
    }
    // Set after the try block, so decoded and failed images get their tags in the same way.
    tile.Tag = TileTag(tile.Width, tile.Height, tile.Colors);
    list.Tiles.push_back(std::move(tile));
  }
  return list;
}

int DrawIconStream(const std::vector<uint8_t>& stream, TBitmap32& bitmap, TColor32 background, bool blend32) {
  // 22 is the 6-byte header plus one 16-byte entry, the least that ParseIconDirEntry can be given
  // here.
  if (stream.size() < 22) throw EIconFormatError("icon header cut short");
  const TIconDirEntry entry = ParseIconDirEntry(stream.data() + 6);
  TIconImage decoded;
  // Decoding raises on bad data before bitmap is touched, so the caller's picture is not left half
  // painted.
  DecodeIconEntry(stream.data(), stream.size(), entry, background, Standard16(), decoded);
  PublishTilePalette(decoded);
  PaintTileImage(decoded, background, blend32, bitmap);
  return decoded.Colors;
}

// The order matters: 32 bits win over any colour byte, and bit counts above 8 are caught before
// the shift, which large values would overflow. A colour byte of 0 with 8 bits gives 1 << 8 = 256.
int GroupEntryColorCode(uint8_t colorCount, uint16_t bitCount) {
  if (bitCount == 32) return kColors32Bit;
  if (colorCount == 4) return 16;
  if (colorCount == 8) return 256;
  if (colorCount != 0) return colorCount;
  if (bitCount > 8) return kColors24Bit;
  return 1 << bitCount;
}

TModuleTileList ListModuleTiles(TResourceFile& module, const TModuleTileOptions& options) {
  TModuleTileList list;
  const ByteSource& source = module.Source();
  TImageBudget budget;
  // No group count is asked for; the loop ends at the first index without a group.
  for (int g = 0;; ++g) {
    if (options.BeforeGroup && !options.BeforeGroup()) {
      list.Stopped = true;
      break;
    }
    const ResourceLocation group = module.GroupIconAt(g);
    if (!group.Found() || group.position >= source.Size()) break;
    list.AnyGroup = true;
    uint8_t header[6] = {};
    // A damaged group ends the whole listing, not just that group; the tiles made so far are kept.
    if (group.size < 6 || !source.ReadAt(group.position, header, sizeof header)) {
      list.Errors.push_back("icon group " + std::to_string(g + 1) + " is damaged");
      break;
    }
    // The entries the count names, as far as the group's data holds them.
    const size_t n = std::min<uint64_t>(header[4], (group.size - 6) / 14);
    // Entries take 14 bytes here, not 16 as in an icon file: a group of 34 bytes holds (34 - 6) /
    // 14 = 2, whatever its header says.
    std::vector<uint8_t> dir(6 + 14 * n);
    if (!source.ReadAt(group.position, dir.data(), dir.size())) break;
    for (size_t j = 0; j < n; ++j) {
      const GroupIconEntry entry = GroupIconEntry::Parse(&dir[6 + 14 * j]);
      TModuleTile tile;
      try {
        const ResourceLocation at = module.IconAt(static_cast<uint16_t>(entry.id - 1));
        if (!at.Found()) throw EIconFormatError("icon " + std::to_string(entry.id) + " is missing");
        // An entry size of 0 means the whole resource; otherwise the smaller of the two sizes is
        // used.
        const uint64_t size = entry.bytesInRes == 0 ? at.size : std::min<uint64_t>(entry.bytesInRes, at.size);
        // Capped before the buffer is allocated, so a corrupt size cannot demand a huge block.
        std::vector<uint8_t> image(static_cast<size_t>(std::min<uint64_t>(size, kMaxImageBytes)));
        if (!source.ReadAt(at.position, image.data(), image.size()))
          throw EIconFormatError("icon " + std::to_string(entry.id) + " runs past the end of the file");
        DrawIconStream(SingleImageIconFile(entry, image), tile.Picture, options.Background, options.Blend32);
      } catch (const std::exception& e) {
        if (!options.SkipFailures) throw;
        list.Errors.push_back("icon group " + std::to_string(g + 1) + ", image " + std::to_string(j + 1) + ": " +
                              e.what());
        // No placeholder is left, unlike in DecodeIconTiles, so a tile's place in the list need
        // not match the image's number.
        continue;
      }
      if (!budget.TakeImage(tile.Picture.Width(), tile.Picture.Height())) {
        list.Errors.push_back(ImageBudgetExceeded());
        return list;
      }
      // Size and colours come from the group entry, not from the decoded picture, whose own size
      // can differ.
      tile.Width = entry.Width();
      tile.Height = entry.Height();
      tile.Colors = GroupEntryColorCode(entry.colorCount, entry.bitCount);
      tile.Tag = TileTag(tile.Width, tile.Height, tile.Colors);
      tile.Group = g;
      list.Tiles.push_back(std::move(tile));
    }
  }
  return list;
}
