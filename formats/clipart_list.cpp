/*
 * Builds clip-art bitmaps from the raw bytes of library icons and appends them to a list or
 * replaces an entry. LoadClipartFromLibrary picks item n of a library and hands it to
 * AddToClipartList, which has ClipartBitmapOf decode the icon's first image: colour rows, matched
 * to a screen palette where needed, then the mask that sets the alpha. Both list functions catch
 * standard exceptions, so a bad icon or library does not reach their caller as one.
 */
#include "formats/clipart_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "formats/icon_library.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

// The icon's bytes with reads past the end giving 0, as the stream the list was built on.
class IconBytes {
 public:
  // Keeps a reference, not a copy, so the icon's bytes must outlive this object.
  explicit IconBytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint8_t At(uint64_t at) const { return at < bytes_.size() ? bytes_[at] : 0; }

 private:
  const std::vector<uint8_t>& bytes_;
};

// Rows are padded to whole groups of 4 bytes: 33 pixels of 1 bit take 8 bytes, 10 pixels of 24
// bits take 32.
int RowBytes(int64_t bits) { return int(((bits + 31) / 32) * 4); }

}  // namespace

// Matching needs a palette with entries and a screen of at most 256 colours; otherwise the colour
// passes through, made opaque.
TColor32 TClipartColors::Nearest(TColor32 color) const {
  if (Palette == nullptr || ScreenColors > 256 || Palette->count == 0) return color | 0xFF000000u;
  return Palette->Color32(Palette->NearestIndex(color));
}

TBitmap32 ClipartBitmapOf(const tLibRec& record, const TClipartColors& colors) {
  const IconBytes icon(record.Icon);
  // One byte each; 0 stands for 256.
  const int width = icon.At(6) == 0 ? 256 : icon.At(6);
  const int height = icon.At(7) == 0 ? 256 : icon.At(7);
  // The first directory entry follows a 6-byte header and keeps its image's offset 12 bytes in,
  // low byte first.
  const uint64_t image =
      icon.At(18) | uint64_t(icon.At(19)) << 8 | uint64_t(icon.At(20)) << 16 | uint64_t(icon.At(21)) << 24;
  const int bits = icon.At(image + 14);
  // 4 bits give 16 and 8 give 256; 24 gives 1 << 24, cut to 257 below, which the switch turns back
  // into 24. The test against 31 keeps the shift within an int.
  int colorCount = bits == 32 ? 32 : (bits < 31 ? 1 << bits : 0);
  if (colorCount > 256) colorCount = 257;
  LogPalette palette;
  palette.count = 256;
  int paletteEntries = 0;
  if (colorCount <= 256 && colorCount != 32 && colorCount > 0) {
    paletteEntries = colorCount;
    for (int i = 0; i < colorCount; ++i) {
      const uint64_t e = image + 40 + 4 * uint64_t(i);
      // The table stores blue, green, red, so the bytes are taken in reverse.
      palette.entries[size_t(i)] = PaletteEntry{icon.At(e + 2), icon.At(e + 1), icon.At(e), 0};
    }
  }
  TBitmap32 bitmap;
  bitmap.SetSize(width, height);
  bitmap.Clear(0);
  // Pixels start after the 40-byte header and the colour table: with 16 colours, 40 + 64 = 104
  // bytes into the image.
  const uint64_t rows = image + 40 + 4 * uint64_t(paletteEntries);
  int bitCount = 0;
  switch (colorCount) {
    case 2:
      bitCount = 1;
      break;
    case 16:
      bitCount = 4;
      break;
    case 256:
      bitCount = 8;
      break;
    case 257:
      bitCount = 24;
      break;
    case 32:
      bitCount = 32;
      break;
    default:
      break;  // no colours: the bitmap stays blank
  }
  const uint64_t colorRow = uint64_t(RowBytes(int64_t(width) * bitCount));
  for (int row = 0; bitCount != 0 && row < height; ++row) {
    const uint64_t at = rows + colorRow * uint64_t(row);
    // Rows are stored from the bottom up, so stored row 0 lands on the last line.
    TColor32* dst = bitmap.ScanLine(height - 1 - row);
    for (int x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1:
          dst[x] = (icon.At(at + uint64_t(x >> 3)) & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
          break;
        case 4: {
          const uint8_t b = icon.At(at + uint64_t(x >> 1));
          // Two pixels share a byte, the left one (even x) in the high half.
          dst[x] = colors.Nearest(palette.Color32((x & 1) ? (b & 15) : (b >> 4)));
          break;
        }
        case 8:
          dst[x] = colors.Nearest(palette.Color32(icon.At(at + uint64_t(x))));
          break;
        case 24: {
          const uint64_t p = at + 3 * uint64_t(x);
          dst[x] = colors.Nearest(MakeColor32(icon.At(p + 2), icon.At(p + 1), icon.At(p)));
          break;
        }
        default: {
          const uint64_t p = at + 4 * uint64_t(x);
          const TColor32 c = MakeColor32(icon.At(p + 2), icon.At(p + 1), icon.At(p));
          // The pixel's alpha is not used: the mask decides what shows.
          dst[x] = icon.At(p + 3) != 0 ? c : colors.Nearest(c);
          break;
        }
      }
    }
  }
  // The mask follows the colour rows; bit 1 is transparent.
  const uint64_t mask = rows + colorRow * uint64_t(height);
  const uint64_t maskRow = uint64_t(RowBytes(width));
  for (int row = 0; row < height; ++row) {
    const uint64_t at = mask + maskRow * uint64_t(row);
    TColor32* dst = bitmap.ScanLine(height - 1 - row);
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the top bit: x = 10 tests 0x20 in byte 1 of the row.
      const bool transparent = icon.At(at + uint64_t(x >> 3)) & (0x80 >> (x & 7));
      dst[x] = (dst[x] & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
    }
  }
  return bitmap;
}

void AddToClipartList(TClipartList& list, int stampIndex, const tLibRec& record, int32_t n, bool append,
                      const TClipartColors& colors) {
  try {
    // Decoded before the list is touched, so an exception here leaves every entry intact. When
    // replacing, an index outside the list changes nothing.
    TBitmap32 bitmap = ClipartBitmapOf(record, colors);
    if (append) {
      list.push_back(TClipartItem{std::move(bitmap), n});
    } else if (stampIndex >= 0 && stampIndex < int(list.size())) {
      list[size_t(stampIndex)].Bitmap = std::move(bitmap);
      list[size_t(stampIndex)].Tag = n;
    }
  } catch (const std::exception&) {
    // Clip art is a convenience: an icon that cannot be made leaves the list as it was.
  }
}

std::string ClipartLibraryFile(const std::string& setting, const std::string& programDir) {
  std::error_code ec;
  // With an error code is_regular_file returns false instead of throwing, so an unusable setting
  // falls back to the search in the program's folder.
  if (!setting.empty() && fs::is_regular_file(setting, ec)) return setting;
  return FindFileIgnoringCase(programDir, "Tessarine.Icl");
}

bool LoadClipartFromLibrary(TClipartList& list, int stampIndex, const std::string& libraryFile, int32_t n, bool append,
                            const TClipartColors& colors) {
  // A negative n has to be turned away here, before it is cast to size_t as an index.
  if (libraryFile.empty() || n < 0) return false;
  try {
    LibraryList library;
    ReadLibraryList(libraryFile, library);
    if (n >= int(library.Items.size())) return false;
    const size_t before = list.size();
    AddToClipartList(list, stampIndex, library.Items[size_t(n)], n, append, colors);
    // AddToClipartList swallows its exceptions, so a failed append shows only in a list that has
    // not grown.
    return append ? list.size() > before : stampIndex >= 0 && stampIndex < int(list.size());
  } catch (const std::exception&) {
    return false;
  }
}
