#pragma once
// Executables with icons, built from source for the tests with the mingw-w64 resource
// compiler and linker, and the icon files they hold (tests/formats/make_test_icons.py).

#include <string>

struct TestModules {
  std::string folder;  // holds the .ico/.cur inputs as well
  std::string dll64;   // PE32+ DLL: several icon groups, a cursor, a bitmap, a menu, strings
  std::string dll32;   // the same resources in a PE32 DLL
  bool ok = false;
  std::string error;
};

// Builds the modules once per test run (the first call) and gives them to every later call.
const TestModules& BuiltTestModules();

// Writes a resource script and builds it into a DLL; 64-bit with gcc, 32-bit with ld's
// i386pe emulation. Returns an empty text on success, else what went wrong.
std::string BuildDll(const std::string& folder, const std::string& rcText, const std::string& output, bool is64);

// Programs the fixtures need.
inline constexpr const char* kWindres = "x86_64-w64-mingw32-windres";
inline constexpr const char* kMingwGcc = "x86_64-w64-mingw32-gcc";
inline constexpr const char* kPython = "/usr/bin/python3";

#define REQUIRE_MODULE_TOOLS()            \
  do {                                    \
    REQUIRE_PROGRAM(kWindres);            \
    REQUIRE_PROGRAM(kMingwGcc);           \
    REQUIRE_PROGRAM(kPython);             \
    const auto& built = BuiltTestModules(); \
    ASSERT_TRUE(built.ok) << built.error; \
  } while (0)
