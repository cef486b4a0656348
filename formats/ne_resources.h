#pragma once
// The resource table and resident-name table of a 16-bit NE executable. Every reader of NE
// files (the resource reader, the icon library readers) walks the table through here.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/byte_source.h"

// NE resource type numbers used by the icon code (stored with the high bit set).
inline constexpr uint16_t kNeTypeIcon = 3;
inline constexpr uint16_t kNeTypeGroupIcon = 14;

struct NeResource {
  uint64_t position = 0;  // file position: the stored offset shifted by the alignment shift
  uint64_t length = 0;    // stored length shifted the same way
  uint16_t flags = 0;
  uint16_t id = 0;  // high bit set for a numbered resource
};

struct NeResourceType {
  uint16_t typeId = 0;  // high bit set for a numbered type
  std::vector<NeResource> resources;
};

struct NeResourceTable {
  uint64_t headerPosition = 0;       // file position of the "NE" header
  uint64_t residentNamesPosition = 0;
  uint16_t alignShift = 0;
  std::vector<NeResourceType> types;  // in table order, up to the terminating type 0

  // The first type record the predicate accepts, or nullptr.
  const NeResourceType* FindType(const std::function<bool(uint16_t typeId)>& accept) const;
  // The first record of a numbered type: high bit set and the low 15 bits equal to number.
  const NeResourceType* FindNumberedType(uint16_t number) const;
};

// True when the MZ header at offset 0 leads (through its 32-bit new-header offset) to an
// "NE" signature; headerPosition receives that offset.
bool IsNeImage(const ByteSource& source, uint64_t* headerPosition = nullptr);
// True for an MZ file (whatever follows the stub).
bool IsMzFile(const ByteSource& source);

// Reads the whole resource table of the NE header at headerPosition. A table that runs past
// the end of the data raises EInOutError 100 (read past end); an alignment shift too large to
// address the file raises EResourceError.
NeResourceTable ReadNeResourceTable(const ByteSource& source, uint64_t headerPosition);

// The resident-name table: a length byte and that many characters per name, ended by a zero
// length or by the end of the data. withOrdinals skips the 16-bit ordinal after each name, as
// ordinary NE modules store them; the icon libraries of this program store names without.
std::vector<std::string> ReadNeResidentNames(const ByteSource& source, uint64_t position, size_t maxNames,
                                             bool withOrdinals);
