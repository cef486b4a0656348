/*
 * Writes a menu entry's fields as .desktop text and, separately, cuts parameter text into words
 * with a small quote-aware scanner; the two share no state.
 */
#include "apps/setup/desktop_entry.h"

#include "platform/exec_word.h"

namespace {

// The format's string escapes: a backslash doubles, control characters turn into their
// escapes, so a value never runs onto a second line.
std::string EscapeValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Other control characters are dropped. The cast matters where char is signed: UTF-8 bytes
        // from 0x80 up would otherwise compare as negative and be lost.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

}  // namespace

std::string DesktopEntryText(const TDesktopEntryFields& f) {
  std::string exec;
  for (const std::string& word : f.Command) exec += (exec.empty() ? "" : " ") + QuoteExecWord(word);
  std::string out = "[Desktop Entry]\nType=Application\n";
  out += "Name=" + EscapeValue(f.Name) + "\n";
  // Escaped after quoting, so a backslash inside a quoted word is doubled as well; a reader undoes
  // the two layers in reverse order.
  out += "Exec=" + EscapeValue(exec) + "\n";
  if (!f.WorkingDir.empty()) out += "Path=" + EscapeValue(f.WorkingDir) + "\n";
  if (!f.Icon.empty()) out += "Icon=" + EscapeValue(f.Icon) + "\n";
  if (!f.Comment.empty()) out += "Comment=" + EscapeValue(f.Comment) + "\n";
  out += "Terminal=false\n";
  return out;
}

std::vector<std::string> SplitParameters(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          word += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '"') {
      // An opening quote already starts a word, so a "" b gives three words, the middle one empty.
      quoted = inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  // Text whose last quote is never closed still yields its last word.
  if (inWord) words.push_back(word);
  return words;
}
