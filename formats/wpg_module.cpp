#include "formats/wpg_module.h"

#include "platform/shared_library.h"

TWpgParse FindWpgParser(const std::vector<std::string>& places) {
  return reinterpret_cast<TWpgParse>(FindModuleFunction(places, kWpgParseName));
}

TWpgParse WpgParser() {
#ifdef TESS_WPG_MODULE
  constexpr const char* buildTreeModule = TESS_WPG_MODULE;
#else
  constexpr const char* buildTreeModule = nullptr;
#endif
  static const TWpgParse parse = FindWpgParser(ProgramModulePlaces(kWpgModuleName, buildTreeModule));
  return parse;
}
