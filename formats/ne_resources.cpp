/*
 * Finds the NE header behind an MZ stub, then turns its resource table and resident names into
 * plain structures. IsNeImage yields the header position that ReadNeResourceTable expects; the
 * table reader does not check the signature again. The table it returns carries
 * residentNamesPosition, which can be passed on to ReadNeResidentNames. A resource table cut short
 * raises an exception, while a name list cut short returns the names read so far.
 */
#include "formats/ne_resources.h"

#include "formats/resource_file.h"
#include "platform/errors.h"

namespace {

constexpr uint16_t kMzSignature = 0x5A4D;
constexpr uint16_t kNeSignature = 0x454E;
// Shifts above this would place resources beyond any file we can read; real files use 4..9.
constexpr uint16_t kMaxAlignShift = 24;

[[noreturn]] void PastEnd() { throw EInOutError(ioReadPastEnd, "Read beyond end of file"); }

}  // namespace

const NeResourceType* NeResourceTable::FindType(const std::function<bool(uint16_t)>& accept) const {
  for (const auto& type : types)
    if (accept(type.typeId)) return &type;
  return nullptr;
}

const NeResourceType* NeResourceTable::FindNumberedType(uint16_t number) const {
  // Number 3 matches a stored id of 0x8003; an id of 0x0003 lacks the high bit and is passed over.
  return FindType([number](uint16_t id) { return (id & 0x8000) != 0 && (id & 0x7FFF) == number; });
}

bool IsMzFile(const ByteSource& source) {
  uint16_t mz = 0;
  return source.U16At(0, mz) && mz == kMzSignature;
}

bool IsNeImage(const ByteSource& source, uint64_t* headerPosition) {
  uint32_t newHeader = 0;
  uint16_t ne = 0;
  if (!IsMzFile(source) || !source.U32At(60, newHeader) || newHeader == 0) return false;
  if (!source.U16At(newHeader, ne) || ne != kNeSignature) return false;
  if (headerPosition) *headerPosition = newHeader;
  return true;
}

NeResourceTable ReadNeResourceTable(const ByteSource& source, uint64_t headerPosition) {
  NeResourceTable table;
  table.headerPosition = headerPosition;
  uint16_t resourceOffset = 0, namesOffset = 0;
  if (!source.U16At(headerPosition + 36, resourceOffset) || !source.U16At(headerPosition + 38, namesOffset))
    PastEnd();
  table.residentNamesPosition = headerPosition + namesOffset;
  uint64_t pos = headerPosition + resourceOffset;
  if (!source.U16At(pos, table.alignShift)) PastEnd();
  if (table.alignShift > kMaxAlignShift) throw EResourceError("Invalid image: damaged resource table");
  pos += 2;
  for (;;) {
    uint8_t head[8];
    uint16_t typeId = 0;
    // The closing zero is only two bytes long, so the id is read alone first; asking for all 8
    // header bytes here would reject a table that ends the file.
    if (!source.U16At(pos, typeId)) PastEnd();
    if (typeId == 0) break;
    if (!source.ReadAt(pos, head, 8)) PastEnd();
    pos += 8;
    NeResourceType type;
    type.typeId = typeId;
    const uint16_t count = GetLE16(head + 2);
    // Each record is 12 bytes; a count the data cannot hold is a damaged table.
    if (!source.Contains(pos, uint64_t{count} * 12)) PastEnd();
    std::vector<uint8_t> records(size_t{count} * 12);
    if (count > 0 && !source.ReadAt(pos, records.data(), records.size())) PastEnd();
    type.resources.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* r = records.data() + i * 12;
      NeResource res;
      // Widening to 64 bits before the shift keeps the high bits: 0x0123 with shift 4 gives
      // 0x1230, and 0xFFFF with shift 24 needs 40 bits.
      res.position = uint64_t{GetLE16(r)} << table.alignShift;
      res.length = uint64_t{GetLE16(r + 2)} << table.alignShift;
      res.flags = GetLE16(r + 4);
      res.id = GetLE16(r + 6);
      type.resources.push_back(res);
    }
    pos += records.size();
    table.types.push_back(std::move(type));
  }
  return table;
}

std::vector<std::string> ReadNeResidentNames(const ByteSource& source, uint64_t position, size_t maxNames,
                                             bool withOrdinals) {
  std::vector<std::string> names;
  while (names.size() < maxNames) {
    uint8_t length = 0;
    if (!source.U8At(position, length) || length == 0) break;
    std::string name(length, '\0');
    if (!source.ReadAt(position + 1, name.data(), length)) break;
    names.push_back(std::move(name));
    // A 5-character name moves on by 6 bytes, or by 8 with its ordinal.
    position += 1 + uint64_t{length} + (withOrdinals ? 2 : 0);
  }
  return names;
}
