/*
 * Lists folders and files through the POSIX directory calls and answers questions about paths and
 * mount points. The scans share ForEachName, which reads and stats the names; its callers filter
 * by kind, hidden state and mask and hand a filled ScannedName to the sink. The recursive search
 * adds a set of visited folders that one whole walk shares. A folder that cannot be opened yields
 * no names, just like an empty one, so callers that must tell the two apart use CheckFolder or
 * ReadError.
 */
#include "browse/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "browse/tree_file_entry.h"
#include "common/shared_helpers.h"

namespace {

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

ScannedName Describe(const std::string& folder, const std::string& name, const struct stat& st) {
  ScannedName s;
  s.name = name;
  s.path = JoinPath(folder, name);
  s.isFolder = S_ISDIR(st.st_mode);
  // Hidden comes from the leading dot alone, and read-only from a clear write bit of the owner,
  // whoever runs the program. A file ".x" with mode 0444 gets both.
  s.attr =
      (s.isFolder ? faDirectory : 0) | (IsHiddenName(name) ? faHidden : 0) | ((st.st_mode & S_IWUSR) ? 0 : faReadOnly);
  s.time = DosDateTime(st.st_mtime);
  s.size = s.isFolder ? 0 : static_cast<int64_t>(st.st_size);
  return s;
}

// Calls visit for every name of the folder except "." and "..", with stat following links
// (a dangling link is described by lstat).
template <typename Visit>
void ForEachName(const std::string& folder, Visit visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = JoinPath(folder, name);
    struct stat st {};
    // A dangling link fails stat but passes lstat, so it is reported and counts as a file. A name
    // that has vanished since readdir fails both and is skipped.
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;
    visit(name, st);
  }
  ::closedir(dir);
}

void Recurse(const std::string& folder, const std::vector<std::string>& tokens, bool showHidden, const ScanSink& sink,
             std::set<std::pair<dev_t, ino_t>>& seen) {
  struct stat self {};
  if (::stat(folder.c_str(), &self) != 0) return;
  // Device and inode identify a folder whatever path led to it, which ends symlink loops. A folder
  // linked from two places is searched under the first path only.
  if (!seen.insert({self.st_dev, self.st_ino}).second) return;
  // Each token is a separate pass over the folder, so a file matching two tokens reaches the sink
  // twice.
  for (const std::string& token : tokens) ScanFiles(folder, token, showHidden, sink);
  // Sub-folders are gathered first and entered after the handle is closed, so a deep tree does not
  // hold one open directory per level.
  std::vector<std::string> subFolders;
  ForEachName(folder, [&](const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode) && (showHidden || !IsHiddenName(name))) subFolders.push_back(JoinPath(folder, name));
  });
  for (const std::string& sub : subFolders) Recurse(sub, tokens, showHidden, sink, seen);
}

}  // namespace

void ScanFolders(const std::string& folder, bool showHidden, const ScanSink& sink) {
  ForEachName(folder, [&](const std::string& name, const struct stat& st) {
    if (!S_ISDIR(st.st_mode) || (!showHidden && IsHiddenName(name))) return;
    sink(Describe(folder, name, st));
  });
}

void ScanFiles(const std::string& folder, const std::string& maskToken, bool showHidden, const ScanSink& sink) {
  ForEachName(folder, [&](const std::string& name, const struct stat& st) {
    if (S_ISDIR(st.st_mode) || (!showHidden && IsHiddenName(name))) return;
    if (!MaskMatches(maskToken, name)) return;
    sink(Describe(folder, name, st));
  });
}

void ScanFilesRecursive(const std::string& folder, const std::vector<std::string>& maskTokens, bool showHidden,
                        const ScanSink& sink) {
  std::set<std::pair<dev_t, ino_t>> seen;
  Recurse(folder, maskTokens, showHidden, sink, seen);
}

std::vector<DriveInfo> MountedDrives() {
  static const std::set<std::string> kFixed = {"ext2",     "ext3", "ext4", "xfs",   "btrfs", "f2fs", "jfs",
                                               "reiserfs", "zfs",  "ntfs", "ntfs3", "exfat", "vfat", "fuseblk"};
  static const std::set<std::string> kRemote = {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs"};
  static const std::set<std::string> kOptical = {"iso9660", "udf"};
  std::vector<DriveInfo> drives{{"/", 2}};
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  // "/" is already in the result, so its own line among the mounts must not add it again.
  std::set<std::string> listed{"/"};
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    // Blanks and other odd characters come octal-escaped ("\040").
    std::string decoded;
    // Turns "/media/My\040Disk" into "/media/My Disk": 040 octal is 32, a blank, and i skips the
    // three digits.
    for (size_t i = 0; i < point.size(); ++i) {
      if (point[i] == '\\' && i + 3 < point.size()) {
        decoded += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        decoded += point[i];
      }
    }
    // 0 stands for a type in none of the three sets, which is left out. Only types in kFixed
    // depend on the place: ext4 at /media/usb gives 1, at /home it gives 2.
    int group = 0;
    if (kOptical.count(type))
      group = 4;
    else if (kRemote.count(type))
      group = 3;
    else if (kFixed.count(type))
      group = (decoded.rfind("/media/", 0) == 0 || decoded.rfind("/run/media/", 0) == 0) ? 1 : 2;
    // The group is tested first, so an unlisted type does not use up its mount point for a later
    // line.
    if (group == 0 || !listed.insert(decoded).second) continue;
    drives.push_back({decoded, group});
  }
  return drives;
}

std::string DriveRootOf(const std::string& path, const std::vector<DriveInfo>& drives) {
  std::string best = "/";
  for (const DriveInfo& d : drives) {
    if (d.root.size() <= best.size()) continue;
    // The added slash keeps "/mnt/a" from claiming "/mnt/ab/x"; the equality covers the mount
    // point itself.
    if (path == d.root || path.rfind(d.root + "/", 0) == 0) best = d.root;
  }
  return best;
}

int CheckFolder(const std::string& folder) {
  struct stat st {};
  // The fallback code keeps a failure from being returned as 0, which means success.
  if (::stat(folder.c_str(), &st) != 0) return errno ? errno : ENOENT;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  // Read permission is needed to list the names, and search permission to reach what they name.
  if (::access(folder.c_str(), R_OK | X_OK) != 0) return errno ? errno : EACCES;
  return 0;
}

int ReadError(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return errno ? errno : EACCES;
    ::closedir(dir);
    return 0;
  }
  // Non-blocking, so a FIFO does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno ? errno : EACCES;
  ::close(fd);
  return 0;
}

std::string CannotReadText(const std::string& path, int error) {
  // With an error code, is_directory returns false instead of throwing, so a path that is gone is
  // called a file.
  std::error_code ec;
  const char* kind = std::filesystem::is_directory(path, ec) ? "The folder" : "The file";
  return std::string(kind) + "\r" + path + "\rcannot be read: " + std::strerror(error) + ".";
}

std::string ResolveFolder(const std::string& base, const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(base.empty() ? "/" : base) / p;
  // Works on the text only: links are not followed and nothing needs to exist. "../x/" against
  // "/home/u" becomes "/home/x/", and the loop then drops the slash.
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? "/" : text;
}
