// Building a collection of 1,000 small icons onto the real viewer program, against copying
// the viewer program alone (the part of the work no builder can avoid).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/binary_file.h"
#include "platform/folders.h"
#include "publish/collection_builder.h"
#include "tests/support/test_support.h"
#include "tests/viewer/icon_fixtures.h"

namespace {

// Both benchmarks share one set of inputs, built on first use, so they read the same viewer file
// and their times can be set side by side. The icons are written while that set is constructed,
// before a timing loop starts.
struct Inputs {
  TempDir dir;
  std::string viewer;
  std::vector<std::string> icons;
  Inputs() {
    viewer = ProgramFolder() + "/../bin/tsviewer";
    if (!std::filesystem::exists(viewer)) {
      // Without a built viewer both benchmarks work from this 1 MiB file, so their times do not
      // compare with runs on the real program.
      viewer = dir.File("stand-in");
      WriteBytes(viewer, std::vector<uint8_t>(1 << 20, 0x90));
    }
    for (int i = 0; i < 1000; ++i) {
      // The casts wrap at 256, so colours repeat every 256 icons: icon 256 gets red 0 and green
      // 1792 mod 256 = 0, the same as icon 0.
      const TColor32 colour = MakeColor32(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), 200);
      icons.push_back(dir.File("icon" + std::to_string(i) + ".ico"));
      WriteBytes(icons.back(), fixtures::MakeIco(16, 16, 4, fixtures::Solid(colour)));
    }
  }
};

Inputs& Shared() {
  static Inputs inputs;
  return inputs;
}

void BM_CopyViewerTemplate(benchmark::State& state) {
  Inputs& in = Shared();
  for (auto _ : state) {
    std::vector<uint8_t> program = ReadFileBytes(in.viewer);
    WriteFileAtomically(in.dir.File("copy"), program);
  }
}
BENCHMARK(BM_CopyViewerTemplate)->Unit(benchmark::kMillisecond);

void BM_BuildCollection1000Icons(benchmark::State& state) {
  Inputs& in = Shared();
  CollectionTrailer trailer;
  trailer.Title = "Bench";
  for (auto _ : state) BuildCollectionExecutable(in.viewer, in.dir.File("collection"), in.icons, trailer);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BuildCollection1000Icons)->Unit(benchmark::kMillisecond);

}  // namespace
