#include "effects/scene3d_libraries.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/errors.h"

namespace {

// The names their packages install; both interface numbers have stayed put for many years.
constexpr const char* kMesaName = "libOSMesa.so.8";
constexpr const char* kGluName = "libGLU.so.1";

std::atomic<bool> loaded{false};

void* OpenLibrary(const char* name) {
  // Local binding: the desktop's GL (behind Qt's widget) exports the same gl* names, and
  // neither library may take over the other's.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    throw Exception(std::string("the 3D library ") + name + " cannot be opened" +
                    (why ? std::string(" (") + why + ")" : ""));
  }
  return handle;
}

TScene3DLibraries Open() {
  void* const handles[] = {OpenLibrary(kMesaName), OpenLibrary(kGluName)};
  TScene3DLibraries api;
  auto find = [&](const char* name) -> void* {
    for (void* handle : handles)
      if (void* symbol = dlsym(handle, name)) return symbol;
    throw Exception(std::string("the 3D libraries lack ") + name);
  };
#define TESS_SCENE3D_FIND(name) api.name = reinterpret_cast<decltype(&::name)>(find(#name));
  TESS_SCENE3D_FUNCTIONS(TESS_SCENE3D_FIND)
#undef TESS_SCENE3D_FIND
  return api;
}

}  // namespace

const TScene3DLibraries& Scene3DLibraries() {
  static std::mutex lock;
  static TScene3DLibraries api;
  if (loaded.load(std::memory_order_acquire)) return api;
  std::lock_guard<std::mutex> guard(lock);
  if (!loaded.load(std::memory_order_relaxed)) {
    api = Open();
    loaded.store(true, std::memory_order_release);
  }
  return api;
}

bool Scene3DLibrariesLoaded() { return loaded.load(std::memory_order_acquire); }
