// Clip-art files are Windows bitmaps anyone may hand the program.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/clipart_file.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap32 picture;
  try {
    picture = ReadClipartBmp(std::vector<uint8_t>(data, data + size));
  } catch (const Exception&) {
    return 0;
  }
  if (picture.Width() < 1 || picture.Height() < 1) __builtin_trap();
  // A picture that was read must keep its pixels through a save and a second read.
  if (static_cast<int64_t>(picture.Width()) * picture.Height() > 1 << 20) return 0;
  const TBitmap32 again = ReadClipartBmp(ClipartBmpStream(picture));
  if (again.Width() != picture.Width() || again.Height() != picture.Height()) __builtin_trap();
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (again.ScanLine(y)[x] != picture.ScanLine(y)[x]) __builtin_trap();
  return 0;
}
