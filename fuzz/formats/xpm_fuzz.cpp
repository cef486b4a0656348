// X pixmaps come from anywhere: the reader, then both notations of the writer on what it read.
#include <cstddef>
#include <cstdint>

#include "formats/xpm_format.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TXpmImage xpm = DecodeXpm(data, size, 0x00FFFFFFu, LogPalette{}, "fuzz.xpm");
    if (int64_t{xpm.Image.Width()} * xpm.Image.Height() <= 4096) {
      EncodeXpm(xpm.Image, TXpmNotation::Hex);
      EncodeXpm(xpm.Image, TXpmNotation::Names);
    }
  } catch (const Exception&) {
  }
  return 0;
}
