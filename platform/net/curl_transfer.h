#pragma once
// One libcurl transfer driven step by step, so that the caller gets control back every few
// milliseconds (to keep its windows painted and to notice Cancel) instead of blocking until
// the transfer ends, and so that a server that stops talking cannot hold the caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/curl_library.h"

// Opens and initialises libcurl once for the process.
void EnsureCurlInitialised();

using CurlEasyPtr = std::unique_ptr<CURL, decltype(TCurlLibrary::easy_cleanup)>;
CurlEasyPtr NewCurlEasy();

// A connected transfer that moves fewer bytes than this (data and the server's protocol lines
// together) within the stall time, with no new command sent, has stalled: a server that
// trickles a byte now and then holds the caller as long as one that sends nothing.
inline constexpr int64_t kStallBlockBytes = 1024;

struct TransferWatch {
  // Runs after every step and at least every 50 ms; returning false stops the transfer.
  std::function<bool()> tick;
  // Once connected, a transfer that makes no progress (see kStallBlockBytes) for this many
  // milliseconds is given up; 0 never gives up. Set libcurl's connect time-out to the same.
  int stallMs = 0;
  // The whole transfer, connection and redirects included, is given up after this many
  // milliseconds however steadily bytes come; 0 never gives up.
  int64_t totalMs = 0;
  // Every line exchanged with the server (commands and replies, without their line ends);
  // data bodies and secrets are left out.
  std::function<void(const std::string& line)> trace;

  // Kept by the transfer.
  int64_t lineBytesIn = 0;
  int64_t commandsOut = 0;
  std::vector<curl_socket_t> sockets;  // open now
};

enum class TransferStop { None, Cancelled, Stalled, Overdue };

// Makes libcurl tell watch about every protocol line; watch must outlive the transfer.
void WatchCurlTransfer(CURL* easy, TransferWatch* watch);

// Runs the transfer set up on easy; *stop tells whether the watch ended it. A transfer the
// watch ends drops its connection without the polite goodbye, which would wait once more
// for a server that no longer answers.
CURLcode RunCurlTransfer(CURL* easy, TransferWatch& watch, TransferStop* stop);

// "1 second", "2 seconds", "1500 ms": a time-out as the messages name it.
std::string DurationText(int64_t ms);
