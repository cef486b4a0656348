#pragma once
// The bytes a medical reader looks at: a file read through a small window that is refilled
// when a read leaves it (scanner files run to hundreds of megabytes, of which the headers need
// a few kilobytes), or bytes already in memory (the fuzzers and benchmarks).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_file.h"

class MedicalSource {
 public:
  virtual ~MedicalSource() = default;
  virtual int64_t Size() const = 0;
  // Copies count bytes from position; false (copying nothing) when they are not all there.
  // A failing disk raises EInOutError.
  virtual bool Read(int64_t position, void* buffer, size_t count) = 0;

  // Single values; false when they lie past the end.
  bool Bytes(int64_t position, size_t count, std::string& out);
  bool Matches(int64_t position, const char* text);
  bool U16(int64_t position, bool littleEndian, uint16_t& value);
  bool U32(int64_t position, bool littleEndian, uint32_t& value);
};

class MedicalMemorySource : public MedicalSource {
 public:
  MedicalMemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t Size() const override { return static_cast<int64_t>(size_); }
  bool Read(int64_t position, void* buffer, size_t count) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

class MedicalFileSource : public MedicalSource {
 public:
  explicit MedicalFileSource(const std::string& path);
  int64_t Size() const override { return size_; }
  bool Read(int64_t position, void* buffer, size_t count) override;

 private:
  static constexpr size_t kWindow = 16384;
  BinaryFile file_;
  int64_t size_ = 0;
  int64_t windowStart_ = 0;
  std::vector<uint8_t> window_;
};
