#pragma once
// The text rules of the Open and Save selectors: a caller's file-type list, the parts of a
// file-type entry, and the name box's extension and letter case. Plain functions, so the
// rules can be checked in tables.

#include <string>
#include <vector>

// The entries of a caller's filter: the texts between ";", an empty rest after the last ";"
// not counted ("A|*.a;B|*.b;" gives two entries).
std::vector<std::string> SplitSelectorFilter(const std::string& filter);
// The masks of an entry "Description|masks|.ext"; a text without "|" is all masks.
std::string SelectorEntryMasks(const std::string& entry);
// The name after the last "/".
std::string SelectorFileNamePart(const std::string& path);
// The extension of the file-name part with its dot, "" without one.
std::string SelectorExtension(const std::string& path);
// The name with its extension replaced by ext ("" removes it).
std::string SelectorChangeExtension(const std::string& path, const std::string& ext);
// The name box's letter case: 0 lower, 1 upper, anything else unchanged. Only the file-name
// part changes: the folders of a full path keep their case, or the path would name nothing.
std::string SelectorNameInCase(const std::string& path, int caseItem);
