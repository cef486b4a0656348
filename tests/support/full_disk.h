#pragma once
// A small filesystem of its own that a test fills to the last byte, for the writes a full disk
// refuses with ENOSPC: a tmpfs mounted on a fresh folder, taken down again with the object.
// Mounting needs root (the CI runs the tests as root); elsewhere Why() says what was missing and
// the test skips, or fails under CI (SKIP_OR_FAIL_WITHOUT_FULL_DISK).

#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

class SmallFilesystem {
 public:
  explicit SmallFilesystem(const std::string& size = "2m") {
    if (::geteuid() != 0) {
      why_ = "mounting a small filesystem needs root";
      return;
    }
    const std::string options = "size=" + size + ",mode=0777";
    if (::mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallFilesystem() {
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  std::string File(const std::string& name) const { return dir_.File(name); }

  // Writes a file until the filesystem takes no byte more; true when it ended full.
  bool Fill(const std::string& name = "filler") const {
    const int fd = ::open(File(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::vector<char> block(4096, 'x');
    bool full = false;
    for (;;) {
      const ssize_t n = ::write(fd, block.data(), block.size());
      if (n < 0) {
        full = errno == ENOSPC;
        break;
      }
      if (n == 0) break;
    }
    // The last few bytes of a block that did not fit whole.
    while (full && ::write(fd, block.data(), 1) == 1) {
    }
    ::close(fd);
    return full;
  }

 private:
  TempDir dir_;
  std::string why_;
  bool mounted_ = false;
};

#define SKIP_OR_FAIL_WITHOUT_FULL_DISK(fs)        \
  do {                                            \
    if (!(fs).Mounted()) {                        \
      if (RunningUnderCi()) FAIL() << (fs).Why(); \
      GTEST_SKIP() << (fs).Why();                 \
    }                                             \
  } while (0)
