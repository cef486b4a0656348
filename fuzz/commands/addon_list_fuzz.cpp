// The add-on list comes from a web site: any bytes at all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/addon_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fallback = "http://fallback.test/a.exe";
  const std::string address = AddonDownloadAddress(data, size, fallback);
  // An address comes out of one record's field (a length byte can say at most 255).
  if (address != fallback && (address.empty() || address.size() > 255)) __builtin_trap();
  // Bytes after the last whole record change nothing.
  if (size % kAddonRecordSize != 0 && AddonDownloadAddress(data, size - size % kAddonRecordSize, fallback) != address)
    __builtin_trap();
  return 0;
}
