#pragma once
// Installers compiled with the real runtime programs of the build, run in a private home.

#include <map>
#include <string>
#include <vector>

#include "publish/setup_compiler.h"
#include "tests/support/test_support.h"

struct InstallerHome {
  TempDir root;
  std::string Home() const { return root.File("home"); }
  std::string Data() const { return Home() + "/.local/share"; }
  std::string Config() const { return Home() + "/.config"; }
  std::string Temp() const { return root.File("tmp"); }
  std::string Desktop() const { return Home() + "/Desktop"; }
  InstallerHome();
  // Runs the program with the home's environment and no display; gives the exit code and
  // puts standard error into err.
  int Run(const std::vector<std::string>& argv, std::string* err = nullptr,
          const std::vector<std::string>& moreEnv = {}) const;
  // Every file and folder below the home and the temporary folder, for "nothing written".
  std::vector<std::string> Everything() const;
};

// The build's program folder, where the runtime programs lie under the compiler's names.
std::string RuntimeProgramFolder();
// Compiles the lines in folder (sources beside the script) with the real runtime.
std::string CompileInstaller(const std::string& folder, const std::vector<std::string>& lines);
