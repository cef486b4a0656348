/*
 * Picks the folder a file dialog opens in: DialogStartFolder supplies the program's and the
 * documents folder, and ChooseStartFolder tries the candidates in order.
 */
#include "platform/dialog_start_folder.h"

#include <filesystem>

#include "platform/folders.h"

namespace fs = std::filesystem;

std::string ChooseStartFolder(const std::vector<std::string>& candidates, const std::string& programFolder,
                              const std::string& fallback) {
  for (const std::string& folder : candidates) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) continue;
    // This compares the folders on disk, not their spelling, so a symbolic link to the program's
    // folder is passed over too; a failed comparison counts as different.
    if (!programFolder.empty() && fs::equivalent(folder, programFolder, ec)) continue;
    return folder;
  }
  return fallback;
}

std::string DialogStartFolder(const std::vector<std::string>& candidates) {
  return ChooseStartFolder(candidates, ProgramFolder(), DocumentsFolder());
}

std::string FolderOfPath(const std::string& path) {
  const fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string();
}
