// Decoding and encoding a 7-image icon (16 to 256 pixels, every colour code), against Pillow
// doing the same work on the same file. BM_PillowReference reports pil_over_ours: how many
// times longer Pillow takes than our codec, both measured in this run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/formats/seven_image_icon.h"
#include "bench/support/peer_ratio.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> MakeIcon() { return SevenImageIcon(); }

double OursSeconds(const std::vector<uint8_t>& icon, int rounds) {
  TStandaloneFormatServices services;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    TImageDocument doc(services);
    LoadIconData(doc, icon.data(), icon.size(), nullptr, "bench.ico");
    benchmark::DoNotOptimize(EncodeIconFile(doc));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_DecodeEncodeIcon(benchmark::State& state) {
  const std::vector<uint8_t> icon = MakeIcon();
  TStandaloneFormatServices services;
  for (auto _ : state) {
    TImageDocument doc(services);
    LoadIconData(doc, icon.data(), icon.size(), nullptr, "bench.ico");
    benchmark::DoNotOptimize(EncodeIconFile(doc));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * icon.size()));
}
BENCHMARK(BM_DecodeEncodeIcon);

void BM_DecodeIcon(benchmark::State& state) {
  const std::vector<uint8_t> icon = MakeIcon();
  TStandaloneFormatServices services;
  for (auto _ : state) {
    TImageDocument doc(services);
    LoadIconData(doc, icon.data(), icon.size(), nullptr, "bench.ico");
    benchmark::DoNotOptimize(doc.Images.Head());
  }
}
BENCHMARK(BM_DecodeIcon);

// Pillow opens the file, decodes all seven images and writes them again as bitmap images.
const char* kPillowScript = R"(
import io, sys, time
from PIL import Image, IcoImagePlugin
data = open(sys.argv[1], 'rb').read()
rounds = int(sys.argv[2])
def once():
    ico = IcoImagePlugin.IcoFile(io.BytesIO(data))
    frames = [ico.frame(i) for i in range(len(ico.entry))]
    for f in frames:
        f.load()
    frames.sort(key=lambda f: f.size[0])
    out = io.BytesIO()
    frames[-1].save(out, 'ICO', bitmap_format='bmp', sizes=[f.size for f in frames], append_images=frames[:-1])
once()
start = time.perf_counter()
for _ in range(rounds):
    once()
print((time.perf_counter() - start) / rounds)
)";

void BM_PillowReference(benchmark::State& state) {
  namespace fs = std::filesystem;
  if (!HaveProgram("/usr/bin/python3")) {
    state.SkipWithError("/usr/bin/python3 with PIL is needed for the reference");
    return;
  }
  const std::vector<uint8_t> icon = MakeIcon();
  const fs::path dir = fs::temp_directory_path() / "tess-bench-ico";
  fs::create_directories(dir);
  WriteBytes((dir / "bench.ico").string(), icon);
  WriteText((dir / "pil_bench.py").string(), kPillowScript);
  const int rounds = 50;
  double pil = 0;
  for (auto _ : state) {
    std::string out;
    if (RunCommand("/usr/bin/python3 " + (dir / "pil_bench.py").string() + " " + (dir / "bench.ico").string() + " " +
                       std::to_string(rounds),
                   &out) != 0) {
      state.SkipWithError("Pillow reference failed");
      break;
    }
    pil = std::stod(out);
    state.SetIterationTime(pil);
  }
  const double ours = OursSeconds(icon, rounds * 4);
  state.counters["pil_us"] = pil * 1e6;
  state.counters["ours_us"] = ours * 1e6;
  state.counters["pil_over_ours"] = ours > 0 ? pil / ours : 0;
  fs::remove_all(dir);
}
BENCHMARK(BM_PillowReference)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// The same icon with its 256 x 256 image stored as PNG, decoded and encoded again (the PNG
// entry written back as PNG at the program's level 9), against Pillow decoding all seven and
// writing the six small ones as a bitmap icon and the large one as PNG at level 9. The runs
// alternate (see peer_ratio.h): vs_pil is the median of our time over Pillow's.
const char* kPillowPngScript = R"(
import io, sys, time
from PIL import Image, IcoImagePlugin
data = open(sys.argv[1], 'rb').read()
rounds = int(sys.argv[2])
def once():
    ico = IcoImagePlugin.IcoFile(io.BytesIO(data))
    frames = [ico.frame(i) for i in range(len(ico.entry))]
    for f in frames:
        f.load()
    frames.sort(key=lambda f: f.size[0])
    out = io.BytesIO()
    frames[-2].save(out, 'ICO', bitmap_format='bmp', sizes=[f.size for f in frames[:-1]], append_images=frames[:-2])
    frames[-1].save(io.BytesIO(), 'PNG', compress_level=9)
once()
start = time.perf_counter()
for _ in range(rounds):
    once()
print((time.perf_counter() - start) / rounds)
)";

void BM_PngEntryIconVsPil(benchmark::State& state) {
  namespace fs = std::filesystem;
  const std::vector<uint8_t> icon = SevenImageIcon(true);
  TStandaloneFormatServices services;
  auto work = [&] {
    TImageDocument doc(services);
    LoadIconData(doc, icon.data(), icon.size(), nullptr, "bench.ico");
    benchmark::DoNotOptimize(EncodeIconFile(doc));
  };
  for (auto _ : state) work();
  const fs::path dir = fs::temp_directory_path() / ("tess-bench-ico-png-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  WriteBytes((dir / "bench.ico").string(), icon);
  WriteText((dir / "pil_bench.py").string(), kPillowPngScript);
  auto pillow = [&] {
    std::string out;
    if (RunCommand("/usr/bin/python3 " + (dir / "pil_bench.py").string() + " " + (dir / "bench.ico").string() + " 5",
                   &out) != 0)
      return -1.0;
    return std::strtod(out.c_str(), nullptr);
  };
  ReportPeerRatio(state, "pil", AlternatePeer(work, pillow));
  fs::remove_all(dir);
}
BENCHMARK(BM_PngEntryIconVsPil)->Unit(benchmark::kMillisecond);

}  // namespace
