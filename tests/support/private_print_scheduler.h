#pragma once
// A print scheduler (cupsd) of a test's own, for printing through a real queue without
// touching the machine's printers.

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

// A print scheduler of the test's own: configuration, spool and socket in a temporary folder,
// one raw queue whose backend (a script in the private ServerBin) keeps each job's data and
// title as files.
class PrivateScheduler {
 public:
  TempDir dir;
  std::string socket = dir.File("cups.sock");
  std::string jobs = dir.File("jobs");
  std::string Start() {
    namespace fs = std::filesystem;
    for (const char* d : {"root", "bin/backend", "bin/filter", "bin/daemon", "cache", "state", "spool", "log", "jobs"})
      fs::create_directories(dir.File(d));
    WriteText(dir.File("root/cupsd.conf"), "Listen " + socket +
                                               "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    WriteText(dir.File("root/cups-files.conf"),
              "ServerRoot " + dir.File("root") + "\nServerBin " + dir.File("bin") +
                  "\nDataDir /usr/share/cups\nCacheDir " + dir.File("cache") + "\nStateDir " + dir.File("state") +
                  "\nRequestRoot " + dir.File("spool") + "\nTempDir " + dir.File("spool") + "\nAccessLog " +
                  dir.File("log/access_log") + "\nErrorLog " + dir.File("log/error_log") + "\nPageLog " +
                  dir.File("log/page_log") + "\nSandboxing relaxed\n");
    const std::string backend = dir.File("bin/backend/tessfile");
    WriteText(backend,
              "#!/bin/sh\n"
              "[ $# -eq 0 ] && { echo 'direct tessfile \"Unknown\" \"Test file\"'; exit 0; }\n"
              "out=${DEVICE_URI#tessfile:}\n"
              "printf '%s' \"$3\" > \"$out/job-$1.title\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\" > \"$out/job-$1.pdf\"; else cat > \"$out/job-$1.pdf\"; fi\n");
    fs::permissions(backend, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_symlink("/usr/lib/cups/daemon/cups-exec", dir.File("bin/daemon/cups-exec"));
    const std::string conf = dir.File("root/cupsd.conf"), files = dir.File("root/cups-files.conf");
    pid_ = fork();
    if (pid_ == 0) {
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
      _exit(127);
    }
    if (!PollUntil([&] { return fs::exists(socket); })) return "the scheduler did not start";
    setenv("CUPS_SERVER", socket.c_str(), 1);
    PointPrintingLibraryAt(socket.c_str());
    std::string out;
    if (RunCommand("lpadmin -p tessq -E -v tessfile:" + jobs + " 2>&1", &out) != 0) return "lpadmin: " + out;
    return {};
  }
  ~PrivateScheduler() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("CUPS_SERVER");
    PointPrintingLibraryAt(nullptr);
  }

 private:
  // The printing library keeps the scheduler it first reached for the rest of the process;
  // a program that printed before (Qt asks it for printers whenever a printer is made) would
  // go on asking that one. Telling it the server again resets it (null: the default again).
  static void PointPrintingLibraryAt(const char* server) {
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return;  // not loaded: it reads CUPS_SERVER when it starts
    if (auto set = reinterpret_cast<void (*)(const char*)>(dlsym(library, "cupsSetServer"))) set(server);
    dlclose(library);
  }
  pid_t pid_ = -1;
};
