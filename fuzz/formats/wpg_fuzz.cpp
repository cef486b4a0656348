// WPG files come from anywhere: libwpg's parse and our drawing of its calls on every input, on
// a small picture with a small drawing budget so that each run stays quick. The parser is linked
// in rather than opened as the programs' module.
#include <cstddef>
#include <cstdint>

#include "formats/wpg_picture.h"
#include "platform/errors.h"

extern "C" bool TessParseWpg(const uint8_t* data, size_t size, TWpgDrawing* drawing);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMetafileLimits limits;
  limits.MaxSide = 256;
  limits.WorkBudget = int64_t{1} << 22;
  try {
    const TBitmap32 picture = PlayWpgWith(&TessParseWpg, data, size, limits);
    if (picture.Width() <= 0 || picture.Height() <= 0) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
