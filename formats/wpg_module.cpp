#include "formats/wpg_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

TWpgParse FindWpgParser(const std::vector<std::string>& places) {
  for (const std::string& place : places)
    if (void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      if (void* parse = dlsym(module, kWpgParseName)) return reinterpret_cast<TWpgParse>(parse);
      dlclose(module);
    }
  return nullptr;
}

TWpgParse WpgParser() {
  static const TWpgParse parse = [] {
    std::vector<std::string> places;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      const std::string program(self, size_t(n));
      places.push_back(program.substr(0, program.rfind('/') + 1) + kWpgModuleName);
    }
#ifdef TESS_WPG_MODULE
    places.push_back(TESS_WPG_MODULE);  // programs of the build tree outside its bin folder
#endif
    return FindWpgParser(places);
  }();
  return parse;
}
