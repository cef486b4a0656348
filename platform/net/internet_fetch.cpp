#include "platform/net/internet_fetch.h"

#include "platform/net/curl_transfer.h"
#include "platform/net/internet_address.h"

namespace {

constexpr const char* kAgent = "DarEdadUri";

struct Sink {
  std::vector<uint8_t>* stream = nullptr;
  CURL* easy = nullptr;
  bool http = false;
  int64_t received = 0;
  int64_t maxBytes = 0;
  bool refused = false;  // an error page or an oversized file
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  if (sink->http) {
    // Only a successful reply is the file; an error page must never end up saved as one.
    long code = 0;
    curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || code > 299) {
      sink->refused = true;
      return 0;
    }
  }
  if (sink->received + static_cast<int64_t>(n) > sink->maxBytes) {
    sink->refused = true;
    return 0;
  }
  sink->stream->insert(sink->stream->end(), data, data + n);
  sink->received += static_cast<int64_t>(n);
  return n;
}

bool Fail(std::string& errorText, const std::string& text) {
  errorText = text;
  return false;
}

}  // namespace

std::string DownloadProgressText(int64_t received, const std::string& expectedSize) {
  std::string text = "bytes received: " + std::to_string(received);
  if (!expectedSize.empty()) text += " out of " + expectedSize;
  return text;
}

bool FetchInternetFile(std::string& errorText, const std::string& url, const std::string& userName,
                       const std::string& password, int timeoutMs, const std::optional<std::string>& proxy,
                       std::vector<uint8_t>& stream, const std::string& expectedSize, const FetchHooks& hooks,
                       const FetchLimits& limits) {
  const std::string shownUrl = WithoutCredentials(url);
  const std::string notFetched = "Could not get internet file from " + shownUrl;
  InternetAddress address = ParseInternetAddress(url);
  if (!address.valid || (address.scheme != "ftp" && address.scheme != "http"))
    return Fail(errorText, "Could not validate " + shownUrl);
  const bool http = address.scheme == "http";

  CurlEasyPtr easy = NewCurlEasy();
  if (!easy) return Fail(errorText, "Could not open internet connection");
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, kAgent);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, http ? "http" : "ftp");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // No proxy unless one is given: an empty name also ignores the environment's settings.
  curl_easy_setopt(e, CURLOPT_PROXY, proxy ? proxy->c_str() : "");
  if (timeoutMs > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
  // Read before the transfer's first byte lands, so an oversized file is turned down at once.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));

  curl_slist* headers = nullptr;
  if (http) {
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  } else {
    if (address.path.empty()) return Fail(errorText, "Could not change directory");
    // A name ending in "/" would list the folder instead of fetching a file.
    if (address.fileName.empty()) return Fail(errorText, notFetched);
    if (!userName.empty()) {
      curl_easy_setopt(e, CURLOPT_USERNAME, userName.c_str());
      curl_easy_setopt(e, CURLOPT_PASSWORD, password.c_str());
    }
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  }
  std::function<void(const std::string&)> trace = hooks.trace;
  TraceCurlLines(e, &trace);

  Sink sink{&stream, e, http, 0, limits.maxBytes, false};
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);

  if (http && hooks.started) hooks.started(ShownDownloadTarget(url));
  std::function<bool()> tick;
  if (hooks.progress)
    tick = [&] { return hooks.progress(sink.received, DownloadProgressText(sink.received, expectedSize)); };
  bool cancelled = false;
  CURLcode code = RunCurlTransfer(e, tick, &cancelled);
  if (hooks.progress && code == CURLE_OK)
    hooks.progress(sink.received, DownloadProgressText(sink.received, expectedSize));
  if (http && hooks.finished) hooks.finished();
  curl_slist_free_all(headers);

  if (code == CURLE_OK && http) {
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return Fail(errorText, notFetched);
  }
  if (code == CURLE_OK) return true;
  if (cancelled || http) return Fail(errorText, notFetched);

  // Which step of the ftp session failed decides the text.
  double started = 0;
  curl_easy_getinfo(e, CURLINFO_PRETRANSFER_TIME, &started);
  switch (code) {
    case CURLE_REMOTE_ACCESS_DENIED:
      return Fail(errorText, "Could not change directory");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return Fail(errorText, "Connection to Server:" + address.host + " failed");
    case CURLE_OPERATION_TIMEDOUT:
      if (started <= 0) return Fail(errorText, "Connection to Server:" + address.host + " failed");
      return Fail(errorText, notFetched);
    default:
      return Fail(errorText, notFetched);
  }
}
