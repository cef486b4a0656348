// Whole runs of tess-roundtrip on large inputs against the usual outside programs, start-up
// included on both sides: a 4000 x 3000 JPEG read only, converted to BMP and made into a
// 256 x 192 icon (against ImageMagick's convert), and the peak memory of reading and writing
// an icon of 1,400 images (against python3-pil opening and saving it). The runs alternate (see
// peer_ratio.h); vs_magick above 1 means we are slower, vs_pil_peak above 1 that we hold more.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/peer_ratio.h"
#include "bench/support/scratch_folder.h"
#include "platform/byte_order.h"

namespace {

std::string Scratch(const std::string& name) { return ScratchPath("tess_bench_large", name); }

// A photograph-like 4000 x 3000 JPEG (ImageMagick's plasma), made once.
const std::string& LargeJpeg() {
  static const std::string path = [] {
    const std::string p = Scratch("photo.jpg");
    if (CommandSeconds("convert -size 4000x3000 -seed 3 plasma:fractal -quality 90 " + p) < 0) return std::string();
    return p;
  }();
  return path;
}

void JpegRow(benchmark::State& state, const std::string& ours, const std::string& theirs) {
  if (LargeJpeg().empty()) {
    state.SkipWithError("convert could not make the picture");
    return;
  }
  auto work = [&] {
    if (CommandSeconds(ours) < 0) state.SkipWithError("tess-roundtrip failed");
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "magick",
                  AlternatePeer(
                      work, [&] { return CommandSeconds(theirs); }, 5));
}

void BM_JpegReadOnly(benchmark::State& state) {
  JpegRow(state, std::string(TESS_ROUNDTRIP) + " --list " + LargeJpeg(), "convert " + LargeJpeg() + " null:");
}
BENCHMARK(BM_JpegReadOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JpegToBmp(benchmark::State& state) {
  JpegRow(state, std::string(TESS_ROUNDTRIP) + " " + LargeJpeg() + " " + Scratch("ours.bmp"),
          "convert " + LargeJpeg() + " " + Scratch("magick.bmp"));
}
BENCHMARK(BM_JpegToBmp)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JpegToIcon(benchmark::State& state) {
  const std::string folder = Scratch("icons");
  std::filesystem::create_directories(folder);
  JpegRow(
      state,
      std::string(TESS_ROUNDTRIP) + " --convert size=256x192 colors=24 replace=yes ico " + folder + " " + LargeJpeg(),
      "convert " + LargeJpeg() + " -resize 256x192! " + Scratch("magick.ico"));
}
BENCHMARK(BM_JpegToIcon)->Unit(benchmark::kMillisecond)->Iterations(1);

// An icon of n 32 x 32 32-bit images, each a little different.
std::string ManyImageIcon(int n) {
  std::vector<uint8_t> out;
  AppendLE16(out, 0);
  AppendLE16(out, 1);
  AppendLE16(out, uint16_t(n));
  const uint32_t size = 40 + 32 * 32 * 4 + 32 * 4;
  for (int k = 0; k < n; ++k) {
    out.insert(out.end(), {32, 32, 0, 0});
    AppendLE16(out, 1);
    AppendLE16(out, 32);
    AppendLE32(out, size);
    AppendLE32(out, uint32_t(6 + 16 * n + size_t(k) * size));
  }
  for (int k = 0; k < n; ++k) {
    for (uint32_t v : {40u, 32u, 64u}) AppendLE32(out, v);
    AppendLE16(out, 1);
    AppendLE16(out, 32);
    for (int i = 0; i < 6; ++i) AppendLE32(out, 0);
    for (int i = 0; i < 32 * 32 * 4; ++i) out.push_back(uint8_t(i * 7 + k));
    out.insert(out.end(), 32 * 4, 0);
  }
  const std::string path = Scratch("many.ico");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
  }
  return path;
}

void BM_ManyImageIconPeakMemory(benchmark::State& state) {
  const std::string in = ManyImageIcon(1400), ours = Scratch("ours.ico"), theirs = Scratch("pil.ico");
  const std::vector<std::string> tess = {TESS_ROUNDTRIP, in, ours};
  const std::vector<std::string> pil = {"/usr/bin/python3", "-c",
                                        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                                        "im.save(sys.argv[2])",
                                        in, theirs};
  std::vector<double> ratios;
  double mine = -1, peer = -1;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      mine = RunProgram(tess).peakBytes;
      peer = RunProgram(pil).peakBytes;
      if (mine <= 0 || peer <= 0) {
        state.SkipWithError("a run failed");
        return;
      }
      ratios.push_back(mine / peer);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["vs_pil_peak"] = ratios[ratios.size() / 2];
  state.counters["ours_mb"] = mine / 1048576;
  state.counters["peer_mb"] = peer / 1048576;
  std::remove(in.c_str());
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
}
BENCHMARK(BM_ManyImageIconPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
