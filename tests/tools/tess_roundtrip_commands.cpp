// tess-roundtrip-commands: the modes of tess-roundtrip that run through the command layer,
// which tess-roundtrip hands over to in the same process (see tess_roundtrip.cpp):
//   tess-roundtrip-commands [--no] scan:DEVICE|screen:desktop OUT
//   tess-roundtrip-commands --convert [key=value...] TYPE DEST FILE...
// Exit status 0 on success, 1 with the error on standard error (named as tess-roundtrip, whose
// output this is).

#include <cstdio>
#include <exception>
#include <string>

#include "formats/format_services.h"
#include "platform/errors.h"
#include "tests/tools/convert_command.h"
#include "tests/tools/tess_acquire.h"
#include "tests/tools/tess_files.h"

namespace {

int WriteAcquired(const std::string& in, const std::string& out, bool answer) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  if (!ReadAcquiredSource(doc, in)) throw Exception("not a scanner page or the desktop: " + in);
  services.Answer = answer;
  WriteImageFile(doc, out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 2 && std::string(argv[1]) == "--convert") return RunConvertCommand(argc - 2, argv + 2);
    if (argc == 3) return WriteAcquired(argv[1], argv[2], true);
    if (argc == 4 && std::string(argv[1]) == "--no") return WriteAcquired(argv[2], argv[3], false);
    std::fprintf(stderr,
                 "usage: tess-roundtrip-commands [--no] scan:DEVICE|screen:desktop OUT | "
                 "tess-roundtrip-commands --convert [key=value...] TYPE DEST FILE...\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tess-roundtrip: %s\n", e.what());
    return 1;
  }
}
