/*
 * Serves reads at any position from memory or an open file, checking the bounds before a byte is
 * fetched. The little-endian readers go through the virtual ReadAt and so work on either source. A
 * file's size and time of change are taken once, at opening; later reads are bounded by that size,
 * and Unchanged compares both with the present state.
 */
#include "formats/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/binary_file.h"
#include "platform/errors.h"

bool ByteSource::U16At(uint64_t position, uint16_t& value) const {
  uint8_t b[2];
  if (!ReadAt(position, b, 2)) return false;
  value = GetLE16(b);
  return true;
}

bool ByteSource::U32At(uint64_t position, uint32_t& value) const {
  uint8_t b[4];
  if (!ReadAt(position, b, 4)) return false;
  value = GetLE32(b);
  return true;
}

bool MemoryByteSource::ReadAt(uint64_t position, void* buffer, size_t count) const {
  if (!Contains(position, count)) return false;
  // An empty source may hold a null pointer, which memcpy must not be given even for 0 bytes.
  if (count > 0) std::memcpy(buffer, data_ + position, count);
  return true;
}

FileByteSource::FileByteSource(const std::string& path) : path_(path) {
  fd_ = OpenRegularFileForReading(path);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    // Saved first because close can change errno. The handle is closed here because a throwing
    // constructor gets no destructor call.
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    throw EInOutError(IoCodeFromErrno(err), path + ": " + std::strerror(err), path);
  }
  size_ = static_cast<uint64_t>(st.st_size);
  changedSeconds_ = st.st_mtim.tv_sec;
  changedNanoseconds_ = st.st_mtim.tv_nsec;
}

bool FileByteSource::Unchanged() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) == size_ && st.st_mtim.tv_sec == changedSeconds_ &&
         st.st_mtim.tv_nsec == changedNanoseconds_;
}

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileByteSource::ReadAt(uint64_t position, void* buffer, size_t count) const {
  if (!Contains(position, count)) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // pread may deliver fewer bytes than asked for, so the loop continues behind those already
    // read.
    ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // the file shrank under us
    out += got;
    position += static_cast<uint64_t>(got);
    count -= static_cast<size_t>(got);
  }
  return true;
}
