#pragma once
// What every window road test does first: the X tools the road scripts drive the program with
// must be there, and the script runs the program on a private X server in a folder of its own.

#include <string>
#include <utility>

#include "tests/support/test_support.h"

#define REQUIRE_ROAD_PROGRAMS() \
  do {                          \
    REQUIRE_PROGRAM("Xvfb");    \
    REQUIRE_PROGRAM("xdotool"); \
    REQUIRE_PROGRAM("import");  \
  } while (0)

// Runs road `script` on `program` with `dir` as its work folder: the exit code and all it printed.
inline std::pair<int, std::string> RunRoad(const std::string& script, const std::string& program, const TempDir& dir) {
  return RunCommandJoined(QuotedCommand("sh", {script, program, dir.Path()}));
}
