#pragma once
// The help folder's map from help context numbers to its pages: a text file of lines
// "<number> <page>", with blank lines and lines starting with "#" ignored. It is read from
// disk beside the program, so it is parsed as untrusted text: bounded in size and count, and
// page names are plain file names inside the help folder (never a path).

#include <map>
#include <string>
#include <string_view>

struct HelpMap {
  std::map<int, std::string> Pages;  // context number -> page file name
};

inline constexpr size_t kHelpMapMaxBytes = 256 * 1024;
inline constexpr size_t kHelpMapMaxEntries = 10000;

// True when a page name is a bare ".html" or ".htm" file name of letters, digits, '-' and '_'.
bool IsHelpPageName(std::string_view name);

// Parses a map; false with a message naming the line on the first bad line.
bool ParseHelpMap(std::string_view text, HelpMap& map, std::string& error);
