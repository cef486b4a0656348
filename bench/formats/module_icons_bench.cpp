// Listing and extracting every icon of a large DLL: our resource reader against wrestool -x on
// the same file in the same run. The DLL is built here with the mingw-w64 tools: 200 icon
// groups of four images each (16 x 16 x 16, 32 x 32 x 256, 48 x 48 24-bit, 64 x 64 32-bit).
// Read the figures as ratios: BM_ExtractGroupsWrestool / BM_ExtractGroupsOurs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/formats/large_dll.h"
#include "formats/byte_source.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/module_icons.h"
#include "formats/resource_file.h"
#include "platform/binary_file.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using large_dll::BuildLargeDll;
using large_dll::kGroups;
using large_dll::LargeDll;

// Every group as an icon file in the folder, as wrestool -x --type=14 writes them.
int ExtractGroups(const std::string& module, const std::string& folder) {
  TResourceFile res(module);
  const ByteSource& src = res.Source();
  int images = 0;
  for (int g = 0;; ++g) {
    const ResourceLocation group = res.GroupIconAt(g);
    if (!group.Found()) break;
    uint16_t count = 0;
    src.U16At(group.position + 4, count);
    std::vector<uint8_t> dir(6 + 14 * size_t{count});
    if (!src.ReadAt(group.position, dir.data(), dir.size())) break;
    std::vector<uint8_t> out(dir.begin(), dir.begin() + 6);
    std::vector<std::vector<uint8_t>> data;
    uint32_t offset = 6 + 16 * count;
    for (uint16_t k = 0; k < count; ++k) {
      const GroupIconEntry e = GroupIconEntry::Parse(&dir[6 + 14 * k]);
      const ResourceLocation at = res.IconAt(static_cast<uint16_t>(e.id - 1));
      std::vector<uint8_t> image(std::min<uint64_t>(e.bytesInRes, at.size));
      src.ReadAt(at.position, image.data(), image.size());
      out.insert(out.end(), &dir[6 + 14 * k], &dir[6 + 14 * k] + 8);
      AppendLE32(out, static_cast<uint32_t>(image.size()));
      AppendLE32(out, offset);
      offset += static_cast<uint32_t>(image.size());
      data.push_back(std::move(image));
      ++images;
    }
    for (const auto& d : data) out.insert(out.end(), d.begin(), d.end());
    BinaryFile f(folder + "/" + std::to_string(g) + ".ico", BinaryFile::Mode::Write);
    f.Write(out.data(), out.size());
  }
  return images;
}

void BM_ExtractGroupsOurs(benchmark::State& state) {
  const LargeDll& dll = BuildLargeDll();
  if (!dll.error.empty()) return state.SkipWithError(dll.error.c_str());
  TempDir out;
  int images = 0;
  for (auto _ : state) images = ExtractGroups(dll.path, out.Path());
  state.counters["images"] = images;
  state.counters["bytes"] = static_cast<double>(fs::file_size(dll.path));
}
BENCHMARK(BM_ExtractGroupsOurs)->Unit(benchmark::kMillisecond);

void BM_ExtractGroupsWrestool(benchmark::State& state) {
  const LargeDll& dll = BuildLargeDll();
  if (!dll.error.empty()) return state.SkipWithError(dll.error.c_str());
  if (!HaveProgram("wrestool")) return state.SkipWithError("wrestool is not installed");
  TempDir out;
  for (auto _ : state) RunCommand("wrestool -x --type=14 -o '" + out.Path() + "' '" + dll.path + "'");
}
BENCHMARK(BM_ExtractGroupsWrestool)->Unit(benchmark::kMillisecond);

// The whole load into a document: listing, reading and decoding every image.
void BM_LoadIconsFromModule(benchmark::State& state) { large_dll::LoadWholeDll(state); }
BENCHMARK(BM_LoadIconsFromModule)->Unit(benchmark::kMillisecond);

}  // namespace
