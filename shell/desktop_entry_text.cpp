/*
 * Reads and edits key files as lines of text, and splits Exec lines into words. Both KeyFileValue
 * and SetKeyFileValue walk the lines once, using GroupOf to follow which group they are in and
 * KeyOf to recognise a key. The editing side copies the lines it does not change and joins them
 * again at the end. SplitExecLine is independent: a character loop with its own quoting state.
 */
#include "shell/desktop_entry_text.h"

#include <string_view>

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The views point into text, which must outlive them. A final newline adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> Lines(const std::string& text) {
  std::vector<std::string_view> lines;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

// The group a "[name]" line opens, or none for any other line.
std::optional<std::string_view> GroupOf(std::string_view line) {
  line = Trim(line);
  // The length test keeps a lone "[" from counting as both brackets.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return line.substr(1, line.size() - 2);
}

// The key of a "key=value" line (blanks around the '=' allowed), or none.
std::optional<std::string_view> KeyOf(std::string_view line, std::string_view* value = nullptr) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == '#' || t.front() == '[') return std::nullopt;
  // Split at the first '=', so a value may contain more of them.
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  if (value) *value = Trim(t.substr(eq + 1));
  return Trim(t.substr(0, eq));
}

}  // namespace

std::optional<std::string> KeyFileValue(const std::string& text, const std::string& group, const std::string& key) {
  bool inGroup = false;
  for (std::string_view line : Lines(text)) {
    if (auto g = GroupOf(line)) {
      inGroup = *g == group;
      continue;
    }
    std::string_view value;
    if (inGroup)
      if (auto k = KeyOf(line, &value); k && *k == key) return std::string(value);
  }
  return std::nullopt;
}

std::string SetKeyFileValue(const std::string& text, const std::string& group, const std::string& key,
                            const std::string& value) {
  const std::string entry = key + "=" + value;
  std::vector<std::string> out;
  bool inGroup = false, sawGroup = false, done = false;
  size_t groupEnd = 0;  // where a new key goes: after the group's last non-blank line
  for (std::string_view line : Lines(text)) {
    if (auto g = GroupOf(line)) {
      // Once the key is written no later group is entered, so a repeated group is copied as it is.
      inGroup = !done && *g == group;
      if (inGroup) {
        sawGroup = true;
        groupEnd = out.size() + 1;
      }
      out.emplace_back(line);
      continue;
    }
    if (inGroup && !done) {
      if (auto k = KeyOf(line); k && *k == key) {
        out.push_back(entry);
        done = true;
        continue;
      }
      if (!Trim(line).empty()) groupEnd = out.size() + 1;
    }
    out.emplace_back(line);
  }
  if (!done) {
    if (sawGroup) {
      // Adding y=2 to A in the lines "[A]", "x=1", "", "[B]" finds groupEnd at 2, so the entry
      // lands before the blank line.
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(groupEnd), entry);
    } else {
      if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back();
      out.push_back("[" + group + "]");
      out.push_back(entry);
    }
  }
  std::string result;
  for (const std::string& line : out) result += line + "\n";
  return result;
}

std::optional<std::vector<std::string>> SplitExecLine(const std::string& exec) {
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from the text of word so that a pair of quotes with nothing inside still
  // counts as an empty word.
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (quoted) {
      // A backslash escapes only inside quotes; elsewhere it is an ordinary character.
      if (c == '\\' && i + 1 < exec.size()) {
        word += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '"') {
      quoted = inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words.push_back(word);
  return words;
}
