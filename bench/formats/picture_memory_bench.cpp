// The peak memory of reading one 8000 x 8000 picture (tess-roundtrip --list, start-up
// included) in the formats whose readers could hold it more than once: progressive and
// baseline JPEG, 24-bit PCX, RLE8 BMP, uncompressed 8-bit BMP and GIF, beside the same picture
// as PNG, whose reader decodes into the picture's own rows. The picture alone is
// 8000 x 8000 x 4 bytes (244 MiB); each file should be read within it and 64 MiB more.
// Counters: peak_MiB, and vs_png the peak over PNG's (1 means no more than PNG).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/peer_ratio.h"
#include "bench/support/scratch_folder.h"

namespace {

std::string Scratch(const std::string& name) { return ScratchPath("tess_bench_picture_memory", name); }

// One smooth picture (gradients and large squares, so the files stay small and the readers'
// own buffers are what shows) in every format, made once with python3-pil and ImageMagick.
const std::map<std::string, std::string>& Pictures() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> made;
    const std::string folder = Scratch("");
    const std::string script =
        "import sys, numpy as np\n"
        "from PIL import Image\n"
        "d = sys.argv[1]; n = 8000\n"
        "x = np.arange(n, dtype=np.uint32); r = (x * 255 // (n - 1)).astype(np.uint8)\n"
        "a = np.empty((n, n, 3), np.uint8)\n"
        "a[:, :, 0] = r[None, :]; a[:, :, 1] = r[:, None]\n"
        "a[:, :, 2] = ((x[None, :] // 500 + x[:, None] // 500) % 2 * 200).astype(np.uint8)\n"
        "im = Image.fromarray(a, 'RGB')\n"
        "im.save(d + '/pic.png')\n"
        "im.save(d + '/base.jpg', quality=85)\n"
        "im.save(d + '/prog.jpg', quality=85, progressive=True)\n"
        "im.save(d + '/pic.pcx')\n"
        "p = im.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)\n"
        "p.save(d + '/pal8.bmp'); p.save(d + '/pic.gif')\n";
    if (RunProgram({"/usr/bin/python3", "-c", script, folder}).seconds < 0) return made;
    if (CommandSeconds("convert " + folder + "/pal8.bmp -compress RLE BMP3:" + folder + "/rle8.bmp") < 0) return made;
    for (const char* name : {"pic.png", "base.jpg", "prog.jpg", "pic.pcx", "pal8.bmp", "rle8.bmp", "pic.gif"})
      made[name] = folder + "/" + name;
    return made;
  }();
  return files;
}

double PeakOfReading(const std::string& name) {
  const auto found = Pictures().find(name);
  if (found == Pictures().end()) return -1;
  return RunProgram({TESS_ROUNDTRIP, "--list", found->second}).peakBytes;
}

void BM_ReadPeak(benchmark::State& state, const char* name) {
  double peak = -1, png = -1;
  for (auto _ : state) {
    peak = PeakOfReading(name);
    png = PeakOfReading("pic.png");
  }
  if (peak <= 0 || png <= 0) {
    state.SkipWithError("the pictures could not be made or read");
    return;
  }
  state.counters["peak_MiB"] = peak / 1048576;
  state.counters["vs_png"] = peak / png;
}
BENCHMARK_CAPTURE(BM_ReadPeak, png, "pic.png")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPeak, jpeg_progressive, "prog.jpg")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPeak, jpeg_baseline, "base.jpg")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPeak, pcx24, "pic.pcx")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPeak, bmp_rle8, "rle8.bmp")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPeak, bmp8, "pal8.bmp")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReadPeak, gif, "pic.gif")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
