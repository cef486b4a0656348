#pragma once
// Random-access reading of outside bytes, from a file or from memory, with every read bounded
// by the data's size. The executable and library readers work on this so that the same code
// runs on a user's file, on a buffer in a test and under the fuzzer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_order.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly count bytes at position; false (and nothing promised in buffer) when any of
  // them lies past the end.
  virtual bool ReadAt(uint64_t position, void* buffer, size_t count) const = 0;

  bool Contains(uint64_t position, uint64_t count) const {
    return position <= Size() && count <= Size() - position;
  }
  // Little-endian values; false past the end.
  bool U8At(uint64_t position, uint8_t& value) const { return ReadAt(position, &value, 1); }
  bool U16At(uint64_t position, uint16_t& value) const;
  bool U32At(uint64_t position, uint32_t& value) const;
};

// A byte block the source does not own; the caller keeps it alive.
class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit MemoryByteSource(const std::vector<uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t position, void* buffer, size_t count) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// A file opened for reading and held open for the life of the source. Other handles on the
// same file (the caller's own, a writer working on a copy) can be open at the same time.
class FileByteSource : public ByteSource {
 public:
  // Raises EInOutError with the system's code when the file cannot be opened.
  explicit FileByteSource(const std::string& path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t position, void* buffer, size_t count) const override;
  const std::string& Path() const { return path_; }
  // False when the file has been written to since it was opened (its size or time of change
  // differ) or can no longer be asked: bytes read from it earlier may no longer be there.
  bool Unchanged() const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string path_;
  int64_t changedSeconds_ = 0;
  int64_t changedNanoseconds_ = 0;
};

// A byte for the writers that build files in memory (wider values: platform/byte_order.h).
inline void AppendU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
