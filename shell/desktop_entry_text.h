#pragma once
// The key file format of the desktop's application entries and of mimeapps.list: groups in
// brackets, "key=value" lines, comments and blank lines kept as they are. Editing a value
// keeps every other line of the file untouched, so files other programs write survive our
// changes to them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/exec_word.h"  // QuoteExecWord

// Files of this kind are small; anything larger is not one and is refused.
inline constexpr size_t kMaxKeyFileBytes = 1 << 20;

// The value of key in group (the first one, as the desktop's readers take it); none when the
// group or the key is missing. Keys compare exactly, as the format wants.
std::optional<std::string> KeyFileValue(const std::string& text, const std::string& group, const std::string& key);
// The text with key set to value in group: the key's line replaced where it is, else a line
// added at the end of the group, else the group added at the end of the text.
std::string SetKeyFileValue(const std::string& text, const std::string& group, const std::string& key,
                            const std::string& value);

// The words of an Exec line, the quoting rules of the format undone; none when the quoting is
// broken (an unterminated quote).
std::optional<std::vector<std::string>> SplitExecLine(const std::string& exec);
