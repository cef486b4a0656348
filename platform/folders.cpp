/*
 * Works out folders from environment variables, falling back to paths under the home folder, and
 * offers helpers that join, tidy and look up paths. The folder getters read the environment afresh
 * at each call and create nothing on disk, so a returned folder may not exist yet.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // Only an absolute value counts; an unset, empty or relative one gives the fallback.
  return (v && *v == '/') ? std::string(v) : fallback;
}
}  // namespace

std::string JoinFsPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string TidyFilePath(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path given(path);
  fs::path tidy = given.lexically_normal();
  // An already tidy path returns here without touching the disk.
  if (tidy.empty() || tidy == given) return path;
  if (!tidy.has_filename()) tidy = tidy.parent_path();  // "a/b/.." gives "a/": no trailing "/"
  std::error_code ec;
  const fs::path folder = given.parent_path().empty() ? fs::path(".") : given.parent_path();
  const fs::path tidyFolder = tidy.parent_path().empty() ? fs::path(".") : tidy.parent_path();
  if (!fs::is_directory(folder, ec)) return path;
  // Dropping ".." as text is right only if both folders are the same on disk. With link pointing
  // to /data/pics, "link/../a.txt" tidies to "a.txt", but its folder is really /data, so the path
  // is resolved to /data/a.txt instead.
  if (fs::equivalent(folder, tidyFolder, ec) && !ec) return tidy.string();
  const fs::path resolved = fs::weakly_canonical(given, ec);
  return ec || resolved.empty() ? path : resolved.string();
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  // Without HOME, the user database is asked for the real user's home.
  if (passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
  return "/tmp";
}

std::string ConfigFolder() { return EnvOr("XDG_CONFIG_HOME", JoinFsPath(HomeFolder(), ".config")); }
std::string DataFolder() { return EnvOr("XDG_DATA_HOME", JoinFsPath(HomeFolder(), ".local/share")); }
std::string CacheFolder() { return EnvOr("XDG_CACHE_HOME", JoinFsPath(HomeFolder(), ".cache")); }

std::string DocumentsFolder() {
  std::string docs = JoinFsPath(HomeFolder(), "Documents");
  std::error_code ec;
  return std::filesystem::is_directory(docs, ec) ? docs : HomeFolder();
}

std::string SystemTempFolder() { return EnvOr("TMPDIR", "/tmp"); }

std::string UserTempFolder() { return JoinFsPath(CacheFolder(), "Marrowfine/Tessarine/Temp"); }
std::string ViewersFolder() { return JoinFsPath(DataFolder(), "Marrowfine/Tessarine/Viewers"); }

std::string ProgramFile() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string ProgramFolder() {
  std::string file = ProgramFile();
  // An empty name means the /proc link could not be read; the working folder then stands in.
  if (file.empty()) return std::filesystem::current_path().string();
  return std::filesystem::path(file).parent_path().string();
}

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty()) return {};
  const fs::path exact = fs::path(folder.empty() ? "." : folder) / name;
  // An empty folder is searched as ".", yet the result is the bare name, since JoinFsPath adds no
  // "./".
  if (fs::is_regular_file(exact, ec)) return JoinFsPath(folder, name);
  auto lower = [](std::string s) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wanted = lower(name);
  // Directory order is unspecified, so among several spellings that match, whichever is listed
  // first wins. A folder that cannot be opened sets ec and ends the search.
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (lower(it->path().filename().string()) == wanted && it->is_regular_file(ec))
      return JoinFsPath(folder, it->path().filename().string());
  }
  return {};
}
