/*
 * Lists the bitmaps of a folder and adds copies of chosen files to it, and runs window handlers
 * with their exceptions reported. File system failures are collected in error codes, so one bad
 * file is skipped or reported while the rest of the selection goes on.
 */
#include "effects/style_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/error_report.h"
#include "common/message_boxes.h"

namespace fs = std::filesystem;

std::vector<std::string> FolderBitmaps(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  if (folder.empty()) return files;
  // Opening and stepping both use ec, so a missing folder gives an empty list and a failure midway
  // ends the loop with the entries found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".bmp") files.push_back(it->path().string());
  }
  return files;
}

namespace {

// The copy goes to a temporary name first, so a failed copy leaves no half file under the
// real name.
bool CopyWhole(const fs::path& from, const fs::path& to, std::string& error) {
  // The temporary file sits beside the target, so the rename stays within one folder. For "a.bmp"
  // it is "a.bmp.part", whose extension FolderBitmaps does not list.
  const fs::path temp = to.parent_path() / (to.filename().string() + ".part");
  std::error_code ec;
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> AddCopiesToFolder(const std::vector<std::string>& chosen, const std::string& folder,
                                           const std::vector<std::string>& listed, const std::string& caption) {
  std::vector<std::string> added;
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (const std::string& file : chosen) {
    if (!fs::is_regular_file(file, ec)) continue;
    const fs::path target = fs::path(folder) / fs::path(file).filename();
    const std::string entry = target.string();
    if (!fs::exists(target, ec)) {
      std::string error;
      if (!CopyWhole(file, target, error)) {
        AlertMessage(caption, "Could not copy " + file + " to " + folder + ": " + error);
        continue;
      }
    }
    // Two chosen files of the same name in different folders share one target: the second finds it
    // already there and in `added`, so the path is returned once.
    const bool known = std::find(listed.begin(), listed.end(), entry) != listed.end() ||
                       std::find(added.begin(), added.end(), entry) != added.end();
    if (!known) added.push_back(entry);
  }
  return added;
}

void RunReported(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ShowExceptionMessage(std::current_exception());
  }
}
