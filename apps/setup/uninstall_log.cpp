/*
 * Turns the uninstall log into text and back. EncodeUninstallLog writes a header line, then one
 * record a line with tab-separated fields; DecodeUninstallLog splits and unescapes each line and
 * stops at the first thing it does not accept, by throwing through Damaged. Escaping keeps tabs
 * and line breaks out of the fields, so the two sides can split on them. Merge joins the records
 * of two logs without repeats.
 */
#include "apps/setup/uninstall_log.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace {

// The decoder compares the whole first line with this, so changing it makes existing logs
// unreadable.
const char kHeader[] = "TessarineUninstallLog 1";

// Percent-escapes what would break a line or a field.
std::string Escape(const std::string& s) {
  std::string out;
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
  // characters. The percent sign is escaped as well, or Unescape could not tell it from an escape:
  // a tab followed by "%" becomes "%09%25".
  for (unsigned char c : s) {
    if (c == '%' || c < 0x20 || c == 0x7F) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

[[noreturn]] void Damaged(const std::string& what) {
  throw EUninstallLogError("The uninstall log is damaged: " + what);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Two digits must follow: "%4" has size 2, and 0 + 2 >= 2 is refused, while "%41" passes.
    if (i + 2 >= s.size()) Damaged("escape");
    int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) Damaged("escape");
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::vector<std::string> Fields(const std::string& s) {
  std::vector<std::string> out;
  size_t p = 0;
  for (;;) {
    // Splitting comes before unescaping, so an escaped tab stays inside its field. Even an empty
    // line yields one field, which lets the decoder read f[0] unchecked.
    size_t tab = s.find('\t', p);
    out.push_back(Unescape(s.substr(p, tab == std::string::npos ? std::string::npos : tab - p)));
    if (tab == std::string::npos) return out;
    p = tab + 1;
  }
}

// A path the log may name: absolute, with no "." or ".." part and no empty name.
std::string CheckedPath(const std::string& path) {
  if (path.empty() || path[0] != '/') Damaged("relative path");
  size_t p = 1;
  // Running up to and including the size catches a closing slash: for "/a/" the last round starts
  // at 3 and finds an empty part. "/" alone is refused the same way.
  while (p <= path.size()) {
    size_t end = path.find('/', p);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(p, end - p);
    if (part.empty() || part == "." || part == "..") Damaged("path \"" + path + "\"");
    p = end + 1;
  }
  return path;
}

}  // namespace

std::string EscapeLogField(const std::string& s) { return Escape(s); }
std::vector<std::string> SplitLogFields(const std::string& line) { return Fields(line); }

bool TUninstallLog::HasFile(const std::string& path) const {
  return std::find(Files.begin(), Files.end(), path) != Files.end();
}

// Records already here keep their place and new ones follow in the other log's order; a name
// already set stays.
void TUninstallLog::Merge(const TUninstallLog& other) {
  if (AppName.empty()) AppName = other.AppName;
  // Sets, not searches: a log of many thousand files merges in one pass.
  std::unordered_set<std::string> files(Files.begin(), Files.end()), dirs(Dirs.begin(), Dirs.end());
  for (const std::string& f : other.Files)
    if (files.insert(f).second) Files.push_back(f);
  for (const std::string& d : other.Dirs)
    if (dirs.insert(d).second) Dirs.push_back(d);
  for (const TUninstallRun& r : other.Runs) {
    bool seen = std::any_of(Runs.begin(), Runs.end(), [&](const TUninstallRun& x) {
      // Wait and ShellExec are not compared: the same command in the same folder counts as seen
      // and keeps its first flags.
      return x.Arguments == r.Arguments && x.WorkingDir == r.WorkingDir;
    });
    if (!seen) Runs.push_back(r);
  }
}

std::string EncodeUninstallLog(const TUninstallLog& log) {
  std::string out = std::string(kHeader) + "\n";
  out += "app\t" + Escape(log.AppName) + "\n";
  for (const std::string& d : log.Dirs) out += "dir\t" + Escape(d) + "\n";
  for (const std::string& f : log.Files) out += "file\t" + Escape(f) + "\n";
  for (const TUninstallRun& r : log.Runs) {
    // The two flags share one field, Wait first: "10" waits and does not use ShellExec.
    out += std::string("run\t") + (r.Wait ? "1" : "0") + (r.ShellExec ? "1" : "0") + "\t" + Escape(r.WorkingDir);
    for (const std::string& a : r.Arguments) out += "\t" + Escape(a);
    out += "\n";
  }
  return out;
}

TUninstallLog DecodeUninstallLog(const std::string& text) {
  // ReadUninstallLog reads up to one byte beyond the limit, so an oversized file is refused here
  // rather than silently cut.
  if (text.size() > kMaxUninstallLogBytes) Damaged("too large");
  TUninstallLog log;
  size_t p = 0;
  bool first = true;
  while (p < text.size()) {
    size_t end = text.find('\n', p);
    // Every record ends in a line break, so a missing one shows that the text was cut off.
    if (end == std::string::npos) Damaged("last line not ended");
    std::string line = text.substr(p, end - p);
    p = end + 1;
    if (first) {
      if (line != kHeader) Damaged("not an uninstall log");
      first = false;
      continue;
    }
    std::vector<std::string> f = Fields(line);
    const std::string& kind = f[0];
    if (kind == "app" && f.size() == 2) {
      log.AppName = f[1];
    } else if (kind == "dir" && f.size() == 2) {
      log.Dirs.push_back(CheckedPath(f[1]));
    } else if (kind == "file" && f.size() == 2) {
      // A run record needs at least four fields: kind, flags, working folder and program. That
      // also guarantees that Arguments[0] exists below.
      log.Files.push_back(CheckedPath(f[1]));
    } else if (kind == "run" && f.size() >= 4 && f[1].size() == 2 &&
               f[1].find_first_not_of("01") == std::string::npos) {
      TUninstallRun r;
      r.Wait = f[1][0] == '1';
      r.ShellExec = f[1][1] == '1';
      // An empty working folder is allowed; any other must be a full path.
      r.WorkingDir = f[2].empty() ? std::string() : CheckedPath(f[2]);
      r.Arguments.assign(f.begin() + 3, f.end());
      if (r.Arguments[0].empty()) Damaged("empty program");
      log.Runs.push_back(std::move(r));
    } else {
      Damaged("unknown record \"" + kind + "\"");
    }
  }
  // Still waiting for the header means that there was no line at all.
  if (first) Damaged("empty");
  return log;
}
