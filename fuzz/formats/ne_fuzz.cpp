// Feeds bytes to the readers of NE files: the icon lookups and the icon library reader.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/byte_source.h"
#include "formats/icon_library.h"
#include "formats/resource_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TResourceFile res(std::make_unique<MemoryByteSource>(data, size));
    if (!res.IsPE()) {
      for (int g = 0; g < 8 && res.GroupIconAt(g).Found(); ++g) {
      }
      for (uint16_t i = 0; i < 16 && res.IconAt(i).Found(); ++i) {
      }
    }
  } catch (const Exception&) {
  }
  MemoryByteSource source(data, size);
  LibraryList list;
  ReadLibraryList(source, list);
  return 0;
}
