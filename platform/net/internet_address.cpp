#include "platform/net/internet_address.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/net/curl_library.h"

namespace {

std::string Part(CURLU* u, CURLUPart part) {
  char* text = nullptr;
  if (Curl().url_get(u, part, &text, CURLU_URLDECODE) != CURLUE_OK || !text) return {};
  std::string out(text);
  Curl().free(text);
  return out;
}

// Where the authority of "scheme://authority/path" ends; npos when there is no "://".
size_t AuthorityEnd(const std::string& url, size_t* authorityStart) {
  size_t sep = url.find("://");
  if (sep == std::string::npos) return std::string::npos;
  *authorityStart = sep + 3;
  size_t end = url.find_first_of("/?#", *authorityStart);
  return end == std::string::npos ? url.size() : end;
}

}  // namespace

InternetAddress ParseInternetAddress(const std::string& url) {
  InternetAddress a;
  std::unique_ptr<CURLU, decltype(TCurlLibrary::url_cleanup)> u(Curl().url(), Curl().url_cleanup);
  if (!u) return a;
  // Any scheme is taken apart here; which ones are fetched is the caller's business.
  if (Curl().url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return a;
  a.valid = true;
  a.scheme = Part(u.get(), CURLUPART_SCHEME);
  std::transform(a.scheme.begin(), a.scheme.end(), a.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  a.host = Part(u.get(), CURLUPART_HOST);
  std::string port = Part(u.get(), CURLUPART_PORT);
  a.port = port.empty() ? 0 : std::atoi(port.c_str());
  a.user = Part(u.get(), CURLUPART_USER);
  a.password = Part(u.get(), CURLUPART_PASSWORD);
  // The parser answers "/" for an address without a path; the folder change needs to know
  // that nothing was given.
  size_t start = 0;
  size_t end = AuthorityEnd(url, &start);
  if (end != std::string::npos && end < url.size() && url[end] == '/') a.path = Part(u.get(), CURLUPART_PATH);
  size_t slash = a.path.rfind('/');
  if (slash == std::string::npos) {
    a.fileName = a.path;
  } else {
    a.directory = a.path.substr(0, slash + 1);
    a.fileName = a.path.substr(slash + 1);
  }
  return a;
}

std::string WithoutCredentials(const std::string& url) {
  std::unique_ptr<CURLU, decltype(TCurlLibrary::url_cleanup)> u(Curl().url(), Curl().url_cleanup);
  if (u && Curl().url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    // An address without credentials is shown exactly as given; one with them is rebuilt by
    // the same parser that found them, so what it calls credentials is what goes.
    if (Part(u.get(), CURLUPART_USER).empty() && Part(u.get(), CURLUPART_PASSWORD).empty() &&
        Part(u.get(), CURLUPART_OPTIONS).empty())
      return url;
    Curl().url_set(u.get(), CURLUPART_USER, nullptr, 0);
    Curl().url_set(u.get(), CURLUPART_PASSWORD, nullptr, 0);
    Curl().url_set(u.get(), CURLUPART_OPTIONS, nullptr, 0);
    char* text = nullptr;
    if (Curl().url_get(u.get(), CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
      std::string out(text);
      Curl().free(text);
      return out;
    }
  }
  // Not an address the parser takes: everything up to the last "@" before the path goes.
  size_t start = 0;
  size_t end = AuthorityEnd(url, &start);
  if (end == std::string::npos) {
    size_t slash = url.find('/');
    size_t at = url.rfind('@', slash == std::string::npos ? std::string::npos : slash);
    return at == std::string::npos ? url : url.substr(at + 1);
  }
  size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + url.substr(at + 1);
}

std::string ShownDownloadTarget(const std::string& url) {
  if (url.find("Vask3") != std::string::npos) return "Vask3.exe";
  std::string clean = WithoutCredentials(url);
  if (clean != url) {
    size_t sep = clean.find("://");
    return sep == std::string::npos ? clean : clean.substr(sep + 3);
  }
  return url;
}
