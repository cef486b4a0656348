/*
 * Moves a cursor through a borrowed buffer for reading, and grows an owned vector for writing. The
 * typed reads all go through Take, while Seek and Take keep the position at or below the size, so
 * Remaining cannot wrap below zero.
 */
#pragma once
// Bounds-checked reading of a byte buffer for the image readers: every read past the end
// raises EInvalidImage instead of touching memory outside the buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/imageio/raster_image.h"

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size, const char* format) : data_(data), size_(size), format_(format) {}

  size_t Size() const { return size_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ >= size_; }
  const uint8_t* Data() const { return data_; }

  void Seek(uint64_t position) {
    // Seeking exactly to the end is allowed; the next read then fails.
    if (position > size_) Fail("offset beyond the end of the file");
    pos_ = static_cast<size_t>(position);
  }
  void Skip(uint64_t count) { Seek(pos_ + count); }
  // A pointer to count bytes at the current position, which is advanced past them.
  const uint8_t* Take(uint64_t count) {
    // Comparing with what remains, rather than adding count to the position, keeps a huge count
    // from overflowing past the check.
    if (count > Remaining()) Fail("unexpected end of file");
    const uint8_t* p = data_ + pos_;
    pos_ += static_cast<size_t>(count);
    return p;
  }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return GetLE16(Take(2)); }
  uint32_t U32() { return GetLE32(Take(4)); }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  uint16_t U16BE() { return GetBE16(Take(2)); }

  [[noreturn]] void Fail(const std::string& what) const {
    // With format "BMP" the message starts "Invalid BMP file: ".
    throw EInvalidImage(std::string("Invalid ") + format_ + " file: " + what);
  }

 private:
  // Not owned: the buffer must outlive the reader and the pointers Take returns.
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  const char* format_;
};

// Little-endian appending for the writers.
class ByteWriter {
 public:
  // The vector itself is handed out, so callers can reserve, resize or move it away.
  std::vector<uint8_t>& Bytes() { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) { AppendLE16(bytes_, v); }
  void U32(uint32_t v) { AppendLE32(bytes_, v); }
  void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Append(const void* data, size_t size) {
    auto p = static_cast<const uint8_t*>(data);
    // The source must not lie inside bytes_, as insert forbids ranges from the vector itself.
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void Text(const std::string& s) { Append(s.data(), s.size()); }
  void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  void PatchU16(size_t at, uint16_t v) {
    // Patching overwrites bytes already written and never grows the vector; at() throws
    // std::out_of_range beyond its end.
    bytes_.at(at) = static_cast<uint8_t>(v);
    bytes_.at(at + 1) = static_cast<uint8_t>(v >> 8);
  }
  void PatchU32(size_t at, uint32_t v) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  std::vector<uint8_t> bytes_;
};
