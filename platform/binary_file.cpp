#include "platform/binary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/byte_order.h"

int IoCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ioFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ioPathNotFound;
    case EMFILE:
    case ENFILE:
      return ioTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return ioAccessDenied;
    case EROFS:
      return 19;
    case ENOMEM:
      return ioNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ioDiskFull;
    case EIO:
      return 30;
    case EBADF:
      return 6;
    case EINVAL:
      return 12;
    default:
      return 1;
  }
}

BinaryFile::~BinaryFile() { Close(); }

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), shownName_(std::move(other.shownName_)) {
  other.fd_ = -1;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    shownName_ = std::move(other.shownName_);
    other.fd_ = -1;
  }
  return *this;
}

void BinaryFile::Fail(int err) const {
  throw EInOutError(IoCodeFromErrno(err), ShownName() + ": " + std::strerror(err), ShownName());
}

void BinaryFile::Open(const std::string& path, Mode mode) {
  Close();
  path_ = path;
  shownName_.clear();
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read:
      fd_ = OpenRegularFileForReading(path);
      return;
    case Mode::Write:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) Fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(EISDIR);
  }
  fd_ = fd;
}

// How a reader's refused open is told apart from a writer's; the error texts look for it.
constexpr char kCannotBeRead[] = "cannot be read";

int OpenRegularFileForReading(const std::string& path) {
  auto fail = [&](int code, const std::string& why) { throw EInOutError(code, path + ": " + why, path); };
  // Without O_NONBLOCK the open itself would wait for ever for a writer on a FIFO.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int err = errno;
    // Access denied to a reader is no read-only file: the reason says the file cannot be read.
    const bool denied = err == EACCES || err == EPERM;
    fail(IoCodeFromErrno(err), (denied ? std::string(kCannotBeRead) + ": " : std::string()) + std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    fail(IoCodeFromErrno(err), std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) fail(IoCodeFromErrno(EISDIR), std::strerror(EISDIR));
    // A FIFO, a device or a socket: its reads may wait for ever, or never end.
    fail(ioAccessDenied, "not a regular file");
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void BinaryFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

size_t BinaryFile::ReadSome(void* buffer, size_t count) {
  if (fd_ < 0) Fail(EBADF);
  size_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    ssize_t n = ::read(fd_, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void BinaryFile::Read(void* buffer, size_t count) {
  if (ReadSome(buffer, count) != count)
    throw EInOutError(ioReadPastEnd, ShownName() + ": read beyond the end of the file", ShownName());
}

void BinaryFile::Write(const void* buffer, size_t count) {
  if (fd_ < 0) Fail(EBADF);
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) Fail(ENOSPC);
    done += static_cast<size_t>(n);
  }
}

uint8_t BinaryFile::ReadByte() {
  uint8_t b;
  Read(&b, 1);
  return b;
}

uint16_t BinaryFile::ReadU16() {
  uint8_t b[2];
  Read(b, 2);
  return GetLE16(b);
}

uint32_t BinaryFile::ReadU32() {
  uint8_t b[4];
  Read(b, 4);
  return GetLE32(b);
}

void BinaryFile::WriteU16(uint16_t v) {
  uint8_t b[2];
  PutLE16(b, v);
  Write(b, 2);
}

void BinaryFile::WriteU32(uint32_t v) {
  uint8_t b[4];
  PutLE32(b, v);
  Write(b, 4);
}

void BinaryFile::Seek(int64_t position) {
  if (fd_ < 0) Fail(EBADF);
  if (position < 0) throw EInOutError(131, ShownName() + ": seek before the start of the file", ShownName());
  if (::lseek(fd_, position, SEEK_SET) < 0) Fail(errno);
}

int64_t BinaryFile::Position() const {
  if (fd_ < 0) Fail(EBADF);
  off_t p = ::lseek(fd_, 0, SEEK_CUR);
  if (p < 0) Fail(errno);
  return p;
}

int64_t BinaryFile::Size() const {
  if (fd_ < 0) Fail(EBADF);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail(errno);
  return st.st_size;
}

void BinaryFile::Truncate() {
  if (::ftruncate(fd_, Position()) != 0) Fail(errno);
}

void BinaryFile::Flush() {
  if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) Fail(errno);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  BinaryFile f(path, BinaryFile::Mode::Read);
  int64_t size = f.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) f.Read(bytes.data(), bytes.size());
  return bytes;
}

TFileBytes ReadFileShared(const std::string& path) {
  BinaryFile f(path, BinaryFile::Mode::Read);
  TFileBytes bytes;
  bytes.Size = static_cast<size_t>(f.Size());
  bytes.Data = std::make_shared_for_overwrite<uint8_t[]>(bytes.Size);
  if (bytes.Size > 0) f.Read(bytes.Data.get(), bytes.Size);
  return bytes;
}

namespace {
namespace fs = std::filesystem;

// The temporary file holds the image before it has the target's permissions; nobody else may
// read it in the meantime, whatever the umask.
constexpr mode_t kTempMode = 0600;

[[noreturn]] void FailOn(const std::string& path, int err) {
  throw EInOutError(IoCodeFromErrno(err), path + ": " + std::strerror(err), path);
}

// Saving through a symbolic link replaces the file it points to, so the link stays a link.
// A dangling link names the file to create.
std::string FollowLinks(const std::string& target) {
  fs::path p(target);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    fs::path next = fs::read_symlink(p, ec);
    if (ec) FailOn(target, ec.value());
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  FailOn(target, ELOOP);
}

// A save replaces a regular file or makes a new one, nothing else: renamed over a device node
// or a FIFO (say a link to /dev/null), the new bytes would take the node's place in the file
// system. Gives the existing file's status, or false when there is none.
bool CheckReplaceable(const std::string& target, const std::string& shown, struct stat& st) {
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;
    FailOn(shown, errno);
  }
  if (S_ISREG(st.st_mode)) return true;
  if (S_ISDIR(st.st_mode)) FailOn(shown, EISDIR);
  throw EInOutError(ioAccessDenied, shown + ": not a regular file", shown);
}

// A read-only file (no write bit for anyone) is the user's word that it stays as it is. The
// rename would replace it all the same, and the super-user may write it anyway, so the mode
// decides here: every save refuses it, as the old read-only attribute made the system do.
void RefuseReadOnly(const std::string& target, const std::string& shown) {
  if (IsReadOnlyFile(target))
    throw EInOutError(ioAccessDenied, shown + ": the file is read-only and was not replaced", shown);
}

std::string ReplaceableTarget(const std::string& target) {
  std::string resolved = FollowLinks(target);
  struct stat st {};
  if (CheckReplaceable(resolved, target, st)) RefuseReadOnly(resolved, target);
  return resolved;
}

// The replacement takes the owner, group and permissions of the file it replaces, as far as
// this process may give them: a file the super-user saves stays its owner's. A group that
// cannot be kept gets no more access than everyone else, so nobody gains access by the save.
void TakeOwnerAndMode(const std::string& temp, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  struct stat now {};
  if (::lstat(temp.c_str(), &now) != 0) return;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::lchown(temp.c_str(), old.st_uid, old.st_gid) != 0 &&
        ::lchown(temp.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) {
      mode = (mode & ~mode_t{07070}) | ((mode & 07) << 3);
    }
    ::lstat(temp.c_str(), &now);
    // Set-user and set-group bits only go with the owner and group they were set for.
    if (now.st_uid != old.st_uid) mode &= ~mode_t{S_ISUID};
    if (now.st_gid != old.st_gid) mode &= ~mode_t{S_ISGID};
  }
  ::chmod(temp.c_str(), mode);
}

// The mode open() would give a new file. Reading the umask through umask() would change it
// for a moment under every other thread, so it is read from the kernel's status file.
mode_t NewFileMode() {
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

// The temporary name of a save: "." + file name + ".tmp" + process id + "-" + counter.
// Gives the process id, or 0 when the name is not one of ours.
pid_t SaverOfTempName(const std::string& name) {
  const size_t tmp = name.rfind(".tmp");
  if (name.empty() || name[0] != '.' || tmp == 0 || tmp == std::string::npos) return 0;
  const size_t dash = name.find('-', tmp);
  auto digits = [&](size_t from, size_t to) { return to > from && name.find_first_not_of("0123456789", from) >= to; };
  if (dash == std::string::npos || !digits(tmp + 4, dash) || !digits(dash + 1, name.size()) || dash - tmp - 4 > 9)
    return 0;
  return static_cast<pid_t>(std::stol(name.substr(tmp + 4, dash - tmp - 4)));
}

// A save that was killed leaves its temporary file behind, as large as the image. The next
// save in the folder removes those of ours whose process is gone.
void RemoveStaleTemporaries(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t saver = SaverOfTempName(name);
    if (saver <= 0 || saver == ::getpid()) continue;
    if (::kill(saver, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    ::unlink(it->path().c_str());
  }
}

// The temporary file is hidden and never the user's concern: failures name shown, the file saved.
std::string TempNameBeside(const std::string& target, const std::string& shown) {
  fs::path t(target);
  fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
  RemoveStaleTemporaries(dir);
  std::string base = "." + t.filename().string() + ".tmp";
  for (int i = 0; i < 10000; ++i) {
    fs::path candidate = dir / (base + std::to_string(::getpid()) + "-" + std::to_string(i));
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kTempMode);
    if (fd >= 0) {
      // A stricter umask would leave the file unwritable for the reopen that follows.
      const int err = ::fchmod(fd, kTempMode) == 0 ? 0 : errno;
      ::close(fd);
      if (err != 0) {
        ::unlink(candidate.c_str());
        FailOn(shown, err);
      }
      return candidate.string();
    }
    if (errno != EEXIST) FailOn(shown, errno);
  }
  throw EInOutError(ioTempFileFailed, shown + ": no free temporary name beside the file", shown);
}
}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& target)
    : shown_(target), target_(ReplaceableTarget(target)), temp_(TempNameBeside(target_, shown_)) {
  try {
    file_.Open(temp_, BinaryFile::Mode::Write);
    file_.ReportAs(shown_);
  } catch (const EInOutError& e) {
    ::unlink(temp_.c_str());
    std::string why = e.what();
    if (why.rfind(temp_ + ": ", 0) == 0) why = why.substr(temp_.size() + 2);
    throw EInOutError(e.ErrorCode, shown_ + ": " + why, shown_);
  } catch (...) {
    ::unlink(temp_.c_str());
    throw;
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) {
    file_.Close();
    ::unlink(temp_.c_str());
  }
}

void AtomicFileWriter::Commit() {
  file_.Flush();
  file_.Close();
  // Checked again: the target may have changed since the save began. A new file gets the
  // mode any new file gets, unless the caller already gave the temporary file a mode of its own.
  struct stat st {};
  if (CheckReplaceable(target_, shown_, st)) {
    RefuseReadOnly(target_, shown_);
    TakeOwnerAndMode(temp_, st);
  } else if (::stat(temp_.c_str(), &st) == 0 && (st.st_mode & 07777) == kTempMode) {
    ::chmod(temp_.c_str(), NewFileMode());
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) FailOn(shown_, errno);
  committed_ = true;
}

void RemoveStaleTemporaryFiles(const std::vector<std::string>& folders) {
  std::vector<fs::path> done;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::error_code ec;
    const fs::path dir = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec || !fs::is_directory(dir, ec) || std::find(done.begin(), done.end(), dir) != done.end()) continue;
    done.push_back(dir);
    RemoveStaleTemporaries(dir);
  }
}

void WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  AtomicFileWriter writer(path);
  writer.File().Write(data, size);
  writer.Commit();
}
