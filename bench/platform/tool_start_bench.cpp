// The whole run of the test tools on a picture, start-up included: tess-paint reading a PNG and
// writing it back with no drawing step, and tess-roundtrip doing the same, against
// ImageMagick's `convert` reading and writing the same file; tess-roundtrip's listing of an icon
// against icotool's, a new picture to BMP against ImageMagick's, and tess-print's page of 50
// icons to PDF against python3-pil's. A 2 x 2 picture shows the fixed
// cost of starting (the shared libraries loaded, the program's own set-up); a 256 x 256 one
// adds a little work. Both sides are started through the shell the same way; the runs
// alternate (see peer_ratio.h) and vs_magick above 1 means we are slower.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/peer_ratio.h"

namespace {

std::string Picture(int side) {
  const std::string path = "/tmp/tess_bench_start_" + std::to_string(::getpid()) + "_" + std::to_string(side) + ".png";
  if (CommandSeconds("convert -size " + std::to_string(side) + "x" + std::to_string(side) + " gradient:red-blue " +
                     path) < 0)
    return {};
  return path;
}

void ReadAndWrite(benchmark::State& state, const std::string& tool) {
  const std::string in = Picture(int(state.range(0)));
  if (in.empty()) {
    state.SkipWithError("convert could not make the picture");
    return;
  }
  const std::string ours = in + ".ours.png", theirs = in + ".magick.png";
  const std::string command = tool + " " + in + " " + ours;
  auto work = [&] {
    if (CommandSeconds(command) < 0) state.SkipWithError("the tool failed");
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "magick", AlternatePeer(work, [&] { return CommandSeconds("convert " + in + " " + theirs); }));
  std::remove(in.c_str());
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
}

void BM_TessPaintReadWrite(benchmark::State& state) { ReadAndWrite(state, TESS_PAINT); }
BENCHMARK(BM_TessPaintReadWrite)->Arg(2)->Arg(256)->ArgName("side")->Unit(benchmark::kMillisecond);

void BM_TessRoundtripReadWrite(benchmark::State& state) { ReadAndWrite(state, TESS_ROUNDTRIP); }
BENCHMARK(BM_TessRoundtripReadWrite)->Arg(2)->Arg(256)->ArgName("side")->Unit(benchmark::kMillisecond);

// ImageMagick itself: `convert` on the PATH may be a script in front of it, whose own start
// would flatter us.
std::string Magick() { return ::access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert"; }

// Ours against a peer, both whole runs of one shell command each, alternating.
void VersusPeer(benchmark::State& state, const std::string& ours, const std::string& peerName,
                const std::string& peer) {
  if (CommandSeconds(peer) < 0) {
    state.SkipWithError((peerName + " could not run").c_str());
    return;
  }
  auto work = [&] {
    if (CommandSeconds(ours) < 0) state.SkipWithError("the tool failed");
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, peerName, AlternatePeer(work, [&] { return CommandSeconds(peer); }));
}

// The listing of a one-image icon: nearly all start-up (the libraries a plain read maps).
void BM_TessRoundtripListOneImageIcon(benchmark::State& state) {
  const std::string icon = "/tmp/tess_bench_start_" + std::to_string(::getpid()) + ".ico";
  if (CommandSeconds(Magick() + " -size 32x32 gradient:red-blue " + icon) < 0) {
    state.SkipWithError("convert could not make the icon");
    return;
  }
  VersusPeer(state, std::string(TESS_ROUNDTRIP) + " --list " + icon, "icotool", "icotool -l " + icon);
  std::remove(icon.c_str());
}
BENCHMARK(BM_TessRoundtripListOneImageIcon)->Unit(benchmark::kMillisecond);

// A new 32 x 32 picture written as a BMP, against ImageMagick's `xc:` doing the same.
void BM_TessPaintNewToBmp(benchmark::State& state) {
  const std::string stem = "/tmp/tess_bench_start_" + std::to_string(::getpid());
  VersusPeer(state, std::string(TESS_PAINT) + " new:32x32 " + stem + ".ours.bmp", "magick",
             Magick() + " -size 32x32 xc:none " + stem + ".magick.bmp");
  std::remove((stem + ".ours.bmp").c_str());
  std::remove((stem + ".magick.bmp").c_str());
}
BENCHMARK(BM_TessPaintNewToBmp)->Unit(benchmark::kMillisecond);

// 50 icons printed on a PDF page (File > Print's layout, every image), against python3-pil
// pasting the same icons on a page of the same size and saving it as a PDF.
void BM_TessPrintFiftyIconsToPdf(benchmark::State& state) {
  const std::string dir = "/tmp/tess_bench_print_" + std::to_string(::getpid());
  std::string icons;
  bool made = CommandSeconds("mkdir -p " + dir) >= 0;
  for (int i = 0; i < 50 && made; ++i) {
    const std::string icon = dir + "/icon" + std::to_string(i) + ".ico";
    made = CommandSeconds(Magick() + " -size 32x32 gradient:'rgb(" + std::to_string(i * 5) + ",0,0)'-blue " + icon) >= 0;
    icons += " " + icon;
  }
  if (!made) {
    state.SkipWithError("convert could not make the icons");
    return;
  }
  const std::string pil = "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
                          "page = Image.new('RGB', (2550, 3300), 'white')\n"
                          "for i, f in enumerate(sys.argv[2:]):\n"
                          "    im = Image.open(f).convert('RGBA')\n"
                          "    page.paste(im, (150 + (i % 10) * 220, 150 + (i // 10) * 220), im)\n"
                          "page.save(sys.argv[1], resolution=300)\" " +
                          dir + "/pil.pdf" + icons;
  VersusPeer(state, "QT_QPA_PLATFORM=offscreen " + std::string(TESS_PRINT) + " all=1 " + dir + "/ours.pdf" + icons,
             "pil", pil);
  CommandSeconds("rm -rf " + dir);
}
BENCHMARK(BM_TessPrintFiftyIconsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
