#pragma once
// An installed program's menu or desktop entry, in the desktop's entry file format.

#include <string>
#include <vector>

struct TDesktopEntryFields {
  std::string Name;
  std::vector<std::string> Command;  // program first
  std::string WorkingDir;
  std::string Icon;
  std::string Comment;
};

// The text of the .desktop file: every value escaped as the format's strings want, the
// command quoted word by word, so no name turns into a field code or a second line.
std::string DesktopEntryText(const TDesktopEntryFields& fields);

// The words of an entry's parameter text: blanks separate, double quotes keep blanks in a
// word ("" inside quotes gives one quote), as the parameters of a program's entry were
// written.
std::vector<std::string> SplitParameters(const std::string& text);
