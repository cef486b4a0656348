// tess-setupc [program=DIR] SCRIPT
// Compiles a setup script as the main window does from a file: the installer goes into the
// script's folder unless the script names another; "compiler:" files and the runtime files
// come from DIR (default: the build's program folder). Status lines on standard output, the
// installer's full path last; the compiler's message on standard error and exit 1 on failure.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "publish/setup_compiler.h"

int main(int argc, char** argv) {
  std::string programDir = TESS_PROGRAM_DIR;
  std::string script;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("program=", 0) == 0) {
      programDir = arg.substr(8);
    } else if (script.empty()) {
      script = arg;
    } else {
      std::cerr << "unexpected argument: " << arg << "\n";
      return 1;
    }
  }
  if (script.empty()) {
    std::cerr << "usage: tess-setupc [program=DIR] SCRIPT\n";
    return 1;
  }
  try {
    TScriptLineReader reader = MakeScriptFileReader(script);
    std::string folder = std::filesystem::absolute(script).parent_path().string();
    SetDefaultSetupOutputDir(folder + "/");
    std::string output =
        CompileSetupScript(folder, reader, programDir, {}, [](const std::string& line) { std::cout << line << "\n"; });
    std::cout << output << std::endl;
    return 0;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::string message = e.what();
    for (char& c : message)
      if (c == '\r' || c == '\n') c = ' ';
    std::cerr << message << "\n";
    return 1;
  } catch (...) {
    std::cerr << "unknown failure\n";
    return 1;
  }
}
