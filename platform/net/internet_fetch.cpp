#include "platform/net/internet_fetch.h"

#include <new>

#include "platform/net/curl_transfer.h"
#include "platform/net/internet_address.h"

namespace {

constexpr const char* kAgent = "DarEdadUri";
constexpr int kDefaultTimeoutMs = 120000;

struct Receiver {
  const FetchSink* sink = nullptr;
  CURL* easy = nullptr;
  bool http = false;
  int64_t received = 0;
  int64_t maxBytes = 0;
  long refusedStatus = 0;  // the status of an error page that came instead of the file
  bool tooLarge = false;
  std::string writeFailure;  // why the sink turned a block down
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Receiver*>(user);
  size_t n = size * count;
  if (r->http) {
    // Only a successful reply is the file; an error page must never end up saved as one.
    long code = 0;
    Curl().easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || code > 299) {
      r->refusedStatus = code;
      return 0;
    }
  }
  // A file of unannounced length is cut off here, at the same limit an announced length
  // meets before its first byte.
  if (r->received + static_cast<int64_t>(n) > r->maxBytes) {
    r->tooLarge = true;
    return 0;
  }
  // Nothing may be thrown through libcurl: a failing sink ends the transfer with its reason.
  std::string reason;
  try {
    if (r->received == 0 && r->sink->sized) {
      curl_off_t length = -1;
      Curl().easy_getinfo(r->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length > 0 && length <= r->maxBytes) r->sink->sized(static_cast<int64_t>(length));
    }
    if (r->sink->write && !r->sink->write(reinterpret_cast<const uint8_t*>(data), n, reason) && reason.empty())
      reason = "the file could not be stored";
  } catch (const std::bad_alloc&) {
    reason = "not enough memory for the file";
  } catch (const std::exception& ex) {
    reason = ex.what();
  }
  if (!reason.empty()) {
    r->writeFailure = reason;
    return 0;
  }
  r->received += static_cast<int64_t>(n);
  return n;
}

bool Fail(std::string& errorText, const std::string& text) {
  errorText = text;
  return false;
}

std::string SizeText(int64_t bytes) {
  if (bytes >= (int64_t(1) << 20) && bytes % (int64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// What stopped the transfer when it was neither the server's step nor the connection.
std::string TransferReason(CURLcode code, TransferStop stop, const Receiver& r, int timeoutMs, int64_t maxBytes,
                           int64_t totalMs) {
  if (stop == TransferStop::Cancelled) return "the download was cancelled";
  if (stop == TransferStop::Overdue) return "the download took longer than " + DurationText(totalMs);
  if (stop == TransferStop::Stalled) return "the transfer stalled: less than 1 KB came in " + DurationText(timeoutMs);
  if (r.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return "the file is too large (over " + SizeText(maxBytes) + ")";
  if (!r.writeFailure.empty()) return r.writeFailure;
  return {};
}

std::string HttpReason(CURLcode code, long status, TransferStop stop, const Receiver& r, int timeoutMs,
                       const FetchLimits& limits, const std::string& redirectedTo) {
  if (stop == TransferStop::Stalled && status == 0)
    return "the server did not answer within " + DurationText(timeoutMs);
  std::string reason = TransferReason(code, stop, r, timeoutMs, limits.maxBytes, limits.totalMs);
  if (!reason.empty()) return reason;
  // A redirect that is not followed leaves its own status behind; the reason is the redirect.
  if (code == CURLE_TOO_MANY_REDIRECTS) return "redirected too often";
  // The address itself was checked to be http: either a redirect led elsewhere, or what came
  // back was no HTTP reply at all.
  if (code == CURLE_UNSUPPORTED_PROTOCOL)
    return status >= 300 && status <= 399 ? "redirected to another scheme" : "the server's reply is not HTTP";
  // After a redirect the status left behind is the redirect's: what failed is the new address.
  const std::string after = redirectedTo.empty() ? std::string() : " (redirected to " + redirectedTo + ")";
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "the server's name is not known" + after;
    case CURLE_COULDNT_CONNECT:
      return "the server could not be reached" + after;
    case CURLE_OPERATION_TIMEDOUT:
      return "no connection within " + DurationText(timeoutMs) + after;
    case CURLE_WEIRD_SERVER_REPLY:
      return "the server's reply is not HTTP" + after;
    default:
      break;
  }
  if (r.refusedStatus != 0) status = r.refusedStatus;
  if (status != 0 && (status < 200 || status > 299)) return "the server answered with status " + std::to_string(status);
  switch (code) {
    case CURLE_PARTIAL_FILE:
      return "the connection closed before the whole file came";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
      return "the server closed the connection" + after;
    default:
      return Curl().easy_strerror(code);
  }
}

}  // namespace

std::string DownloadProgressText(int64_t received, const std::string& expectedSize) {
  std::string text = "bytes received: " + std::to_string(received);
  if (!expectedSize.empty()) text += " out of " + expectedSize;
  return text;
}

bool FetchInternetFileTo(std::string& errorText, const std::string& url, const std::string& userName,
                         const std::string& password, int timeoutMs, const std::optional<std::string>& proxy,
                         const FetchSink& sink, const std::string& expectedSize, const FetchHooks& hooks,
                         const FetchLimits& limits) {
  const std::string shownUrl = WithoutCredentials(url);
  const std::string notFetched = "Could not get internet file from " + shownUrl;
  InternetAddress address = ParseInternetAddress(url);
  if (!address.valid || (address.scheme != "ftp" && address.scheme != "http"))
    return Fail(errorText, "Could not validate " + shownUrl);
  const bool http = address.scheme == "http";
  if (timeoutMs <= 0) timeoutMs = kDefaultTimeoutMs;

  CurlEasyPtr easy = NewCurlEasy();
  if (!easy) return Fail(errorText, "Could not open internet connection");
  CURL* e = easy.get();
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(e, CURLOPT_USERAGENT, kAgent);
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, http ? "http" : "ftp");
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // No proxy unless one is given: an empty name also ignores the environment's settings.
  Curl().easy_setopt(e, CURLOPT_PROXY, proxy ? proxy->c_str() : "");
  Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
  // The wait for each ftp reply is watched by RunCurlTransfer; libcurl's own bound comes later
  // so that it never races the watch.
  Curl().easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(timeoutMs / 1000 + 2));
  // Read before the transfer's first byte lands, so an oversized file is turned down at once.
  Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));

  curl_slist* headers = nullptr;
  if (http) {
    headers = Curl().slist_append(headers, "Cache-Control: no-cache");
    headers = Curl().slist_append(headers, "Pragma: no-cache");
    Curl().easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  } else {
    if (address.path.empty()) return Fail(errorText, "Could not change directory");
    // A name ending in "/" would list the folder instead of fetching a file.
    if (address.fileName.empty()) return Fail(errorText, notFetched);
    if (!userName.empty()) {
      Curl().easy_setopt(e, CURLOPT_USERNAME, userName.c_str());
      Curl().easy_setopt(e, CURLOPT_PASSWORD, password.c_str());
    }
    Curl().easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  }
  TransferWatch watch;
  watch.stallMs = timeoutMs;
  watch.totalMs = limits.totalMs;
  watch.trace = hooks.trace;
  WatchCurlTransfer(e, &watch);

  Receiver receiver;
  receiver.sink = &sink;
  receiver.easy = e;
  receiver.http = http;
  receiver.maxBytes = limits.maxBytes;
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, &receiver);

  if (hooks.started) hooks.started(ShownDownloadTarget(url));
  if (hooks.progress)
    watch.tick = [&] {
      return hooks.progress(receiver.received, DownloadProgressText(receiver.received, expectedSize));
    };
  TransferStop stop = TransferStop::None;
  CURLcode code = RunCurlTransfer(e, watch, &stop);
  if (hooks.progress && code == CURLE_OK)
    hooks.progress(receiver.received, DownloadProgressText(receiver.received, expectedSize));
  if (hooks.finished) hooks.finished();
  Curl().slist_free_all(headers);

  if (http) {
    long status = 0, redirects = 0;
    Curl().easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK && status >= 200 && status <= 299) return true;
    Curl().easy_getinfo(e, CURLINFO_REDIRECT_COUNT, &redirects);
    const char* last = nullptr;
    Curl().easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &last);
    const std::string redirectedTo = redirects > 0 && last ? WithoutCredentials(last) : std::string();
    return Fail(errorText,
                notFetched + "\n" + HttpReason(code, status, stop, receiver, timeoutMs, limits, redirectedTo));
  }
  if (code == CURLE_OK) return true;
  // Which step of the ftp session failed decides the text.
  const std::string notConnected = "Connection to Server:" + address.host + " failed";
  double started = 0;
  Curl().easy_getinfo(e, CURLINFO_PRETRANSFER_TIME, &started);
  if (started <= 0 && stop != TransferStop::Overdue &&
      (stop == TransferStop::Stalled || code == CURLE_OPERATION_TIMEDOUT))
    return Fail(errorText, notConnected + "\nthe server did not answer within " + DurationText(timeoutMs));
  std::string reason = TransferReason(code, stop, receiver, timeoutMs, limits.maxBytes, limits.totalMs);
  if (!reason.empty()) return Fail(errorText, notFetched + "\n" + reason);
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
      return Fail(errorText, notConnected);
    case CURLE_OPERATION_TIMEDOUT:
      return Fail(errorText, notFetched + "\nthe server did not answer within " + DurationText(timeoutMs));
    default:
      return Fail(errorText, notFetched);
  }
}

bool FetchInternetFile(std::string& errorText, const std::string& url, const std::string& userName,
                       const std::string& password, int timeoutMs, const std::optional<std::string>& proxy,
                       std::vector<uint8_t>& stream, const std::string& expectedSize, const FetchHooks& hooks,
                       const FetchLimits& limits) {
  FetchSink sink;
  // An announced length is room made once, so the bytes are never moved to a larger block
  // while both copies are held.
  sink.sized = [&](int64_t length) { stream.reserve(stream.size() + static_cast<size_t>(length)); };
  sink.write = [&](const uint8_t* data, size_t size, std::string&) {
    stream.insert(stream.end(), data, data + size);
    return true;
  };
  return FetchInternetFileTo(errorText, url, userName, password, timeoutMs, proxy, sink, expectedSize, hooks, limits);
}
