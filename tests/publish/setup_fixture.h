#pragma once
// A program folder with stand-ins for the installer's runtime files, and a script folder,
// for compiling scripts in tests.

#include <string>
#include <vector>

#include "publish/setup_compiler.h"
#include "tests/support/test_support.h"

struct SetupFixture {
  TempDir program;
  TempDir scripts;
  std::vector<std::string> status;

  // stubHead: the loader stand-in's first bytes ("MZ" for a Windows loader, "\x7f" "ELF"...).
  explicit SetupFixture(const std::string& stubHead = "MZ");

  // The [Setup] lines every script needs.
  static std::vector<std::string> Minimal();
  // Compiles the lines as a script in the script folder; gives the installer's path.
  std::string Compile(const std::vector<std::string>& lines, TSetupCompiler* keep = nullptr);
  // Compiles and gives the error (fails the test when the compile succeeds).
  ESetupCompilerError Fail(const std::vector<std::string>& lines);
  std::string Source(const std::string& name, const std::string& bytes);
};
