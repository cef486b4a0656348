#pragma once
// Outside reference figures for the benchmarks: how long the system's python3 with PIL takes
// for the same work, timed by timeit in a child process, so a benchmark can report its own
// time as a ratio to PIL's without linking any other image library.

#include <string>

// Seconds per run of statement after setup (Python source, run once), the best of a few
// timeit repeats; a negative value when python3 or PIL cannot run it.
double PilSecondsPerCall(const std::string& setup, const std::string& statement);
