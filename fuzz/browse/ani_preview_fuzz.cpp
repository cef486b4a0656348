// Animated cursors previewed in the selectors: the chunk walk, the steps and every frame.
#include <cstddef>
#include <cstdint>

#include "browse/ani_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAniPreviewResult r = LoadAniPreview(data, size, 0xFFFFFFFFu);
  for (const TPreviewFrame& f : r.Frames)
    if (!f.HasImage) __builtin_trap();
  return 0;
}
