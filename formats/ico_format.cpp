#include "formats/ico_format.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "formats/byte_source.h"
#include "formats/png_icon.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/imageio/dib.h"
#include "platform/imageio/dib_bit_field.h"
#include "platform/pixel_memory.h"
#include "platform/random.h"

namespace {

uint16_t U16(const uint8_t* p) { return GetLE16(p); }
uint32_t U32(const uint8_t* p) { return GetLE32(p); }
int32_t I32(const uint8_t* p) { return GetLE32s(p); }

// The system palette of records without a colour table of their own, asked of the services
// once rather than for every image. Publishing the system palette leaves it as it was, but
// publishing an image's own table may change it (a palette display takes the realized colours
// into its system palette), so it is asked for again after that.
class TSystemPaletteCache {
 public:
  explicit TSystemPaletteCache(const TFormatServices& services) : services_(services) {}
  const LogPalette& Get() {
    if (!valid_) {
      palette_ = services_.SystemPalette();
      valid_ = true;
    }
    return palette_;
  }
  // table: the colour table just published, nullptr for an image without one.
  void Published(const LogPalette* table) {
    if (table != nullptr) valid_ = false;
  }

 private:
  const TFormatServices& services_;
  LogPalette palette_;
  bool valid_ = false;
};

// Palette recreated from the system palette with the image's colour table over it, entries
// after the table zero (monochrome images take the 16 standard colours, with their two colours
// at 0 and 15, where the writer takes them from). The table covers all 256 entries, so the
// system palette is needed only for an image without one (table nullptr).
LogPalette ImagePalette(TSystemPaletteCache& system, const LogPalette* table) {
  LogPalette p = table != nullptr ? *table : system.Get();
  p.count = 256;
  return p;
}

// Leaves the image's colour table in the program-wide palette, as every icon reader does.
void PublishPalette(TImageDocument& doc, const LogPalette* table) {
  TFormatServices& services = doc.Services();
  services.CreateSystemPalette(256);
  if (table != nullptr) services.AppPalette().entries = table->entries;
  services.RealizeAppPalette();
  doc.DocPalette = services.AppPalette();
}

// The first record made from an image several directory entries name, with what its decoding
// found out. The pixels and the colour table stay in the record only: a file of thousands of
// images would otherwise hold each table twice while it is read.
struct TDecodedEntry {
  const tMultiRec* Record = nullptr;
  int32_t Colors = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool HasPalette = false;
  bool FromPng = false;
  size_t StoredSize = 0;  // as TIconImage's
  // The table the record's palette was made from; its entries are the table's.
  const LogPalette* Table() const { return HasPalette ? &Record->Palette : nullptr; }
};

// Whether a 32-bit image's colour row and mask row are what the writer makes of the pixels
// they decode to: a transparent pixel all zero and the only kind with its mask bit set, the
// padding bits clear.
bool RowAsWritten32(const uint8_t* colour, const uint8_t* mask, int32_t width, uint64_t maskBytes) {
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* p = colour + 4 * x;
    const bool transparent = p[3] == 0;
    if (transparent && (p[0] | p[1] | p[2]) != 0) return false;
    if (((mask[x >> 3] & (0x80 >> (x & 7))) != 0) != transparent) return false;
  }
  for (uint64_t bit = static_cast<uint64_t>(width); bit < maskBytes * 8; ++bit)
    if (mask[bit >> 3] & (0x80 >> (bit & 7))) return false;
  return true;
}

// The bytes an icon file's directory and images are decoded from.
class TIconSource {
 public:
  explicit TIconSource(uint64_t size) : size_(size) {}
  virtual ~TIconSource() = default;
  uint64_t Size() const { return size_; }
  // The bytes [offset, offset + count) of the file (inside it), valid until the next call.
  virtual const uint8_t* Bytes(uint64_t offset, size_t count) = 0;
  // How many bytes from an entry's offset on its decoding looks at, head being the first of
  // them (at most 40); never more than remaining, the bytes to the end of the file.
  virtual uint64_t Extent(const TIconDirEntry& entry, const uint8_t* head, size_t headSize, uint64_t remaining) = 0;
  // Whether images keep the bytes they were stored as.
  virtual bool KeepsBytes() const = 0;
  // The bytes at offset, given last by Bytes, kept for writing the image again.
  virtual TStoredEncoding Keep(uint64_t offset, const uint8_t* bytes, size_t size, bool png, const TBitmap32& image,
                               int32_t colors, const LogPalette& palette) = 0;

 private:
  uint64_t size_;
};

// A file, or a stream, held whole in memory.
class TMemoryIconSource : public TIconSource {
 public:
  TMemoryIconSource(const uint8_t* data, size_t size, const TSharedBytes& owner)
      : TIconSource(size), data_(data), owner_(owner) {}
  const uint8_t* Bytes(uint64_t offset, size_t) override { return data_ + offset; }
  uint64_t Extent(const TIconDirEntry&, const uint8_t*, size_t, uint64_t remaining) override { return remaining; }
  bool KeepsBytes() const override { return owner_ != nullptr; }
  TStoredEncoding Keep(uint64_t, const uint8_t* bytes, size_t size, bool png, const TBitmap32& image, int32_t colors,
                       const LogPalette& palette) override {
    return KeepStoredEncoding(owner_, bytes, size, png, image, colors, palette);
  }

 private:
  const uint8_t* data_;
  TSharedBytes owner_;
};

// A file read entry by entry: only the image being decoded is in memory, and the images keep
// their bytes in the file rather than in memory. Each entry reads exactly the bytes its
// decoding looks at, so the images come out as they do from the whole file in memory. Entries
// that overlap could make the reads many times the file; past twice the file's size, the rest
// is served from the file read whole.
class TFileIconSource : public TIconSource {
 public:
  explicit TFileIconSource(std::shared_ptr<const FileByteSource> file)
      : TIconSource(file->Size()), file_(std::move(file)) {}

  const uint8_t* Bytes(uint64_t offset, size_t count) override {
    if (whole_ != nullptr) return whole_.get() + offset;
    // The same offset again (an entry's head, then the entry): only the rest is read.
    size_t have = offset == at_ ? std::min(held_, count) : 0;
    if (count > capacity_) {
      auto bigger = std::make_unique_for_overwrite<uint8_t[]>(count);
      if (have > 0) std::memcpy(bigger.get(), buffer_.get(), have);
      buffer_ = std::move(bigger);
      capacity_ = count;
    }
    if (count > have) {
      read_ += count - have;
      if (read_ > 2 * Size()) {
        whole_ = std::make_unique_for_overwrite<uint8_t[]>(Size());
        Read(0, whole_.get(), Size());
        buffer_.reset();
        capacity_ = held_ = 0;
        return whole_.get() + offset;
      }
      Read(offset + have, buffer_.get() + have, count - have);
    }
    at_ = offset;
    held_ = count;
    return buffer_.get();
  }

  uint64_t Extent(const TIconDirEntry& entry, const uint8_t* head, size_t headSize, uint64_t remaining) override {
    if (IsPngData(head, headSize)) return entry.Size > 0 && entry.Size < remaining ? entry.Size : remaining;
    return std::min(remaining, BitmapExtent(head, headSize));
  }

  bool KeepsBytes() const override { return true; }
  TStoredEncoding Keep(uint64_t offset, const uint8_t* bytes, size_t size, bool png, const TBitmap32& image,
                       int32_t colors, const LogPalette& palette) override {
    return KeepStoredEncodingInFile(file_, offset, bytes, size, png, image, colors, palette);
  }

 private:
  // The bytes DecodeIconImage reads of a bitmap image: header, colour table, colour rows and
  // mask rows. A header it refuses needs no more than itself.
  static uint64_t BitmapExtent(const uint8_t* head, size_t headSize) {
    if (headSize < 40) return headSize;
    const uint64_t headerSize = U32(head);
    const int32_t width = I32(head + 4);
    const int32_t height = I32(head + 8) / 2;
    const int bitCount = U16(head + 14);
    const uint32_t colorsUsed = U32(head + 32);
    const bool known = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                       bitCount == 32;
    if (!known || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
      return std::max<uint64_t>(headerSize, 40);
    uint64_t table = 0;
    if (bitCount <= 8) {
      table = 1u << bitCount;
      if (colorsUsed > 0 && colorsUsed < table) table = colorsUsed;
    }
    const uint64_t rows = static_cast<uint64_t>(RowBytesOf(int64_t{width} * bitCount) + RowBytesOf(width));
    return headerSize + 4 * table + rows * static_cast<uint64_t>(height);
  }

  // The file shrinking while it is read is a failure to read it, as with any reader.
  void Read(uint64_t offset, uint8_t* out, size_t count) const {
    if (!file_->ReadAt(offset, out, count))
      throw EInOutError(ioReadPastEnd, file_->Path() + ": read beyond the end of the file", file_->Path());
  }

  std::shared_ptr<const FileByteSource> file_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t capacity_ = 0;
  uint64_t at_ = 0;  // the offset the buffer holds bytes of
  size_t held_ = 0;
  uint64_t read_ = 0;
  std::unique_ptr<uint8_t[]> whole_;
};

// The directory, read from the source and checked against its size.
TIconDirectory ReadDirectoryFrom(TIconSource& source) {
  size_t n = static_cast<size_t>(std::min<uint64_t>(source.Size(), 6));
  // The header, then the directory its count gives, or the file when that is shorter: past
  // the directory the file's size does not change what the checks find.
  if (n == 6) n = static_cast<size_t>(std::min<uint64_t>(source.Size(), 6 + 16 * uint64_t{U16(source.Bytes(0, 6) + 4)}));
  return ReadIconDirectory(source.Bytes(0, n), n);
}

// Decodes an entry as DecodeIconEntry decodes it from the whole file; gives where its bytes
// were put (valid until the source is asked again).
const uint8_t* DecodeEntryFrom(TIconSource& source, const TIconDirEntry& entry, TColor32 paper,
                               const LogPalette& default16, TIconImage& out) {
  if (entry.Offset >= source.Size()) throw EIconFormatError("image data lies beyond the end of the file");
  const uint64_t remaining = source.Size() - entry.Offset;
  const size_t headSize = static_cast<size_t>(std::min<uint64_t>(remaining, 40));
  const uint8_t* head = source.Bytes(entry.Offset, headSize);
  const size_t extent = static_cast<size_t>(source.Extent(entry, head, headSize, remaining));
  const uint8_t* p = source.Bytes(entry.Offset, extent);
  size_t available = extent;
  if (IsPngData(p, available) && entry.Size > 0 && entry.Size < available) available = entry.Size;
  DecodeIconImage(p, available, paper, default16, out, entry.Size);
  return p;
}

TIconReadResult LoadIconSource(TImageDocument& doc, TIconSource& source, tMultiRec* target, const std::string& caption,
                               bool alwaysHotSpot);

// A decoded image made the target's, as the program-wide palette takes its table; keep gives
// the bytes the target keeps, asked once the target holds the image.
template <class Keep>
void TakeDecodedImage(TImageDocument& doc, TIconImage& image, tMultiRec* target, Keep keep) {
  TSystemPaletteCache system(doc.Services());
  const LogPalette* table = image.HasPalette ? &image.Palette : nullptr;
  target->Palette = ImagePalette(system, table);
  target->Width = image.Width;
  target->Height = image.Height;
  target->Colors = image.Colors;
  target->StoredAsPng = image.FromPng;
  target->Image.AssignMoving(image.Image);
  target->Stored = keep(*target);
  PublishPalette(doc, table);
}


}  // namespace

std::string ImageBudgetExceeded() {
  return "the images of the file need more than " + std::to_string(kMaxImageBytes / (1024 * 1024)) +
         " MiB of memory, the most one file may take";
}

bool TImageBudget::Take(int64_t bytes) {
  if (bytes < 0 || bytes > kMaxImageBytes - held_) return false;
  held_ += bytes;
  return true;
}

std::string TIconReadResult::Describe(const std::string& fileName) const {
  std::string text = fileName.empty() ? Error : fileName + ": " + Error;
  text += " (" + std::to_string(ImagesRead) + " of " + std::to_string(ImagesInFile) + " images read)";
  return text;
}

void DecodeIconImage(const uint8_t* data, size_t size, TColor32 paper, const LogPalette& default16, TIconImage& out,
                     size_t declaredSize) {
  const TColor32 clear = paper & 0x00FFFFFF;
  TBitmap32& bitmap = out.Bitmap();
  out.FromPng = false;
  out.HasPalette = false;
  out.Palette = LogPalette{};
  out.Palette.count = 256;
  out.StoredSize = 0;
  if (IsPngData(data, size)) {
    DecodePngIcon(data, size, paper, bitmap);
    out.FromPng = true;
    if (declaredSize > 0 && declaredSize <= size) out.StoredSize = declaredSize;
    out.Colors = kColors32Bit;
    out.Width = bitmap.Width();
    out.Height = bitmap.Height();
    return;
  }
  if (size < 40) throw EIconFormatError("image header cut short");
  const uint32_t headerSize = U32(data);
  if (headerSize < 40 || headerSize > size)
    throw EIconFormatError("unsupported image header (size " + std::to_string(headerSize) + ")");
  const int32_t width = I32(data + 4);
  const int32_t height = I32(data + 8) / 2;
  const int bitCount = U16(data + 14);
  const uint32_t compression = U32(data + 16);
  const uint32_t colorsUsed = U32(data + 32);
  // A header claiming more pixels than one image may hold is damage, not a lack of memory.
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      int64_t{width} * height * 4 > kMaxImageBytes)
    throw EIconFormatError("bad image size " + std::to_string(width) + " x " + std::to_string(height));
  if (compression != 0) throw EIconFormatError("compressed bitmap images are not supported");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    throw EIconFormatError("unsupported bit count " + std::to_string(bitCount));
  const int32_t colors = ColorCountFromBitCount(bitCount);

  uint64_t offset = headerSize;
  bool fullTable = true;
  if (bitCount <= 8) {
    uint32_t entries = 1u << bitCount;
    if (colorsUsed > 0 && colorsUsed < entries) entries = colorsUsed;
    fullTable = entries == 1u << bitCount;
    if (offset + 4ull * entries > size) throw EIconFormatError("palette cut short");
    if (colors == 2) {
      // The 16 standard colours with the image's two in the places of black and white: 0 and
      // 15 are the two colours a monochrome image is written with. A table cut to one entry
      // leaves white for the set bits.
      for (int i = 0; i < 16; ++i) out.Palette.entries[i] = default16.entries[i];
      out.Palette.entries[0] = PaletteEntry{data[offset + 2], data[offset + 1], data[offset], 0};
      out.Palette.entries[15] = entries > 1 ? PaletteEntry{data[offset + 6], data[offset + 5], data[offset + 4], 0}
                                            : PaletteEntry{255, 255, 255, 0};
    } else {
      for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = data + offset + 4 * i;
        out.Palette.entries[i] = PaletteEntry{e[2], e[1], e[0], 0};
      }
    }
    out.HasPalette = true;
    offset += 4ull * entries;
  }

  const uint64_t xorRow = static_cast<uint64_t>(RowBytesOf(int64_t{width} * bitCount));
  const uint64_t andRow = static_cast<uint64_t>(RowBytesOf(width));
  const uint64_t xorBytes = xorRow * static_cast<uint64_t>(height);
  const uint64_t andBytes = andRow * static_cast<uint64_t>(height);
  if (offset + xorBytes > size) throw EIconFormatError("pixel data cut short");
  // A 32-bit image carries its transparency in the pixels; its mask is not needed. Some
  // writers declare an image whose mask is short (unpadded rows) or missing: the bytes left
  // out count as 0 (opaque). A mask never reaches past the size the directory gives the image,
  // and data that ends before that size is a damaged file.
  const bool useMask = colors != kColors32Bit;
  uint64_t maskEnd = size;
  if (declaredSize >= offset + xorBytes && declaredSize < maskEnd) maskEnd = declaredSize;
  const uint64_t maskAvailable = std::min<uint64_t>(andBytes, maskEnd - (offset + xorBytes));
  const bool declaredShort = declaredSize > 0 && declaredSize <= size;
  if (useMask && maskAvailable < andBytes && !declaredShort) throw EIconFormatError("transparency mask cut short");

  out.Colors = colors;
  out.Width = width;
  out.Height = height;
  const LogPalette& pal = out.Palette;
  std::vector<uint8_t> indices(bitCount <= 8 ? static_cast<size_t>(width) : 0);
  const DibBitField red = DibBitField::From(0x7C00), green = DibBitField::From(0x03E0),
                    blue = DibBitField::From(0x001F);
  const uint8_t* colourRows = data + offset;
  const uint8_t* maskRows = colourRows + xorBytes;
  // Each picture row is made whole (colours, then the mask over them) and written once; the
  // file stores the rows bottom first.
  TPixelRows rows(width, height);
  bool inverting = false;
  // A 32-bit image whose bytes are the very ones the writer makes of it needs no bytes kept.
  bool asWritten = bitCount == 32 && headerSize == 40 && maskAvailable == andBytes && I32(data + 8) == 2 * height &&
                   U32(data + 20) == xorBytes + andBytes && U32(data + 24) == 0 && U32(data + 28) == 0 &&
                   colorsUsed == 0 && U32(data + 36) == 0;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t row = height - 1 - y;
    const uint8_t* src = colourRows + xorRow * static_cast<uint64_t>(row);
    TColor32* dst = rows.Row();
    if (bitCount <= 8) {
      UnpackDibRow(src, width, bitCount, indices.data());
      if (bitCount == 1) {
        const TColor32 unset = pal.Color32(0) | 0xFF000000u, set = pal.Color32(15) | 0xFF000000u;
        for (int32_t x = 0; x < width; ++x) dst[x] = indices[x] ? set : unset;
      } else {
        for (int32_t x = 0; x < width; ++x) dst[x] = pal.Color32(indices[x]);
      }
    } else {
      switch (bitCount) {
        case 16:
          for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = U16(src + 2 * x);
            dst[x] = MakeColor32(red.Scale(v), green.Scale(v), blue.Scale(v));
          }
          break;
        case 24:
          for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = src + 3 * x;
            dst[x] = MakeColor32(p[2], p[1], p[0]);
          }
          break;
        default:
          for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = src + 4 * x;
            dst[x] = p[3] > 0 ? MakeColor32(p[2], p[1], p[0], p[3]) : clear;
          }
          asWritten = asWritten && RowAsWritten32(src, maskRows + andRow * static_cast<uint64_t>(row), width, andRow);
          break;
      }
    }
    if (useMask) {
      const uint64_t rowStart = andRow * static_cast<uint64_t>(row);
      const uint8_t* mask = maskRows + rowStart;
      for (int32_t x = 0; x < width; ++x) {
        const uint64_t at = rowStart + static_cast<uint64_t>(x >> 3);
        if (at < maskAvailable && (mask[x >> 3] & (0x80 >> (x & 7)))) {
          // Set over white: a pixel that inverts the screen, marked by alpha 1. In a monochrome
          // image that is a set colour bit whatever colour the table gives it, so the bit comes
          // back when the image is written at its own depth.
          const bool inverts = bitCount == 1 ? (src[x >> 3] & (0x80 >> (x & 7))) != 0 : dst[x] == 0xFFFFFFFFu;
          dst[x] = inverts ? (clear | 0x01000000u) : clear;
          inverting = inverting || inverts;
        } else {
          dst[x] |= 0xFF000000u;
        }
      }
    }
    rows.Push();
  }
  bitmap.AdoptPixels(width, height, rows.Take());
  // Kept for writing again are bytes that hold the picture as the writer would write it: a
  // plain header with one plane, a whole table, every mask row, the bit count of the colour
  // code, and no pixel that inverts the screen outside a monochrome image (the writers put
  // white under the mask for those, which the image's table may not hold).
  if (headerSize == 40 && fullTable && maskAvailable == andBytes && bitCount == BitsPerPixelOf(colors) &&
      (!inverting || bitCount == 1) && U16(data + 12) == 1 && !asWritten)
    out.StoredSize = static_cast<size_t>(offset + xorBytes + andBytes);
}

void DecodeIconEntry(const uint8_t* data, size_t size, const TIconDirEntry& entry, TColor32 paper,
                     const LogPalette& default16, TIconImage& out) {
  if (entry.Offset >= size) throw EIconFormatError("image data lies beyond the end of the file");
  size_t available = size - entry.Offset;
  const uint8_t* p = data + entry.Offset;
  // A PNG image ends where its directory entry says when that fits; bitmap images are
  // measured by their own header.
  if (IsPngData(p, available) && entry.Size > 0 && entry.Size < available) available = entry.Size;
  DecodeIconImage(p, available, paper, default16, out, entry.Size);
}

TIconDirEntry ParseIconDirEntry(const uint8_t* e) {
  TIconDirEntry entry;
  entry.Width = e[0];
  entry.Height = e[1];
  entry.ColorCount = e[2];
  entry.Word1 = U16(e + 4);
  entry.Word2 = U16(e + 6);
  entry.Size = U32(e + 8);
  entry.Offset = U32(e + 12);
  return entry;
}

TIconDirectory ReadIconDirectory(const uint8_t* data, size_t size) {
  if (size < 6) throw EIconFormatError("file too short for an icon header");
  TIconDirectory dir;
  const uint16_t reserved = U16(data);
  dir.Type = U16(data + 2);
  const uint16_t count = U16(data + 4);
  if (reserved != 0 || (dir.Type != 1 && dir.Type != 2)) throw EIconFormatError("not an icon or cursor file");
  if (count == 0) throw EIconFormatError("the file holds no images");
  if (6 + 16ull * count > size) throw EIconFormatError("icon directory cut short");
  dir.Entries.resize(count);
  for (uint16_t i = 0; i < count; ++i) dir.Entries[i] = ParseIconDirEntry(data + 6 + 16 * i);
  return dir;
}

TIconReadResult LoadIconData(TImageDocument& doc, const uint8_t* data, size_t size, tMultiRec* target,
                             const std::string& caption, bool alwaysHotSpot, const TSharedBytes& owner) {
  TMemoryIconSource source(data, size, owner);
  return LoadIconSource(doc, source, target, caption, alwaysHotSpot);
}

void ReadDecodedIconImage(TImageDocument& doc, TIconImage& image, tMultiRec* target, const TSharedBytes& owner,
                          const uint8_t* bytes) {
  TakeDecodedImage(doc, image, target, [&](const tMultiRec& made) {
    return owner != nullptr && image.StoredSize > 0
               ? KeepStoredEncoding(owner, bytes, image.StoredSize, image.FromPng, made.Image, made.Colors,
                                    made.Palette)
               : TStoredEncoding{};
  });
  target->HotSpotX = 0;
  target->HotSpotY = 0;
}

namespace {

TIconReadResult LoadIconSource(TImageDocument& doc, TIconSource& source, tMultiRec* target, const std::string& caption,
                               bool alwaysHotSpot) {
  TIconReadResult result;
  TFormatServices& services = doc.Services();
  const TColor32 paper = services.PaperColor();
  TIconDirectory dir;
  try {
    dir = ReadDirectoryFrom(source);
  } catch (const EIconFormatError& e) {
    result.Damaged = true;
    result.Error = e.what();
    return result;
  }
  result.ImagesInFile = static_cast<int>(dir.Entries.size());
  // The two words after the reserved byte are a hot spot only in cursors; in icons they are
  // the planes and the bit count.
  const bool hotSpots = alwaysHotSpot || dir.Type == 2;

  if (target != nullptr) {
    const int wanted = doc.ReadImageIndex == -1 ? 1 : doc.ReadImageIndex;
    if (wanted < 1 || wanted > result.ImagesInFile) {
      result.Damaged = true;
      result.Error = "the file has no image " + std::to_string(wanted);
      return result;
    }
    const TIconDirEntry& entry = dir.Entries[static_cast<size_t>(wanted - 1)];
    TIconImage image;
    const uint8_t* bytes = nullptr;
    try {
      bytes = DecodeEntryFrom(source, entry, paper, services.Default16Palette(), image);
    } catch (const std::exception& e) {
      result.Damaged = true;
      result.Error = "image " + std::to_string(wanted) + ": " + e.what();
      return result;
    }
    TakeDecodedImage(doc, image, target, [&](const tMultiRec& made) {
      return source.KeepsBytes() && image.StoredSize > 0
                 ? source.Keep(entry.Offset, bytes, image.StoredSize, image.FromPng, made.Image, made.Colors,
                               made.Palette)
                 : TStoredEncoding{};
    });
    target->HotSpotX = hotSpots ? entry.Word1 : 0;
    target->HotSpotY = hotSpots ? entry.Word2 : 0;
    result.ImagesRead = 1;
    return result;
  }

  // Entries may share one image: it is decoded once and copied, and every copy is counted
  // against the budget, so a small file naming one large image many times cannot fill memory.
  std::map<std::pair<uint32_t, uint32_t>, TDecodedEntry> decoded;
  TImageBudget budget;
  TSystemPaletteCache system(services);
  // The image decoded last, into its record's bitmap; one object serves every entry.
  TIconImage fresh;
  // The entry whose palette the program-wide palette holds: publishing the same image again
  // would leave everything as it is.
  const TDecodedEntry* published = nullptr;
  for (int i = 1; i <= result.ImagesInFile; ++i) {
    const TIconDirEntry& entry = dir.Entries[static_cast<size_t>(i - 1)];
    auto record = std::make_unique<tMultiRec>();
    const auto key = std::make_pair(entry.Offset, entry.Size);
    const auto known = decoded.find(key);
    TDecodedEntry image;
    const uint8_t* bytes = nullptr;
    if (known == decoded.end()) {
      fresh.Target = &record->Image;
      try {
        bytes = DecodeEntryFrom(source, entry, paper, services.Default16Palette(), fresh);
      } catch (const std::exception& e) {
        result.Damaged = true;
        result.Error = "image " + std::to_string(i) + ": " + e.what();
        break;
      }
      fresh.Target = nullptr;
      image = TDecodedEntry{nullptr,
                            fresh.Colors,
                            fresh.Width,
                            fresh.Height,
                            fresh.HasPalette,
                            fresh.FromPng,
                            source.KeepsBytes() ? fresh.StoredSize : 0};
    } else {
      image = known->second;
    }
    if (!budget.TakeImage(image.Width, image.Height)) {
      result.Damaged = true;
      result.Error = "image " + std::to_string(i) + ": " + ImageBudgetExceeded();
      break;
    }
    if (known != decoded.end()) record->Image.Assign(known->second.Record->Image);
    // The colour table read, from the decoder or from the record first made of the same image.
    const LogPalette* table = image.Record != nullptr ? image.Table() : image.HasPalette ? &fresh.Palette : nullptr;
    record->Palette = ImagePalette(system, table);
    record->Width = image.Width;
    record->Height = image.Height;
    record->Colors = image.Colors;
    record->StoredAsPng = image.FromPng;
    record->HotSpotX = hotSpots ? entry.Word1 : 0;
    record->HotSpotY = hotSpots ? entry.Word2 : 0;
    if (image.Record != nullptr)
      record->Stored = image.Record->Stored;
    else if (image.StoredSize > 0)
      record->Stored = source.Keep(entry.Offset, bytes, image.StoredSize, image.FromPng, record->Image,
                                   record->Colors, record->Palette);
    record->GroupIndex = i;
    record->UniqueId = Random(934233) + 1;
    if (known == decoded.end() || published != &known->second) {
      PublishPalette(doc, table);
      system.Published(table);
    }
    tMultiRec* added = doc.Images.Append(std::move(record));
    if (known == decoded.end()) {
      image.Record = added;
      published = &decoded.emplace(key, image).first->second;
    } else {
      published = &known->second;
    }
    ++result.ImagesRead;
  }

  if (!doc.Images.Empty()) {
    tMultiRec* head = doc.Images.Head();
    doc.FileName = caption;
    doc.SetCurrentIndex(0);
    services.AppPalette() = head->Palette;
    doc.DocPalette = head->Palette;
    services.RealizeAppPalette();
    doc.RenumberImages();
    doc.ShowImage(*head);
    doc.View().PushUndo();
    doc.View().StripChanged();
  }
  return result;
}

}  // namespace

TIconReadResult LoadIconFile(TImageDocument& doc, const std::string& fileName, const std::vector<uint8_t>* stream,
                             tMultiRec* target) {
  if (stream != nullptr) return LoadIconData(doc, stream->data(), stream->size(), target, fileName);
  auto file = std::make_shared<const FileByteSource>(fileName);
  if (file->Size() >= kIconFileReadByEntries) {
    TFileIconSource source(std::move(file));
    return LoadIconSource(doc, source, target, fileName, false);
  }
  // A small file is held in memory rather than open: the medium it is on can be taken away.
  file.reset();
  const TFileBytes bytes = ReadFileShared(fileName);
  return LoadIconData(doc, bytes.Data.get(), bytes.Size, target, fileName, false, bytes.Data);
}

TIconReadResult LoadIconFileByEntries(TImageDocument& doc, const std::string& fileName, tMultiRec* target) {
  TFileIconSource source(std::make_shared<const FileByteSource>(fileName));
  return LoadIconSource(doc, source, target, fileName, false);
}

int LoadFirstIconImage(TBitmap32& bitmap, const std::string& fileName, TImageDocument& active) {
  try {
    std::vector<uint8_t> bytes = ReadFileBytes(fileName);
    TIconDirectory dir = ReadIconDirectory(bytes.data(), bytes.size());
    const TIconDirEntry& entry = dir.Entries.front();
    TFormatServices& services = active.Services();
    active.CurrentWidth = entry.Width == 0 ? 256 : entry.Width;
    active.CurrentHeight = entry.Height == 0 ? 256 : entry.Height;
    active.HotSpotX = dir.Type == 2 ? entry.Word1 : 0;
    active.HotSpotY = dir.Type == 2 ? entry.Word2 : 0;
    TIconImage image;
    DecodeIconEntry(bytes.data(), bytes.size(), entry, services.PaperColor(), services.Default16Palette(), image);
    if (image.HasPalette) {
      services.AppPalette().entries = image.Palette.entries;
      active.DocPalette.entries = image.Palette.entries;
      services.RealizeAppPalette();
    }
    const TColor32 clear = services.PaperColor() & 0x00FFFFFF;
    const int w = std::min(image.Width, bitmap.Width());
    const int h = std::min(image.Height, bitmap.Height());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        TColor32 c = image.Image.Pixel(x, y);
        // Only plain transparency here: a screen-inverting pixel counts as transparent.
        bitmap.SetPixel(x, y, AlphaOf(c) <= 1 && image.Colors != kColors32Bit ? clear : c);
      }
    return image.Colors;
  } catch (const std::exception&) {
    return 0;
  }
}
