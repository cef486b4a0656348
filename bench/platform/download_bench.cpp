// A 50 MB download from a server in this process on the loopback: the program's own routine
// (plain, and with a progress hook as the progress window uses it) beside a bare libcurl
// transfer of the same file in the same run; read the figures as ratios.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/internet_fetch.h"

namespace {

// Serves one in-memory body over HTTP on the loopback and times two clients that each collect it
// in a fresh byte vector. Both benchmarks fetch the shared server's address before their timed
// loop, so starting the server and filling the body stay out of the figures. The server thread
// handles one connection at a time, and throughput is worked out from 52,428,800 bytes per
// iteration.
constexpr size_t kFileBytes = size_t(50) << 20;

// Answers every request with the same 50 MB body and closes the connection.
class LoopbackFileServer {
 public:
  // Port 0 in the zeroed address lets the system pick a free port, which getsockname reads back
  // for Url(). The thread starts last because Serve() needs the listening socket and the body.
  LoopbackFileServer() : body_(kFileBytes, 'x') {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackFileServer() {
    // The flag goes up before the shutdown, so once the waiting accept fails the loop sees it and
    // ends; the join must finish before the members are destroyed.
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bin"; }

 private:
  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[4096];
      // Reads up to the blank line that ends the HTTP headers; the request's content is not looked
      // at, so any path gets the body.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      std::string head =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
      bool ok = write(c, head.data(), head.size()) == static_cast<ssize_t>(head.size());
      // write may take only part of the buffer, so sent keeps the offset for the next call.
      for (size_t sent = 0; ok && sent < body_.size();) {
        ssize_t n = write(c, body_.data() + sent, body_.size() - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      close(c);
    }
  }
  std::string body_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

LoopbackFileServer& Server() {
  static LoopbackFileServer server;
  return server;
}

void BM_FetchInternetFile(benchmark::State& state) {
  const std::string url = Server().Url();
  FetchHooks hooks;
  if (state.range(0)) hooks.progress = [](int64_t, const std::string&) { return true; };
  for (auto _ : state) {
    std::vector<uint8_t> stream;
    std::string error;
    if (!FetchInternetFile(error, url, "", "", 10000, std::nullopt, stream, "", hooks))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_FetchInternetFile)->ArgName("progress")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// libcurl treats a return value that differs from the byte count as a write error and ends the
// transfer.
size_t Append(char* data, size_t size, size_t count, void* user) {
  auto* v = static_cast<std::vector<uint8_t>*>(user);
  v->insert(v->end(), data, data + size * count);
  return size * count;
}

// The reference: libcurl's blocking transfer with nothing of ours around it.
void BM_BareCurl(benchmark::State& state) {
  const std::string url = Server().Url();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  for (auto _ : state) {
    std::vector<uint8_t> stream;
    // A new handle each round keeps no connection from the last one, so connecting is part of the
    // time.
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &stream);
    if (curl_easy_perform(e) != CURLE_OK) state.SkipWithError("transfer failed");
    curl_easy_cleanup(e);
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_BareCurl)->Unit(benchmark::kMillisecond);

}  // namespace
