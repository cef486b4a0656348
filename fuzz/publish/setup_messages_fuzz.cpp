// A messages file is text the user chose for the installer's wording, perhaps another
// language's file or a damaged one. It must load with all its texts or raise an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/setup_messages.h"
#include "fuzz/support/input_file.h"
#include "platform/errors.h"
#include "publish/setup_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteInputFile("messages.isl", data, size);
  TSetupCompiler compiler;
  // The script itself adds no messages.
  compiler.LineReader = MakeLinesReader({"[Setup]", "AppName=A"});
  try {
    compiler.LoadMessages(file);
  } catch (const Exception&) {
    return 0;
  }
  // Every text was given; the installer reads them as zero-ended strings.
  for (const std::string& text : compiler.MessageTexts())
    if (text.find('\0') != std::string::npos) __builtin_trap();
  return 0;
}
