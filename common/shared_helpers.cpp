/*
 * Helpers for waiting, display depth, text parsing, paths and numbered files. The path routines
 * build on each other: SearchNumberedName makes the folder through ForceFolder, which climbs with
 * ExtractFolder, and then claims a name by creating it. The three public numbered-name functions
 * wrap that search and differ in the first number and in whether they fall back to the temporary
 * folder. File failures travel as EInOutError, while the text parsers answer bad input with a
 * default.
 */
#include "common/shared_helpers.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/errors.h"
#include "platform/folders.h"

namespace {

// A steady clock, so setting the system time does not stretch or cut a wait.
int64_t TickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Above 0 it overrides the depth of the screen.
int g_displayBits = 0;

// Drops one slash at most and leaves a lone "/" alone, so the root stays a valid path.
std::string RemoveTrailingSlash(const std::string& s) {
  if (s.size() > 1 && s.back() == '/') return s.substr(0, s.size() - 1);
  return s;
}

// Tries numbers first, first + 1, ... and reserves the first free one. lastTried receives the
// last number looked at. Raises EInOutError when a candidate cannot be created for any reason
// other than being taken.
bool SearchNumberedName(const std::string& folder, const std::string& extension, int64_t first,
                        std::string& fullName, int64_t& lastTried) {
  if (!FolderExists(folder)) {
    // Must start at 0, or ForceFolder returns without doing anything.
    int32_t code = 0;
    ForceFolder(folder, code);
  }
  // Computed in 64 bits because first may be one past INT32_MAX. Then last is below first, the
  // loop does not run and the result is false. With first = 1 the range is 1 to 100000.
  int64_t last = std::min<int64_t>(INT32_MAX, first + kNumberedNameSearchLimit - 1);
  lastTried = first - 1;
  for (int64_t n = first; n <= last; ++n) {
    lastTried = n;
    std::string candidate = JoinPath(folder, NumberedName(static_cast<int>(n), extension));
    // O_EXCL makes the test and the creation one step; looking first and creating later would let
    // two processes pick the same name.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      fullName = candidate;
      return true;
    }
    if (errno != EEXIST) {
      // Saved first, since building the message may change errno.
      int err = errno;
      throw EInOutError(IoCodeFromErrno(err), candidate + ": " + std::strerror(err));
    }
  }
  return false;
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  // The text comparison also covers folders that do not exist, for which equivalent() reports an
  // error; ec turns that error into false instead of an exception.
  return RemoveTrailingSlash(a) == RemoveTrailingSlash(b) || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

void Delay(int milliseconds) {
  int64_t start = TickCount();
  for (;;) {
    // Events first: they run at least once, however late this thread gets the processor back.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    int64_t now = TickCount();
    // A wait of zero or less ends after this first pass.
    if (now >= start + milliseconds || now < start) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void BusyWait(int milliseconds) {
  int64_t start = TickCount();
  for (;;) {
    int64_t now = TickCount();
    if (now >= start + milliseconds || now < start) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void WarningBeep() {
  // Without a QApplication, as in a console program, this stays silent.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int DisplayBitsPerPixel() {
  if (g_displayBits > 0) return g_displayBits;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->depth();
  return 24;
}

void SetDisplayBitsPerPixel(int bits) { g_displayBits = bits; }

int DisplayColorCount() {
  int bits = DisplayBitsPerPixel();
  // 4 bits give 16 and 8 give 256; anything deeper, 16 bits included, gives the full 24-bit count.
  if (bits <= 8) return 1 << bits;
  return 16777216;
}

std::string FormatThousands(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    // Counted from the last digit, so the comma goes in before every fourth one: -1234 collects 4,
    // 3, 2, then the comma, then 1, and gets its sign at the end.
    if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++count;
  }
  return value < 0 ? "-" + out : out;
}

int StrToIntSafe(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  size_t i = 0;
  bool negative = false;
  // The sign comes before the prefix, so "-$10" reads as -16.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Empty text, a lone sign or a lone prefix ends here as 0.
  if (i >= s.size()) return 0;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    // The limit is tested after each digit, so value cannot overflow 64 bits on long input. The
    // extra 1 for negative decimals lets -2147483648 through.
    value = value * base + d;
    // Hexadecimal texts may spell a negative number in two's complement ($FFFFFFFF is -1).
    if (value > (base == 16 ? int64_t{0xFFFFFFFF} : int64_t{INT32_MAX} + (negative ? 1 : 0))) return 0;
  }
  if (base == 16 && !negative) return static_cast<int32_t>(static_cast<uint32_t>(value));
  if (negative) value = -value;
  // Catches signed hexadecimal, which the loop lets run up to $FFFFFFFF: "-$80000001" gives 0.
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int>(value);
}

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

std::string GetField(const std::string& list, int n, const std::string& def) {
  if (n < 1) return def;
  int field = 0;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == ',')) ++i;
    if (i >= list.size()) break;
    std::string value;
    bool quoted = false;
    while (i < list.size()) {
      char c = list[i];
      // A quote only toggles the mode, so it may also stand inside a field: a"b c"d is the single
      // field ab cd. An empty pair of quotes counts as a field but yields def.
      if (c == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted && (c == ' ' || c == ',')) break;
      value += c;
      ++i;
    }
    if (++field == n) return value.empty() ? def : value;
  }
  return def;
}

// "a|b|c|d" gives "a", "b" and "c|d". text must not be the same string as first or second, because
// they are written while text is still being read.
void SplitBarText(const std::string& text, std::string& first, std::string& second, std::string& rest) {
  size_t bar1 = text.find('|');
  if (bar1 == std::string::npos) {
    first.clear();
    second = text;
    return;
  }
  first = text.substr(0, bar1);
  size_t bar2 = text.find('|', bar1 + 1);
  if (bar2 == std::string::npos) {
    second = text.substr(bar1 + 1);
    return;
  }
  second = text.substr(bar1 + 1, bar2 - bar1 - 1);
  rest = text.substr(bar2 + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string ExtractFolder(const std::string& fileName) {
  size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return {};
  // The slash is kept for the trim to judge: "/a" gives "/", "/a/b" gives "/a".
  std::string folder = fileName.substr(0, slash + 1);
  return RemoveTrailingSlash(folder);
}

void ForceFolder(const std::string& folder, int32_t& errorCode) {
  std::string dir = RemoveTrailingSlash(folder);
  if (errorCode != 0) return;
  if (dir.empty() || dir == "/") return;  // the root is never made
  if (FolderExists(dir)) return;
  std::string parent = ExtractFolder(dir);
  // Parents come first, as mkdir makes one level only. The climb ends at an existing folder, at
  // the root, or at a relative name without a parent.
  if (!parent.empty() && parent != dir) ForceFolder(parent, errorCode);
  if (::mkdir(dir.c_str(), 0755) != 0) {
    int err = errno;
    // Made by someone else in the meantime: that is what we wanted.
    if (!(err == EEXIST && FolderExists(dir)))
      throw EInOutError(IoCodeFromErrno(err), dir + ": " + std::strerror(err));
  }
  errorCode = 0;
}

bool DriveExists(char drive) { return drive == '/'; }

bool FolderExists(const std::string& path) {
  std::string p = HasWildcards(path) ? ExtractFolder(path) : path;
  if (p.empty()) return false;
  if (p == "/") return DriveExists('/');
  p = RemoveTrailingSlash(p);
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& pathOrPattern) {
  if (pathOrPattern.empty()) return false;
  if (!HasWildcards(pathOrPattern)) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as present.
    return ::lstat(pathOrPattern.c_str(), &st) == 0;
  }
  glob_t g{};
  // GLOB_PERIOD lets wildcards match names that begin with a dot.
  int rc = ::glob(pathOrPattern.c_str(), GLOB_NOSORT | GLOB_PERIOD, nullptr, &g);
  bool found = rc == 0 && g.gl_pathc > 0;
  ::globfree(&g);
  return found;
}

std::string NumberedName(int number, const std::string& extension) {
  std::string digits = std::to_string(number);
  // Numbers of more than eight digits are not cut.
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits + "." + extension;
}

bool NumberedFileName(const std::string& folder, const std::string& extension, std::string& fullName) {
  int64_t last = 0;
  try {
    return SearchNumberedName(folder, extension, 1, fullName, last);
  } catch (const std::exception&) {
    std::string fallback = UserTempFolder();
    // When the folder already was the temporary one, a second search would only repeat the
    // failure, so the first exception goes on to the caller.
    if (SameFolder(folder, fallback)) throw;
    return SearchNumberedName(fallback, extension, 1, fullName, last);
  }
}

bool NumberedFileNameFrom(const std::string& folder, const std::string& extension, std::string& fullName,
                          int start) {
  int64_t last = start;
  try {
    return SearchNumberedName(folder, extension, int64_t{start} + 1, fullName, last);
  } catch (const std::exception&) {
    std::string fallback = UserTempFolder();
    if (SameFolder(folder, fallback)) throw;
    // With start 5 and a failure while creating 6, the fallback begins at 7; if the folder itself
    // could not be made, last is still 5 and it begins at 6.
    int64_t from = std::max<int64_t>(last, start);
    return SearchNumberedName(fallback, extension, from + 1, fullName, last);
  }
}

bool NextNumberedFileName(const std::string& folder, const std::string& extension, std::string& fullName,
                          int& counter) {
  int64_t last = counter;
  bool found = SearchNumberedName(folder, extension, int64_t{counter} + 1, fullName, last);
  // Moves on even when nothing was free, so the next call looks at new numbers. An exception
  // leaves counter as it was.
  counter = static_cast<int>(std::min<int64_t>(last, INT32_MAX));
  return found;
}
