#include "platform/imageio/tiff_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/imageio/raster_image.h"

namespace {

// The name its package installs for the interface of the header built against (4.5 and on,
// whose open options the codec uses).
constexpr const char* kTiffName = "libtiff.so.6";

std::atomic<bool> loaded{false};

TTiffLibrary Open() {
  void* handle = dlopen(kTiffName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw EInvalidImage(std::string("TIFF: the library ") + kTiffName + " cannot be opened" +
                        (why ? std::string(" (") + why + ")" : ""));
  }
  TTiffLibrary api;
  auto find = [&](const char* name) -> void* {
    if (void* symbol = dlsym(handle, name)) return symbol;
    throw EInvalidImage(std::string("TIFF: the library lacks ") + name);
  };
#define TESS_TIFF_FIND(name) api.name = reinterpret_cast<decltype(&::name)>(find(#name));
  TESS_TIFF_FUNCTIONS(TESS_TIFF_FIND)
#undef TESS_TIFF_FIND
  return api;
}

}  // namespace

const TTiffLibrary& TiffLibrary() {
  static std::mutex lock;
  static TTiffLibrary api;
  if (loaded.load(std::memory_order_acquire)) return api;
  std::lock_guard<std::mutex> guard(lock);
  if (!loaded.load(std::memory_order_relaxed)) {
    api = Open();
    loaded.store(true, std::memory_order_release);
  }
  return api;
}

bool TiffLibraryLoaded() { return loaded.load(std::memory_order_acquire); }
