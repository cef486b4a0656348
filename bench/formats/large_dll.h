#pragma once
// A large DLL for the module benchmarks, built with the mingw-w64 tools: 200 icon groups of
// four images each (16 x 16 x 16, 32 x 32 x 256, 48 x 48 24-bit, 64 x 64 32-bit).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/module_icons.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace large_dll {

constexpr int kGroups = 200;

struct LargeDll {
  std::unique_ptr<TempDir> dir;
  std::string path;
  std::string error;
};

inline void Pattern(tMultiRec& r, int seed) {
  for (int y = 0; y < r.Height; ++y)
    for (int x = 0; x < r.Width; ++x)
      r.Image.SetPixel(
          x, y,
          r.Palette.Color32((x * 7 + y * 3 + seed) % (r.Colors == 16 ? 16 : 256)) | (r.Colors == 32 ? 0 : 0xFF000000u));
}

// Builds folder/large.dll of `groups` icon groups, each the icon file folder/icon; gives the
// DLL's path, or an empty text with what the tools said in log.
inline std::string BuildGroupsDll(const std::string& folder, const std::string& icon, int groups, std::string& log) {
  std::string rc;
  for (int g = 1; g <= groups; ++g) rc += std::to_string(g) + " ICON \"" + icon + "\"\n";
  WriteText(folder + "/large.rc", rc);
  WriteText(folder + "/e.c", "int __stdcall DllMainCRTStartup(void* a, unsigned b, void* c) { return 1; }\n");
  if (RunCommand("cd '" + folder + "' && x86_64-w64-mingw32-windres large.rc -o large.o 2>&1 && " +
                     "x86_64-w64-mingw32-gcc -shared -nostdlib -e DllMainCRTStartup -o large.dll e.c large.o 2>&1",
                 &log) != 0)
    return std::string();
  return folder + "/large.dll";
}

inline const LargeDll& BuildLargeDll() {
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
  std::string log;
  dll.path = BuildGroupsDll(folder, "four.ico", kGroups, log);
  if (dll.path.empty()) dll.error = "building the DLL failed: " + log;
  return dll;
}

// The whole load into a document: listing, reading and decoding every image of the DLL.
inline void LoadWholeDll(benchmark::State& state) {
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

}  // namespace large_dll
