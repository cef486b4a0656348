// Animated cursors come from anywhere: the chunk walk, the step sequence and every frame.
#include <cstddef>
#include <cstdint>

#include "formats/ani_format.h"
#include "formats/format_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  LoadAniData(doc, data, size, "fuzz.ani");
  if (!doc.Images.Empty()) {
    try {
      EncodeAniFile(doc);
    } catch (const Exception&) {
    }
  }
  return 0;
}
