#include "apps/setup/uninstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "apps/setup/setup_install.h"
#include "platform/binary_file.h"

TUninstallLog ReadUninstallLog(const std::string& appDir) {
  std::string path = appDir + "/" + kUninstallLogName;
  BinaryFile in;
  try {
    in.Open(path, BinaryFile::Mode::Read);  // a plain file only: a FIFO would wait for ever
  } catch (const EInOutError& e) {
    if (e.ErrorCode == ioFileNotFound) throw EInOutError(ioFileNotFound, "Cannot open " + path, path);
    throw;
  }
  std::string text(kMaxUninstallLogBytes + 1, '\0');
  text.resize(in.ReadSome(text.data(), text.size()));
  return DecodeUninstallLog(text);
}

TUninstallResult RunUninstall(const TUninstallLog& log, bool runPrograms) {
  TUninstallResult result;
  if (runPrograms) {
    for (const TUninstallRun& r : log.Runs) {
      try {
        RunSetupProgram(r.Arguments, r.WorkingDir, r.Wait, r.ShellExec);
      } catch (const Exception&) {
        result.All = false;
      }
    }
  }
  for (const std::string& f : log.Files) {
    struct stat st;
    if (::lstat(f.c_str(), &st) != 0) continue;
    // A folder that now stands where a file was is not what the install made.
    if (S_ISDIR(st.st_mode) || ::unlink(f.c_str()) != 0) {
      result.Left.push_back(f);
      result.All = false;
    }
  }
  // What killed runs left beside the files would keep their folders from going.
  std::vector<std::string> folders = log.Dirs;
  for (const std::string& f : log.Files) folders.push_back(std::filesystem::path(f).parent_path().string());
  RemoveSetupLeftovers(folders);
  // Innermost first, whichever install made them.
  std::vector<std::string> dirs = log.Dirs;
  std::stable_sort(dirs.begin(), dirs.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (auto it = dirs.begin(); it != dirs.end(); ++it) {
    struct stat st;
    if (::lstat(it->c_str(), &st) != 0) continue;
    if (!S_ISDIR(st.st_mode) || ::rmdir(it->c_str()) != 0) {
      result.Left.push_back(*it);
      result.All = false;
    }
  }
  return result;
}

std::string UninstallReportText(const std::string& done, const TUninstallResult& result) {
  if (result.Left.empty()) return done;
  // A box of a screen's height: the rest is counted.
  constexpr size_t kNamesShown = 20;
  std::string text = done + "\n\nNot removed:";
  for (size_t i = 0; i < result.Left.size() && i < kNamesShown; ++i) text += "\n" + result.Left[i];
  if (result.Left.size() > kNamesShown)
    text += "\n(and " + std::to_string(result.Left.size() - kNamesShown) + " more)";
  return text;
}
