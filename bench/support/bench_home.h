#pragma once
// A private home for a benchmark program that starts windows: its own settings, data, cache
// and runtime folders, made once, under a name of the program's choice.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry.h"

inline std::filesystem::path BenchHomeFolder(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path h = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  fs::create_directories(h / "run");
  fs::permissions(h / "run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_CONFIG_HOME", (h / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (h / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (h / "cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (h / "run").c_str(), 1);
  Registry::SetUserFile((h / "config/Marrowfine/registry.conf").string());
  return h;
}
