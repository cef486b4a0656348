/*
 * Runs a Python helper server as a child process and learns its port through a pipe on the child's
 * standard output. The constructor forks, then waits for a line such as "PORT 8025"; without one
 * the port stays 0 and Running() is false. The destructor kills the child and reaps it.
 */
#include "tests/platform/net_loopback.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/test_support.h"

std::string NetServersScript() { return std::string(TESS_SOURCE_DIR) + "/tests/platform/net_servers.py"; }

bool HavePythonModule(const std::string& module) {
  return RunCommand("/usr/bin/python3 -c 'import " + module + "' 2>/dev/null") == 0;
}

LoopbackServer::LoopbackServer(const std::string& kind, const std::string& folder) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl("/usr/bin/python3", "python3", NetServersScript().c_str(), kind.c_str(), folder.c_str(), nullptr);
    _exit(127);
  }
  // With the parent's write end still open, read() would never report end of file when the child
  // dies early.
  close(out[1]);
  if (pid_ < 0) {
    close(out[0]);
    return;
  }
  // The server tells its port once it listens.
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestPatienceMs);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[64];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
}

LoopbackServer::~LoopbackServer() {
  // pid_ stays -1 when the pipe or fork failed, and kill(-1) would signal every process it may
  // reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string LoopbackServer::Url(const std::string& scheme, const std::string& path) const {
  return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
}
