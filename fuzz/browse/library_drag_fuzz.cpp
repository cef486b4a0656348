// The payload a library window receives when icons are dropped on it from another window,
// possibly of another process: decoded, appended to a list and drawn.

#include <cstddef>
#include <cstdint>

#include "browse/library_dragdrop.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    LibraryList list;
    AppendDroppedRecords(list, DecodeLibraryDrag(data, size));
    const LogPalette palette = StandardPalette16();
    for (const tLibRec& r : list.Items) {
      TIconImage image;
      try {
        DecodeIconImage(r.Icon.data() + 22, size_t(r.DataSize), 0, palette, image, size_t(r.DataSize));
      } catch (const Exception&) {
      }
    }
  } catch (const Exception&) {
  }
  return 0;
}
