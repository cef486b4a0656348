/*
 * Turns the raw bytes of metafile records into bitmaps, points and damage notes. Bitmaps go
 * through ParseDib and DibArgb; one with a table of palette indices is first rebuilt in memory
 * with real colours and then decoded like the others. Bad record data comes back as an empty
 * optional or false, so the caller can go on, while FailMetafile throws.
 */
#include "formats/metafile_records.h"

#include <exception>

#include "formats/metafile_player.h"
#include "platform/imageio/dib.h"

namespace {

// A source bitmap may hold as many pixels as the largest picture.
constexpr int64_t kMaxBitmapPixels = int64_t{kMaxMetafileSide} * kMaxMetafileSide;

}  // namespace

bool DibBottomUp(const uint8_t* data, size_t size, size_t headerAt) {
  // A header too short to hold its height field at offset 8 counts as bottom-up.
  if (headerAt > size || size - headerAt < 16) return true;
  if (GetLE32(data + headerAt) == 12) return true;  // core headers are always bottom-up
  return GetLE32s(data + headerAt + 8) > 0;
}

namespace {

// The bitmap at headerAt again, its colour table of palette indices turned into the colours
// they index: header, table and pixels, the pixels' offset in bitsAt. Nothing when the table
// or the pixels lie outside the data.
std::optional<std::vector<uint8_t>> WithPaletteColors(const uint8_t* data, size_t size, size_t headerAt,
                                                      uint32_t* bitsAt, const std::vector<TColor32>& palette) {
  // Read without a check here: DecodeRecordBitmap has made sure that 12 bytes follow headerAt.
  const uint32_t headerBytes = GetLE32(data + headerAt);
  const bool core = headerBytes == 12;
  if (headerBytes < 12 || (!core && headerBytes < 16) || headerBytes > size - headerAt) return std::nullopt;
  const unsigned bits = GetLE16(data + headerAt + (core ? 10 : 14));
  if (bits == 0 || bits > 8) return std::nullopt;
  uint32_t count = 1u << bits;
  if (!core && headerBytes >= 36) {
    // The used-colours field only ever shortens the table: a 4-bit bitmap has 16 entries, or 10 if
    // the field says 10.
    const uint32_t used = GetLE32(data + headerAt + 32);
    if (used != 0 && used < count) count = used;
  }
  const size_t tableAt = headerAt + headerBytes;
  if (size - tableAt < size_t{count} * 2) return std::nullopt;
  // Entries take two bytes here, so pixels without a given offset start right behind count * 2
  // bytes.
  const size_t pixelsAt = *bitsAt != 0 ? *bitsAt : tableAt + size_t{count} * 2;
  if (pixelsAt > size || palette.empty()) return std::nullopt;
  std::vector<uint8_t> out(data + headerAt, data + tableAt);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t index = GetLE16(data + tableAt + 2 * size_t{i});
    // An index past the palette takes its first colour; the palette is known not to be empty by
    // now.
    const TColor32 c = palette[index < palette.size() ? index : 0];
    // Tables store blue first: 0xFF8000 is written as 00 80 FF, plus a zero byte unless the header
    // is a core one.
    out.insert(out.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    if (!core) out.push_back(0);
  }
  *bitsAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), data + pixelsAt, data + size);
  return out;
}

}  // namespace

std::optional<TBitmap32> DecodeRecordBitmap(const uint8_t* data, size_t size, size_t headerAt, uint32_t bitsAt,
                                            const std::vector<TColor32>* palette) {
  if (headerAt > size || size - headerAt < 12) return std::nullopt;
  if (palette != nullptr) {
    auto colored = WithPaletteColors(data, size, headerAt, &bitsAt, *palette);
    // The rebuilt copy starts at its header, hence offset 0, and is passed without a palette, so
    // this recurses once. If rebuilding failed, bitsAt is unchanged and the table is read as plain
    // colours below.
    if (colored) return DecodeRecordBitmap(colored->data(), colored->size(), 0, bitsAt);
  }
  try {
    Dib dib = ParseDib(data, size, headerAt, bitsAt, "metafile bitmap");
    const int w = dib.header.width, h = dib.header.height;
    // Multiplied in 64 bits and checked before the pixels are expanded.
    if (int64_t{w} * h > kMaxBitmapPixels) return std::nullopt;
    std::vector<TColor32> pixels = DibArgb(std::move(dib));
    TBitmap32 bitmap(w, h);
    for (int y = 0; y < h; ++y) {
      TColor32* row = bitmap.ScanLine(y);
      for (int x = 0; x < w; ++x) row[x] = pixels[static_cast<size_t>(y) * w + x];
    }
    return bitmap;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int RowFromTop(const TBitmap32& bitmap, int y, int h, bool bottomUp) {
  if (!bottomUp) return y;
  // With 100 rows, y = 10 and h = 20 give row 70. The 64-bit sum is clamped to half the int range,
  // so extreme record values cannot overflow the result.
  return static_cast<int>(std::clamp<int64_t>(int64_t{bitmap.Height()} - y - h, INT32_MIN / 2, INT32_MAX / 2));
}

uint32_t AverageColor(const TBitmap32& bitmap) {
  uint64_t r = 0, g = 0, b = 0;
  const uint64_t n = static_cast<uint64_t>(bitmap.Width()) * bitmap.Height();
  // An empty bitmap gives black and avoids dividing by zero.
  if (n == 0) return 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor32 c = bitmap.Pixel(x, y);
      r += (c >> 16) & 0xFF;
      g += (c >> 8) & 0xFF;
      b += c & 0xFF;
    }
  // As a device colour: red in the low byte.
  return static_cast<uint32_t>((r / n) | (g / n) << 8 | (b / n) << 16);
}

bool ReadRecordPoints(const TRecordView& view, size_t at, uint64_t count, bool wide, std::vector<TDPoint>& out) {
  const size_t step = wide ? 8 : 4;
  // Dividing the bytes left, rather than multiplying count, cannot overflow and also bounds the
  // reserve below. On failure out keeps its old contents.
  if (at > view.Size() || count > (view.Size() - at) / step) return false;
  out.clear();
  out.reserve(static_cast<size_t>(count));
  const uint8_t* p = view.Data() + at;
  for (uint64_t i = 0; i < count; ++i, p += step) {
    if (wide)
      out.push_back({static_cast<double>(GetLE32s(p)), static_cast<double>(GetLE32s(p + 4))});
    else
      out.push_back({static_cast<double>(GetLE16s(p)), static_cast<double>(GetLE16s(p + 2))});
  }
  return true;
}

// For example, 100 bytes of a declared 200 with a record cut at 80 give "the file is cut short
// (100 of 200 bytes): the record at offset 80 is incomplete".
std::string CutShortDamage(size_t size, uint64_t declared, std::optional<size_t> incompleteAt) {
  std::string damage = "the file is cut short";
  if (declared > size) damage += " (" + std::to_string(size) + " of " + std::to_string(declared) + " bytes)";
  if (incompleteAt)
    damage += ": the record at offset " + std::to_string(*incompleteAt) + " is incomplete";
  else
    damage += ": its end record is missing";
  return damage;
}

void FailMetafile(const char* kind, const std::string& why) {
  throw EInvalidImage(std::string("Invalid ") + kind + " file: " + why);
}
