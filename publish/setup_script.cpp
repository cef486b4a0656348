/*
 * Turns script text into lines, and the values on those lines into versions, colours and parameter
 * lists. The line readers share one callback form: a call gives the next line, a line marked as
 * too long, or the end, and a call with reset set starts over and reads the first line at once. A
 * script file is loaded into memory within a size limit and then read as a stream. The version and
 * colour parsers return false on bad input and leave the result untouched, while the parameter
 * parser throws std::invalid_argument with a text for the user.
 */
#include "publish/setup_script.h"

#include <strings.h>

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "platform/binary_file.h"

namespace {

// Control characters count as blanks too. The cast keeps bytes above 127 from turning negative and
// being trimmed as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// A whole decimal number of at most a few digits; false for anything else.
bool ReadSmallNumber(const std::string& s, int& value) {
  // Five digits at most keep the value within int, so stoi below cannot overflow.
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  value = std::stoi(s);
  return true;
}

// Packs major and minor into one word, major in the high byte: "3.51" gives 0x0333, "4.1" gives
// 0x040A and a bare "4" gives 0x0400.
bool ParseVersionWord(const std::string& text, uint16_t& word) {
  std::string s = TrimBlanks(text);
  size_t dot = s.find('.');
  int major = 0, minor = 0;
  if (dot == std::string::npos) {
    if (!ReadSmallNumber(s, major)) return false;
  } else {
    std::string m = s.substr(dot + 1);
    if (!ReadSmallNumber(s.substr(0, dot), major) || !ReadSmallNumber(m, minor)) return false;
    // "4.1" means 4.10, "4.01" means 4.01.
    if (minor < 10 && m[0] != '0') minor *= 10;
  }
  if (major > 255 || minor > 99) return false;
  word = static_cast<uint16_t>(major << 8 | minor);
  return true;
}

}  // namespace

TScriptLineReader MakeLinesReader(std::vector<std::string> lines) {
  // Position and lines are held through shared pointers, so copies of the returned reader advance
  // together.
  auto next = std::make_shared<size_t>(0);
  auto held = std::make_shared<std::vector<std::string>>(std::move(lines));
  return [next, held](bool reset, std::string& line) -> uint8_t {
    if (reset) *next = 0;
    if (*next >= held->size()) return slEnd;
    line = (*held)[(*next)++];
    if (line.size() > kMaxScriptLine) {
      // One character over the limit is kept, so the line still shows by its length that it was
      // too long.
      line.resize(kMaxScriptLine + 1);
      return slTooLong;
    }
    return slLine;
  };
}

TScriptLineReader MakeTextFileReader(std::shared_ptr<std::istream> stream) {
  return [stream](bool reset, std::string& line) -> uint8_t {
    if (reset) {
      // Reading to the end leaves the stream in a failed state, in which seekg would do nothing;
      // the flags must be cleared first.
      stream->clear();
      stream->seekg(0);
    }
    // Looking ahead means that a final newline adds no empty line, while a last line without a
    // newline is still returned.
    if (stream->peek() == std::char_traits<char>::eof()) return slEnd;
    line.clear();
    bool tooLong = false;
    int c;
    while ((c = stream->get()) != std::char_traits<char>::eof() && c != '\n') {
      // The extra character leaves room for the carriage return: a line of exactly kMaxScriptLine
      // characters ending in CR LF is stored whole, loses its CR below and passes.
      if (line.size() < kMaxScriptLine + 1) {
        line.push_back(static_cast<char>(c));
      } else {
        tooLong = true;  // the rest of the line is skipped
      }
    }
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxScriptLine) tooLong = true;
    return tooLong ? slTooLong : slLine;
  };
}

TScriptLineReader MakeScriptFileReader(const std::string& path) {
  BinaryFile file(path, BinaryFile::Mode::Read);
  const uint64_t size = static_cast<uint64_t>(file.Size());
  if (size > kMaxScriptFile)
    throw EInOutError(ioInvalidFormat,
                      path + ": a script cannot be larger than " + std::to_string(kMaxScriptFile) + " bytes", path);
  std::string text(static_cast<size_t>(size), '\0');
  // Cuts the text to what was really read, so a short read leaves no null characters at the end.
  text.resize(file.ReadSome(text.data(), text.size()));
  return MakeTextFileReader(std::make_shared<std::istringstream>(std::move(text)));
}

// Empty lines are kept but a final newline adds none: "a", CR LF, CR LF, "b" gives three lines,
// the middle one empty.
std::vector<std::string> SplitScriptLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool ParseVersionPair(const std::string& text, TSetupVersionPair& pair) {
  size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  uint16_t win = 0, nt = 0;
  // Both halves are required, and a second comma lands in the NT half and makes it fail.
  // "4.0,3.51" gives 0x0400 and 0x0333.
  if (!ParseVersionWord(text.substr(0, comma), win) || !ParseVersionWord(text.substr(comma + 1), nt)) return false;
  pair = MakeVersionPair(win, nt);
  return true;
}

// The reverse of ParseVersionWord, dropping a trailing zero: 0x040A gives "4.1", 0x0401 gives
// "4.01" and 0x0400 gives "4.0".
std::string FormatVersionWord(uint16_t word) {
  int major = word >> 8, minor = word & 0xFF;
  std::string m = minor % 10 == 0 ? std::to_string(minor / 10) : (minor < 10 ? "0" : "") + std::to_string(minor);
  return std::to_string(major) + "." + m;
}

std::string MinVersionAdvice(uint16_t win, uint16_t nt) {
  std::string w = FormatVersionWord(win), n = FormatVersionWord(nt);
  return "This is not permitted unless the minimum Windows and Windows NT versions for the entry are at least " + w +
         " and " + n + " respectively. This can be done by adding a \"MinVersion: " + w + "," + n +
         "\" parameter to it. Alternatively, you can set the minimum versions globally by adding a \"MinVersion=" + w +
         "," + n + "\" setting to the [Setup] section of the script";
}

// A word of 0 does not count as an old version, so a pair of zeros gives false; "4.0,3.51" gives
// true because of its NT half.
bool AllowsPre4Versions(TSetupVersionPair pair) {
  uint16_t win = WinVersion(pair), nt = NtVersion(pair);
  return (win != 0 && win < 0x0400) || (nt != 0 && nt < 0x0400);
}

// Removes all quotes at both ends, not just one pair; quotes inside the text stay.
std::string StripQuotes(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && text[a] == '"') ++a;
  while (b > a && text[b - 1] == '"') --b;
  return text.substr(a, b - a);
}

std::string TrimBlanks(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && IsBlank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

const std::vector<std::pair<std::string, uint32_t>>& SetupColourNames() {
  // The sixteen basic colours first (the distribution dialog offers exactly these), then the
  // other standard names; values keep red in the low byte.
  static const std::vector<std::pair<std::string, uint32_t>> names = {
      {"Black", 0x000000},      {"Maroon", 0x000080},  {"Green", 0x008000},  {"Olive", 0x008080},
      {"Navy", 0x800000},       {"Purple", 0x800080},  {"Teal", 0x808000},   {"Gray", 0x808080},
      {"Silver", 0xC0C0C0},     {"Red", 0x0000FF},     {"Lime", 0x00FF00},   {"Yellow", 0x00FFFF},
      {"Blue", 0xFF0000},       {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
      {"MoneyGreen", 0xC0DCC0}, {"SkyBlue", 0xF0CAA6}, {"Cream", 0xF0FBFF},  {"MedGray", 0xA4A0A0},
      {"LtGray", 0xC0C0C0},     {"DkGray", 0x808080},  {"None", 0x1FFFFFFF}, {"Default", 0x20000000},
  };
  return names;
}

// Takes a name with the "cl" prefix, a decimal number or a hexadecimal one after "$": "clRed" and
// "$FF" both give 0x0000FF. Text that starts with "cl" but is not in the table fails without being
// tried as a number.
bool ParseColourText(const std::string& text, uint32_t& colour) {
  if (text.size() > 2 && strncasecmp(text.c_str(), "cl", 2) == 0) {
    std::string name = text.substr(2);
    for (const auto& [n, v] : SetupColourNames())
      if (SameText(n, name)) {
        colour = v;
        return true;
      }
    return false;
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  int base = 10;
  bool negative = false;
  if (first != last && *first == '-') negative = true, ++first;
  if (first != last && *first == '$') base = 16, ++first;
  if (first == last) return false;
  uint64_t value = 0;
  auto [end, err] = std::from_chars(first, last, value, base);
  // The number must use up the whole text and fit in 32 bits, so "12x" and "$100000000" are
  // refused.
  if (err != std::errc() || end != last || value > 0xFFFFFFFFu) return false;
  // A negative number wraps to its 32-bit pattern: "-1" gives 0xFFFFFFFF.
  colour = negative ? static_cast<uint32_t>(-static_cast<int64_t>(value)) : static_cast<uint32_t>(value);
  return true;
}

// Splits "Name: value; Name: value" from left to right, with p at the start of the next parameter.
// A value in quotes may hold semicolons, and a doubled quote stands for one: Name: "a ""b""";
// Flags: x gives a "b" for Name and x for Flags.
std::vector<TBreakStringRec> ParseParameterList(const std::string& line) {
  std::vector<TBreakStringRec> out;
  size_t p = 0;
  const size_t n = line.size();
  while (static_cast<int>(out.size()) < kMaxParameters) {
    size_t colon = line.find(':', p);
    std::string name = TrimBlanks(line.substr(p, colon == std::string::npos ? std::string::npos : colon - p));
    // Ends the list quietly at a blank line or after a trailing semicolon.
    if (name.empty()) break;
    if (colon == std::string::npos) throw std::invalid_argument("Specified parameter \"" + name + "\" has no value");
    p = colon + 1;
    size_t semicolon = line.find(';', p);
    size_t quote = line.find('"', p);
    std::string value;
    // A quote that comes after the next semicolon belongs to a later parameter, so this value is
    // read as plain text.
    if (quote == std::string::npos || (semicolon != std::string::npos && semicolon < quote)) {
      size_t end = semicolon == std::string::npos ? n : semicolon;
      value = TrimBlanks(line.substr(p, end - p));
      p = end == n ? n : end + 1;
    } else {
      while (p < n && IsBlank(line[p])) ++p;
      // A quote was found before any semicolon, so p stops inside the line; other text in front of
      // that quote is an error.
      if (line[p] != '"') throw std::invalid_argument("Mismatched or misplaced quotes on parameter \"" + name + "\"");
      ++p;
      bool closed = false;
      while (p < n) {
        if (line[p] == '"') {
          if (p + 1 < n && line[p + 1] == '"') {
            value.push_back('"');
            p += 2;
            continue;
          }
          closed = true;
          ++p;
          break;
        }
        value.push_back(line[p++]);
      }
      if (!closed) throw std::invalid_argument("Missing closing quote on parameter \"" + name + "\"");
      while (p < n && IsBlank(line[p])) ++p;
      if (p < n && line[p] != ';')
        throw std::invalid_argument("Mismatched or misplaced quotes on parameter \"" + name + "\"");
      if (p < n) ++p;
    }
    out.push_back({name, value});
    if (p >= n) break;
  }
  return out;
}
