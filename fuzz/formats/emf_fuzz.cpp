// EMF files come from anywhere: the player on every input, on a small picture with a small
// drawing budget so that each run stays quick.
#include <cstddef>
#include <cstdint>

#include "formats/metafile_player.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMetafileLimits limits;
  limits.MaxSide = 256;
  limits.WorkBudget = int64_t{1} << 22;
  try {
    PlayEmf(data, size, limits);
  } catch (const Exception&) {
  }
  return 0;
}
