/*
 * Drives one easy handle through a multi handle of its own: each pass of the loop moves whatever
 * data is ready, then lets the caller's tick, the total limit and the stall limit end the
 * transfer. WatchCurlTransfer has to be called on the handle first, because its callbacks fill the
 * TransferWatch with reply bytes, a command count and the open sockets. RunCurlTransfer reads the
 * counts to judge progress and the sockets to cut the connection.
 */
#include "platform/net/curl_transfer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

void EnsureCurlInitialised() { Curl(); }

CurlEasyPtr NewCurlEasy() {
  EnsureCurlInitialised();
  return CurlEasyPtr(Curl().easy_init(), Curl().easy_cleanup);
}

CURLcode RunCurlTransfer(CURL* easy, TransferWatch& watch, TransferStop* stop) {
  if (stop) *stop = TransferStop::None;
  TransferStop how = TransferStop::None;
  std::unique_ptr<CURLM, decltype(TCurlLibrary::multi_cleanup)> multi(Curl().multi_init(), Curl().multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (Curl().multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
  using Clock = std::chrono::steady_clock;
  bool watching = false;
  int64_t markBytes = 0, markCommands = 0;
  Clock::time_point markTime;
  CURLcode result = CURLE_OK;
  const Clock::time_point start = Clock::now();
  for (;;) {
    int running = 0;
    if (Curl().multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // Checked before the limits, so a transfer that has just ended keeps its own result instead of
    // being reported as cancelled or overdue. CURLE_RECV_ERROR stands only when no done message is
    // queued.
    if (running == 0) {
      int left = 0;
      result = CURLE_RECV_ERROR;
      while (CURLMsg* msg = Curl().multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      break;
    }
    if (watch.tick && !watch.tick()) {
      how = TransferStop::Cancelled;
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (watch.totalMs > 0 && Clock::now() - start >= std::chrono::milliseconds(watch.totalMs)) {
      how = TransferStop::Overdue;
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    if (watch.stallMs > 0) {
      // Reaching the server is bounded by libcurl's connect time-out; from then on every
      // wait, for a reply or for data, is measured here.
      curl_off_t connected = 0, down = 0, up = 0;
      Curl().easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
      Curl().easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
      Curl().easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
      const int64_t moved = static_cast<int64_t>(down) + static_cast<int64_t>(up) + watch.lineBytesIn;
      const Clock::time_point now = Clock::now();
      // The mark is set on the first pass that sees a connection, and moves on only after 1024
      // more bytes or a new command. With stallMs at 30000, 1023 bytes in 30 seconds end the
      // transfer, while the 1024th restarts the clock.
      if (!watching) {
        if (connected > 0) {
          watching = true;
          markBytes = moved;
          markCommands = watch.commandsOut;
          markTime = now;
        }
      } else if (moved - markBytes >= kStallBlockBytes || watch.commandsOut != markCommands) {
        markBytes = moved;
        markCommands = watch.commandsOut;
        markTime = now;
      } else if (now - markTime >= std::chrono::milliseconds(watch.stallMs)) {
        how = TransferStop::Stalled;
        result = CURLE_OPERATION_TIMEDOUT;
        break;
      }
    }
    // Returns early when a socket is ready; the 50 ms bound keeps tick and both limits running
    // while the server is silent.
    Curl().multi_poll(multi.get(), nullptr, 0, 50, nullptr);
  }
  if (how != TransferStop::None) {
    // Cut the link before libcurl closes it: it would otherwise say goodbye (QUIT) and wait
    // for the answer of a server that has stopped answering, or that the user gave up on.
    for (curl_socket_t socket : watch.sockets) ::shutdown(socket, SHUT_RDWR);
  }
  // Detached before multi is cleaned up on return; easy stays the caller's and can still be
  // queried.
  Curl().multi_remove_handle(multi.get(), easy);
  if (stop) *stop = how;
  return result;
}

std::string DurationText(int64_t ms) {
  if (ms % 1000 != 0) return std::to_string(ms) + " ms";
  return ms == 1000 ? "1 second" : std::to_string(ms / 1000) + " seconds";
}

namespace {

// Lines that would show a password are kept out of every trace.
bool CarriesSecret(const std::string& line) {
  // strnequal ignores case, so "pass " is caught as well as "PASS ".
  auto starts = [&](const char* prefix) {
    return Curl().strnequal(line.c_str(), prefix, std::char_traits<char>::length(prefix));
  };
  return starts("PASS ") || starts("AUTH ") || starts("Authorization:") || starts("Proxy-Authorization:");
}

int WatchLines(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  auto* watch = static_cast<TransferWatch*>(user);
  // Counted before the trace check, since stall detection needs the numbers even when nobody
  // traces. An outgoing block adds one, however many lines it holds.
  if (type == CURLINFO_HEADER_IN)
    watch->lineBytesIn += static_cast<int64_t>(size);
  else
    ++watch->commandsOut;
  if (!watch->trace) return 0;
  std::string text(data, size);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && !CarriesSecret(line)) watch->trace(line);
    // Steps over the line feed; after an unterminated last line it lands past the end and stops
    // the loop.
    pos = end + 1;
  }
  return 0;
}

int SocketOpened(void* user, curl_socket_t socket, curlsocktype) {
  static_cast<TransferWatch*>(user)->sockets.push_back(socket);
  return CURL_SOCKOPT_OK;
}

// With this callback set, closing the descriptor falls to this function. It leaves the list first,
// so a later shutdown cannot hit a reused number.
int SocketClosing(void* user, curl_socket_t socket) {
  auto& sockets = static_cast<TransferWatch*>(user)->sockets;
  sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
  return ::close(socket);
}

}  // namespace

void WatchCurlTransfer(CURL* easy, TransferWatch* watch) {
  Curl().easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, SocketOpened);
  Curl().easy_setopt(easy, CURLOPT_SOCKOPTDATA, watch);
  Curl().easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, SocketClosing);
  Curl().easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, watch);
  Curl().easy_setopt(easy, CURLOPT_DEBUGFUNCTION, WatchLines);
  Curl().easy_setopt(easy, CURLOPT_DEBUGDATA, watch);
  // libcurl calls the debug function only in verbose mode; without it both counts would stay at
  // zero.
  Curl().easy_setopt(easy, CURLOPT_VERBOSE, 1L);
}
