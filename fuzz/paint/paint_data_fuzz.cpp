// The "Data" property of a surface arrives from form and component streams.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap32 b(2, 2);
  try {
    size_t used = b.ReadPixelData(data, size);
    if (used > size) __builtin_trap();
    std::vector<uint8_t> again;
    b.WritePixelData(again);
    if (again.size() != used) __builtin_trap();
  } catch (const Exception&) {
    if (b.Width() != 2) __builtin_trap();  // a refused stream leaves the surface as it was
  }
  return 0;
}
