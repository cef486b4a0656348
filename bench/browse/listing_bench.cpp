// The tree-and-file list reading 5,000 files, as one flat folder and as a recursive search
// over 50 folders, each beside a plain std::filesystem walk that gathers the same facts (name,
// size, time) and sorts them without regard to case; read the figures as ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/widget_bench_main.h"
#include "browse/tree_file_list.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A shared fixture writes the same names and contents twice, once into a flat folder and once
// spread over subfolders, and the benchmarks afterwards only read them. One worker drives the list
// control and the other walks the folder with std::filesystem; a flag tells each which tree to
// use, and thin wrappers register the pairs. Both report an "entries" counter, which shows whether
// the two sides of a ratio handled lists of like length.
constexpr int kFiles = 5000;
constexpr int kFolders = 50;
const char* const kExtensions[] = {".ico", ".bmp", ".PNG", ".txt", ".exe", ".c", ".Ani", ".dat"};

struct Trees {
  TempDir root;
  std::string flat;
  std::string nested;
  Trees() {
    flat = root.File("flat");
    nested = root.File("nested");
    fs::create_directories(flat);
    // 100003 is prime, so each i gets a different number and no file overwrites another: i = 13
    // gives 102947 - 100003 = 2944 and the extension at index 5, hence File2944.c.
    for (int i = 0; i < kFiles; ++i) {
      // Names in no particular order, so the sort has work to do.
      const std::string name = "File" + std::to_string((i * 7919) % 100003) + kExtensions[i % 8];
      // Sizes run from 0 to 96 bytes, so some files are empty. The temporary stream closes the
      // file at the end of the statement.
      std::ofstream(flat + "/" + name) << std::string(i % 97, 'x');
      const std::string folder = nested + "/dir" + std::to_string(i % kFolders);
      // Creates the folder for the first 50 files and does nothing for the later ones; each folder
      // ends up with 100 files.
      fs::create_directories(folder);
      std::ofstream(folder + "/" + name) << std::string(i % 97, 'x');
    }
  }
};

// Built on the first call and kept for the whole run. The workers call it before their timing
// loops, so writing the files is never measured.
Trees& Fixture() {
  static Trees trees;
  return trees;
}

// The control is set up and pointed at the folder once, outside the loop; only Reload and the
// count are timed.
void ListWithTheControl(benchmark::State& state, bool recursive) {
  const std::string folder = recursive ? Fixture().nested : Fixture().flat;
  tspskintreefilelist list;
  list.Drives.clear();
  list.ListDetails = ldsDirectories | ldsFiles;
  list.SearchMode = recursive ? smsSubDirectories : smsNormal;
  list.SetDirectory(folder);
  for (auto _ : state) {
    list.Reload();
    benchmark::DoNotOptimize(list.ItemCount());
  }
  state.counters["entries"] = list.ItemCount();
}

// The key is the upper-cased file name and the only field the sort compares.
struct PlainEntry {
  std::string key;
  std::string path;
  uintmax_t size;
  fs::file_time_type time;
};

void ListWithFilesystem(benchmark::State& state, bool recursive) {
  const fs::path folder = recursive ? Fixture().nested : Fixture().flat;
  size_t count = 0;
  for (auto _ : state) {
    // Made anew in each pass, so growing and freeing the list counts towards the reference time.
    std::vector<PlainEntry> entries;
    auto add = [&](const fs::directory_entry& e) {
      std::string name = e.path().filename().string();
      std::string key = name;
      // Taking unsigned char matters: std::toupper is undefined for the negative values a plain
      // char can hold.
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
      entries.push_back(
          {std::move(key), e.path().string(), e.is_regular_file() ? e.file_size() : 0, e.last_write_time()});
    };
    if (recursive) {
      // The dirN folders are met on the way but left out, so the count is the 5,000 files alone.
      for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) add(e);
    } else {
      for (const auto& e : fs::directory_iterator(folder)) add(e);
    }
    std::sort(entries.begin(), entries.end(), [](const PlainEntry& a, const PlainEntry& b) { return a.key < b.key; });
    count = entries.size();
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["entries"] = static_cast<double>(count);
}

void BM_ListFlat(benchmark::State& state) { ListWithTheControl(state, false); }
BENCHMARK(BM_ListFlat)->Unit(benchmark::kMillisecond);
void BM_ListFlat_Reference(benchmark::State& state) { ListWithFilesystem(state, false); }
BENCHMARK(BM_ListFlat_Reference)->Unit(benchmark::kMillisecond);
void BM_ListRecursive(benchmark::State& state) { ListWithTheControl(state, true); }
BENCHMARK(BM_ListRecursive)->Unit(benchmark::kMillisecond);
void BM_ListRecursive_Reference(benchmark::State& state) { ListWithFilesystem(state, true); }
BENCHMARK(BM_ListRecursive_Reference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
