// The installer's loader: the first part of every installer. It finds the table in its own
// last 44 bytes, checks the compressed setup program's sizes and Adler-32, inflates it into
// an anonymous memory file and runs it in its place with the installer's path and the
// arguments it was given. Where the system has no anonymous files it runs the program from
// a private folder and removes it afterwards.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/setup_layout.h"
#include "formats/setup_records.h"

extern char** environ;

namespace {

// The setup program is a few megabytes; a larger claim is damage.
constexpr uint32_t kMaxSetupProgram = 256u << 20;

int Fail(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

std::string SelfPath() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = SelfPath();
  if (self.empty()) return Fail("Cannot find the installer's own file");
  int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return Fail("Cannot read " + self + ": " + std::strerror(errno));
  size_t size = static_cast<size_t>(st.st_size);
  if (size < kLoaderTableSize) return Fail("The installer " + self + " is damaged: it has no loader table");
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return Fail("Cannot read " + self + ": " + std::strerror(errno));
  const uint8_t* data = static_cast<const uint8_t*>(mapped);

  std::vector<uint8_t> program;
  try {
    TLoaderTable table = ReadLoaderTable(data, size);
    if (table.SetupSize == 0 || table.SetupSize > kMaxSetupProgram)
      throw ESetupLayoutError("Damaged installer data: setup program size");
    program = InflateZlib(data + table.SetupOffset, table.SetupCompressedSize, table.SetupSize);
    if (Adler32(1, program.data(), program.size()) != table.SetupAdler) {
      // The installer's own words for it, when its messages still read.
      std::string text = "The setup files are corrupted. Please obtain a new copy of the program.";
      try {
        size_t pos = table.MessagesOffset;
        std::vector<std::string> messages = ReadMessagesBlock(data, size, pos);
        if (messages.size() == kSetupMessageCount && !messages[msgSetupFileCorrupt].empty())
          text = messages[msgSetupFileCorrupt];
      } catch (const std::exception&) {
      }
      ::munmap(mapped, size);
      return Fail(text);
    }
  } catch (const std::exception& e) {
    ::munmap(mapped, size);
    return Fail(std::string(e.what()) + " (" + self + ")");
  }
  ::munmap(mapped, size);

  std::vector<char*> args;
  args.push_back(self.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);

  int memory = static_cast<int>(::memfd_create("setup", MFD_CLOEXEC));
  if (memory >= 0 && WriteAll(memory, program)) {
    ::fexecve(memory, args.data(), environ);
  }
  if (memory >= 0) ::close(memory);

  // No anonymous file to run from: a private folder only this user can enter.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/tess-setup-XXXXXX";
  std::vector<char> folder(pattern.begin(), pattern.end());
  folder.push_back('\0');
  if (!::mkdtemp(folder.data())) return Fail("Cannot create a temporary folder: " + std::string(std::strerror(errno)));
  std::string file = std::string(folder.data()) + "/setup";
  int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  bool ok = out >= 0 && WriteAll(out, program);
  if (out >= 0) ::close(out);
  int status = 1;
  if (ok) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execve(file.c_str(), args.data(), environ);
      _exit(127);
    }
    if (pid > 0) {
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      status = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
  }
  ::unlink(file.c_str());
  ::rmdir(folder.data());
  if (!ok) return Fail("Cannot run the setup program");
  return status;
}
