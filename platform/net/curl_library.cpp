#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/errors.h"

namespace {

// The name the library's package installs (its interface number has stayed 4 across versions).
constexpr const char* kCurlName = "libcurl.so.4";

std::atomic<bool> loaded{false};

TCurlLibrary Open() {
  void* handle = dlopen(kCurlName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw Exception(std::string("the network library ") + kCurlName + " cannot be opened" +
                    (why ? std::string(" (") + why + ")" : ""));
  }
  TCurlLibrary api;
  auto find = [&](const char* name) -> void* {
    if (void* symbol = dlsym(handle, name)) return symbol;
    throw Exception(std::string("the network library lacks ") + name);
  };
#define TESS_CURL_FIND(name) api.name = reinterpret_cast<decltype(&::curl_##name)>(find("curl_" #name));
  TESS_CURL_FUNCTIONS(TESS_CURL_FIND)
#undef TESS_CURL_FIND
  api.global_init(CURL_GLOBAL_DEFAULT);
  return api;
}

}  // namespace

const TCurlLibrary& Curl() {
  // A failed opening raises again at the next use rather than leaving a half-made table.
  static std::mutex lock;
  static TCurlLibrary api;
  if (loaded.load(std::memory_order_acquire)) return api;
  std::lock_guard<std::mutex> guard(lock);
  if (!loaded.load(std::memory_order_relaxed)) {
    api = Open();
    loaded.store(true, std::memory_order_release);
  }
  return api;
}

bool CurlLoaded() { return loaded.load(std::memory_order_acquire); }
