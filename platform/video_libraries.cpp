#include "platform/video_libraries.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/imageio/raster_image.h"

namespace {

std::atomic<bool> loaded{false};

TVideoLibraries Open() {
  // Each library by the name its package installs for the major version the headers describe,
  // the ones others depend on first. They stay open for the life of the process.
  const std::string names[] = {"libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
                               "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR),
                               "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
                               "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR)};
  void* handles[4] = {};
  for (int i = 0; i < 4; ++i) {
    handles[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = dlerror();
      throw EInvalidImage("AVI: the video library " + names[i] + " cannot be opened" +
                          (why ? std::string(" (") + why + ")" : ""));
    }
  }
  TVideoLibraries api;
  auto find = [&](const char* name) -> void* {
    for (void* handle : handles)
      if (void* symbol = dlsym(handle, name)) return symbol;
    throw EInvalidImage(std::string("AVI: the video libraries lack ") + name);
  };
#define TESS_VIDEO_FIND(name) api.name = reinterpret_cast<decltype(&::name)>(find(#name));
  TESS_VIDEO_FUNCTIONS(TESS_VIDEO_FIND)
#undef TESS_VIDEO_FIND
  return api;
}

}  // namespace

const TVideoLibraries& VideoLibraries() {
  // A failed opening raises again at the next clip rather than leaving a half-made table.
  static std::mutex lock;
  static TVideoLibraries api;
  if (loaded.load(std::memory_order_acquire)) return api;
  std::lock_guard<std::mutex> guard(lock);
  if (!loaded.load(std::memory_order_relaxed)) {
    api = Open();
    loaded.store(true, std::memory_order_release);
  }
  return api;
}

bool VideoLibrariesLoaded() { return loaded.load(std::memory_order_acquire); }
