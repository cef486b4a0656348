/*
 * Splits both name lists, checks that they suit the operation code, then handles the files one by
 * one in list order. The first failure shows a message naming the file and ends the run with
 * false; files handled before it stay as they are, since nothing is rolled back.
 */
#include "commands/file_op.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/message_boxes.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    // Empty names are dropped, so a doubled or trailing '\0' adds no entry.
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

const char* TitleOf(int operation, bool moveTitle) {
  switch (operation) {
    case foCopy: return moveTitle ? "Move" : "Copy";
    case foDelete: return "Delete";
    case foMove: return "Move";
    case foRename: return "Rename";
    default: return "";
  }
}

}  // namespace

bool FileOp(const std::string& source, const std::string& destination, int operation, bool moveTitle) {
  const std::vector<std::string> sources = SplitList(source);
  const std::vector<std::string> targets = SplitList(destination);
  const char* title = TitleOf(operation, moveTitle);
  if (sources.empty() || (operation != foDelete && targets.empty()) || operation < foMove || operation > foRename) {
    AlertMessage(title, "No files were given for this file operation.");
    return false;
  }
  std::error_code ec;
  for (size_t i = 0; i < sources.size(); ++i) {
    const fs::path from = sources[i];
    fs::path to;
    if (operation != foDelete) {
      // Lists of equal length pair up by position; otherwise the first target serves for every
      // source, as with five files going to one folder.
      to = targets.size() == sources.size() ? fs::path(targets[i]) : fs::path(targets.front());
      if (fs::is_directory(to, ec)) to /= from.filename();
    }
    // Probing a target that does not exist yet may leave an error here, which is no failure of the
    // operation.
    ec.clear();
    switch (operation) {
      case foCopy:
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        break;
      case foMove:
      case foRename:
        fs::rename(from, to, ec);
        // A rename cannot cross file systems, so a move falls back to copying and removes the
        // source only once the copy has succeeded; foRename reports the error instead.
        if (ec && operation == foMove && ec == std::errc::cross_device_link) {
          ec.clear();
          fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
          if (!ec) fs::remove(from, ec);
        }
        break;
      case foDelete:
        // remove() gives false without an error for a missing file; here that counts as a failure.
        if (!fs::remove(from, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
        break;
    }
    if (ec) {
      AlertMessage(title, "Cannot " + std::string(operation == foCopy ? "copy" : operation == foDelete ? "delete"
                                                                     : operation == foRename ? "rename" : "move") +
                              " " + from.string() + (to.empty() ? "" : " to " + to.string()) + ":\r" + ec.message());
      return false;
    }
  }
  return true;
}
