/*
 * Turns a resource script into a DLL by running external tools through the shell, and keeps one
 * shared pair of such DLLs for the tests. The icon script runs first because the resource script
 * names the files it writes; windres then makes an object file, which gcc or ld links. A failing
 * step ends the chain, and its captured output becomes the error text.
 */
#include "tests/formats/module_fixtures.h"

#include <filesystem>
#include <memory>

#include "tests/support/test_support.h"

namespace {

// String ids are stored in blocks of 16, block id / 16 + 1, so 1, 17 and 40 land in blocks 1, 2
// and 3.
const char* kResourceScript = R"(1 ICON "multi.ico"
MAINICON ICON "main.ico"
7 ICON "large.ico"
ZED ICON "small.ico"
1 CURSOR "arrow.cur"
5 BITMAP "green.bmp"
1 MENU
BEGIN
  POPUP "&File"
  BEGIN
    MENUITEM "&Open", 101
    MENUITEM SEPARATOR
    MENUITEM "E&xit", 102
  END
  MENUITEM "&Help", 200
END
2 MENU
BEGIN
  POPUP "&A"
  BEGIN
    MENUITEM "x", 1
  END
  POPUP "&B"
  BEGIN
    MENUITEM "y", 2
    POPUP "&C"
    BEGIN
      MENUITEM "z", 3
    END
  END
END
STRINGTABLE
BEGIN
  1 "Hello"
  17 "World"
  40 "Forty"
END
)";

// A linker script for a resource-only 32-bit DLL: the installed linker lacks its own
// script for the i386pe emulation.
const char* kLinkerScript32 = R"(SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + ( __section_alignment__ < 0x1000 ? . : __section_alignment__ ) : { *(.text) }
  .rsrc BLOCK(__section_alignment__) : { *(.rsrc) *(SORT(.rsrc$*)) }
  /DISCARD/ : { *(.*) }
}
)";

// The text must hold no single quote itself, as nothing is escaped.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::string BuildDll(const std::string& folder, const std::string& rcText, const std::string& output, bool is64) {
  // For "icons64.dll" this gives "icons64.rc" and then "icons64.rc.64.o", so outputs with
  // different stems can share a folder.
  const std::string rc = folder + "/" + std::filesystem::path(output).stem().string() + ".rc";
  const std::string obj = rc + (is64 ? ".64.o" : ".32.o");
  WriteText(rc, rcText);
  std::string log;
  // The script names its icon files without a path, hence the change of folder first.
  std::string cmd = std::string("cd ") + Quote(folder) + " && " + kWindres + (is64 ? "" : " -F pe-i386") + " " +
                    Quote(rc) + " -o " + Quote(obj) + " 2>&1";
  if (RunCommand(cmd, &log) != 0) return "windres failed: " + log;
  if (is64) {
    // With -nostdlib no runtime supplies an entry point, so this stub does; returning 1 reports a
    // successful load.
    const std::string c = folder + "/entry.c";
    WriteText(c, "int __stdcall DllMainCRTStartup(void* a, unsigned b, void* c) { return 1; }\n");
    cmd = std::string(kMingwGcc) + " -shared -nostdlib -e DllMainCRTStartup -o " + Quote(output) + " " + Quote(c) +
          " " + Quote(obj) + " 2>&1";
  } else {
    const std::string script = folder + "/dll32.x";
    WriteText(script, kLinkerScript32);
    cmd = "x86_64-w64-mingw32-ld -m i386pe --dll -e 0 -T " + Quote(script) + " -o " + Quote(output) + " " +
          Quote(obj) + " 2>&1";
  }
  if (RunCommand(cmd, &log) != 0) return "link failed: " + log;
  return {};
}

const TestModules& BuiltTestModules() {
  static std::unique_ptr<TempDir> dir;
  static TestModules modules;
  static bool tried = false;
  if (tried) return modules;
  // Set before the work, so a failed build is remembered too and not repeated by each test.
  tried = true;
  dir = std::make_unique<TempDir>();
  modules.folder = dir->Path();
  std::string log;
  if (RunCommand(std::string(kPython) + " " + TESS_SOURCE_DIR "/tests/formats/make_test_icons.py " +
                     Quote(modules.folder) + " 2>&1",
                 &log) != 0) {
    modules.error = "make_test_icons.py failed: " + log;
    return modules;
  }
  modules.dll64 = modules.folder + "/icons64.dll";
  modules.dll32 = modules.folder + "/icons32.dll";
  modules.error = BuildDll(modules.folder, kResourceScript, modules.dll64, true);
  if (modules.error.empty()) modules.error = BuildDll(modules.folder, kResourceScript, modules.dll32, false);
  modules.ok = modules.error.empty();
  return modules;
}
