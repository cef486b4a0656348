#pragma once
// The remembered recipients, senders and mail servers of the e-mail window, with the entry
// selected in each (-1 none). They live in the settings store under
// Software\Marrowfine\Quillmarsh\Email.

#include <string>
#include <vector>

class Registry;

struct EmailList {
  std::vector<std::string> items;
  int selected = -1;
};

struct EmailLists {
  EmailList to, from, servers;
};

EmailLists LoadEmailLists(Registry& store);
// Writes the counts, the entries from 1 up and the selections; entries beyond a new count are
// left as they are, since the count alone says how many are read back.
void SaveEmailLists(Registry& store, const EmailLists& lists);

inline constexpr const char* kEmailSection = "Quillmarsh\\Email";
