// Entries of a collection are outside input: whoever made the collection chose their bytes.
// The first byte picks the decoder, the rest is the entry: below 0x80 an icon, an animation or
// a library (by the byte modulo 3), from 0x80 a picture of one of the collection's formats.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/errors.h"
#include "viewer/entry_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* entry = data + 1;
  const size_t length = size - 1;
  try {
    if (data[0] & 0x80) {
      constexpr size_t kinds = std::size(kPictureEntryExtensions);
      const ImageFrame frame = DecodeEntryPicture(entry, length, kPictureEntryExtensions[(data[0] & 0x7F) % kinds]);
      if (frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) __builtin_trap();
      return 0;
    }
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
