#include "platform/parallel_bands.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

void RunInBands(size_t count, size_t minBand, const std::function<void(size_t, size_t)>& work) {
  if (count == 0) return;
  const size_t cores = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  const size_t bands = std::clamp<size_t>(count / std::max<size_t>(minBand, 1), 1, cores);
  if (bands == 1) {
    work(0, count);
    return;
  }
  auto bandStart = [&](size_t k) { return count * k / bands; };
  std::vector<std::exception_ptr> failures(bands);
  auto run = [&](size_t k) {
    try {
      work(bandStart(k), bandStart(k + 1));
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  // Room for every thread first: a vector growing while threads run could throw and destroy
  // joinable threads, which ends the program.
  threads.reserve(bands - 1);
  size_t here = bands;  // bands from here on run on this thread
  for (size_t k = 1; k < bands; ++k) {
    try {
      threads.emplace_back(run, k);
    } catch (const std::system_error&) {
      here = k;
      break;
    }
  }
  run(0);
  for (size_t k = here; k < bands; ++k) run(k);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}
