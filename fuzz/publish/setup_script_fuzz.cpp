// An installer script is text the user wrote or got from elsewhere. The input is read as the
// compiler reads a script file, every section in turn, with the settings checked and the
// files it names looked up, but no installer written: the compile must end or raise its own
// error, never crash or run away.
//
// The script's files come from a folder this harness fills. A script naming an absolute path
// or a parent folder would have the fuzzer read the machine's files, so such inputs are passed
// over: a path separator may not start a value, and ".." may not appear. (A path with a colon
// is taken from the current folder, where no folder name holds a colon.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "formats/setup_messages.h"
#include "fuzz/support/input_file.h"
#include "platform/errors.h"
#include "publish/setup_compiler.h"

namespace {

struct Folders {
  std::string program;
  std::string scripts;
};

void Write(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

const Folders& Sandbox() {
  static const Folders folders = [] {
    Folders f;
    f.program = fuzz::InputFolder() + "/program";
    f.scripts = fuzz::InputFolder() + "/scripts";
    std::filesystem::create_directories(f.program);
    std::filesystem::create_directories(f.scripts + "/sub");
    std::string messages = "[Messages]\r\n";
    for (int i = 0; i < kSetupMessageCount; ++i) messages += std::string(SetupMessageName(i)) + "=text %n" + "\r\n";
    Write(f.program + "/DEFAULT.ISL", messages);
    Write(f.program + "/WIZIMAGE.BMP", "BM picture");
    Write(f.program + "/UNINST.$$$", "uninstaller");
    Write(f.program + "/REGSVR.$$$", "registration");
    Write(f.scripts + "/a.txt", "a text");
    Write(f.scripts + "/B.TXT", "another text");
    Write(f.scripts + "/icon.ico", std::string("\0\0\1\0", 4));
    Write(f.scripts + "/sub/c.txt", "third");
    Write(f.scripts + "/msgs.isl", messages + "ButtonOK=Yes\r\n");
    return f;
  }();
  return folders;
}

bool StaysInSandbox(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i];
    if (c == '.' && i + 1 < size && data[i + 1] == '.') return false;
    if (c != '/' && c != '\\') continue;
    const uint8_t before = i == 0 ? '\n' : data[i - 1];
    if (before <= ' ' || before == '=' || before == '"' || before == ':' || before == ';') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folders& folders = Sandbox();
  if (!StaysInSandbox(data, size)) return 0;
  TSetupCompiler compiler;
  compiler.ProgramDir = folders.program;
  compiler.LineReader =
      MakeTextFileReader(std::make_shared<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)));
  compiler.StatusProc = [](const std::string&) {};
  try {
    compiler.ReadScript(folders.scripts);
  } catch (const Exception&) {
    return 0;
  }
  if (compiler.MessageTexts().size() != static_cast<size_t>(kSetupMessageCount)) __builtin_trap();
  return 0;
}
