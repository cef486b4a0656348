// The peak memory of tess-roundtrip --list reading one 8000 x 8000 picture (start-up included)
// stored as TIFF of each usual kind and as PNG, the reference: a reader holds the picture once,
// and some working space beside it. ours_mb is the run's largest resident set, vs_png the ratio
// to the PNG's; above 1 the TIFF reading holds more than the PNG reading does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/peer_ratio.h"
#include "bench/support/scratch_folder.h"

namespace {

std::string Scratch(const std::string& name) { return ScratchPath("tess_bench_tiff_memory", name); }

// The picture, grey levels running across and down in steps of 100 pixels (runs of equal bytes,
// as PackBits needs to be small) with alpha running across, written
// uncompressed with and without its alpha by python3-pil, made once; the other files come from
// these through tiffcp and python3-pil.
bool MakePictures() {
  static const bool made = [] {
    const std::string script = Scratch("make.py");
    if (FILE* f = std::fopen(script.c_str(), "w")) {
      std::fputs(
          "import sys\n"
          "import numpy as np\n"
          "from PIL import Image\n"
          "n = 8000\n"
          "x = np.arange(n, dtype=np.uint32) // 100 * 100\n"
          "a = np.empty((n, n, 4), np.uint8)\n"
          "a[:, :, 0] = (x[None, :] + x[:, None]) * 255 // (2 * n)\n"
          "a[:, :, 1] = a[:, :, 0]\n"
          "a[:, :, 2] = a[:, :, 0]\n"
          "a[:, :, 3] = 255 - (x * 255 // n)[None, :]\n"
          "rgba = Image.fromarray(a, 'RGBA')\n"
          "rgba.save(sys.argv[1] + '/rgba.tif')\n"
          "rgba.convert('RGB').save(sys.argv[1] + '/rgb.tif')\n"
          "rgba.convert('RGB').save(sys.argv[1] + '/rgb.png', compress_level=1)\n",
          f);
      std::fclose(f);
    }
    const std::string folder = std::filesystem::path(script).parent_path().string();
    const std::string rgb = folder + "/rgb.tif", rgba = folder + "/rgba.tif";
    for (const std::string& command :
         {"/usr/bin/python3 " + script + " " + folder, "tiffcp -c lzw:2 -r 16 " + rgb + " " + folder + "/rgb-lzw.tif",
          "tiffcp -c lzw:2 -r 16 " + rgba + " " + folder + "/rgba-lzw.tif",
          "tiffcp -c zip -r 16 " + rgb + " " + folder + "/rgb-deflate.tif",
          "tiffcp -c zip -t -w 256 -l 256 " + rgb + " " + folder + "/rgb-tiled-zip.tif",
          "tiffcp -c packbits -r 16 " + rgb + " " + folder + "/rgb-packbits.tif"})
      if (CommandSeconds(command) < 0) return false;
    return true;
  }();
  return made;
}

double PeakOf(const std::string& file) { return RunProgram({TESS_ROUNDTRIP, "--list", Scratch(file)}).peakBytes; }

void Peak(benchmark::State& state, const std::string& file) {
  if (!MakePictures()) {
    state.SkipWithError("python3-pil or tiffcp could not make the pictures");
    return;
  }
  double ours = -1, png = -1;
  for (auto _ : state) {
    ours = PeakOf(file);
    png = PeakOf("rgb.png");
  }
  if (ours <= 0 || png <= 0) {
    state.SkipWithError("tess-roundtrip failed");
    return;
  }
  state.counters["ours_mb"] = ours / 1048576;
  state.counters["png_mb"] = png / 1048576;
  state.counters["vs_png"] = ours / png;
}

void BM_TiffPeak_RgbLzw(benchmark::State& state) { Peak(state, "rgb-lzw.tif"); }
void BM_TiffPeak_RgbaLzw(benchmark::State& state) { Peak(state, "rgba-lzw.tif"); }
void BM_TiffPeak_Deflate(benchmark::State& state) { Peak(state, "rgb-deflate.tif"); }
void BM_TiffPeak_TiledZip(benchmark::State& state) { Peak(state, "rgb-tiled-zip.tif"); }
void BM_TiffPeak_PackBits(benchmark::State& state) { Peak(state, "rgb-packbits.tif"); }
void BM_TiffPeak_Uncompressed(benchmark::State& state) { Peak(state, "rgb.tif"); }
BENCHMARK(BM_TiffPeak_RgbLzw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TiffPeak_RgbaLzw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TiffPeak_Deflate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TiffPeak_TiledZip)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TiffPeak_PackBits)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TiffPeak_Uncompressed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
