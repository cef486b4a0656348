// A collection executable is outside input: the viewer reads it from whatever file it was
// started as, and the file may be damaged or forged.
#include <cstddef>
#include <cstdint>

#include "formats/collection_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryByteSource source(data, size);
  try {
    CollectionDirectory dir = ReadCollectionDirectory(source);
    for (const CollectionEntry& e : dir.Entries) ReadCollectionEntry(source, e);
  } catch (const Exception&) {
  }
  return 0;
}
