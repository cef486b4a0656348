#include "formats/os2_icon_format.h"

#include <cstring>

#include "formats/decoded_image.h"
#include "platform/binary_file.h"

namespace {

constexpr int64_t kMaxSide = 4096;
constexpr int kMaxIcons = 1024;

// One bitmap header with its info header and palette, as the file holds it.
struct TOs2Bitmap {
  char Type[2] = {0, 0};
  uint32_t BitsOffset = 0;
  int64_t Width = 0;
  int64_t Height = 0;
  int BitCount = 0;
  LogPalette Palette;
  size_t End = 0;  // just past the palette: where the next header starts
};

class TOs2Reader {
 public:
  TOs2Reader(const uint8_t* data, size_t size, const std::string& file) : data_(data), size_(size), file_(file) {}

  [[noreturn]] void Refuse(const std::string& why) const { RefuseFile(file_, why); }
  uint32_t U16(size_t at) const {
    Need(at, 2);
    return uint32_t{data_[at]} | uint32_t{data_[at + 1]} << 8;
  }
  uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
  void Need(size_t at, size_t count) const {
    if (at > size_ || count > size_ - at)
      RefuseFile(file_, "a header at byte " + std::to_string(at) + " runs past the end of the file.");
  }
  bool IsBitmapType(size_t at) const {
    static const char* const kTypes[] = {"CI", "IC", "CP", "PT"};
    if (at + 2 > size_) return false;
    for (const char* t : kTypes)
      if (std::memcmp(data_ + at, t, 2) == 0) return true;
    return false;
  }

  TOs2Bitmap ReadBitmap(size_t at, const LogPalette& base) const {
    TOs2Bitmap b;
    if (!IsBitmapType(at))
      RefuseFile(file_, "no icon header at byte " + std::to_string(at) + "; the file is no OS/2 icon.");
    std::memcpy(b.Type, data_ + at, 2);
    b.BitsOffset = U32(at + 10);
    const size_t info = at + 14;
    const uint32_t infoSize = U32(info);
    size_t entrySize;
    if (infoSize == 12) {
      b.Width = U16(info + 4);
      b.Height = U16(info + 6);
      b.BitCount = static_cast<int>(U16(info + 10));
      entrySize = 3;
    } else if (infoSize >= 16 && infoSize <= 64) {
      b.Width = U32(info + 4);
      b.Height = U32(info + 8);
      b.BitCount = static_cast<int>(U16(info + 14));
      if (infoSize >= 20 && U32(info + 16) != 0) RefuseFile(file_, "compressed OS/2 icons are not supported.");
      entrySize = 4;
    } else {
      RefuseFile(file_, "an icon header of " + std::to_string(infoSize) + " bytes is neither OS/2 1.x nor 2.x.");
    }
    if (b.BitCount != 1 && b.BitCount != 4 && b.BitCount != 8 && b.BitCount != 24)
      RefuseFile(file_, "OS/2 icons of " + std::to_string(b.BitCount) + " bits per pixel are not supported.");
    if (b.Width < 1 || b.Height < 1 || b.Width > kMaxSide || b.Height > 2 * kMaxSide)
      RefuseFile(file_, "an icon of " + std::to_string(b.Width) + " x " + std::to_string(b.Height) +
                            " pixels is not a size this program opens.");
    // Never more entries than the bit count can address (and never more than 256).
    const size_t entries = b.BitCount <= 8 ? size_t{1} << b.BitCount : 0;
    const size_t palette = info + infoSize;
    Need(palette, entries * entrySize);
    b.Palette = base;
    b.Palette.count = 256;
    for (size_t i = 0; i < entries; ++i) {
      const uint8_t* e = data_ + palette + i * entrySize;
      b.Palette.entries[i] = {e[2], e[1], e[0], 0};
    }
    b.End = palette + entries * entrySize;
    return b;
  }

  // The row of `bits` bits a pixel at row y (counted from the top of an h-row bitmap whose
  // rows are stored bottom-up from `offset`).
  const uint8_t* Row(uint32_t offset, int64_t rowBytes, int64_t rows, int64_t y) const {
    const int64_t at = int64_t{offset} + (rows - 1 - y) * rowBytes;
    return data_ + at;
  }
  void NeedBits(uint32_t offset, int64_t rowBytes, int64_t rows) const {
    if (int64_t{offset} + rowBytes * rows > static_cast<int64_t>(size_))
      RefuseFile(file_, "the bits of an icon at byte " + std::to_string(offset) + " run past the end of the file.");
  }

 private:
  const uint8_t* data_;
  size_t size_;
  const std::string& file_;
};

int64_t RowBytes(int64_t width, int bits) { return (width * bits + 31) / 32 * 4; }

TOs2Icon DecodeIcon(const TOs2Reader& r, const TOs2Bitmap& mask, const TOs2Bitmap& colour, TColor32 paper) {
  TOs2Icon icon;
  const int64_t w = colour.Width;
  // A monochrome icon is its own colour bitmap: its mask header holds both halves.
  const bool mono = &mask == &colour;
  const int64_t h = mono ? colour.Height / 2 : colour.Height;
  if (h < 1) r.Refuse("a monochrome icon of one row has no mask.");
  const int64_t colourRow = RowBytes(w, colour.BitCount);
  const int64_t maskRow = RowBytes(w, 1);
  r.NeedBits(colour.BitsOffset, colourRow, h);
  r.NeedBits(mask.BitsOffset, maskRow, 2 * h);
  icon.Colors = colour.BitCount == 24 ? 257 : 1 << colour.BitCount;
  icon.Palette = colour.Palette;
  icon.ColorBitsOffset = colour.BitsOffset;
  icon.MaskBitsOffset = mask.BitsOffset;
  icon.Image.SetSize(static_cast<int>(w), static_cast<int>(h));
  // The mask's first half (the colour bitmap's place in a monochrome icon) comes first in the
  // file, its second half is the AND mask; rows run bottom-up in both.
  const uint32_t andOffset = static_cast<uint32_t>(mask.BitsOffset + maskRow * h);
  const uint32_t colourOffset = mono ? mask.BitsOffset : colour.BitsOffset;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* bits = r.Row(colourOffset, colourRow, h, y);
    const uint8_t* andBits = r.Row(andOffset, maskRow, h, y);
    TColor32* out = icon.Image.ScanLine(static_cast<int>(y));
    for (int64_t x = 0; x < w; ++x) {
      TColor32 c;
      switch (colour.BitCount) {
        case 1:
          c = (bits[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
          break;
        case 4:
          c = colour.Palette.Color32((bits[x / 2] >> (x % 2 ? 0 : 4)) & 15);
          break;
        case 8:
          c = colour.Palette.Color32(bits[x]);
          break;
        default:
          c = MakeColor32(bits[x * 3 + 2], bits[x * 3 + 1], bits[x * 3]);
          break;
      }
      out[x] = (andBits[x / 8] >> (7 - x % 8)) & 1 ? (paper & 0x00FFFFFFu) : (c | 0xFF000000u);
    }
  }
  return icon;
}

}  // namespace

bool IsOs2BitmapArray(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'A'; }

bool IsOs2BitmapArrayFile(const std::string& file) {
  try {
    const std::vector<uint8_t> head = ReadFileHead(file, 2);
    return IsOs2BitmapArray(head.data(), head.size());
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<TOs2Icon> DecodeOs2Icons(const uint8_t* data, size_t size, TColor32 paper, const LogPalette& base,
                                     const std::string& file) {
  TOs2Reader r(data, size, file);
  std::vector<TOs2Icon> icons;
  // Each array header names the next (0 ends the chain); a single icon may come without one.
  size_t at = 0;
  const bool array = IsOs2BitmapArray(data, size);
  if (!array && !r.IsBitmapType(0)) RefuseFile(file, "the file is no OS/2 icon.");
  while (true) {
    if (icons.size() >= kMaxIcons) RefuseFile(file, "the bitmap array holds more icons than this program opens.");
    uint32_t next = 0;
    size_t header = at;
    if (array) {
      if (r.U16(at) != 0x4142) RefuseFile(file, "no array header at byte " + std::to_string(at) + ".");
      next = r.U32(at + 6);
      header = at + 14;
    }
    const TOs2Bitmap mask = r.ReadBitmap(header, base);
    const bool colourIcon = mask.Type[0] == 'C';  // "CI" and "CP" have a colour bitmap after the mask
    if (colourIcon) {
      const TOs2Bitmap colour = r.ReadBitmap(mask.End, base);
      icons.push_back(DecodeIcon(r, mask, colour, paper));
    } else {
      icons.push_back(DecodeIcon(r, mask, mask, paper));
    }
    if (icons.back().Image.Empty()) RefuseFile(file, "not enough memory for the icons.");
    if (!array || next == 0) break;
    // The chain only moves forward, so a damaged offset cannot loop.
    if (next <= at) RefuseFile(file, "the array header at byte " + std::to_string(at) + " points backwards.");
    at = next;
  }
  return icons;
}
