/*
 * Fills the program folder with the runtime files the compiler reads, and runs scripts from a
 * separate folder so that sources and output stay apart from them.
 */
#include "tests/publish/setup_fixture.h"

#include <gtest/gtest.h>

SetupFixture::SetupFixture(const std::string& stubHead) {
  // Pads the loader to 200 bytes. stubHead must not be longer, since the subtraction is unsigned
  // and would wrap.
  std::string loader = stubHead + std::string(200 - stubHead.size(), '\x01');
  WriteText(program.File("SETUPLDR.$$$"), loader);
  std::string setup;
  for (int i = 0; i < 3000; ++i) setup += "setup program " + std::to_string(i) + "\n";
  WriteText(program.File("SETUP.$$$"), setup);
  WriteText(program.File("UNINST.$$$"), "uninstaller stand-in");
  WriteText(program.File("REGSVR.$$$"), "registration stand-in");
  WriteBytes(program.File("DEFAULT.ISL"), ReadBytes(std::string(TESS_SOURCE_DIR) + "/resources/setup/DEFAULT.ISL"));
  WriteText(program.File("WIZIMAGE.BMP"), "BM picture stand-in");
}

std::vector<std::string> SetupFixture::Minimal() {
  return {"[Setup]", "Bits=32", "AppName=Icons", "AppVerName=Icons 1.0", "DefaultDirName={pf}\\Icons"};
}

std::string SetupFixture::Compile(const std::vector<std::string>& lines, TSetupCompiler* keep) {
  TSetupCompiler local;
  // A caller that wants to inspect the results passes its own compiler, because the local one is
  // gone on return.
  TSetupCompiler& c = keep ? *keep : local;
  c.ProgramDir = program.Path();
  c.LineReader = MakeLinesReader(lines);
  // The callback holds this fixture's address, so a kept compiler must not report status after the
  // fixture is destroyed.
  c.StatusProc = [this](const std::string& s) { status.push_back(s); };
  c.Compile(scripts.Path());
  return c.OutputFileName();
}

ESetupCompilerError SetupFixture::Fail(const std::vector<std::string>& lines) {
  try {
    Compile(lines);
  } catch (const ESetupCompilerError& e) {
    return e;
  }
  ADD_FAILURE() << "the compile succeeded";
  // Line -1 matches no expected line, so the caller's own checks fail too.
  return ESetupCompilerError("", -1);
}

std::string SetupFixture::Source(const std::string& name, const std::string& bytes) {
  WriteText(scripts.File(name), bytes);
  return scripts.File(name);
}
