/*
 * Builds the runnable collection from a template program, the picked files and a trailer. A caller
 * first turns the typed name into a target and looks up the template, then hands both to the
 * build. The build streams everything into one temporary file in a fixed order: program, entries,
 * directory with trailer. Failures before the commit leave by exception, which keeps the target as
 * it was.
 */
#include "publish/collection_builder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/shared_helpers.h"
#include "platform/binary_file.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Cuts at the last slash: "/a/b.ico" gives "b.ico", and a path ending in a slash gives an empty
// name.
std::string NamePart(const std::string& path) {
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The viewer program in a folder, whatever the case of its name.
std::string TemplateIn(const std::string& folder) {
  // With an error_code, a folder that is missing or cannot be opened counts as one without a
  // template instead of raising.
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return {};
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = Lower(entry.path().filename().string());
    if ((name == kViewerTemplateName || name == std::string(kViewerTemplateName) + ".exe") && entry.is_regular_file(ec))
      return entry.path().string();
  }
  return {};
}

}  // namespace

bool IsBareCollectionName(const std::string& typed) { return typed.empty() || typed[0] != '/'; }

// Folders in a relative path are dropped: "sub/My.exe" becomes "My.exe" in fallbackFolder.
std::string ResolveCollectionTarget(const std::string& typed, const std::string& fallbackFolder) {
  if (!IsBareCollectionName(typed)) return typed;
  return JoinPath(fallbackFolder, NamePart(typed));
}

std::string FindViewerTemplate(const std::string& programFolder, const std::string& skinName) {
  // The skin must be a single folder name, so a slash, "." or ".." falls through to the plain
  // template, as does "default" in any case.
  if (!skinName.empty() && Lower(skinName) != "default" && skinName.find('/') == std::string::npos && skinName != "." &&
      skinName != "..") {
    std::string skinned = TemplateIn(JoinPath(JoinPath(programFolder, "Skins"), skinName));
    if (!skinned.empty()) return skinned;
  }
  return TemplateIn(programFolder);
}

void BuildCollectionExecutable(const std::string& templatePath, const std::string& target,
                               const std::vector<std::string>& files, const CollectionTrailer& trailer,
                               ProgressReporter* progress) {
  if (templatePath.empty()) throw Exception("The viewer program could not be found. The collection was not built.");
  const std::vector<uint8_t> program = ReadFileBytes(templatePath);
  if (program.empty())
    throw Exception("The viewer program " + templatePath + " is empty. The collection was not built.");

  AtomicFileWriter writer(target);
  writer.File().Write(program.data(), program.size());
  CollectionWriter collection(writer.File());
  if (progress) progress->SetMaximum(static_cast<int>(files.size()));
  for (const std::string& file : files) {
    if (progress) {
      progress->SetStatus("Creating Viewer", NamePart(file));
      progress->ProcessEvents();
      // Cancel is looked at once per file, after the events have run so that a click has arrived.
      if (progress->Cancelled()) throw Exception("The collection was not built.");
    }
    // Refuse a file that cannot fit before reading it into memory.
    std::error_code sizeError;
    const auto size = fs::file_size(file, sizeError);
    if (!sizeError && size > static_cast<uintmax_t>(kMaxCollectionFileSize))
      throw EInOutError(ioDiskFull, "The collection would be larger than 2 GB: " + file);
    collection.AddEntry(NamePart(file), ReadFileBytes(file));
    if (progress) progress->Step();
  }
  collection.Finish(trailer);
  // The mode is set before the rename, so the target appears already runnable; a failure here does
  // not stop the build.
  std::error_code ec;
  fs::permissions(writer.TempPath(),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  fs::perm_options::replace, ec);
  writer.Commit();
  // Commit keeps the mode of a file it replaces; a collection must stay runnable.
  fs::permissions(target, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add,
                  ec);
}
