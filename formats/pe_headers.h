#pragma once
// The headers of a PE image (32-bit PE32 and 64-bit PE32+): sections and data directories,
// and the mapping of a relative virtual address to a file position. The optional header's
// own size decides where the section table starts, so both layouts are understood.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_source.h"

inline constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
inline constexpr int kPeResourceDirectory = 2;
// The certificate table: the signatures of a signed file, at a file position (not an address).
inline constexpr int kPeSecurityDirectory = 4;

struct PeSection {
  std::string name;  // up to 8 characters
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawSize = 0;  // the raw bytes the file holds
  uint32_t rawOffset = 0;
  uint32_t declaredRawSize = 0;  // as the header gives it: more than rawSize in a file cut short
};

struct PeHeaders {
  uint64_t headerPosition = 0;  // file position of the "PE" signature
  bool is64 = false;            // PE32+ optional header
  uint16_t optionalHeaderSize = 0;
  std::vector<PeSection> sections;
  std::vector<std::pair<uint32_t, uint32_t>> dataDirectories;  // address and size

  // The section whose raw data holds the address (raw size bounds the test, as only raw
  // bytes exist in the file), or nullptr.
  const PeSection* SectionOf(uint32_t rva) const;
  // File position of the address and the number of raw bytes from there to the end of its
  // section; nullopt when no section holds it.
  std::optional<uint64_t> FilePosition(uint32_t rva, uint64_t* bytesToSectionEnd = nullptr) const;
  const PeSection* FindSection(const std::string& name) const;  // case-insensitive
  // True when a section's raw data would hold the address had the file not ended before it.
  bool CutBefore(uint32_t rva) const;
  // File position of the optional header's checksum field (the same place in both layouts).
  uint64_t ChecksumPosition() const { return headerPosition + 24 + 64; }
  bool HasChecksumField() const { return optionalHeaderSize >= 64 + 4; }
  // True when the file carries a signature (its certificate table is not empty).
  bool IsSigned() const {
    return dataDirectories.size() > kPeSecurityDirectory && dataDirectories[kPeSecurityDirectory].second != 0;
  }
};

// The checksum of a PE file as the loader verifies it: the file's 16-bit little-endian words
// summed with the carries folded back in, the checksum field itself counted as zero, plus the
// file's length. Fed the file's bytes in order, in pieces of any size.
class PeChecksum {
 public:
  explicit PeChecksum(uint64_t fieldPosition) : field_(fieldPosition) {}
  void Add(const uint8_t* data, size_t size);
  uint32_t Value() const;

 private:
  uint64_t field_;
  uint64_t position_ = 0;
  uint64_t sum_ = 0;
};

// Reads the headers when the file is an MZ file whose new header carries the PE signature;
// nullopt when it is not a PE image or the headers are cut short, and then, when `problem` is
// given, what is missing or damaged in words ("the section table ... is cut short").
std::optional<PeHeaders> ReadPeHeaders(const ByteSource& source, std::string* problem = nullptr);
