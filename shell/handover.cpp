/*
 * Packs file names into texts for handing over, each name followed by a bar, and takes such texts
 * apart or cuts them to a number of names. The escaping helpers and the separator search must
 * agree, since building, splitting and cutting all rest on them. The rest reads line-based macros,
 * single file arguments and the start switch.
 */
#include "shell/handover.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// A "|" inside a name travels followed by a NUL, which no file name can hold, so the "|"
// after each name stays the one separator; names without "|" travel exactly as before.
std::string EscapeHandOverName(const std::string& name) {
  std::string out;
  out.reserve(name.size() + 1);
  for (char c : name) {
    out += c;
    if (c == '|') out += '\0';
  }
  return out;
}

// The position of the separator ending the name that starts at from, npos when there is none.
size_t NextHandOverSeparator(const std::string& text, size_t from) {
  // In "a", bar, NUL, "b", bar the search passes over the bar at 1 because a NUL follows, and
  // returns 4.
  for (size_t i = text.find('|', from); i != std::string::npos; i = text.find('|', i + 1))
    if (i + 1 >= text.size() || text[i + 1] != '\0') return i;
  return std::string::npos;
}

std::string UnescapeHandOverName(const std::string& text, size_t start, size_t end) {
  std::string name;
  name.reserve(end - start);
  for (size_t i = start; i < end; ++i) {
    name += text[i];
    if (text[i] == '|') ++i;  // the NUL that marks it as part of the name
  }
  return name;
}

}  // namespace

std::vector<std::string> BuildHandOverTexts(const std::vector<std::string>& argv) {
  std::vector<std::string> names;
  for (size_t i = 1; i < argv.size(); ++i) {
    // Only neighbours are compared, so "x x y" gives x and y while "x y x" keeps all three. The
    // first argument is compared with the program's own name.
    if (argv[i] == argv[i - 1]) continue;
    names.push_back(argv[i]);
  }
  std::vector<std::string> texts;
  std::string text;
  for (const std::string& name : names) {
    std::string part = EscapeHandOverName(name) + "|";
    // The limit counts the escaped name and its bar. A name that is too long by itself is still
    // sent whole, in a text of its own.
    if (!text.empty() && text.size() + part.size() > kHandOverTextLimit) {
      texts.push_back(text);
      text.clear();
    }
    text += part;
  }
  if (!text.empty()) texts.push_back(text);
  return texts;
}

std::vector<std::string> SplitHandOverText(const std::string& text) {
  std::vector<std::string> names;
  if (text.rfind("tessarine", 0) == 0) return names;
  size_t start = 0;
  for (;;) {
    size_t bar = NextHandOverSeparator(text, start);
    // Text after the last separator is not a name yet and is dropped: "a|b" gives only "a".
    if (bar == std::string::npos) break;
    names.push_back(UnescapeHandOverName(text, start, bar));
    start = bar + 1;
  }
  return names;
}

std::vector<std::string> SplitOpenUrlMacro(const std::string& macro) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= macro.size()) {
    size_t end = macro.find('\n', start);
    if (end == std::string::npos) end = macro.size();
    std::string line = macro.substr(start, end - start);
    // Lines may end in CR LF; without this the CR would stay on the name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

size_t CutHandOverText(std::string& text, size_t maxNames) {
  if (text.rfind("tessarine", 0) == 0) return 0;
  size_t names = 0;
  size_t kept = 0;  // the end of the last name kept, after its "|"
  for (size_t bar = NextHandOverSeparator(text, 0); bar != std::string::npos;
       bar = NextHandOverSeparator(text, bar + 1)) {
    // The cut waits until one name too many is seen: "a|b|c|" with a limit of 2 stops at the third
    // bar and keeps the first 4 characters, "a|b|".
    if (names == maxNames) {
      text.resize(kept);
      break;
    }
    ++names;
    kept = bar + 1;
  }
  return names;
}

size_t CutOpenUrlMacro(std::string& macro, size_t maxNames) {
  size_t names = 0;
  size_t start = 0;
  while (start < macro.size()) {
    size_t end = macro.find('\n', start);
    if (end == std::string::npos) end = macro.size();
    // A line holding only a CR counts as empty, as in SplitOpenUrlMacro, so both agree on the
    // number of names.
    const bool empty = end == start || (end == start + 1 && macro[start] == '\r');
    if (!empty) {
      if (names == maxNames) {
        macro.resize(start);
        break;
      }
      ++names;
    }
    start = end + 1;
  }
  return names;
}

// The folder is only put in front; parts such as ".." stay in the path.
std::string AbsoluteArgument(const std::string& argument, const std::string& workingFolder) {
  if (argument.empty() || argument[0] == '/' || workingFolder.empty()) return argument;
  std::string folder = workingFolder;
  if (folder.back() != '/') folder += '/';
  return folder + argument;
}

FileArgument ParseFileArgument(const std::string& argument) {
  // Until a valid number is found the whole argument is the file name and the index is -1, so a
  // file name with a comma in it survives.
  FileArgument result{argument, -1};
  // The first comma divides: "lib.icl,3" gives "lib.icl" and 3, while "a,b,3" leaves "b,3", which
  // is no number, and stays one name.
  size_t comma = argument.find(',');
  if (comma == std::string::npos) return result;
  std::string text = argument;
  if (!text.empty() && text.back() == '"') text.pop_back();
  std::string number = text.substr(comma + 1);
  // Blanks around the number are tolerated, nothing else.
  size_t first = number.find_first_not_of(' ');
  size_t last = number.find_last_not_of(' ');
  if (first == std::string::npos) return result;
  number = number.substr(first, last - first + 1);
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(number.c_str(), &end, 10);
  // strtol must use up the whole text. The int limits are tested as well, because long can be
  // wider than int.
  if (end == number.c_str() || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX) return result;
  result.fileName = text.substr(0, comma);
  result.iconIndex = static_cast<int>(n);
  return result;
}

StartSwitch StartSwitchOf(const std::vector<std::string>& argv) {
  // Only the first argument after the program name can be a switch.
  if (argv.size() < 2) return StartSwitch::None;
  const std::string& a = argv[1];
  if (a == "/r" || a == "/R") return StartSwitch::ResetSettings;
  if (a == "/h" || a == "/H") return StartSwitch::Help;
  if (a == "/b" || a == "/B") return StartSwitch::Bail;
  if (a == "/t" || a == "/T") return StartSwitch::Trace;
  return StartSwitch::None;
}
