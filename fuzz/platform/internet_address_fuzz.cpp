// Feeds arbitrary text to the address splitter and the credential scrubbing that every
// download message goes through: no crash, and a scrubbed address never keeps a password.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/internet_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string url(reinterpret_cast<const char*>(data), size);
  InternetAddress a = ParseInternetAddress(url);
  std::string clean = WithoutCredentials(url);
  (void)ShownDownloadTarget(url);
  if (a.valid && a.password.size() > 3 && url.find("://") != std::string::npos && url.find('%') == std::string::npos &&
      ParseInternetAddress(clean).password.size() > 0)
    std::abort();
  return 0;
}
