// The help folder's context map is a text file beside the program that anyone may edit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/help_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HelpMap map;
  std::string error;
  const bool ok = ParseHelpMap(std::string_view(reinterpret_cast<const char*>(data), size), map, error);
  if (!ok && !map.Pages.empty()) __builtin_trap();
  if (map.Pages.size() > kHelpMapMaxEntries) __builtin_trap();
  // Whatever was accepted names a page inside the help folder, never a path.
  for (const auto& [context, page] : map.Pages)
    if (context < 0 || !IsHelpPageName(page)) __builtin_trap();
  return 0;
}
