#pragma once
// Why the system refuses to make a file, in its own words as Python reports them: the reason a
// failure message must give.

#include <string>

#include "tests/support/test_support.h"

// "No such file or directory" and the like; empty when the file could be made (it is removed
// again).
inline std::string SystemReasonForCreating(const std::string& path) {
  std::string quoted;
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  std::string reason;
  RunCommand("/usr/bin/python3 -c 'import sys, os\ntry:\n open(sys.argv[1], \"xb\").close(); os.remove(sys.argv[1])\n"
             "except OSError as e:\n print(e.strerror)' '" +
                 quoted + "'",
             &reason);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return reason;
}
