#pragma once
// What the internet and add-on commands need of the world outside the program: a download
// and the start of another program. The commands are plain functions over this interface, so
// tests run them against a fake or a loopback server and never start anything for real.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/internet_fetch.h"

// The user name of every anonymous log-in; its password is the FtpPassword setting.
inline constexpr const char* kAnonymousUser = "anonymous";
// How long a download may wait for the server.
inline constexpr int kInternetTimeoutMs = 120000;

class TNetServices {
 public:
  virtual ~TNetServices() = default;
  // Downloads url into data (emptied first); false with the reason in error. A download that
  // has not ended after totalMs milliseconds fails: a command of several downloads gives each
  // the time its own deadline leaves.
  virtual bool Fetch(const std::string& url, const std::string& user, const std::string& password,
                     std::vector<uint8_t>& data, std::string& error, int64_t totalMs) = 0;
  // Starts program with these arguments, detached and without a shell (nothing in a name or
  // an argument is interpreted); false when it could not be started.
  virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// The program's own: downloads with the progress window, programs through QProcess.
TNetServices& ProgramNetServices();
