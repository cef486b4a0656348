// One folder of scratch files per benchmark program, made on first use and removed with all it
// holds when the program ends; its name carries the program's tag and process id, so runs side
// by side never share files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

// The path of `name` in the scratch folder /tmp/<tag>_<pid> (the folder itself for "").
inline std::string ScratchPath(const std::string& tag, const std::string& name) {
  struct Folder {
    std::filesystem::path path;
    explicit Folder(const std::string& tag) : path("/tmp/" + tag + "_" + std::to_string(::getpid())) {
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder(tag);
  return (folder.path / name).string();
}
