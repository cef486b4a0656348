// The uninstaller reads its log from the installed folder, where anything may have changed it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/setup/uninstall_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TUninstallLog log = DecodeUninstallLog(std::string(reinterpret_cast<const char*>(data), size));
    // What reads back must encode to the same records.
    TUninstallLog again = DecodeUninstallLog(EncodeUninstallLog(log));
    if (again.Files != log.Files || again.Dirs != log.Dirs) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
