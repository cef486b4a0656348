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

struct PeSection {
  std::string name;  // up to 8 characters
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
};

struct PeHeaders {
  uint64_t headerPosition = 0;  // file position of the "PE" signature
  bool is64 = false;            // PE32+ optional header
  std::vector<PeSection> sections;
  std::vector<std::pair<uint32_t, uint32_t>> dataDirectories;  // address and size

  // The section whose raw data holds the address (raw size bounds the test, as only raw
  // bytes exist in the file), or nullptr.
  const PeSection* SectionOf(uint32_t rva) const;
  // File position of the address and the number of raw bytes from there to the end of its
  // section; nullopt when no section holds it.
  std::optional<uint64_t> FilePosition(uint32_t rva, uint64_t* bytesToSectionEnd = nullptr) const;
  const PeSection* FindSection(const std::string& name) const;  // case-insensitive
};

// Reads the headers when the file is an MZ file whose new header carries the PE signature;
// nullopt when it is not a PE image or the headers are cut short.
std::optional<PeHeaders> ReadPeHeaders(const ByteSource& source);
