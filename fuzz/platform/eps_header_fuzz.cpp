// The checks an EPS file passes before Ghostscript runs it: the DOS EPS header's sections and
// the bounding box against the page cap. Ghostscript itself is not fuzzed here.
#include <cstddef>
#include <cstdint>

#include "platform/imageio/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const std::string_view ps = CheckedEpsProgram(data, size);
    if (ps.data() < reinterpret_cast<const char*>(data) ||
        ps.data() + ps.size() > reinterpret_cast<const char*>(data) + size)
      __builtin_trap();
  } catch (const EInvalidImage&) {
  }
  return 0;
}
