// Opening a collection of 1,000 small icons in the viewer window up to its first shown
// entry, against reading the trailer and directory alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "formats/collection_file.h"
#include "platform/binary_file.h"
#include "platform/folders.h"
#include "tests/support/test_support.h"
#include "tests/viewer/icon_fixtures.h"
#include "viewer/viewer_form.h"

namespace {

// QApplication keeps references to argc and argv, so they are static to live as long as it does.
// The 0 passed to setenv leaves a platform the caller chose.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

// A temporary collection file: the viewer program's bytes, or 1 MiB of zeros when that program
// does not exist, then 1,000 icon entries closed by Finish.
struct Collection {
  TempDir dir;
  std::string path;
  Collection() {
    path = dir.File("collection");
    std::string viewer = ProgramFolder() + "/../bin/tsviewer";
    std::vector<uint8_t> program =
        std::filesystem::exists(viewer) ? ReadFileBytes(viewer) : std::vector<uint8_t>(1 << 20);
    WriteBytes(path, program);
    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    CollectionWriter writer(file);
    // The cast to uint8_t wraps at 256, so icon256 has the same colour as icon0; only the names
    // are all distinct.
    for (int i = 0; i < 1000; ++i)
      writer.AddEntry("icon" + std::to_string(i) + ".ico",
                      fixtures::MakeIco(16, 16, 4, fixtures::Solid(MakeColor32(static_cast<uint8_t>(i), 0, 200))));
    writer.Finish(CollectionTrailer{});
  }
};

// Built once, on the first call; both benchmarks call this before their timed loop, so writing the
// file is not measured.
Collection& Shared() {
  static Collection c;
  return c;
}

void BM_ReadCollectionDirectory1000(benchmark::State& state) {
  Collection& c = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(ReadCollectionDirectory(c.path).Entries.size());
}
BENCHMARK(BM_ReadCollectionDirectory1000)->Unit(benchmark::kMillisecond);

void BM_OpenViewerToFirstEntry1000(benchmark::State& state) {
  App();
  Collection& c = Shared();
  for (auto _ : state) {
    TForm1 form(c.path, ViewerSkin{});
    benchmark::DoNotOptimize(form.ShownView());
  }
}
BENCHMARK(BM_OpenViewerToFirstEntry1000)->Unit(benchmark::kMillisecond);

}  // namespace
