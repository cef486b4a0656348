// Windows bitmaps arrive from files, the clipboard and streams.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/form_bitmap.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap b;
  try {
    b.LoadFromStream(data, size);
  } catch (const Exception&) {
    return 0;
  }
  // A picture that loaded must save, load again and convert to the surface (small ones only,
  // to keep the run inside the fuzzer's memory limit).
  if (static_cast<int64_t>(b.Width()) * b.Height() > 1 << 22) return 0;
  std::vector<uint8_t> saved = b.SaveToStream();
  TBitmap again;
  again.LoadFromStream(saved);
  if (again.SaveToStream() != saved) __builtin_trap();
  TBitmap32 surface;
  surface.Assign(again);
  if (surface.Width() != b.Width() || surface.Height() != b.Height()) __builtin_trap();
  return 0;
}
