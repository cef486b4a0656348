// The filter presets file is plain text any editor may have changed: every line must load
// without harm, and what loads is within the page's ranges and writes back to a line that
// loads the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/filter_presets.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<std::string> lines;
  try {
    lines = SplitPresetLines(bytes);
  } catch (const EInOutError&) {
    return 0;
  }
  TFilterPresets presets;
  presets.Entries = lines;
  std::string name;
  FilterValues values;
  for (size_t i = 0; i < lines.size() && i < 64; ++i) {
    const bool ok = presets.Load(int(i), name, values);
    for (int w : values.weights)
      if (w < -200 || w > 200) __builtin_trap();
    if (values.bias < -255 || values.bias > 255 || values.divisor < -300 || values.divisor > 300) __builtin_trap();
    if (ok && IsValidPresetName(name)) {
      FilterValues again;
      if (!ParsePresetLine(PresetLine(name, values), again) || !(again == values)) __builtin_trap();
    }
  }
  return 0;
}
