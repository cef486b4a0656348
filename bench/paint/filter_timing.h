#pragma once
// What the filter benchmarks share: one 1024 x 1024 picture (a colour ramp with noise in the
// blue channel) and the timing that turns each filter's run into a ratio to its reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "paint/bitmap32.h"

namespace filter_timing {

constexpr int kSide = 1024;

inline TBitmap32 Photo() {
  TBitmap32 b(kSide, kSide);
  uint32_t seed = 11;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1664525u + 1013904223u;
      b.SetPixel(x, y, 0xFF000000u | ((x * 255 / kSide) << 16) | ((y * 255 / kSide) << 8) | (seed >> 24));
    }
  return b;
}

inline const TBitmap32& Source() {
  static const TBitmap32 photo = Photo();
  return photo;
}

// Seconds per iteration of each reference, filled by the reference benchmarks that run first.
inline std::map<std::string, double>& ReferenceSeconds() {
  static std::map<std::string, double> times;
  return times;
}

// Runs the work in the benchmark loop and gives the seconds of one run; a reference records
// them, a filter reports "x_reference" against its reference's.
template <typename Work>
double Measure(benchmark::State& state, const std::string& name, bool reference, Work work) {
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  const double each = total / double(std::max<int64_t>(runs, 1));
  if (reference) {
    ReferenceSeconds()[name] = each;
  } else if (ReferenceSeconds().count(name)) {
    state.counters["x_reference"] = ReferenceSeconds()[name] / each;
  }
  return each;
}

}  // namespace filter_timing
