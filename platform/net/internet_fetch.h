#pragma once
// Copies a file named by an ftp or http address into memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the caller sees of a download while it runs. Every member may be left empty.
struct FetchHooks {
  // A transfer starts; target is what the progress window names (no credentials).
  std::function<void(const std::string& target)> started;
  // After every block and every few milliseconds while waiting: bytes so far and the progress
  // text ("bytes received: n", with " out of " and the expected size when one was given).
  // Returning false cancels the download.
  std::function<bool(int64_t received, const std::string& text)> progress;
  // The transfer is over (successful or not); the progress window goes.
  std::function<void()> finished;
  // Every protocol line exchanged with the server.
  std::function<void(const std::string& line)> trace;
};

// The longest a download may take in all, however steadily the server sends.
inline constexpr int64_t kMaxDownloadMs = int64_t(30) * 60 * 1000;

struct FetchLimits {
  // A larger file fails instead of filling the memory or the disk, whether or not the server
  // announces its length.
  int64_t maxBytes = int64_t(512) << 20;
  // The whole download, redirects included, fails after this many milliseconds: a server that
  // sends just enough never to count as stalled cannot hold the caller for ever.
  int64_t totalMs = kMaxDownloadMs;
};

// Where the file's bytes go as they arrive.
struct FetchSink {
  // The length the server announced, before the first byte (only when it is within the limit).
  std::function<void(int64_t length)> sized;
  // Every block in order; false gives the download up, reason telling why.
  std::function<bool(const uint8_t* data, size_t size, std::string& reason)> write;
};

// The password an anonymous ftp login offers unless the user set another.
inline constexpr const char* kDefaultFtpPassword = "plumb";

// Appends the file at url to stream and gives true when it was read completely.
// userName and password serve ftp. timeoutMs (120 s when not above 0) bounds the connection,
// the wait for each of the server's replies and any stretch of the transfer that brings less
// than a kilobyte. With a proxy the transfer goes through it; without one no proxy is used.
// On failure errorText gets the reason and false is returned: for http always "Could not get
// internet file from " and the address, with what went wrong on a second line. What reached
// stream before a failure or cancel stays there.
bool FetchInternetFile(std::string& errorText, const std::string& url, const std::string& userName,
                       const std::string& password, int timeoutMs, const std::optional<std::string>& proxy,
                       std::vector<uint8_t>& stream, const std::string& expectedSize, const FetchHooks& hooks = {},
                       const FetchLimits& limits = {});

// The same, handing the file to sink block by block instead of keeping it in memory.
bool FetchInternetFileTo(std::string& errorText, const std::string& url, const std::string& userName,
                         const std::string& password, int timeoutMs, const std::optional<std::string>& proxy,
                         const FetchSink& sink, const std::string& expectedSize, const FetchHooks& hooks = {},
                         const FetchLimits& limits = {});

// The progress text for a running total.
std::string DownloadProgressText(int64_t received, const std::string& expectedSize);
