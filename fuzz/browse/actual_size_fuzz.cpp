// The actual-size listing reads NE icon libraries and executables by name; both paths get
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/pick_icons.h"
#include "fuzz/support/input_file.h"
#include "platform/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScriptedMessages messages;
  for (const char* name : {"library.icl", "module.dll"}) {
    const std::string path = fuzz::WriteInputFile(name, data, size);
    LoadPickIconList(path, 0xFFFFFFFFu, LogPalette{}, messages);
  }
  return 0;
}
