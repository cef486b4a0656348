/*
 * Cuts filter texts and paths by plain string search, without looking at the disk. NameStart and
 * ExtensionStart fix where the name and extension begin, and the path functions build on them.
 */
#include "browse/selector_names.h"

#include <cctype>

#include "common/shared_helpers.h"

std::vector<std::string> SplitSelectorFilter(const std::string& filter) {
  std::vector<std::string> entries;
  std::string rest = filter;
  size_t semi;
  while ((semi = rest.find(';')) != std::string::npos) {
    entries.push_back(rest.substr(0, semi));
    rest.erase(0, semi + 1);
  }
  // Only an empty rest at the end is dropped; "A;;B" gives three entries, the middle one empty.
  if (!rest.empty()) entries.push_back(rest);
  return entries;
}

std::string SelectorEntryMasks(const std::string& entry) {
  std::string description, masks, ext;
  SplitBarText(entry, description, masks, ext);
  return masks;
}

namespace {
size_t NameStart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}
// A dot in a folder name does not count: in "/a.b/c" the dot at 2 lies before the name at 5, so
// the extension starts at the end, 6, and is empty.
size_t ExtensionStart(const std::string& path) {
  size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < NameStart(path) ? path.size() : dot;
}
}  // namespace

std::string SelectorFileNamePart(const std::string& path) { return path.substr(NameStart(path)); }

std::string SelectorExtension(const std::string& path) { return path.substr(ExtensionStart(path)); }

std::string SelectorChangeExtension(const std::string& path, const std::string& ext) {
  return path.substr(0, ExtensionStart(path)) + ext;
}

std::string SelectorNameInCase(const std::string& path, int caseItem) {
  if (caseItem != 0 && caseItem != 1) return path;
  std::string text = path;
  for (size_t i = NameStart(text); i < text.size(); ++i) {
    // Through unsigned char, because toupper and tolower are undefined for negative values other
    // than EOF.
    unsigned char c = static_cast<unsigned char>(text[i]);
    text[i] = static_cast<char>(caseItem == 1 ? std::toupper(c) : std::tolower(c));
  }
  return text;
}
