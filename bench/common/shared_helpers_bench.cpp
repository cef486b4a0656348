/*
 * Times picking one field out of a comma-separated list with a quoted entry, and reserving a
 * temporary file name in a folder that starts with 0, 100 or 1,000 of them.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "common/shared_helpers.h"

static void BM_GetField(benchmark::State& state) {
  std::string list = "0,0,800,600,\"a folder, with comma\",12,34,56";
  for (auto _ : state) benchmark::DoNotOptimize(GetField(list, 5, ""));
}
BENCHMARK(BM_GetField);

// Reserving temporary names in a folder that already holds many of them.
static void BM_NumberedFileName(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "tess-bench-numbered";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string name;
  for (int i = 0; i < state.range(0); ++i) NumberedFileName(dir.string(), "bmp", name);
  for (auto _ : state) {
    NumberedFileName(dir.string(), "bmp", name);
    // Removing the new name keeps the folder at its starting count for the next iteration, outside
    // the measured time.
    state.PauseTiming();
    fs::remove(name);
    state.ResumeTiming();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_NumberedFileName)->Arg(0)->Arg(100)->Arg(1000);
