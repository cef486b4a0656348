#pragma once
// A server of net_servers.py running on the loopback for one test.

#include <string>

class LoopbackServer {
 public:
  // kind: "http", "ftp" or "smtp"; folder: what it serves or where mail lands.
  LoopbackServer(const std::string& kind, const std::string& folder);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Running() const { return port_ > 0; }
  int Port() const { return port_; }
  std::string Url(const std::string& scheme, const std::string& path) const;

 private:
  int pid_ = -1;
  int port_ = 0;
};

// The helper script beside the tests.
std::string NetServersScript();
// Whether /usr/bin/python3 can import the module the server needs.
bool HavePythonModule(const std::string& module);

#define REQUIRE_PYTHON_MODULE(module)                                                    \
  do {                                                                                   \
    if (!HavePythonModule(module)) GTEST_SKIP() << "python3 module missing: " << module; \
  } while (0)
