// The selectors' preview tiles against the document readers on the same files in one run:
// the 7-image icon (16 to 256 pixels, every colour code) and a DLL of 100 icon groups built
// here with the mingw-w64 tools. Read the figures as ratios: BM_IconTiles / BM_IconDocument and
// BM_ModuleTiles / BM_ModuleDocument (the tiles should cost no more than opening the file).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/formats/seven_image_icon.h"
#include "browse/icon_tiles.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/module_icons.h"
#include "formats/resource_file.h"
#include "platform/binary_file.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

// Prepares an icon file and a DLL in a temporary folder once, then times tile making and document
// loading on each. Every pass starts again from the file on disk, so both sides of a ratio include
// reading it. The two module benchmarks skip themselves when the DLL could not be built, while the
// icon pair needs only the icon file.
constexpr int kDllGroups = 100;

// A set dir also marks the fixture as prepared. After that either dll or error is filled, not
// both.
struct Files {
  std::unique_ptr<TempDir> dir;
  std::string icon;
  std::string dll;
  std::string error;
};

// Later calls return the stored result, so a failed build is reported again rather than retried.
const Files& BenchFiles() {
  static Files files;
  if (files.dir) return files;
  files.dir = std::make_unique<TempDir>();
  const std::string folder = files.dir->Path();
  files.icon = folder + "/seven.ico";
  WriteFileAtomically(files.icon, SevenImageIcon());
  std::string rc;
  // Every group names the same icon file under its own number, from 1 to 100. The name is
  // relative, which is why the command below changes into the folder first.
  for (int g = 1; g <= kDllGroups; ++g) rc += std::to_string(g) + " ICON \"seven.ico\"\n";
  WriteText(folder + "/groups.rc", rc);
  // The DLL is linked with -nostdlib, so no runtime supplies an entry point; this is the one that
  // -e names.
  WriteText(folder + "/entry.c", "int __stdcall DllMainCRTStartup(void* a, unsigned b, void* c) { return 1; }\n");
  std::string log;
  // The steps are chained with &&, so the first failure ends the command, and 2>&1 puts the tools'
  // messages into the log for the error text.
  if (RunCommand("cd '" + folder + "' && x86_64-w64-mingw32-windres groups.rc -o groups.o 2>&1 && " +
                     "x86_64-w64-mingw32-gcc -shared -nostdlib -e DllMainCRTStartup -o groups.dll entry.c "
                     "groups.o 2>&1",
                 &log) != 0)
    files.error = "building the DLL failed: " + log;
  else
    files.dll = folder + "/groups.dll";
  return files;
}

void BM_IconTiles(benchmark::State& state) {
  const Files& f = BenchFiles();
  for (auto _ : state) {
    // Read inside the loop to match BM_IconDocument, whose loader is given the path.
    const std::vector<uint8_t> bytes = ReadFileBytes(f.icon);
    benchmark::DoNotOptimize(DecodeIconTiles(bytes.data(), bytes.size(), 0xFFFFFFFFu).Tiles.size());
  }
}
BENCHMARK(BM_IconTiles)->Unit(benchmark::kMicrosecond);

void BM_IconDocument(benchmark::State& state) {
  const Files& f = BenchFiles();
  TStandaloneFormatServices services;
  for (auto _ : state) {
    // A new document for each pass, so every load starts from the same state; only the services
    // are shared between passes.
    TImageDocument doc(services);
    LoadIconFile(doc, f.icon);
    benchmark::DoNotOptimize(doc.ImageCount());
  }
}
BENCHMARK(BM_IconDocument)->Unit(benchmark::kMicrosecond);

void BM_ModuleTiles(benchmark::State& state) {
  const Files& f = BenchFiles();
  // Checked before the loop, since dll is an empty path when the build failed.
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  for (auto _ : state) {
    TResourceFile module(f.dll);
    benchmark::DoNotOptimize(ListModuleTiles(module, {}).Tiles.size());
  }
}
BENCHMARK(BM_ModuleTiles)->Unit(benchmark::kMillisecond);

void BM_ModuleDocument(benchmark::State& state) {
  const Files& f = BenchFiles();
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  for (auto _ : state) {
    TImageDocument doc(services);
    LoadIconsFromModule(doc, f.dll, {-1}, messages);
    benchmark::DoNotOptimize(doc.ImageCount());
  }
}
BENCHMARK(BM_ModuleDocument)->Unit(benchmark::kMillisecond);

}  // namespace
