#pragma once
// For readers that take a file name rather than bytes: each input is written to a file of
// the given name in a private folder of this fuzzing process, made in the temporary folder the
// environment names (TMPDIR) and removed when the process ends.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline const std::string& InputFolder() {
  struct Folder {
    std::string path;
    Folder() {
      std::error_code ec;
      std::string name = (std::filesystem::temp_directory_path(ec) / "tess_fuzz.XXXXXX").string();
      if (ec || !mkdtemp(name.data())) std::abort();
      path = name;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

// Writes the input as fileName in the private folder and gives its path.
inline std::string WriteInputFile(const std::string& fileName, const uint8_t* data, size_t size) {
  const std::string path = InputFolder() + "/" + fileName;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

}  // namespace fuzz
