// Photo-CD files (the signature sector, the orientation and the base picture's lines) as the
// open decodes them. A real file is far larger than a fuzzer's inputs, so each input is also
// tried as a file whose first 4 KB it gives and whose base picture its remaining bytes begin.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/decode_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAsType(data, size, ".PCD");
  constexpr size_t kHead = 4096, kBase = 96 * 2048, kBaseBytes = 768 * 512 * 3 / 2;
  if (size >= kHead) {
    std::vector<uint8_t> file(kBase + kBaseBytes);
    std::copy_n(data, kHead, file.begin());
    std::copy_n(data + kHead, std::min(size - kHead, kBaseBytes), file.begin() + kBase);
    fuzz::DecodeAsType(file.data(), file.size(), ".PCD");
  }
  return 0;
}
