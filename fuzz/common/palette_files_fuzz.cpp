// Palette files and colour lookup tables come from anywhere the user points the palette
// editor or the palette window.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/palette_files.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  LogPalette base{};
  // Read as a file of any name and as one named .ACT, whose short files are colour tables.
  for (bool colorTableName : {false, true}) {
    try {
      const PaletteFileContents p = ParsePaletteFileContents(bytes, base, colorTableName);
      if (p.palette.count != 256) __builtin_trap();
    } catch (const EInOutError&) {
    }
  }
  try {
    ParseLutPaletteFile(bytes);
  } catch (const EInOutError&) {  // an empty table is reported as a short read
  }
  return 0;
}
