/*
 * Stores each of the three e-mail lists as a count, entries numbered from 1 and a zero-based
 * selection, and reads them back the same way. Loading treats every stored number as doubtful and
 * brings it into range, so callers get a selection that is either -1 or a valid index into the
 * items.
 */
#include "shell/email_lists.h"

#include <algorithm>

#include "platform/registry.h"

namespace {

// Stored counts come from a file the user may have edited: a wild one must not make us read
// millions of values.
constexpr int kMaxEntries = 1000;

EmailList LoadList(const RegIniFile& ini, const std::string& stem, const std::string& selName) {
  EmailList list;
  // A negative count becomes 0 and reads no entries; 5000 becomes 1000.
  int count = std::clamp(ini.ReadInteger(kEmailSection, stem + "Num", 0), 0, kMaxEntries);
  for (int n = 1; n <= count; ++n) list.items.push_back(ini.ReadString(kEmailSection, stem + std::to_string(n), ""));
  int sel = ini.ReadInteger(kEmailSection, selName, -1);
  // With a count of 3 the valid selections are 0 to 2; a stored 3 or -7 becomes -1.
  list.selected = sel >= 0 && sel < count ? sel : -1;
  return list;
}

void SaveList(RegIniFile& ini, const std::string& stem, const EmailList& list) {
  // A shorter list leaves its old higher numbers behind, and this count keeps them from being read
  // again.
  ini.WriteInteger(kEmailSection, stem + "Num", static_cast<int>(list.items.size()));
  for (size_t i = 0; i < list.items.size(); ++i)
    ini.WriteString(kEmailSection, stem + std::to_string(i + 1), list.items[i]);
}

}  // namespace

EmailLists LoadEmailLists(Registry& store) {
  RegIniFile ini(kCompanyKey, store);
  EmailLists lists;
  lists.to = LoadList(ini, "EmailTo", "EmailToSel");
  lists.from = LoadList(ini, "EmailFrom", "EmailFromSel");
  lists.servers = LoadList(ini, "EmailServer", "EmailServerSel");
  return lists;
}

void SaveEmailLists(Registry& store, const EmailLists& lists) {
  RegIniFile ini(kCompanyKey, store);
  SaveList(ini, "EmailTo", lists.to);
  SaveList(ini, "EmailFrom", lists.from);
  SaveList(ini, "EmailServer", lists.servers);
  ini.WriteInteger(kEmailSection, "EmailFromSel", lists.from.selected);
  ini.WriteInteger(kEmailSection, "EmailToSel", lists.to.selected);
  ini.WriteInteger(kEmailSection, "EmailServerSel", lists.servers.selected);
  ini.Flush();
}
