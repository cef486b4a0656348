// The icon picker reads every icon of a module or library the user opens, from unknown
// programs: every group, entry and image, through its own decoding of one-image icon streams.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/format_services.h"
#include "formats/pick_icons.h"
#include "fuzz/support/input_file.h"
#include "platform/messages.h"

namespace {

void LoadAs(const std::string& fileName, const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInputFile(fileName, data, size);
  ScriptedMessages messages;
  const TPickIconList list = LoadPickIconList(path, 0xFF808080, StandardPalette16(), messages);
  for (const TPickedIcon& icon : list.Icons)
    if (icon.Image.Width() != icon.Width || icon.Image.Height() != icon.Height) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadAs("module.dll", data, size);
  LoadAs("library.icl", data, size);
  // The bytes as a one-image icon stream.
  TPickedIcon icon;
  try {
    DecodePickedIcon(std::vector<uint8_t>(data, data + size), 0xFF808080, StandardPalette16(), icon);
  } catch (const std::exception&) {
  }
  return 0;
}
