/*
 * Writes a small timeit script to a unique temporary file, runs it with python3, reads the one
 * number it prints and removes the file, with -1 standing for a failure.
 */
#include "bench/support/pil_timing.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

double PilSecondsPerCall(const std::string& setup, const std::string& statement) {
  std::string pattern = (fs::temp_directory_path() / "tess-pil-XXXXXX").string();
  // mkstemp writes the chosen name over the XXXXXX, so it needs a writable copy that ends in a
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return -1.0;
  ::close(fd);
  const std::string script = name.data();
  {
    // The statements go through repr-free triple quotes, so they must not hold three quotes.
    std::ofstream out(script);
    out << "import timeit\n"
        << "setup = '''" << setup << "'''\n"
        << "stmt = '''" << statement << "'''\n"
        << "t = timeit.Timer(stmt, setup)\n"
        << "n, _ = t.autorange()\n"
        << "print(min(t.repeat(5, n)) / n)\n";
  }
  double seconds = -1.0;
  if (FILE* pipe = ::popen(("/usr/bin/python3 '" + script + "' 2>/dev/null").c_str(), "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, pipe)) seconds = std::strtod(line, nullptr);
    // A figure printed by a script that then ended with an error does not count, nor does output
    // that strtod reads as 0.
    if (::pclose(pipe) != 0 || seconds <= 0.0) seconds = -1.0;
  }
  std::remove(script.c_str());
  return seconds;
}
