// Listing and extracting every icon of a large DLL: our resource reader against wrestool -x on
// the same file in the same run. The DLL is built here with the mingw-w64 tools: 200 icon
// groups of four images each (16 x 16 x 16, 32 x 32 x 256, 48 x 48 24-bit, 64 x 64 32-bit).
// Read the figures as ratios: BM_ExtractGroupsWrestool / BM_ExtractGroupsOurs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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

constexpr int kGroups = 200;

struct LargeDll {
  std::unique_ptr<TempDir> dir;
  std::string path;
  std::string error;
};

void Pattern(tMultiRec& r, int seed) {
  for (int y = 0; y < r.Height; ++y)
    for (int x = 0; x < r.Width; ++x)
      r.Image.SetPixel(x, y, r.Palette.Color32((x * 7 + y * 3 + seed) % (r.Colors == 16 ? 16 : 256)) |
                                 (r.Colors == 32 ? 0 : 0xFF000000u));
}

const LargeDll& BuildLargeDll() {
  static LargeDll dll;
  if (!dll.path.empty() || !dll.error.empty()) return dll;
  dll.dir = std::make_unique<TempDir>();
  const std::string folder = dll.dir->Path();
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  const int sizes[][2] = {{16, 16}, {32, 256}, {48, 257}, {64, 32}};
  for (const auto& s : sizes) {
    auto r = doc.MakeRecord(s[0], s[0], s[1]);
    r->Palette = StandardPalette256();
    Pattern(*r, s[0]);
    doc.Images.Append(std::move(r));
  }
  WriteIconFile(doc, folder + "/four.ico");
  std::string rc;
  for (int g = 1; g <= kGroups; ++g) rc += std::to_string(g) + " ICON \"four.ico\"\n";
  WriteText(folder + "/large.rc", rc);
  WriteText(folder + "/e.c", "int __stdcall DllMainCRTStartup(void* a, unsigned b, void* c) { return 1; }\n");
  std::string log;
  if (RunCommand("cd '" + folder + "' && x86_64-w64-mingw32-windres large.rc -o large.o 2>&1 && " +
                     "x86_64-w64-mingw32-gcc -shared -nostdlib -e DllMainCRTStartup -o large.dll e.c large.o 2>&1",
                 &log) != 0) {
    dll.error = "building the DLL failed: " + log;
    return dll;
  }
  dll.path = folder + "/large.dll";
  return dll;
}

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
void BM_LoadIconsFromModule(benchmark::State& state) {
  const LargeDll& dll = BuildLargeDll();
  if (!dll.error.empty()) return state.SkipWithError(dll.error.c_str());
  TStandaloneFormatServices services;
  ScriptedMessages messages;
  for (auto _ : state) {
    TImageDocument doc(services);
    LoadIconsFromModule(doc, dll.path, {-1}, messages);
    benchmark::DoNotOptimize(doc.ImageCount());
  }
}
BENCHMARK(BM_LoadIconsFromModule)->Unit(benchmark::kMillisecond);

}  // namespace
