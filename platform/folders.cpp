#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v == '/') ? std::string(v) : fallback;
}
}  // namespace

std::string JoinFsPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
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
  if (file.empty()) return std::filesystem::current_path().string();
  return std::filesystem::path(file).parent_path().string();
}
