// An icon or cursor file added to the clip-art library: every image put in the list, which is
// then written as a library and read back.

#include <cstddef>
#include <cstdint>

#include "browse/library_add.h"
#include "formats/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryByteSource source(data, size);
  LibraryList list;
  try {
    AddIconFileToLibrary(source, list, 1);
    const std::vector<uint8_t> file = BuildLibraryFile(list);
    MemoryByteSource back(file.data(), file.size());
    LibraryList again;
    ReadLibraryList(back, again);
  } catch (const Exception&) {
  }
  return 0;
}
