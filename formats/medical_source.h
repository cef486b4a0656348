#pragma once
// The bytes a medical reader looks at, through a small window that is refilled when a read
// leaves it: scanner files run to hundreds of megabytes, of which the headers need a few
// kilobytes read in many small pieces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/byte_source.h"

class MedicalSource {
 public:
  explicit MedicalSource(const ByteSource& bytes) : bytes_(bytes) {}
  MedicalSource(const MedicalSource&) = delete;
  MedicalSource& operator=(const MedicalSource&) = delete;

  int64_t Size() const { return static_cast<int64_t>(bytes_.Size()); }
  // Copies count bytes from position; false when they are not all there.
  bool Read(int64_t position, void* buffer, size_t count);

  // Single values; false when they lie past the end.
  bool Bytes(int64_t position, size_t count, std::string& out);
  bool Matches(int64_t position, const char* text);
  bool U16(int64_t position, bool littleEndian, uint16_t& value);
  bool U32(int64_t position, bool littleEndian, uint32_t& value);

 private:
  static constexpr size_t kWindow = 16384;
  const ByteSource& bytes_;
  int64_t windowStart_ = 0;
  std::vector<uint8_t> window_;
};

namespace medical_detail {
struct MemoryHolder {
  MemoryByteSource Memory;
};
}  // namespace medical_detail

// Bytes already in memory (the fuzzers, the benchmarks).
class MedicalMemorySource : private medical_detail::MemoryHolder, public MedicalSource {
 public:
  MedicalMemorySource(const uint8_t* data, size_t size) : MemoryHolder{{data, size}}, MedicalSource(Memory) {}
};
