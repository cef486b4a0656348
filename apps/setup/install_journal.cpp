#include "apps/setup/install_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>

#include "apps/setup/setup_constants.h"
#include "apps/setup/uninstall_log.h"

namespace fs = std::filesystem;

namespace {

const char kJournalHeader[] = "TessarineInstallJournal 1";
// A journal names every file of one install; a larger one is not ours.
constexpr size_t kMaxJournalBytes = 64u << 20;

[[noreturn]] void IoFail(const std::string& path) { throw EInOutError(IoCodeFromErrno(errno), {}, path); }

[[noreturn]] void Damaged(const std::string& what) {
  throw EInOutError(ioInvalidFormat, "The journal of an unfinished installation is damaged: " + what);
}

std::string ParentOf(const std::string& path) { return fs::path(path).parent_path().string(); }
std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

bool PlainAbsolute(const std::string& path) {
  if (path.size() < 2 || path[0] != '/') return false;
  for (size_t p = 1; p <= path.size();) {
    size_t end = path.find('/', p);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(p, end - p);
    if (part.empty() || part == "." || part == "..") return false;
    p = end + 1;
  }
  return true;
}

// The identity of a file as "device:inode", which a later run compares before it touches a
// name: what stands there now may not be what this run put there.
std::string IdentityOf(const struct stat& st) {
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

bool HasIdentity(const std::string& path, const std::string& identity) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && IdentityOf(st) == identity;
}

bool IsIdentity(const std::string& s) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == s.size() || s.size() > 41) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != colon && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

std::string RandomName() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string s;
  for (int i = 0; i < 6; ++i) s += kChars[pick(generator)];
  return s;
}

}  // namespace

std::string EncodeJournalStep(const TJournalStep& step) {
  switch (step.Kind) {
    case TJournalStep::Dir:
      return "dir\t" + EscapeLogField(step.Path) + "\n";
    case TJournalStep::Temp:
      return "temp\t" + EscapeLogField(step.Path) + "\n";
    case TJournalStep::File:
      return "file\t" + EscapeLogField(step.Path) + "\t" + step.Identity + "\n";
    case TJournalStep::Backup:
      return "backup\t" + EscapeLogField(step.Path) + "\t" + EscapeLogField(step.BackupPath) + "\t" + step.Identity +
             "\n";
  }
  return {};
}

TJournalText DecodeJournal(const std::string& text) {
  if (text.size() > kMaxJournalBytes) Damaged("too large");
  TJournalText journal;
  size_t p = 0;
  bool first = true;
  while (p < text.size()) {
    const size_t end = text.find('\n', p);
    if (end == std::string::npos) break;  // written part-way: its step was never taken
    const std::string line = text.substr(p, end - p);
    p = end + 1;
    if (first) {
      if (line != kJournalHeader) Damaged("not a journal");
      first = false;
      continue;
    }
    if (line == "commit") {
      journal.Committed = true;
      continue;
    }
    std::vector<std::string> f;
    try {
      f = SplitLogFields(line);
    } catch (const Exception&) {
      Damaged("escape");
    }
    TJournalStep step{};
    if (f[0] == "dir" && f.size() == 2) {
      step.Kind = TJournalStep::Dir;
    } else if (f[0] == "temp" && f.size() == 2) {
      step.Kind = TJournalStep::Temp;
    } else if (f[0] == "file" && f.size() == 3) {
      step.Kind = TJournalStep::File;
      step.Identity = f[2];
    } else if (f[0] == "backup" && f.size() == 4) {
      step.Kind = TJournalStep::Backup;
      step.BackupPath = f[2];
      step.Identity = f[3];
    } else {
      Damaged("unknown step \"" + f[0] + "\"");
    }
    step.Path = f[1];
    if (!PlainAbsolute(step.Path)) Damaged("path \"" + step.Path + "\"");
    if ((step.Kind == TJournalStep::File || step.Kind == TJournalStep::Backup) && !IsIdentity(step.Identity))
      Damaged("file identity");
    // Only names of the install's own make are ever removed or moved: a temporary file and a
    // backup lie beside what they stand for, under the install's prefix.
    if (step.Kind == TJournalStep::Temp && NameOf(step.Path).rfind(".tess-setup-", 0) != 0)
      Damaged("temporary file \"" + step.Path + "\"");
    if (step.Kind == TJournalStep::Backup &&
        (!PlainAbsolute(step.BackupPath) || ParentOf(step.BackupPath) != ParentOf(step.Path) ||
         NameOf(step.BackupPath).rfind(kSetupBackupPrefix, 0) != 0))
      Damaged("backup \"" + step.BackupPath + "\"");
    journal.Steps.push_back(std::move(step));
  }
  if (first) Damaged("empty");
  return journal;
}

void TakeBackJournal(const TJournalText& journal, const std::string& journalFile) {
  for (auto it = journal.Steps.rbegin(); it != journal.Steps.rend(); ++it) {
    const TJournalStep& s = *it;
    struct stat st;
    switch (s.Kind) {
      case TJournalStep::Dir:
        break;  // after the files
      case TJournalStep::Temp:
        if (::lstat(s.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(s.Path.c_str());
        break;
      case TJournalStep::File:
        // Only the file the run put there: a name noted but never placed may be someone's.
        if (!journal.Committed && HasIdentity(s.Path, s.Identity)) ::unlink(s.Path.c_str());
        break;
      case TJournalStep::Backup:
        // The backup is the file that was replaced. While the file still stands beside it
        // (the run stopped before its own copy went in), the backup is only a second name.
        if (!HasIdentity(s.BackupPath, s.Identity)) break;
        if (journal.Committed || HasIdentity(s.Path, s.Identity))
          ::unlink(s.BackupPath.c_str());
        else
          ::rename(s.BackupPath.c_str(), s.Path.c_str());
        break;
    }
  }
  if (!journalFile.empty()) ::unlink(journalFile.c_str());
  if (journal.Committed) return;
  for (auto it = journal.Steps.rbegin(); it != journal.Steps.rend(); ++it)
    if (it->Kind == TJournalStep::Dir) ::rmdir(it->Path.c_str());  // only when empty
}

bool RecoverUnfinishedInstall(const std::string& appDir) {
  const std::string path = appDir + "/" + kInstallJournalName;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    IoFail(path);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Damaged("\"" + path + "\" is not a file");
  }
  // A run that is still writing holds its journal locked.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    throw ESetupEntryError("Another installation into \"" + appDir + "\" is running");
  }
  try {
    if (static_cast<uint64_t>(st.st_size) > kMaxJournalBytes) Damaged("too large");
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) IoFail(path);
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    TakeBackJournal(DecodeJournal(text), path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return true;
}

TInstallJournal::TInstallJournal(const std::string& appDir) : path_(appDir + "/" + kInstallJournalName) {
  // The journal lies in the application's folder, so that folder (and any missing above it)
  // is made first and noted as the journal's first steps.
  std::vector<std::string> missing;
  for (fs::path p(appDir); !p.empty(); p = p.parent_path()) {
    struct stat st;
    if (::lstat(p.c_str(), &st) == 0) break;
    missing.push_back(p.string());
    if (p == p.parent_path()) break;
  }
  for (size_t i = missing.size(); i-- > 0;) {
    if (::mkdir(missing[i].c_str(), 0755) != 0 && errno != EEXIST) {
      const int err = errno;
      for (size_t made = i + 1; made < missing.size(); ++made) ::rmdir(missing[made].c_str());
      errno = err;
      IoFail(missing[i]);
    }
    steps_.Steps.push_back({TJournalStep::Dir, missing[i], {}, {}});
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    for (auto it = missing.begin(); it != missing.end(); ++it) ::rmdir(it->c_str());
    if (err == EEXIST) throw ESetupEntryError("Another installation into \"" + appDir + "\" is running");
    errno = err;
    IoFail(path_);
  }
  try {
    WriteLine(std::string(kJournalHeader) + "\n");
    for (const TJournalStep& s : steps_.Steps) WriteLine(EncodeJournalStep(s));
  } catch (...) {
    TakeBackJournal(steps_, path_);
    ::close(fd_);
    throw;
  }
}

TInstallJournal::~TInstallJournal() {
  if (fd_ < 0) return;
  TakeBackJournal(steps_, path_);
  ::close(fd_);
}

std::vector<std::string> TInstallJournal::MadeFolders() const {
  std::vector<std::string> out;
  for (const TJournalStep& s : steps_.Steps)
    if (s.Kind == TJournalStep::Dir) out.push_back(s.Path);
  return out;
}

void TInstallJournal::WriteLine(const std::string& line) {
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) IoFail(path_);
    data += n;
    left -= static_cast<size_t>(n);
  }
}

void TInstallJournal::Write(const TJournalStep& step) {
  WriteLine(EncodeJournalStep(step));
  steps_.Steps.push_back(step);
}

void TInstallJournal::WillCreateDir(const std::string& dir) { Write({TJournalStep::Dir, dir, {}, {}}); }

void TInstallJournal::WillCreateFile(const std::string& file, const std::string& temp) {
  struct stat st;
  if (::lstat(temp.c_str(), &st) != 0) IoFail(temp);
  // Placed by renaming, the file keeps the temporary file's identity.
  Write({TJournalStep::File, file, {}, IdentityOf(st)});
}

void TInstallJournal::TempFile(const std::string& temp) { Write({TJournalStep::Temp, temp, {}, {}}); }

void TInstallJournal::TempDone(const std::string& temp) {
  auto& steps = steps_.Steps;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    if (it->Kind == TJournalStep::Temp && it->Path == temp) {
      steps.erase(std::next(it).base());
      return;
    }
}

void TInstallJournal::BackUp(const std::string& file) {
  struct stat original;
  if (::lstat(file.c_str(), &original) != 0) IoFail(file);
  const std::string folder = ParentOf(file);
  for (int tries = 0; tries < 100; ++tries) {
    const std::string backup = folder + "/" + kSetupBackupPrefix + RandomName();
    struct stat st;
    if (::lstat(backup.c_str(), &st) == 0 || errno != ENOENT) continue;
    Write({TJournalStep::Backup, file, backup, IdentityOf(original)});
    // A second name for the file: it stays where it is until the new one replaces it in one
    // step. A file system without hard links gets the file moved instead.
    if (::link(file.c_str(), backup.c_str()) == 0) return;
    if (errno == EEXIST) continue;  // taken meanwhile; what is there now is not ours to touch
    if (::rename(file.c_str(), backup.c_str()) == 0) return;
    IoFail(file);
  }
  throw EInOutError(ioTempFileFailed, "No backup name is free in \"" + folder + "\"", folder);
}

void TInstallJournal::Commit() {
  WriteLine("commit\n");
  steps_.Committed = true;
  // What is left is what a finished run leaves: the backups go, then the journal.
  TakeBackJournal(steps_, path_);
  ::close(fd_);
  fd_ = -1;
}
