/*
 * Parses the front of a PE image through a ByteSource and answers address questions from the
 * result. ReadPeHeaders goes from the MZ header to the PE header, the optional header and the
 * section table, each found from the one before, and gives back a filled PeHeaders or the reason
 * it stopped. The lookups then scan the section list filled there. PeChecksum stands apart from
 * this: Add carries position and sum from one piece to the next, and Value does the final folding.
 */
#include "formats/pe_headers.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kMaxDataDirectories = 16;
}  // namespace

// The end is computed in 64 bits, since address plus size can pass 2^32 and would wrap to a small
// number. The first match wins if sections overlap; the pointer goes stale once the section list
// changes.
const PeSection* PeHeaders::SectionOf(uint32_t rva) const {
  for (const auto& s : sections)
    if (rva >= s.virtualAddress && uint64_t{rva} < uint64_t{s.virtualAddress} + s.rawSize) return &s;
  return nullptr;
}

// Looks in the gap between bytes held and bytes declared: with address 0x1000, 0x200 held and
// 0x600 declared, 0x1200 to 0x15FF give true.
bool PeHeaders::CutBefore(uint32_t rva) const {
  for (const auto& s : sections)
    if (uint64_t{rva} >= uint64_t{s.virtualAddress} + s.rawSize &&
        uint64_t{rva} < uint64_t{s.virtualAddress} + s.declaredRawSize)
      return true;
  return false;
}

std::optional<uint64_t> PeHeaders::FilePosition(uint32_t rva, uint64_t* bytesToSectionEnd) const {
  const PeSection* s = SectionOf(rva);
  if (!s) return std::nullopt;
  // SectionOf has ensured that rva is not below the section's start and that delta is less than
  // rawSize, so neither subtraction can wrap.
  const uint32_t delta = rva - s->virtualAddress;
  if (bytesToSectionEnd) *bytesToSectionEnd = s->rawSize - delta;
  return uint64_t{s->rawOffset} + delta;
}

const PeSection* PeHeaders::FindSection(const std::string& name) const {
  for (const auto& s : sections)
    if (strcasecmp(s.name.c_str(), name.c_str()) == 0) return &s;
  return nullptr;
}

void PeChecksum::Add(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i, ++position_) {
    // Skipped bytes still advance position_, which keeps the parity of later bytes right and makes
    // the final position the file's length.
    if (position_ >= field_ && position_ < field_ + 4) continue;
    // Odd positions are the high bytes of words. The parity is that of the position in the file,
    // not in this piece, so a word split between two calls still adds up.
    sum_ += (position_ & 1) ? uint64_t{data[i]} << 8 : data[i];
  }
  // Folding now and then keeps the sum far from overflowing, whatever the file's size.
  sum_ = (sum_ & 0xFFFFFFFFu) + (sum_ >> 32);
}

uint32_t PeChecksum::Value() const {
  // Works on a copy, so Add can go on afterwards. Folding 0x12345 gives 0x2345 + 1 = 0x2346.
  uint64_t sum = sum_;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + position_);
}

std::optional<PeHeaders> ReadPeHeaders(const ByteSource& source, std::string* problem) {
  auto fail = [&](const std::string& why) -> std::optional<PeHeaders> {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
  };
  uint16_t mz = 0;
  uint32_t newHeader = 0;
  if (!source.U16At(0, mz) || mz != 0x5A4D) return fail("no MZ signature at the start of the file");
  if (!source.U32At(60, newHeader)) return fail("the MZ header is cut short");
  if (newHeader == 0) return fail("the MZ header gives no new header");
  // The 4-byte signature and the 20-byte file header, which holds the section count and the
  // optional header's size.
  uint8_t file[24];
  if (!source.ReadAt(newHeader, file, sizeof file))
    return fail("the PE header at offset " + std::to_string(newHeader) + " is cut short");
  if (GetLE32(file) != kPeSignature) return fail("no PE signature at offset " + std::to_string(newHeader));
  PeHeaders h;
  h.headerPosition = newHeader;
  h.optionalHeaderSize = GetLE16(file + 20);
  const uint16_t sectionCount = GetLE16(file + 6);
  const uint16_t optionalSize = GetLE16(file + 20);
  const uint64_t optional = uint64_t{newHeader} + 24;
  std::vector<uint8_t> opt(optionalSize);
  if (optionalSize < 2)
    return fail("the optional header is " + std::to_string(optionalSize) + " bytes long, too short for its kind");
  if (!source.ReadAt(optional, opt.data(), opt.size()))
    return fail("the optional header (" + std::to_string(optionalSize) + " bytes at offset " +
                std::to_string(optional) + ") is cut short");
  const uint16_t magic = GetLE16(opt.data());
  // The directory count sits 16 bytes later in PE32+, whose address and size fields are wider.
  size_t countAt = 0;
  if (magic == kMagicPe32) {
    countAt = 92;
  } else if (magic == kMagicPe32Plus) {
    countAt = 108;
    h.is64 = true;
  } else {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", magic);
    return fail(std::string("the optional header's kind ") + hex + " is neither PE32 (0x010B) nor PE32+ (0x020B)");
  }
  if (opt.size() >= countAt + 4) {
    // Sixteen entries of 8 bytes fill a 224-byte PE32 optional header exactly: 92 + 4 + 128. One
    // of 200 bytes yields 13 entries, whatever the count says.
    uint32_t count = std::min(GetLE32(opt.data() + countAt), kMaxDataDirectories);
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = countAt + 4 + i * 8;
      if (at + 8 > opt.size()) break;  // declared entries past the optional header are not there
      h.dataDirectories.emplace_back(GetLE32(opt.data() + at), GetLE32(opt.data() + at + 4));
    }
  }
  const uint64_t table = optional + optionalSize;
  // The section count is 16-bit; the file must hold every header it claims.
  std::vector<uint8_t> headers(size_t{sectionCount} * 40);
  if (!headers.empty() && !source.ReadAt(table, headers.data(), headers.size()))
    return fail("the section table (" + std::to_string(sectionCount) + " sections at offset " + std::to_string(table) +
                ") is cut short");
  for (size_t i = 0; i < sectionCount; ++i) {
    const uint8_t* s = headers.data() + i * 40;
    PeSection sec;
    // A name of eight characters has no terminating zero, so the length has to be bounded.
    sec.name.assign(reinterpret_cast<const char*>(s), strnlen(reinterpret_cast<const char*>(s), 8));
    sec.virtualSize = GetLE32(s + 8);
    sec.virtualAddress = GetLE32(s + 12);
    sec.rawSize = GetLE32(s + 16);
    sec.rawOffset = GetLE32(s + 20);
    // Kept before the clamping below, because CutBefore needs both sizes. At offset 1000 with 512
    // bytes declared in a 1200-byte file, rawSize becomes 200 and this stays 512.
    sec.declaredRawSize = sec.rawSize;
    // Raw bytes past the end of the file do not exist; keep only what the file holds.
    if (sec.rawOffset >= source.Size())
      sec.rawSize = 0;
    else
      sec.rawSize = static_cast<uint32_t>(std::min<uint64_t>(sec.rawSize, source.Size() - sec.rawOffset));
    h.sections.push_back(sec);
  }
  return h;
}
