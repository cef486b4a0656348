/*
 * Turns the command line into switches, gives the run a locked temporary folder, and carries out
 * an install without questions. The switches are parsed first; the temporary folder's path then
 * goes into the folder set, which the silent run uses to expand default names before handing over
 * to RunInstall. The folder object must outlive the install, since its destructor deletes the
 * folder. Locks are the only state shared between runs: they tell a sweep which folders are still
 * in use.
 */
#include "apps/setup/setup_session.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <iostream>

#include "apps/setup/setup_install.h"

namespace fs = std::filesystem;

// Switches apply left to right, so a repeated one overrides the earlier value. On an error, those
// already read stay set in s.
std::string ParseSetupSwitches(int argc, char** argv, int first, TSetupSwitches& s) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--silent") {
      s.Silent = true;
    } else if (a == "--noicons") {
      s.NoIcons = true;
    } else if (a == "--dir") {
      if (i + 1 >= argc) return "--dir needs a folder";
      // Takes the next word whatever it looks like: "--dir --silent" names a folder "--silent".
      s.Dir = argv[++i];
      s.HasDir = true;
    } else if (a.rfind("--dir=", 0) == 0) {
      s.Dir = a.substr(6);
      s.HasDir = true;
    } else if (a.rfind("--group=", 0) == 0) {
      s.Group = a.substr(8);
      s.HasGroup = true;
    } else {
      return "Unknown switch: " + a;
    }
  }
  if (s.HasDir) {
    std::error_code ec;
    fs::path p = fs::absolute(s.Dir, ec);
    // Works on the text alone, without resolving links: "/opt/x/../app/" becomes "/opt/app/", and
    // the next line drops the final slash. The size test keeps "/" whole.
    if (!ec) s.Dir = p.lexically_normal().string();
    if (s.Dir.size() > 1 && s.Dir.back() == '/') s.Dir.pop_back();
  }
  return {};
}

namespace {

constexpr char kPrivateTempPrefix[] = "tess-setup-tmp-";

bool IsPrivateTempName(const std::string& name) {
  // sizeof counts the closing NUL, hence the minus one: 15 characters of prefix, so a matching
  // name has 21.
  const size_t prefix = sizeof kPrivateTempPrefix - 1;
  if (name.size() != prefix + 6 || name.compare(0, prefix, kPrivateTempPrefix) != 0) return false;
  return std::all_of(name.begin() + prefix, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Inode numbers are unique only within one device, so both are compared.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the folder and locks it; gives -1 when another process holds it. A file system
// without locks gives the folder unlocked (>= 0 with locked false).
int OpenAndLock(const std::string& path, bool& locked) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  // The lock lasts as long as this descriptor stays open, so the caller must keep it. LOCK_NB
  // makes a held lock fail at once instead of waiting.
  locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (!locked && errno == EWOULDBLOCK) {
    ::close(fd);
    return -1;
  }
  // The name must still lead to what was locked.
  struct stat opened {
  }, named{};
  // Between open and flock a sweep may have deleted the folder, leaving a lock on something no
  // path reaches.
  if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 || !SameFile(opened, named)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Removes this user's private folders of earlier runs that no run holds any more.
void RemoveStalePrivateFolders(const std::string& base) {
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsPrivateTempName(it->path().filename().string())) continue;
    const std::string path = it->path().string();
    struct stat st;
    // lstat keeps a link from passing as a folder, and the owner test matters because the base is
    // often shared between users.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    bool locked = false;
    const int fd = OpenAndLock(path, locked);
    if (fd < 0) continue;
    std::error_code removeError;
    if (locked) fs::remove_all(path, removeError);  // unlocked, it may be a live run's
    ::close(fd);
  }
}

}  // namespace

// On failure the path stays empty, which callers must test for.
TPrivateTempFolder::TPrivateTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
  RemoveStalePrivateFolders(base);
  const std::string pattern = base + "/" + kPrivateTempPrefix + "XXXXXX";
  for (int tries = 0; tries < 100; ++tries) {
    // mkdtemp overwrites the X's in place, so each try needs a fresh writable copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return;
    bool locked = false;
    lock_ = OpenAndLock(name.data(), locked);
    if (lock_ >= 0) {
      path_ = name.data();
      return;
    }
    // A sweep of another run took it between its making and the lock: another name.
    ::rmdir(name.data());
  }
}

TPrivateTempFolder::~TPrivateTempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  // Deletes while the lock is still held, so no other run's sweep works on the same folder
  // meanwhile.
  fs::remove_all(path_, ec);
  if (lock_ >= 0) ::close(lock_);
}

TSetupFolders RunFolders(const std::string& installerPath, const std::string& tempFolder) {
  TSetupFolders f = UserSetupFolders();
  f.Temp = tempFolder;
  f.SourceExe = installerPath;
  f.Source = fs::path(installerPath).parent_path().string();
  return f;
}

namespace {

class SilentUi : public TInstallUi {
 public:
  // With nobody to ask, the answer is no.
  bool AskOverwrite(const std::string&) override { return false; }
  void Note(const std::string& line) override { std::cerr << line << "\n"; }
};

}  // namespace

int RunSilentSetup(const TInstallerImage& image, const TSetupSwitches& switches, const TSetupFolders& folders) {
  const TInstallHeader& h = image.Data.Header;
  try {
    // Tested before any folder is resolved or RunInstall is called, so this refusal leaves the
    // disk untouched. It gives 2, while a failed install gives 1.
    if (h.Options & 0x10000) {
      std::cerr << "This installation is protected by a password; it cannot run silently\n";
      return 2;
    }
    TInstallOptions options;
    options.Silent = true;
    options.AppDir = switches.HasDir ? switches.Dir : DefaultAppDir(image, folders);
    options.GroupName = switches.HasGroup ? switches.Group : ExpandSetupConstants(h.DefaultGroupName, folders);
    options.NoIcons = switches.NoIcons;
    SilentUi ui;
    RunInstall(image, folders, options, ui);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << SetupText(image.Message(msgSetupAborted)) << "\n" << e.what() << "\n";
    return 1;
  }
}
