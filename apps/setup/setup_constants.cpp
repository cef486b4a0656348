/*
 * Turns the installer's brace constants into text and into checked paths on this system. The
 * per-user folders come from the environment, and one table ties each constant's name to a member
 * of TSetupFolders; expansion and destination checking both look names up there. Expansion only
 * substitutes text, while resolving a destination also demands a writable constant, plain names
 * and links that stay inside the root. Text that cannot be carried out raises ESetupEntryError, so
 * callers can check everything before they write.
 */
#include "apps/setup/setup_constants.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() {
  std::string home = Env("HOME");
  return home.empty() ? std::string("/") : home;
}

// $XDG_<NAME>_HOME when it is absolute, else the fallback under the home folder.
std::string XdgHome(const char* variable, const char* fallback) {
  std::string v = Env(variable);
  if (!v.empty() && v[0] == '/') return v;
  return Home() + "/" + fallback;
}

// A folder of user-dirs.dirs ("XDG_DESKTOP_DIR="$HOME/Desktop""), else the fallback.
std::string UserDir(const std::string& config, const std::string& key, const std::string& fallback) {
  // A missing file simply yields no lines, which leads to the fallback.
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
    // The key must stand at the very start and be followed by "=", so comment lines and longer
    // keys do not match.
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
    // An unusable value (relative, or holding "/..") does not end the search; a later line with
    // the same key may still serve.
    if (!value.empty() && value[0] == '/' && value.find("/..") == std::string::npos) return value;
  }
  return fallback;
}

[[noreturn]] void Refuse(const std::string& text) { throw ESetupEntryError(text); }

bool IsPlainName(const std::string& part) {
  if (part.empty() || part == "." || part == "..") return false;
  // Read as unsigned, so the bytes of UTF-8 names lie above the control range and pass.
  for (unsigned char c : part)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// The path with all links resolved, or empty when that fails, as for a link whose target is
// missing.
std::string Real(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

}  // namespace

TSetupFolders UserSetupFolders() {
  TSetupFolders f;
  std::string data = XdgHome("XDG_DATA_HOME", ".local/share");
  std::string config = XdgHome("XDG_CONFIG_HOME", ".config");
  f.ProgramFiles = Home() + "/.local/opt";
  f.Fonts = data + "/fonts";
  f.UserAppData = config;
  f.Applications = data + "/applications";
  f.Autostart = config + "/autostart";
  f.Desktop = UserDir(config, "XDG_DESKTOP_DIR", Home() + "/Desktop");
  f.UserDocs = UserDir(config, "XDG_DOCUMENTS_DIR", Home() + "/Documents");
  return f;
}

const std::vector<TSetupConstant>& SetupConstantTable() {
  using F = TSetupFolders;
  // A null folder keeps a known name apart from an unknown one, so each gets its own message. The
  // last column matters only for destinations: {src} may be used inside a text but not written to.
  static const std::vector<TSetupConstant> table = {
      {"app", &F::App, true},
      {"pf", &F::ProgramFiles, true},
      {"tmp", &F::Temp, true},
      {"src", &F::Source, false},
      {"srcexe", &F::SourceExe, false},
      {"fonts", &F::Fonts, true},
      {"userdocs", &F::UserDocs, true},
      {"userappdata", &F::UserAppData, true},
      {"userprograms", &F::Applications, true},
      {"userstartmenu", &F::Applications, true},
      {"userstartup", &F::Autostart, true},
      {"userdesktop", &F::Desktop, true},
      {"group", &F::Applications, true},  // with the group's name below it
      {"groupname", &F::GroupName, false},
      // The system's folders: nothing of them exists here, and nothing is written there.
      {"win", nullptr, false},
      {"sys", nullptr, false},
      {"sd", nullptr, false},
      {"cf", nullptr, false},
      {"dao", nullptr, false},
      {"sendto", nullptr, false},
      {"commondesktop", nullptr, false},
      {"commonstartmenu", nullptr, false},
      {"commonprograms", nullptr, false},
      {"commonstartup", nullptr, false},
  };
  return table;
}

namespace {

const TSetupConstant* FindConstant(const std::string& name) {
  for (const TSetupConstant& c : SetupConstantTable())
    if (name == c.Name) return &c;
  return nullptr;
}

// The value of one constant inside a text.
std::string ConstantValue(const std::string& name, const TSetupFolders& folders) {
  // These names have no row in the table, so they work inside a text but cannot start a
  // destination.
  if (name == "\\") return "/";
  if (name == "hwnd") return "0";
  if (name == "computername") {
    // Zeroed and filled to one byte less than its size, so the name stays terminated even when it
    // is cut short.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
  }
  if (!name.empty() && name[0] == '%') return Env(name.substr(1).c_str());
  const TSetupConstant* c = FindConstant(name);
  if (!c) Refuse("Unknown constant \"{" + name + "}\"");
  if (!c->Folder) Refuse("The folder \"{" + name + "}\" does not exist on this system");
  if (name == "group") return folders.Applications + "/" + folders.GroupName;
  return folders.*(c->Folder);
}

}  // namespace

// One pass from left to right; a substituted value is not scanned again, so braces or backslashes
// in it stay as they are. With App "/opt/a", "{app}\doc\{{x}" gives "/opt/a/doc/{x}": a "}"
// outside a constant is copied.
std::string ExpandSetupConstants(const std::string& text, const TSetupFolders& folders) {
  std::string out;
  for (size_t p = 0; p < text.size();) {
    char c = text[p];
    if (c == '{') {
      if (p + 1 < text.size() && text[p + 1] == '{') {
        out += '{';
        p += 2;
        continue;
      }
      size_t close = text.find('}', p + 1);
      if (close == std::string::npos) Refuse("A \"}\" is missing in \"" + text + "\"");
      out += ConstantValue(text.substr(p + 1, close - p - 1), folders);
      p = close + 1;
      continue;
    }
    out += c == '\\' ? '/' : c;
    ++p;
  }
  return out;
}

std::string TSetupDestination::Path() const {
  std::string path = Root;
  // A slash is added only where none stands, so Root "/" with part "a" gives "/a" and not "//a".
  for (const std::string& part : Parts) path += (path.empty() || path.back() != '/' ? "/" : "") + part;
  return path;
}

TSetupDestination ResolveSetupDestination(const std::string& text, const TSetupFolders& folders,
                                          const std::string& entry) {
  auto refuse = [&](const std::string& why) { Refuse(entry + ": " + why); };
  // A leading "{{" is a literal brace, not a constant, and is refused too.
  if (text.empty() || text[0] != '{' || (text.size() > 1 && text[1] == '{'))
    refuse("\"" + text + "\" does not start with a folder constant");
  size_t close = text.find('}');
  if (close == std::string::npos) refuse("a \"}\" is missing in \"" + text + "\"");
  std::string name = text.substr(1, close - 1);
  const TSetupConstant* c = FindConstant(name);
  if (!c) refuse("unknown constant \"{" + name + "}\"");
  if (!c->Folder || !c->Writable) refuse("nothing may be written to \"{" + name + "}\" on this system");
  TSetupDestination d;
  d.Root = fs::path(folders.*(c->Folder)).lexically_normal().string();
  if (d.Root.empty() || d.Root[0] != '/') refuse("the folder of \"{" + name + "}\" is not known");
  if (d.Root.size() > 1 && d.Root.back() == '/') d.Root.pop_back();
  // Constants are expanded before the text is split, so a ".." that comes from an environment
  // variable or the group name is checked like one written in the script.
  std::string rest = (name == "group" ? "/" + folders.GroupName : std::string()) +
                     ExpandSetupConstants(text.substr(close + 1), folders);
  // "{app}data" is refused here, since it would otherwise pass for "{app}\data"; "{app}" alone is
  // fine and leaves Parts empty.
  if (!rest.empty() && rest[0] != '/') refuse("\"" + text + "\" continues its folder constant without a separator");
  size_t p = 0;
  while (p < rest.size()) {
    size_t end = rest.find('/', p);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(p, end - p);
    p = end + 1;
    // Doubled and trailing separators are dropped: "/a//b/" gives the parts "a" and "b".
    if (part.empty()) continue;
    if (!IsPlainName(part)) refuse("\"" + text + "\" leads out of its folder");
    d.Parts.push_back(part);
  }
  // An existing folder or file on the way that is a symbolic link must stay inside the root.
  std::string realRoot = Real(d.Root);
  std::string walk = d.Root;
  for (const std::string& part : d.Parts) {
    walk += (walk.back() == '/' ? "" : "/") + part;
    struct stat st;
    // Below the first part that does not exist there can be no link to check.
    if (::lstat(walk.c_str(), &st) != 0) break;
    if (!S_ISLNK(st.st_mode)) continue;
    std::string target = Real(walk);
    // The character after the common beginning must be a slash: for the root "/home/u/app", a link
    // to "/home/u/app/x" passes and one to "/home/u/app2" does not. A link without a real target
    // is refused as well.
    if (realRoot.empty() || target.empty() || target.compare(0, realRoot.size(), realRoot) != 0 ||
        (target.size() > realRoot.size() && target[realRoot.size()] != '/' && realRoot != "/"))
      refuse("\"" + walk + "\" is a symbolic link that leads out of its folder");
  }
  return d;
}

// Climbs from the path to the first entry that exists and decides there: if only "/home/u" exists
// of "/home/u/.local/opt", that folder is asked. Making an entry in a folder takes both write and
// search permission.
bool CanWriteBelow(const std::string& path) {
  fs::path p(path);
  while (!p.empty()) {
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ::access(p.c_str(), W_OK | X_OK) == 0 : false;
    // The root is its own parent; without this stop the climb would not end there.
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return false;
}
