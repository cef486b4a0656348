// Settings lists and selector filters arrive from the settings file and from the user.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/shared_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (int n = 0; n < 6; ++n) GetField(text, n, "def");
  std::string first, second, rest;
  SplitBarText(text, first, second, rest);
  StrToIntSafe(text);
  JoinPath(text, "a.bmp");
  ExtractFolder(text);
  return 0;
}
