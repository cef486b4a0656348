#include "apps/setup/setup_install.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "apps/setup/desktop_entry.h"
#include "apps/setup/install_journal.h"
#include "platform/binary_file.h"

extern char** environ;

namespace fs = std::filesystem;

bool AppliesHere(TSetupVersionPair minVersion, TSetupVersionPair onlyBelow) {
  uint16_t nt = NtVersion(minVersion);
  if (nt == 0 || nt > kSetupNtVersion) return false;
  uint16_t below = NtVersion(onlyBelow);
  return below == 0 || kSetupNtVersion < below;
}

namespace {

std::string ParentOf(const std::string& path) { return fs::path(path).parent_path().string(); }

[[noreturn]] void IoFail(const std::string& path) { throw EInOutError(IoCodeFromErrno(errno), {}, path); }

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The temporary files of a run: the prefix, then mkstemp's six characters. A run killed
// outright leaves them behind, as large as what it was writing; RemoveSetupLeftovers takes
// those that no run holds. The backups of replaced files have a name of their own, which it
// never takes: only the journal of the run that made one knows whether it is the replaced file
// to put back or a copy to remove (install_journal.h).
constexpr char kTempPrefix[] = ".tess-setup-";
constexpr size_t kTempSuffix = 6;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A new file in the folder under a temporary name only this run uses, locked (flock) for as
// long as it stays open: the lock tells a sweep of another run that it is being written.
int MakeTempIn(const std::string& folder, std::string& name) {
  std::string pattern = folder + "/" + kTempPrefix + "XXXXXX";
  for (int tries = 0; tries < 100; ++tries) {
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) IoFail(pattern);
    name = buffer.data();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // A file system without locks has no sweeps to fear either (a sweep removes only what
      // it could lock).
      if (errno != EWOULDBLOCK) return fd;
      ::close(fd);  // a sweep holds it and is removing it: another name
      continue;
    }
    // A sweep may have removed the name between its creation and the lock.
    struct stat mine {
    }, named{};
    if (::fstat(fd, &mine) == 0 && ::lstat(name.c_str(), &named) == 0 && SameFile(mine, named)) return fd;
    ::close(fd);
  }
  throw EInOutError(ioTempFileFailed, "No temporary name is free in \"" + folder + "\"", folder);
}

bool IsRunTempName(const std::string& name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (name.size() != prefix + kTempSuffix || name.compare(0, prefix, kTempPrefix) != 0) return false;
  return std::all_of(name.begin() + prefix, name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void WriteAll(int fd, const uint8_t* data, size_t count, const std::string& path) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      IoFail(path);
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
}

// A stop (Ctrl+C, the session ending, kill) during the run is noted here and acted on at the
// next step, so that the run takes back what it wrote instead of leaving half an install.
volatile sig_atomic_t stopSignal = 0;

extern "C" void NoteStop(int signal) { stopSignal = signal; }

class StopSignals {
 public:
  StopSignals() {
    stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &action, &old_[i]);
  }
  ~StopSignals() {
    for (size_t i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  static constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];
  struct sigaction old_[kCount];
};

void CheckStop() {
  if (stopSignal != 0) throw EInstallStopped("The installation was stopped; what it had written was removed");
}

// The run's journal, which notes each step before it is taken and takes the run back unless it
// gets to its end, and the count of files the run put in place.
class Journal : public TInstallJournal {
 public:
  using TInstallJournal::TInstallJournal;
  void Placed() { ++placed_; }
  size_t PlacedCount() const { return placed_; }

 private:
  size_t placed_ = 0;
};

// Makes the folder and the missing ones above it, each made one noted.
void MakeFolders(const std::string& path, Journal& journal, TUninstallLog& log) {
  std::vector<std::string> missing;
  for (fs::path p(path); !p.empty() && !Exists(p.string()); p = p.parent_path()) {
    missing.push_back(p.string());
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    journal.WillCreateDir(*it);
    if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) IoFail(*it);
    log.Dirs.push_back(*it);
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw EInOutError(ioPathNotFound, {}, path);
}

// Puts a finished temporary file in place of dest, keeping a replaced file until the end.
void PlaceFile(const std::string& temp, const std::string& dest, Journal& journal) {
  if (Exists(dest))
    journal.BackUp(dest);
  else
    journal.WillCreateFile(dest, temp);
  if (::rename(temp.c_str(), dest.c_str()) != 0) IoFail(dest);
  journal.TempDone(temp);
  journal.Placed();
}

// A temporary file of the run beside its destination, open (and so locked) until it is in
// place: closed earlier, a sweep of another run could take it.
class RunTemp {
 public:
  RunTemp(const std::string& folder, Journal& journal) : fd_(MakeTempIn(folder, path_)) { journal.TempFile(path_); }
  ~RunTemp() {
    if (fd_ >= 0) ::close(fd_);
  }
  RunTemp(const RunTemp&) = delete;
  RunTemp& operator=(const RunTemp&) = delete;
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Puts it in place of dest, then closes it; a failed close is a failed write, which the
  // journal takes back with the rest.
  void Place(const std::string& dest, Journal& journal) {
    PlaceFile(path_, dest, journal);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) IoFail(dest);
  }

 private:
  std::string path_;
  int fd_;
};

// Writes text under a temporary name beside path and puts it in place.
void PlaceText(const std::string& path, const std::string& text, unsigned mode, Journal& journal) {
  RunTemp temp(ParentOf(path), journal);
  WriteAll(temp.Fd(), reinterpret_cast<const uint8_t*>(text.data()), text.size(), path);
  if (::fchmod(temp.Fd(), mode) != 0) IoFail(path);
  temp.Place(path, journal);
}

std::string ReadSmallFile(const std::string& path, size_t limit) {
  BinaryFile in;
  try {
    in.Open(path, BinaryFile::Mode::Read);  // a plain file only: a FIFO would wait for ever
  } catch (const EInOutError& e) {
    if (e.ErrorCode == ioFileNotFound) return {};
    throw;
  }
  if (static_cast<uint64_t>(in.Size()) > limit)
    throw EInOutError(ioInvalidFormat, "\"" + path + "\" is too large", path);
  std::string text(static_cast<size_t>(in.Size()), '\0');
  text.resize(in.ReadSome(text.data(), text.size()));
  return text;
}

// A profile file held as lines, for setting many keys with one read and one write. The
// first section of a name is the one used; a key is set on its first line in that section,
// or added after the section's last line that is not blank; a missing section is added at
// the end, as the old profile files were written.
class IniText {
 public:
  explicit IniText(const std::string& text) {
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string t = Trim(line);
      if (!t.empty() && t[0] == '[') {
        sections_.push_back({line, {}, {}, -1});
        // Later sections of the same name are kept but never used.
        if (t.size() >= 2 && t.back() == ']')
          bySection_.emplace(Lower(t.substr(1, t.size() - 2)), sections_.size() - 1);
        continue;
      }
      if (sections_.empty()) {
        head_.push_back(line);
        continue;
      }
      Section& s = sections_.back();
      s.Lines.push_back(line);
      int at = static_cast<int>(s.Lines.size()) - 1;
      if (!t.empty()) s.LastNotBlank = at;
      size_t eq = t.find('=');
      if (eq != std::string::npos) s.Keys.emplace(Lower(Trim(t.substr(0, eq))), at);
    }
  }

  void Set(const std::string& section, const std::string& key, const std::string& value) {
    std::string line = key + "=" + value;
    auto found = bySection_.find(Lower(section));
    if (found == bySection_.end()) {
      sections_.push_back({"[" + section + "]", {line}, {{Lower(key), 0}}, 0});
      bySection_.emplace(Lower(section), sections_.size() - 1);
      return;
    }
    Section& s = sections_[found->second];
    auto k = s.Keys.find(Lower(key));
    if (k != s.Keys.end()) {
      s.Lines[static_cast<size_t>(k->second)] = line;
      return;
    }
    // Only blank lines follow the insertion point, and blank lines hold no key, so the
    // places of the keys already known stay as they are.
    int at = s.LastNotBlank + 1;
    s.Lines.insert(s.Lines.begin() + at, line);
    s.LastNotBlank = at;
    s.Keys.emplace(Lower(key), at);
  }

  std::string Text() const {
    std::string out;
    for (const std::string& l : head_) out += l + "\n";
    for (const Section& s : sections_) {
      out += s.Header + "\n";
      for (const std::string& l : s.Lines) out += l + "\n";
    }
    return out;
  }

 private:
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  }
  struct Section {
    std::string Header;
    std::vector<std::string> Lines;
    std::unordered_map<std::string, int> Keys;  // the first line of each key
    int LastNotBlank = -1;                      // -1: the header
  };
  std::vector<std::string> head_;  // lines before the first section
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> bySection_;  // the first section of each name
};

// A name made only of wildcards (and dots): every entry of its folder matches it.
bool MatchesEverything(const std::string& part) {
  return part.find('*') != std::string::npos && part.find_first_not_of("*?.") == std::string::npos;
}

bool NoControl(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

struct PlannedFile {
  const TInstallFileEntry* Entry;
  std::string Dest;
  std::string ExternalSource;  // a file already on this system, when the entry names one
  bool Skip = false;
};

struct PlannedIcon {
  std::string Path;
  TDesktopEntryFields Fields;
  bool OnDesktop = false;
  bool Skip = false;
};

struct PlannedIni {
  const TInstallIniEntry* Entry;
  std::string Path;
};

struct PlannedDelete {
  TSetupDestination Target;
  uint8_t Type;
};

}  // namespace

std::string DefaultAppDir(const TInstallerImage& image, const TSetupFolders& folders) {
  return fs::path(ExpandSetupConstants(image.Data.Header.DefaultDirName, folders)).lexically_normal().string();
}

std::string CheckAppDir(const TInstallerImage& image, const std::string& folder) {
  if (folder.empty() || folder[0] != '/' || !NoControl(folder)) return image.Message(msgInvalidPath);
  for (const auto& part : fs::path(folder))
    if (part == "..") return image.Message(msgInvalidPath);
  if (fs::path(folder).lexically_normal() == "/" && !(image.Data.Header.Options & 0x20000))
    return image.Message(msgInvalidPath);
  return {};
}

bool PasswordMatches(const TInstallerImage& image, const std::string& password) {
  return Crc32(password) == image.Data.Header.PasswordCrc;
}

TInstallResult RunInstall(const TInstallerImage& image, TSetupFolders folders, const TInstallOptions& options,
                          TInstallUi& ui) {
  const TSetupData& d = image.Data;
  const TInstallHeader& h = d.Header;
  if (!AppliesHere(h.MinVersion, h.OnlyBelowVersion)) throw ESetupEntryError(image.Message(msgNotOnThisPlatform));
  std::string appError = CheckAppDir(image, options.AppDir);
  if (!appError.empty()) throw ESetupEntryError(appError + ": " + options.AppDir);
  folders.App = fs::path(options.AppDir).lexically_normal().string();
  if (folders.App.size() > 1 && folders.App.back() == '/') folders.App.pop_back();
  folders.GroupName = options.GroupName;
  if (folders.Temp.empty()) throw ESetupEntryError("No temporary folder for the run");
  const bool uninstallable = h.Options & 0x2;

  // Every destination is resolved and checked before anything is written.
  auto resolve = [&](const std::string& text, const std::string& entry) {
    return ResolveSetupDestination(text, folders, entry);
  };
  std::vector<PlannedDelete> deletes;
  for (size_t i = 0; i < d.InstallDeletes.size(); ++i) {
    const TInstallDeleteEntry& e = d.InstallDeletes[i];
    if (!AppliesHere(e.MinVersion, e.OnlyBelowVersion)) continue;
    TSetupDestination target = resolve(e.Name, "[InstallDelete] \"" + e.Name + "\"");
    // The compiler refuses these; an installer made elsewhere or altered gets no further.
    if (target.Parts.empty() || (target.Parts.size() == 1 && MatchesEverything(target.Parts[0])))
      throw ESetupEntryError("[InstallDelete] \"" + e.Name + "\": would delete all of " + target.Root);
    deletes.push_back({target, e.DeleteType});
  }
  std::vector<std::string> dirs = {folders.App};
  for (const TInstallDirEntry& e : d.Dirs)
    if (AppliesHere(e.MinVersion, e.OnlyBelowVersion))
      dirs.push_back(resolve(e.Name, "[Dirs] \"" + e.Name + "\"").Path());
  std::vector<PlannedFile> files;
  for (const TInstallFileEntry& e : d.Files) {
    if (!AppliesHere(e.MinVersion, e.OnlyBelowVersion)) continue;
    PlannedFile f{&e, {}, {}};
    if (e.FileType == ftRegSvrExe) {
      ui.Note("Nothing is registered on this system; the registration program is left out");
      continue;
    }
    if (e.FileType == ftUninstExe) {
      f.Dest = folders.App + "/" + kUninstallExeName;
    } else {
      f.Dest = resolve(e.DestName, "[Files] \"" + e.DestName + "\"").Path();
    }
    if (e.LocationIndex < 0) {
      f.ExternalSource = ExpandSetupConstants(e.SourceText, folders);
      // A device or a FIFO never ends (or never starts): only a plain file is copied.
      struct stat st;
      if (::stat(f.ExternalSource.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw ESetupEntryError("[Files] \"" + f.ExternalSource + "\": not a regular file");
    } else if (static_cast<size_t>(e.LocationIndex) >= d.Locations.size()) {
      throw ESetupLayoutError("Damaged installer data: file location index");
    }
    files.push_back(std::move(f));
  }
  std::vector<PlannedIcon> icons;
  for (const TInstallIconEntry& e : d.Icons) {
    if (!AppliesHere(e.MinVersion, e.OnlyBelowVersion)) continue;
    bool inGroup = e.Name.compare(0, 7, "{group}") == 0;
    if (inGroup && options.NoIcons) continue;
    PlannedIcon icon;
    TSetupDestination dest = resolve(e.Name, "[Icons] \"" + e.Name + "\"");
    if (dest.Parts.empty()) throw ESetupEntryError("[Icons] \"" + e.Name + "\": the entry has no name");
    icon.Fields.Name = dest.Parts.back();
    dest.Parts.back() += ".desktop";
    icon.Path = dest.Path();
    icon.OnDesktop = e.Name.compare(0, 13, "{userdesktop}") == 0;
    icon.Fields.Command.push_back(ExpandSetupConstants(e.Filename, folders));
    for (const std::string& w : SplitParameters(ExpandSetupConstants(e.Parameters, folders)))
      icon.Fields.Command.push_back(w);
    icon.Fields.WorkingDir = ExpandSetupConstants(e.WorkingDir, folders);
    icon.Fields.Icon = ExpandSetupConstants(e.IconFilename, folders);
    icon.Fields.Comment = ExpandSetupConstants(e.Comment, folders);
    icons.push_back(std::move(icon));
  }
  // The uninstaller gets its own entry in the program's menu group when the script asks for
  // one, so nobody has to look for it in the installed folder.
  if (uninstallable && (h.Options & 0x80000) && !options.NoIcons) {  // AlwaysCreateUninstallIcon
    const std::string name = h.UninstallIconName.empty()
                                 ? SetupText(image.Message(msgDefaultUninstallIconName), h.AppName)
                                 : ExpandSetupConstants(h.UninstallIconName, folders);
    PlannedIcon icon;
    TSetupDestination dest = resolve("{group}\\" + name, "the uninstall entry \"" + name + "\"");
    if (!dest.Parts.empty()) {
      icon.Fields.Name = dest.Parts.back();
      dest.Parts.back() += ".desktop";
      icon.Path = dest.Path();
      icon.Fields.Command.push_back(folders.App + "/" + kUninstallExeName);
      icon.Fields.WorkingDir = folders.App;
      icons.push_back(std::move(icon));
    }
  }
  // An entry that names no picture shows the first picture the desktop can show among the
  // installed files (an icon collection's first icon) instead of a generic one.
  std::string firstPicture;
  for (const PlannedFile& f : files) {
    std::string ext = fs::path(f.Dest).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".ico" || ext == ".png" || ext == ".svg" || ext == ".xpm") {
      firstPicture = f.Dest;
      break;
    }
  }
  for (PlannedIcon& icon : icons)
    if (icon.Fields.Icon.empty()) icon.Fields.Icon = firstPicture;
  std::vector<PlannedIni> inis;
  for (const TInstallIniEntry& e : d.Inis) {
    if (!AppliesHere(e.MinVersion, e.OnlyBelowVersion)) continue;
    std::string path = resolve(e.Filename, "[INI] \"" + e.Filename + "\"").Path();
    // A line break, a bracket in the section or "=" in the key would make another line.
    for (const std::string* s : {&e.Section, &e.Key, &e.String})
      if (!NoControl(ExpandSetupConstants(*s, folders)))
        throw ESetupEntryError("[INI] \"" + e.Filename + "\": a value holds a line break");
    if (e.Section.find_first_of("[]") != std::string::npos || e.Key.find('=') != std::string::npos)
      throw ESetupEntryError("[INI] \"" + e.Filename + "\": the section or key cannot be written");
    inis.push_back({&e, path});
  }
  std::vector<TUninstallRun> runs, uninstallRuns;
  auto planRuns = [&](const std::vector<TInstallRunEntry>& list, std::vector<TUninstallRun>& out) {
    for (const TInstallRunEntry& e : list) {
      if (!AppliesHere(e.MinVersion, e.OnlyBelowVersion)) continue;
      TUninstallRun r;
      r.Arguments.push_back(ExpandSetupConstants(e.Filename, folders));
      for (const std::string& w : SplitParameters(ExpandSetupConstants(e.Parameters, folders)))
        r.Arguments.push_back(w);
      r.WorkingDir = ExpandSetupConstants(e.WorkingDir, folders);
      if (!r.WorkingDir.empty() && r.WorkingDir[0] != '/') r.WorkingDir.clear();
      r.Wait = e.Wait != 1;
      r.ShellExec = e.Flags & 1;
      out.push_back(std::move(r));
    }
  };
  planRuns(d.Runs, runs);
  planRuns(d.UninstallRuns, uninstallRuns);
  if (!d.Registry.empty()) ui.Note("The [Registry] entries are left out: this system has no registry");

  std::vector<std::string> written;
  for (const PlannedFile& f : files) written.push_back(f.Dest);
  for (const PlannedIcon& i : icons) written.push_back(i.Path);
  for (const PlannedIni& i : inis) written.push_back(i.Path);
  if (uninstallable)
    for (const char* n : {kUninstallLogName, kUninstallMsgName}) written.push_back(folders.App + "/" + n);
  for (const std::string& path : written)
    if (!CanWriteBelow(ParentOf(path))) throw ESetupEntryError("\"" + ParentOf(path) + "\" may not be written to");
  for (const std::string& path : dirs)
    if (!CanWriteBelow(path)) throw ESetupEntryError("\"" + path + "\" may not be written to");

  // A run into the folder that never got to its end is taken back first (or finished, when it
  // had): its files are not the user's, and its backups are the previous install's files.
  RecoverUnfinishedInstall(folders.App);
  // An earlier install of this application left its log: the files it lists are ours.
  TUninstallLog previous;
  std::string logPath = folders.App + "/" + kUninstallLogName;
  if (Exists(logPath)) {
    try {
      previous = DecodeUninstallLog(ReadSmallFile(logPath, kMaxUninstallLogBytes));
    } catch (const Exception& e) {
      ui.Note(e.what());
    }
  }
  const std::unordered_set<std::string> previousFiles(previous.Files.begin(), previous.Files.end());
  // Existing files are settled before anything is written, so the questions come first.
  TInstallResult result;
  for (PlannedFile& f : files) {
    struct stat st;
    if (::lstat(f.Dest.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
      throw ESetupEntryError("[Files] \"" + f.Dest + "\": a folder of that name is in the way");
    uint8_t mode = f.Entry->CopyMode;
    if (mode == 1) f.Skip = true;  // only if it does not exist
    if (!f.Skip && mode == 3 && f.Entry->LocationIndex >= 0) {
      // Kept when it is as new as ours or newer.
      const TDataLocationEntry& loc = d.Locations[static_cast<size_t>(f.Entry->LocationIndex)];
      int64_t ours = static_cast<int64_t>(loc.Date / 10000000) - 11644473600LL;
      if (st.st_mtime >= ours) f.Skip = true;
    }
    if (!f.Skip && !previousFiles.count(f.Dest) && f.Entry->FileType != ftUninstExe) {
      bool replace = !options.Silent && ui.AskOverwrite(f.Dest);
      f.Skip = !replace;
    }
    if (f.Skip) {
      result.Kept.push_back(f.Dest);
      ui.Note("Kept the existing file " + f.Dest);
    }
  }
  // A menu or desktop entry of the same name that is not ours is the user's too.
  for (PlannedIcon& icon : icons) {
    if (!Exists(icon.Path) || previousFiles.count(icon.Path)) continue;
    icon.Skip = options.Silent || !ui.AskOverwrite(icon.Path);
    if (icon.Skip) {
      result.Kept.push_back(icon.Path);
      ui.Note("Kept the existing file " + icon.Path);
    }
  }

  // What runs killed outright left in these folders goes first: it is no one's any more.
  std::vector<std::string> folderList;
  for (const std::string& path : written) folderList.push_back(ParentOf(path));
  folderList.insert(folderList.end(), dirs.begin(), dirs.end());
  RemoveSetupLeftovers(folderList);

  // Writing starts here; the journal takes everything back unless the run gets to the end.
  std::optional<StopSignals> stops(std::in_place);
  Journal journal(folders.App);
  const std::string journalPath = folders.App + "/" + kInstallJournalName;
  TUninstallLog log;
  log.Dirs = journal.MadeFolders();
  log.AppName = h.AppName;
  ui.Status(image.Message(msgStatusCreateDirs));
  for (const PlannedDelete& del : deletes) {
    std::string folder = ParentOf(del.Target.Path());
    std::string mask = del.Target.Parts.empty() ? std::string() : del.Target.Parts.back();
    std::vector<std::string> matches;
    if (mask.empty()) {
      matches.push_back(del.Target.Root);
    } else {
      std::error_code ec;
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (::fnmatch(mask.c_str(), name.c_str(), FNM_PERIOD) == 0) matches.push_back(it->path().string());
      }
    }
    for (const std::string& m : matches) {
      if (m == journalPath) continue;  // this run's own record of what it does
      std::error_code ec;
      struct stat st;
      if (::lstat(m.c_str(), &st) != 0) continue;
      if (del.Type == 0 && !S_ISDIR(st.st_mode)) ::unlink(m.c_str());
      if (del.Type == 1) fs::remove_all(m, ec);
      if (del.Type == 2 && S_ISDIR(st.st_mode)) ::rmdir(m.c_str());
    }
  }
  for (const std::string& dir : dirs) MakeFolders(dir, journal, log);

  ui.Status(image.Message(msgStatusExtractFiles));
  // Entries with one destination leave the last one's file: only that one is written.
  std::unordered_map<std::string, const PlannedFile*> lastFor;
  for (const PlannedFile& f : files)
    if (!f.Skip) lastFor[f.Dest] = &f;
  uint64_t total = 0, done = 0;
  for (const auto& [dest, f] : lastFor)
    if (f->Entry->LocationIndex >= 0)
      total += d.Locations[static_cast<size_t>(f->Entry->LocationIndex)].UncompressedSize;
  std::unordered_set<std::string> logged;
  for (const PlannedFile& f : files) {
    if (f.Skip) continue;
    const bool uninstall = !(f.Entry->Flags & 0x2) && !(f.Entry->Flags & 0x8);  // uninsneveruninstall
    if (uninstall && logged.insert(f.Dest).second) log.Files.push_back(f.Dest);
    if ((f.Entry->Flags & 0x80) && result.Readme.empty()) result.Readme = f.Dest;
    if (lastFor[f.Dest] != &f) continue;
    CheckStop();
    MakeFolders(ParentOf(f.Dest), journal, log);
    RunTemp temp(ParentOf(f.Dest), journal);
    const int fd = temp.Fd();
    uint8_t head[4] = {};
    size_t headUsed = 0;
    auto sink = [&](const uint8_t* data, size_t count) {
      CheckStop();
      for (size_t i = 0; i < count && headUsed < 4; ++i) head[headUsed++] = data[i];
      WriteAll(fd, data, count, f.Dest);
      done += count;
      ui.Progress(done, total);
    };
    if (f.Entry->LocationIndex >= 0) {
      ExtractLocation(image, d.Locations[static_cast<size_t>(f.Entry->LocationIndex)], sink);
    } else {
      // Opening refuses anything but a plain file; a file that grows while it is copied is
      // copied as large as it was when opened.
      BinaryFile source(f.ExternalSource, BinaryFile::Mode::Read);
      uint64_t left = static_cast<uint64_t>(source.Size());
      std::vector<uint8_t> buffer(256 * 1024);
      while (left > 0) {
        size_t got = source.ReadSome(buffer.data(), static_cast<size_t>(std::min<uint64_t>(left, buffer.size())));
        if (got == 0) break;
        sink(buffer.data(), got);
        left -= got;
      }
    }
    // Programs (an ELF file or a script) may run; everything else is plain data.
    unsigned mode = LooksLikeProgram(head, headUsed) ? 0755 : 0644;
    if (f.Entry->Attribs & 1) mode &= ~0222u;  // read-only
    if (::fchmod(fd, mode) != 0) IoFail(f.Dest);
    temp.Place(f.Dest, journal);
    result.Written.push_back(f.Dest);
  }

  ui.Status(image.Message(msgStatusCreateIcons));
  for (const PlannedIcon& icon : icons) {
    if (icon.Skip) continue;
    CheckStop();
    MakeFolders(ParentOf(icon.Path), journal, log);
    // A launcher on the desktop must be executable for the desktop to start it.
    PlaceText(icon.Path, DesktopEntryText(icon.Fields), icon.OnDesktop ? 0755 : 0644, journal);
    log.Files.push_back(icon.Path);
    result.Written.push_back(icon.Path);
  }

  ui.Status(image.Message(msgStatusCreateIniEntries));
  // Each file is read once, takes all its entries in their order and is written once.
  std::vector<std::pair<std::string, std::vector<const TInstallIniEntry*>>> iniFiles;
  std::unordered_map<std::string, size_t> iniFileAt;
  for (const PlannedIni& ini : inis) {
    auto [it, added] = iniFileAt.emplace(ini.Path, iniFiles.size());
    if (added) iniFiles.push_back({ini.Path, {}});
    iniFiles[it->second].second.push_back(ini.Entry);
  }
  for (const auto& [path, entries] : iniFiles) {
    CheckStop();
    MakeFolders(ParentOf(path), journal, log);
    bool existed = Exists(path);
    IniText text(existed ? ReadSmallFile(path, 1 << 20) : std::string());
    for (const TInstallIniEntry* e : entries)
      text.Set(ExpandSetupConstants(e->Section, folders), ExpandSetupConstants(e->Key, folders),
               ExpandSetupConstants(e->String, folders));
    PlaceText(path, text.Text(), 0644, journal);
    if (!existed) log.Files.push_back(path);
  }

  if (uninstallable) {
    ui.Status(image.Message(msgStatusSavingUninstall));
    std::string msgPath = folders.App + "/" + kUninstallMsgName;
    {
      RunTemp temp(folders.App, journal);
      {
        BinaryFile out(temp.Path(), BinaryFile::Mode::Write);
        WriteMessagesBlock(out, image.Messages, 9);
      }
      ::fchmod(temp.Fd(), 0644);
      temp.Place(msgPath, journal);
    }
    log.Files.push_back(msgPath);
    log.Files.push_back(logPath);
    log.Runs = uninstallRuns;
    log.Merge(previous);
    PlaceText(logPath, EncodeUninstallLog(log), 0644, journal);
  }
  CheckStop();
  journal.Commit();
  result.FilesPlaced = journal.PlacedCount();
  // The install is whole; a stop from here on ends the program as it always would.
  stops.reset();

  if (options.RunPrograms) {
    for (const TUninstallRun& r : runs) {
      try {
        RunSetupProgram(r.Arguments, r.WorkingDir, r.Wait, r.ShellExec);
      } catch (const Exception& e) {
        ui.Note(image.Message(msgErrorExecutingProgram) + " " + e.what());
      }
    }
  }
  return result;
}

void RemoveSetupLeftovers(const std::vector<std::string>& folders) {
  std::set<std::string> seen;
  for (const std::string& folder : folders) {
    if (folder.empty() || !seen.insert(folder).second) continue;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!IsRunTempName(it->path().filename().string())) continue;
      const std::string path = it->path().string();
      const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      // Taken only when no run holds it, and only while the name still leads to what was
      // locked: a run that is writing keeps its file locked until it is in place.
      struct stat locked {
      }, named{};
      if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
          ::lstat(path.c_str(), &named) == 0 && SameFile(locked, named))
        ::unlink(path.c_str());
      ::close(fd);
    }
  }
}

bool LooksLikeProgram(const uint8_t* head, size_t size) {
  static const uint8_t elf[4] = {0x7F, 'E', 'L', 'F'};
  return (size >= 4 && std::memcmp(head, elf, 4) == 0) || (size >= 2 && head[0] == '#' && head[1] == '!');
}

int RunSetupProgram(const std::vector<std::string>& arguments, const std::string& workingDir, bool wait,
                    bool shellExec) {
  std::vector<std::string> words = arguments;
  if (shellExec) words = {"xdg-open", arguments.empty() ? std::string() : arguments[0]};
  if (words.empty() || words[0].empty()) throw EInOutError(ioFileNotFound, "No program to run");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  pid_t pid = 0;
  int err = words[0].find('/') != std::string::npos
                ? posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                : posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    errno = err;
    throw EInOutError(IoCodeFromErrno(err), "Cannot run \"" + words[0] + "\": " + std::strerror(err), words[0]);
  }
  if (!wait) return 0;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
