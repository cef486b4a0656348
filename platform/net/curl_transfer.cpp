#include "platform/net/curl_transfer.h"

#include <mutex>
#include <string>

void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlEasyPtr NewCurlEasy() {
  EnsureCurlInitialised();
  return CurlEasyPtr(curl_easy_init(), curl_easy_cleanup);
}

CURLcode RunCurlTransfer(CURL* easy, const std::function<bool()>& tick, bool* stopped) {
  if (stopped) *stopped = false;
  if (!tick) return curl_easy_perform(easy);
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      result = CURLE_RECV_ERROR;
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      break;
    }
    if (!tick()) {
      if (stopped) *stopped = true;
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
  }
  curl_multi_remove_handle(multi.get(), easy);
  return result;
}

namespace {

// Lines that would show a password are kept out of every trace.
bool CarriesSecret(const std::string& line) {
  auto starts = [&](const char* prefix) {
    return curl_strnequal(line.c_str(), prefix, std::char_traits<char>::length(prefix));
  };
  return starts("PASS ") || starts("AUTH ") || starts("Authorization:") || starts("Proxy-Authorization:");
}

int TraceLines(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  auto* trace = static_cast<std::function<void(const std::string&)>*>(user);
  std::string text(data, size);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && !CarriesSecret(line)) (*trace)(line);
    pos = end + 1;
  }
  return 0;
}

}  // namespace

void TraceCurlLines(CURL* easy, std::function<void(const std::string&)>* trace) {
  if (!trace || !*trace) return;
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, TraceLines);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, trace);
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
}
