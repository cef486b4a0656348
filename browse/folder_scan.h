#pragma once
// Reading folders for the tree-and-file list: one entry per name found, with the attributes,
// packed date-time and size the list shows. The process's current folder is never changed;
// every name is resolved against the folder given.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScannedName {
  std::string path;  // folder joined with the name
  std::string name;
  bool isFolder = false;
  int attr = 0;
  int64_t time = 0;  // packed DOS date-time
  int64_t size = 0;
};

using ScanSink = std::function<void(const ScannedName&)>;

// Sub-folders of folder (symlinks to folders count as folders), hidden ones only with
// showHidden.
void ScanFolders(const std::string& folder, bool showHidden, const ScanSink& sink);
// Files of folder matching the mask token, hidden ones only with showHidden.
void ScanFiles(const std::string& folder, const std::string& maskToken, bool showHidden, const ScanSink& sink);
// Files of folder and of every sub-folder below it, depth first, for each token in turn. A
// folder reached twice (a symlink loop) is searched once.
void ScanFilesRecursive(const std::string& folder, const std::vector<std::string>& maskTokens, bool showHidden,
                        const ScanSink& sink);

// What stands for the drives: "/" and the mounted file systems that hold files (no proc,
// sys, cgroup and other pseudo file systems), with the icon group of their kind: 1 removable,
// 2 fixed, 3 remote, 4 optical, 5 memory.
struct DriveInfo {
  std::string root;
  int group = 2;
};
std::vector<DriveInfo> MountedDrives();
// The drive root that holds path: the longest mount point that is a prefix of it.
std::string DriveRootOf(const std::string& path, const std::vector<DriveInfo>& drives);

// Error code of entering a folder (0 when it can be listed): errno of the failing call.
int CheckFolder(const std::string& folder);
// errno of opening path for reading, 0 when it opens: a folder is opened as a folder, so one
// without read permission is told apart from an empty one.
int ReadError(const std::string& path);
// What a dialog says of a file or folder it cannot read, naming it on a line of its own.
std::string CannotReadText(const std::string& path, int error);

// "/a/b/../c/" gives "/a/c"; relative names are resolved against base.
std::string ResolveFolder(const std::string& base, const std::string& path);
