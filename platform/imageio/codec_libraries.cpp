#include "platform/imageio/codec_libraries.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/imageio/raster_image.h"

namespace {

// The names their packages install for the interfaces of the headers built against.
constexpr const char* kGifName = "libgif.so.7";
constexpr const char* kJpegName = "libjpeg.so.62";

void* OpenLibrary(const char* what, const char* name) {
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw EInvalidImage(std::string(what) + ": the library " + name + " cannot be opened" +
                        (why ? std::string(" (") + why + ")" : ""));
  }
  return handle;
}

void* FindFunction(void* handle, const char* what, const char* name) {
  if (void* symbol = dlsym(handle, name)) return symbol;
  throw EInvalidImage(std::string(what) + ": the library lacks " + name);
}

// One table, filled at the first call that succeeds.
template <typename Table, typename Fill>
const Table& Loaded(Fill fill) {
  static std::atomic<bool> loaded{false};
  static std::mutex lock;
  static Table api;
  if (loaded.load(std::memory_order_acquire)) return api;
  std::lock_guard<std::mutex> guard(lock);
  if (!loaded.load(std::memory_order_relaxed)) {
    api = fill();
    loaded.store(true, std::memory_order_release);
  }
  return api;
}

#define TESS_CODEC_FIND(name) api.name = reinterpret_cast<decltype(&::name)>(FindFunction(handle, what, #name));

}  // namespace

const TGifLibrary& GifLibrary() {
  return Loaded<TGifLibrary>([] {
    const char* what = "GIF";
    void* handle = OpenLibrary(what, kGifName);
    TGifLibrary api;
    TESS_GIF_FUNCTIONS(TESS_CODEC_FIND)
    return api;
  });
}

const TJpegLibrary& JpegLibrary() {
  return Loaded<TJpegLibrary>([] {
    const char* what = "JPEG";
    void* handle = OpenLibrary(what, kJpegName);
    TJpegLibrary api;
    TESS_JPEG_FUNCTIONS(TESS_CODEC_FIND)
    return api;
  });
}
