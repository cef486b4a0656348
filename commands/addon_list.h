#pragma once
// The add-on list "upgrades.txt" from the maker's site: fixed records of 1063 bytes, each an
// add-on's name (a length byte and up to 45 characters at 0), a text not used here (at 46) and
// the address of its installer (a length byte and the characters at 561).
// Plain C++: it reads downloaded bytes, so it is fuzzed.

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kAddonRecordSize = 1063;

// The download address the list gives the shell add-on: the address of the last record whose
// name is "GlintIcons" in any case and whose address is not empty; fallback when there is
// none. A length byte larger than its field is cut to the field, and bytes after the last
// whole record are ignored.
std::string AddonDownloadAddress(const uint8_t* data, size_t size, const std::string& fallback);
