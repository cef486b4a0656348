// Fax files as the open decodes them: raw Group 3 streams, one- or two-dimensional, and Group 4
// pages (line count, width found from the lines or tried, damaged lines) and whatever picture a
// signature announces instead.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAsType(data, size, ".FAX");
  return 0;
}
