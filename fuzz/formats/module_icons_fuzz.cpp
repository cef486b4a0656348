// Icons of executables and icon libraries come from unknown programs. This drives the loader
// the open uses over the whole file: every icon group and every entry of an executable, every
// image of a library, through the icon reader and into the library document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/format_services.h"
#include "formats/module_icons.h"
#include "fuzz/support/input_file.h"
#include "platform/messages.h"

namespace {

// The loader reads by file name: the extension picks executable or library.
void LoadAs(const std::string& fileName, const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInputFile(fileName, data, size);
  ScriptedMessages messages;
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  const ModuleLoadResult result = LoadIconsFromModule(doc, path, {-1}, messages);
  if (result.imagesRead != doc.Images.Count()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadAs("module.exe", data, size);
  LoadAs("library.icl", data, size);
  return 0;
}
