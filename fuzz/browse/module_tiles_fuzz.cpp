// The icon groups of executables and libraries listed as tiles: the resource tables, the
// group directories and every image they name come from the module.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "browse/icon_tiles.h"
#include "formats/resource_file.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TResourceFile module(std::make_unique<MemoryByteSource>(data, size));
    TModuleTileOptions options;
    int groups = 0;
    options.BeforeGroup = [&groups] { return ++groups <= 2000; };
    ListModuleTiles(module, options);
  } catch (const Exception&) {
  }
  return 0;
}
