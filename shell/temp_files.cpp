/*
 * Helpers for files and programs: clearing old temporary files, finding folders, copying one
 * cursor out of a library and starting a program or document. They are largely independent; the
 * one shared state is the replaceable library opener, looked up at each OpenCursorLibrary call.
 * For a cursor, the opened library goes to ExtractLibraryCursor, which has LibraryCursorBytes
 * build the file in memory before writing it.
 */
#include "shell/temp_files.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/binary_file.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

CursorLibraryOpener& Opener() {
  static CursorLibraryOpener opener;
  return opener;
}

int DeleteMatching(const std::string& folder, const std::function<bool(const std::string&)>& match) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return 0;
  // Names are gathered first and deleted afterwards, because what a directory iterator shows of
  // entries removed during its walk is not defined.
  std::vector<fs::path> victims;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    // Only plain files (or links, which are removed themselves, never their targets).
    auto status = it->symlink_status(typeEc);
    if (typeEc || !(fs::is_regular_file(status) || fs::is_symlink(status))) continue;
    if (match(it->path().filename().string())) victims.push_back(it->path());
  }
  int deleted = 0;
  for (const fs::path& p : victims) {
    std::error_code rmEc;
    if (fs::remove(p, rmEc)) ++deleted;  // a file that cannot be deleted is skipped
  }
  return deleted;
}

}  // namespace

std::string GetDataDir() {
  std::string folder = DataFolder();
  if (!folder.empty()) return folder;
  std::error_code ec;
  // If the current folder cannot be determined either, the result is an empty string.
  return fs::current_path(ec).string();
}

// Accepts 000, five more digits, a dot and the extension in either case: "00012345.BMP" has 9 + 3
// characters and passes for "bmp", "00112345.bmp" does not. The length test comes first so the
// fixed positions below exist.
bool IsOwnTempFile(const std::string& fileName, const std::string& extension) {
  if (fileName.size() != 9 + extension.size()) return false;
  if (fileName.compare(0, 3, "000") != 0) return false;
  for (int i = 3; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(fileName[i]))) return false;
  return fileName[8] == '.' && Lower(fileName.substr(9)) == Lower(extension);
}

std::vector<std::string> KnownSaveFolders(const std::vector<std::string>& recentFiles,
                                          const std::vector<std::string>& folders) {
  std::vector<std::string> known;
  auto add = [&known](const std::string& folder) {
    if (!folder.empty() && std::find(known.begin(), known.end(), folder) == known.end()) known.push_back(folder);
  };
  // Folders of recent files come first and a repeated folder keeps its first place. A bare file
  // name has no parent folder and adds nothing.
  for (const std::string& file : recentFiles) add(fs::path(file).parent_path().string());
  for (const std::string& folder : folders) add(folder);
  return known;
}

int DeleteOldTempFiles(const std::string& tempDir, const std::string& viewersDir) {
  int deleted = 0;
  for (const char* ext : {"bmp", "$$$", "avi"})
    deleted += DeleteMatching(tempDir, [ext](const std::string& n) { return IsOwnTempFile(n, ext); });
  // Here any name ending in .exe is deleted, so viewersDir must hold no program worth keeping.
  deleted += DeleteMatching(viewersDir, [](const std::string& n) {
    return n.size() > 4 && Lower(n.substr(n.size() - 4)) == ".exe";
  });
  return deleted;
}

void SetCursorLibraryOpener(CursorLibraryOpener opener) { Opener() = std::move(opener); }

std::unique_ptr<CursorLibrary> OpenCursorLibrary(const std::string& fileName) {
  // Setting an empty opener brings back the built-in one.
  if (!Opener()) return OpenResourceCursorLibrary(fileName);
  return Opener()(fileName);
}

std::vector<uint8_t> LibraryCursorBytes(const CursorLibrary& library, int index) {
  if (index < 0) return {};
  int count = 0;
  for (int g = 0; g < library.GroupCount(); ++g) {
    std::vector<LibraryGroupEntry> entries = library.GroupEntries(g);
    for (const LibraryGroupEntry& entry : entries) {
      // The index runs on across groups: with groups of 2 and 3 entries, index 3 is the second
      // entry of the second group.
      if (count++ != index) continue;
      std::vector<uint8_t> image = library.ImageData(entry.ImageId());
      uint32_t size = entry.ByteCount() & 0xFFFF;
      if (image.size() < size) size = static_cast<uint32_t>(image.size());
      // These 22 bytes are a 6-byte header and one 16-byte entry. The entry's first 12 bytes come
      // from the library, and its last four, from byte 18, give the image's offset: 22, right
      // behind the header.
      std::vector<uint8_t> out(22, 0);
      out[2] = 1;
      out[4] = 1;
      std::copy(entry.bytes, entry.bytes + 12, out.begin() + 6);
      out[18] = 22;
      out.insert(out.end(), image.begin(), image.begin() + size);
      return out;
    }
  }
  return {};
}

bool ExtractLibraryCursor(const CursorLibrary& library, const std::string& fileName, int index) {
  std::vector<uint8_t> bytes = LibraryCursorBytes(library, index);
  // A missing cursor returns before the write, so an existing file of that name is untouched.
  if (bytes.empty()) return false;
  WriteFileAtomically(fileName, bytes.data(), bytes.size());
  return true;
}

// Drops a leading menu mark only: "&Paint" gives "Paint", "Pa&int" stays as it is.
std::string UserToolName(const std::string& caption) {
  if (!caption.empty() && caption[0] == '&') return caption.substr(1);
  return caption;
}

bool StartUserProgram(const std::string& program) {
  if (program.empty()) return false;
  QString path = QString::fromStdString(program);
  QFileInfo info(path);
  // The program is started directly, never through a command shell, so a name cannot run
  // anything but itself.
  if (info.isFile() && info.isExecutable()) return QProcess::startDetached(info.absoluteFilePath(), {});
  // Anything else that exists, such as a document or folder, opens in the desktop's own handler.
  if (info.exists()) return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
  // A bare name is looked up on the search path before it is tried as an address, so an installed
  // program wins.
  if (!path.contains('/')) {
    QString found = QStandardPaths::findExecutable(path);
    if (!found.isEmpty()) return QProcess::startDetached(found, {});
  }
  QUrl url(path);
  if (url.isValid() && !url.scheme().isEmpty() && url.scheme() != "file") return QDesktopServices::openUrl(url);
  return false;
}
