#pragma once
// Copies a file named by an ftp or http address into memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the caller sees of a download while it runs. Every member may be left empty.
struct FetchHooks {
  // An http transfer starts; target is what the progress window names (no credentials).
  std::function<void(const std::string& target)> started;
  // After every block and every few milliseconds while waiting: bytes so far and the progress
  // text ("bytes received: n", with " out of " and the expected size when one was given).
  // Returning false cancels the download.
  std::function<bool(int64_t received, const std::string& text)> progress;
  // The http transfer is over (successful or not); the progress window goes.
  std::function<void()> finished;
  // Every protocol line exchanged with the server.
  std::function<void(const std::string& line)> trace;
};

struct FetchLimits {
  // A larger file fails instead of filling the memory.
  int64_t maxBytes = int64_t(512) << 20;
  // A transfer that brings no byte for this long is given up.
  int stallSeconds = 120;
};

// The password an anonymous ftp login offers unless the user set another.
inline constexpr const char* kDefaultFtpPassword = "plumb";

// Appends the file at url to stream and gives true when it was read completely.
// userName, password and timeoutMs (the connect time-out) serve ftp. With a proxy the
// transfer goes through it; without one no proxy is used. On failure errorText gets the
// reason and false is returned; what reached stream before a failure or cancel stays there.
bool FetchInternetFile(std::string& errorText, const std::string& url, const std::string& userName,
                       const std::string& password, int timeoutMs, const std::optional<std::string>& proxy,
                       std::vector<uint8_t>& stream, const std::string& expectedSize, const FetchHooks& hooks = {},
                       const FetchLimits& limits = {});

// The progress text for a running total.
std::string DownloadProgressText(int64_t received, const std::string& expectedSize);
