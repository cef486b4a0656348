/*
 * Turns the text of the help map into a table from context numbers to page names, refusing the
 * whole text at the first bad line. ParseHelpMap cuts off one line at a time, and IsHelpPageName
 * decides whether its page may enter the table.
 */
#include "shell/help_map.h"

#include <cctype>
#include <charconv>

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Only s is lowered before comparing, so tail must be given in lower case.
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

}  // namespace

bool IsHelpPageName(std::string_view name) {
  if (name.size() > 128) return false;
  std::string_view stem;
  if (EndsWithNoCase(name, ".html"))
    stem = name.substr(0, name.size() - 5);
  else if (EndsWithNoCase(name, ".htm"))
    stem = name.substr(0, name.size() - 4);
  else
    return false;
  if (stem.empty()) return false;
  // A dot or slash in the stem fails here, so "../a.html" and "a.b.html" are both refused.
  for (char c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

bool ParseHelpMap(std::string_view text, HelpMap& map, std::string& error) {
  map.Pages.clear();
  if (text.size() > kHelpMapMaxBytes) {
    error = "The help map is larger than " + std::to_string(kHelpMapMaxBytes) + " bytes.";
    return false;
  }
  int lineNo = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline leaves text empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;
    auto bad = [&](const std::string& why) {
      error = "Help map line " + std::to_string(lineNo) + ": " + why;
      map.Pages.clear();
      return false;
    };
    int context = 0;
    // For "12 intro.html" this reads 12 and stops at the space, so used is 2. A number too large
    // for int sets ec and is refused.
    const auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), context);
    if (ec != std::errc() || context < 0) return bad("expected a context number.");
    const size_t used = static_cast<size_t>(rest - line.data());
    const std::string_view page = Trim(line.substr(used));
    // The length test comes first, so line[used] is never read past the end.
    if (used == line.size() || !std::isspace(static_cast<unsigned char>(line[used])) || !IsHelpPageName(page))
      return bad("expected a page file name after the number.");
    if (map.Pages.size() >= kHelpMapMaxEntries) return bad("too many entries.");
    // A context number given twice keeps the page of its later line.
    map.Pages[context] = std::string(page);
  }
  return true;
}
