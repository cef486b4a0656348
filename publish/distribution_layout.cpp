/*
 * Turns a TDistributionLayout into lines of text and back. No line names its field, so position
 * alone gives it meaning: saving and loading walk the fields in the same order and must change
 * together. The items are preceded by their count because their number varies, while the arrays
 * have fixed lengths. Loading splits the whole file into lines first, then fills a local layout
 * that replaces the caller's only at the end.
 */
#include "publish/distribution_layout.h"

#include <charconv>

#include "platform/binary_file.h"
#include "platform/errors.h"

namespace {

// Each break character becomes its own blank, so a CR LF pair leaves two.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

[[noreturn]] void Damaged(const std::string& path) {
  throw EInOutError(ioReadPastEnd, path + ": the layout file is damaged or incomplete.");
}

// from_chars accepts no leading plus, so one is stepped over: "+12" gives 12. An empty text,
// trailing characters as in "12 " or a value too large for int end in Damaged.
int Number(const std::string& text, const std::string& path) {
  int value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) Damaged(path);
  return value;
}

}  // namespace

std::string ForceLayoutExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.rfind('.');
  // The dot counts only after the last slash, so "a.b/Icons" becomes "a.b/Icons.TSS" and the
  // folder name stays whole.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot) + ".TSS";
  return path + ".TSS";
}

void SaveDistributionLayout(const std::string& path, const TDistributionLayout& layout) {
  std::string out;
  auto line = [&out](const std::string& text) { out += OneLine(text) + "\r\n"; };
  line(kLayoutSignature);
  line(layout.TreeView ? "1" : "0");
  line(std::to_string(layout.Items.size()));
  for (const std::string& item : layout.Items) line(item);
  for (const std::string& edit : layout.Edits) line(edit);
  line(std::to_string(layout.BackgroundColor));
  line(std::to_string(layout.LogoColor));
  for (bool check : layout.Checks) line(check ? "1" : "0");
  WriteFileAtomically(path, out.data(), out.size());
}

bool LoadDistributionLayout(const std::string& path, TDistributionLayout& layout) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<std::string> lines;
  std::string current;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      // The CR is dropped only before a LF, so files with bare LF endings load too.
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(b);
    }
  }
  if (!current.empty()) lines.push_back(current);
  if (lines.empty() || lines[0] != kLayoutSignature) return false;

  TDistributionLayout read;
  size_t at = 1;
  auto next = [&]() -> const std::string& {
    if (at >= lines.size()) Damaged(path);
    return lines[at++];
  };
  read.TreeView = Number(next(), path) == 1;
  const int count = Number(next(), path);
  // Every item needs a line and 25 lines follow the items.
  if (count < 0 || static_cast<size_t>(count) > lines.size()) Damaged(path);
  for (int i = 0; i < count; ++i) read.Items.push_back(next());
  for (std::string& edit : read.Edits) edit = next();
  // The mask keeps the index within 0 to 255; -1 becomes 255.
  read.BackgroundColor = Number(next(), path) & 0xFF;
  read.LogoColor = Number(next(), path) & 0xFF;
  for (bool& check : read.Checks) check = Number(next(), path) == 1;
  layout = std::move(read);
  return true;
}
