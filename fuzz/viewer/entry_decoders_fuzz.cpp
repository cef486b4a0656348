// Entries of a collection are outside input: whoever made the collection chose their bytes.
// The first byte picks the decoder, the rest is the entry.
#include <cstddef>
#include <cstdint>

#include "platform/errors.h"
#include "viewer/entry_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* entry = data + 1;
  const size_t length = size - 1;
  try {
    switch (data[0] % 3) {
      case 0: {
        ViewerIcon icon = DecodeIconFile(entry, length);
        ComposeIcon(icon, 0xFF808080u, data[0] & 4);
        break;
      }
      case 1:
        DecodeAnimatedCursor(entry, length);
        break;
      default:
        DecodeIconLibrary(entry, length);
        break;
    }
  } catch (const Exception&) {
  }
  return 0;
}
