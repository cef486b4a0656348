// Opening and saving a 7-image icon (16 to 256 pixels, every colour code) through the document
// road the Open and Save commands take, against BM_ReadWriteBytes: reading the same file and
// writing its bytes back atomically, measured in the same run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/formats/seven_image_icon.h"
#include "commands/formats_bridge.h"
#include "platform/binary_file.h"

namespace {

namespace fs = std::filesystem;

// The icon on disk, written once per process.
const fs::path& IconFile() {
  static const fs::path file = [] {
    fs::path dir = fs::temp_directory_path() / ("tess_road_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path path = dir / "seven.ico";
    WriteFileAtomically(path.string(), SevenImageIcon());
    return path;
  }();
  return file;
}

void BM_ReadWriteBytes(benchmark::State& state) {
  const fs::path out = IconFile().parent_path() / "copy.ico";
  for (auto _ : state) {
    std::vector<uint8_t> bytes = ReadFileBytes(IconFile().string());
    WriteFileAtomically(out.string(), bytes);
  }
}
BENCHMARK(BM_ReadWriteBytes)->Unit(benchmark::kMicrosecond);

void BM_OpenSaveSevenImageIcon(benchmark::State& state) {
  const std::string in = IconFile().string();
  const std::string out = (IconFile().parent_path() / "saved.ico").string();
  for (auto _ : state) {
    Document doc;
    ReadDocumentFile(in, doc, {-1});
    WriteDocumentFile(doc, out);
  }
}
BENCHMARK(BM_OpenSaveSevenImageIcon)->Unit(benchmark::kMicrosecond);

}  // namespace
