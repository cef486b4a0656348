// Icon and cursor files come from anywhere: every image mode of the reader, then the writers
// on whatever was read.
#include <cstddef>
#include <cstdint>

#include "formats/format_services.h"
#include "formats/ico_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  LoadIconData(doc, data, size, nullptr, "fuzz.ico");
  tMultiRec target;
  doc.ReadImageIndex = 2;
  LoadIconData(doc, data, size, &target, "fuzz.ico");
  if (!doc.Images.Empty()) {
    try {
      EncodeIconFile(doc);
      EncodeSingleIcon(doc, "fuzz.cur", doc.Images.Head());
    } catch (const Exception&) {
    }
  }
  return 0;
}
