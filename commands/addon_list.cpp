/*
 * Finds the shell add-on's download address by walking the list's whole records, with the caller's
 * fallback as the starting value that each usable match replaces.
 */
#include "commands/addon_list.h"

#include <algorithm>

namespace {

constexpr size_t kNameOffset = 0;
constexpr size_t kNameField = 45;
constexpr size_t kAddressOffset = 561;
constexpr size_t kAddressField = kAddonRecordSize - kAddressOffset - 1;

// A text with a leading length byte, never longer than its field.
std::string ShortString(const uint8_t* record, size_t offset, size_t field) {
  // A name length of 200 is cut to 45. The address field has room for 501 characters, so a
  // one-byte length never reaches that limit.
  size_t length = std::min<size_t>(record[offset], field);
  return std::string(reinterpret_cast<const char*>(record + offset + 1), length);
}

bool IsAddonName(const std::string& name) {
  static const char kName[] = "GLINTICONS";
  if (name.size() != sizeof kName - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kName[i]) return false;
  }
  return true;
}

}  // namespace

std::string AddonDownloadAddress(const uint8_t* data, size_t size, const std::string& fallback) {
  std::string address = fallback;
  if (data == nullptr) return address;
  // at never passes size, so the unsigned subtraction can't wrap. With 2500 bytes, the records at
  // 0 and 1063 are read and the last 374 bytes are left.
  for (size_t at = 0; size - at >= kAddonRecordSize; at += kAddonRecordSize) {
    const uint8_t* record = data + at;
    if (!IsAddonName(ShortString(record, kNameOffset, kNameField))) continue;
    std::string found = ShortString(record, kAddressOffset, kAddressField);
    if (!found.empty()) address = found;
  }
  return address;
}
