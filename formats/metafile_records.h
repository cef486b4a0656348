#pragma once
// What the two metafile record readers share: a bounded view of one record's parameters, and
// the decoding of the device-independent bitmaps that bitmap records and pattern brushes carry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/metafile_device.h"
#include "paint/bitmap32.h"
#include "platform/byte_order.h"

// The parameter bytes of one record. Reads past the end give nothing: the record is ended.
class TRecordView {
 public:
  TRecordView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Size() const { return size_; }
  const uint8_t* Data() const { return data_; }
  bool Has(size_t at, size_t bytes) const { return at <= size_ && bytes <= size_ - at; }
  std::optional<int16_t> S16(size_t at) const {
    if (!Has(at, 2)) return std::nullopt;
    return GetLE16s(data_ + at);
  }
  std::optional<uint16_t> U16(size_t at) const {
    if (!Has(at, 2)) return std::nullopt;
    return GetLE16(data_ + at);
  }
  std::optional<int32_t> S32(size_t at) const {
    if (!Has(at, 4)) return std::nullopt;
    return GetLE32s(data_ + at);
  }
  std::optional<uint32_t> U32(size_t at) const {
    if (!Has(at, 4)) return std::nullopt;
    return GetLE32(data_ + at);
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// The bitmap whose information header is at headerAt and whose pixels are at bitsAt (0: right
// behind the colour table), top row first. Nothing for damaged or oversized bitmaps: the
// record that carries one draws nothing.
// A colour table given as palette indices (the records' DIB_PAL_COLORS use) holds 16-bit
// indices into `palette` (0xRRGGBB colours) instead of colours.
std::optional<TBitmap32> DecodeRecordBitmap(const uint8_t* data, size_t size, size_t headerAt, uint32_t bitsAt,
                                            const std::vector<TColor32>* palette = nullptr);
// The colour use of a bitmap record that says its table holds palette indices.
inline constexpr uint32_t kDibPalColors = 1;

// The rows of a bottom-up bitmap are counted from its last row: y of a source rectangle of
// height h in such a bitmap, as a row from the top.
int RowFromTop(const TBitmap32& bitmap, int y, int h, bool bottomUp);
// True when the information header at headerAt describes a bottom-up bitmap.
bool DibBottomUp(const uint8_t* data, size_t size, size_t headerAt);

// The average colour of a pattern brush's bitmap: the player fills with it.
uint32_t AverageColor(const TBitmap32& bitmap);

// `count` points of two 16-bit (or, when wide, 32-bit) coordinates at `at`; false when the
// record does not hold them all.
bool ReadRecordPoints(const TRecordView& view, size_t at, uint64_t count, bool wide, std::vector<TDPoint>& out);

// The damage of a file whose records stop before the end record: `declared` is the size its
// header gives (ignored when not larger than `size`), `incompleteAt` the offset of a record
// that the file cuts (none: the file stops between records).
std::string CutShortDamage(size_t size, uint64_t declared, std::optional<size_t> incompleteAt);

// Decoding exceptions of the players name the kind of file.
[[noreturn]] void FailMetafile(const char* kind, const std::string& why);
