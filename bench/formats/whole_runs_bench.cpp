// Whole runs of the test tools against outside programs doing the same work, start-up included
// on both sides, each run alternating with the peer's (see peer_ratio.h); vs_<peer> above 1
// means we are slower, <peer>_peak above 1 that we hold more memory at the peak.
//  - a DLL of 200 groups of the seven-image icon (the 256 px image PNG) to one icon file,
//    against wrestool -x writing every group;
//  - the icon of those 1,400 images to an icon file, against python3-pil decoding every image
//    and holding them all (peak memory; its PNG frames decode only when loaded), with the count
//    of PNG images written back byte for byte;
//  - an 8192 x 8192 24-bit bitmap saved as PNG, against python3-pil (time and peak memory);
//  - a 1024 x 1024 picture resampled to 256 x 256 with Lanczos, against ImageMagick, written
//    as PNG and as BMP;
//  - start-up: the listing of a one-image icon against icotool's, a new 32 x 32 picture to BMP
//    against ImageMagick's;
//  - 50 icons printed on a PDF page (File > Print's layout) against python3-pil pasting them on
//    a page of the same size.
// vs_<peer>_cpu is the median ratio of processor time (user and system), which the load of a
// shared machine disturbs less than the wall clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/formats/large_dll.h"
#include "bench/formats/seven_image_icon.h"
#include "bench/support/peer_ratio.h"
#include "platform/byte_order.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Every file the runs make lives in one folder, removed when the program ends.
std::string Scratch(const std::string& name) {
  struct Folder {
    fs::path path = "/tmp/tess_bench_whole_" + std::to_string(::getpid());
    Folder() { fs::create_directories(path); }
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return (folder.path / name).string();
}

// Ours and the peer in turn, `rounds` times; the medians of the paired ratios of time and of
// peak memory.
void Alternate(benchmark::State& state, const std::string& peer, const std::vector<std::string>& ours,
               const std::vector<std::string>& theirs, int rounds) {
  std::vector<double> time, peak, cpu, mine, their, mineMb, theirMb;
  for (auto _ : state) {
    RunProgram(ours);  // warm-up: the file cache holds the input for both
    RunProgram(theirs);
    for (int round = 0; round < rounds; ++round) {
      const TProgramRun a = RunProgram(ours), b = RunProgram(theirs);
      if (a.seconds <= 0 || b.seconds <= 0) {
        state.SkipWithError(((a.seconds <= 0 ? std::string("our run") : peer) + " failed").c_str());
        return;
      }
      time.push_back(a.seconds / b.seconds);
      peak.push_back(a.peakBytes / b.peakBytes);
      cpu.push_back(a.cpuSeconds / std::max(b.cpuSeconds, 1e-4));
      mine.push_back(a.seconds);
      their.push_back(b.seconds);
      mineMb.push_back(a.peakBytes / 1048576);
      theirMb.push_back(b.peakBytes / 1048576);
    }
  }
  state.counters["vs_" + peer] = Median(time);
  state.counters["vs_" + peer + "_low"] = *std::min_element(time.begin(), time.end());
  state.counters["vs_" + peer + "_high"] = *std::max_element(time.begin(), time.end());
  state.counters["vs_" + peer + "_cpu"] = Median(cpu);
  state.counters[peer + "_peak"] = Median(peak);
  state.counters["ours_ms"] = Median(mine) * 1000;
  state.counters["peer_ms"] = Median(their) * 1000;
  state.counters["ours_mb"] = Median(mineMb);
  state.counters["peer_mb"] = Median(theirMb);
  state.counters["load"] = LoadAverage();
}

constexpr int kGroups = 200;

// The seven-image icon (256 px as PNG), once as a file.
const std::string& SevenImageFile() {
  static const std::string path = [] {
    const std::string p = Scratch("seven.ico");
    WriteBytes(p, SevenImageIcon(true));
    return p;
  }();
  return path;
}

// The DLL of kGroups groups of the seven-image icon, built with the mingw-w64 tools.
const std::string& LargeDll() {
  static const std::string path = [] {
    const std::string folder = Scratch("dll");
    fs::create_directories(folder);
    fs::copy_file(SevenImageFile(), folder + "/seven.ico", fs::copy_options::overwrite_existing);
    std::string log;
    return large_dll::BuildGroupsDll(folder, "seven.ico", kGroups, log);
  }();
  return path;
}

// The icon of kGroups copies of the seven images, each image stored apart.
const std::string& ManyImageIcon() {
  static const std::string path = [] {
    const std::vector<uint8_t> seven = SevenImageIcon(true);
    const int n = 7 * kGroups;
    std::vector<uint8_t> out;
    AppendLE16(out, 0);
    AppendLE16(out, 1);
    AppendLE16(out, uint16_t(n));
    uint32_t offset = 6 + 16 * uint32_t(n);
    for (int g = 0; g < kGroups; ++g)
      for (int i = 0; i < 7; ++i) {
        const uint8_t* e = seven.data() + 6 + 16 * i;
        out.insert(out.end(), e, e + 12);
        AppendLE32(out, offset);
        offset += GetLE32(e + 8);
      }
    for (int g = 0; g < kGroups; ++g)
      for (int i = 0; i < 7; ++i) {
        const uint8_t* e = seven.data() + 6 + 16 * i;
        const uint8_t* at = seven.data() + GetLE32(e + 12);
        out.insert(out.end(), at, at + GetLE32(e + 8));
      }
    const std::string p = Scratch("many.ico");
    WriteBytes(p, out);
    return p;
  }();
  return path;
}

// PNG images of the output that are the input's PNG images byte for byte.
int PngImagesKept(const std::string& in, const std::string& out) {
  const std::vector<uint8_t> a = ReadBytes(in), b = ReadBytes(out);
  if (a.size() < 6 || b.size() < 6 || GetLE16(&a[4]) != GetLE16(&b[4])) return -1;
  int kept = 0;
  for (int i = 0; i < GetLE16(&a[4]); ++i) {
    const size_t at = 6 + 16 * size_t(i);
    if (b.size() < at + 16 || a.size() < at + 16) return -1;
    const uint32_t sa = GetLE32(&a[at + 8]), oa = GetLE32(&a[at + 12]), sb = GetLE32(&b[at + 8]),
                   ob = GetLE32(&b[at + 12]);
    if (size_t(oa) + sa > a.size() || size_t(ob) + sb > b.size() || sa < 4 || a[oa + 1] != 'P') continue;
    if (sa == sb && std::equal(a.begin() + oa, a.begin() + oa + sa, b.begin() + ob)) ++kept;
  }
  return kept;
}

// Images of the output that are, byte for byte, the PNG image of the one-group icon file.
int PngImagesOf(const std::string& icon, const std::string& out) {
  const std::vector<uint8_t> a = ReadBytes(icon), b = ReadBytes(out);
  if (a.size() < 6 || b.size() < 6) return -1;
  std::vector<uint8_t> png;
  for (int i = 0; i < GetLE16(&a[4]) && png.empty(); ++i) {
    const uint32_t size = GetLE32(&a[6 + 16 * size_t(i) + 8]), offset = GetLE32(&a[6 + 16 * size_t(i) + 12]);
    if (size_t(offset) + size <= a.size() && size > 4 && a[offset + 1] == 'P')
      png.assign(a.begin() + offset, a.begin() + offset + size);
  }
  int kept = 0;
  for (int i = 0; i < GetLE16(&b[4]); ++i) {
    const size_t at = 6 + 16 * size_t(i);
    if (b.size() < at + 16) return -1;
    const uint32_t size = GetLE32(&b[at + 8]), offset = GetLE32(&b[at + 12]);
    if (size == png.size() && size_t(offset) + size <= b.size() && std::equal(png.begin(), png.end(), b.begin() + offset))
      ++kept;
  }
  return kept;
}

void BM_DllToIconVsWrestool(benchmark::State& state) {
  if (LargeDll().empty()) return state.SkipWithError("building the DLL failed");
  const std::string folder = Scratch("wrestool");
  fs::create_directories(folder);
  Alternate(state, "wrestool", {TESS_ROUNDTRIP, LargeDll(), Scratch("from_dll.ico")},
            {"wrestool", "-x", "--type=14", "-o", folder, LargeDll()}, 5);
  state.counters["png_kept"] = PngImagesOf(SevenImageFile(), Scratch("from_dll.ico"));
  state.counters["png_images"] = kGroups;
}
BENCHMARK(BM_DllToIconVsWrestool)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManyImageIconVsPilFrames(benchmark::State& state) {
  const std::string out = Scratch("many_again.ico");
  Alternate(state, "pil", {TESS_ROUNDTRIP, ManyImageIcon(), out},
            {"/usr/bin/python3", "-c",
             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
             "frames = [im.ico.frame(i) for i in range(len(im.ico.entry))]\n"
             "for frame in frames:\n    frame.load()\n",
             ManyImageIcon()},
            5);
  state.counters["png_kept"] = PngImagesKept(ManyImageIcon(), out);
  state.counters["png_images"] = kGroups;
}
BENCHMARK(BM_ManyImageIconVsPilFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// A picture of smooth waves with some noise (side x side, 24-bit), made with numpy.
std::string WavePicture(const std::string& name, int side) {
  const std::string p = Scratch(name);
  WriteText(Scratch("wave.py"),
            "import sys, numpy as np\nfrom PIL import Image\nn = int(sys.argv[2])\n"
            "y, x = np.mgrid[0:n, 0:n].astype(np.float32)\n"
            "noise = np.random.default_rng(3).integers(0, 24, (n, n), dtype=np.uint8)\n"
            "r = ((np.sin(x / 97) + np.cos(y / 61)) * 60 + 128).astype(np.uint8) + noise\n"
            "g = (np.sin((x + y) / 143) * 100 + 128).astype(np.uint8) + noise // 2\n"
            "b = (x * 255 / n).astype(np.uint8)\n"
            "Image.fromarray(np.dstack([r, g, b]), 'RGB').save(sys.argv[1])\n");
  if (CommandSeconds("/usr/bin/python3 " + Scratch("wave.py") + " " + p + " " + std::to_string(side)) < 0)
    return std::string();
  return p;
}

// An 8192 x 8192 24-bit bitmap, made once.
const std::string& LargeBitmap() {
  static const std::string path = WavePicture("large.bmp", 8192);
  return path;
}

void BM_LargeBitmapToPngVsPil(benchmark::State& state) {
  if (LargeBitmap().empty()) return state.SkipWithError("the picture could not be made");
  Alternate(state, "pil", {TESS_ROUNDTRIP, LargeBitmap(), Scratch("large_ours.png")},
            {"/usr/bin/python3", "-c",
             "import sys\nfrom PIL import Image\nImage.MAX_IMAGE_PIXELS = None\n"
             "Image.open(sys.argv[1]).save(sys.argv[2])\n",
             LargeBitmap(), Scratch("large_pil.png")},
            3);
}
BENCHMARK(BM_LargeBitmapToPngVsPil)->Unit(benchmark::kMillisecond)->Iterations(1);

// ImageMagick itself: `convert` on the PATH may be a script in front of it, whose own start
// would flatter us.
std::string Magick() { return ::access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert"; }

// A 1024 x 1024 PNG, made once.
const std::string& Picture1024() {
  static const std::string path = WavePicture("p1024.png", 1024);
  return path;
}

void BM_LanczosResampleVsMagick(benchmark::State& state) {
  if (Picture1024().empty()) return state.SkipWithError("the picture could not be made");
  Alternate(state, "magick",
            {TESS_PAINT, Picture1024(), Scratch("lanczos_ours.png"), "resample width=256 height=256 kernel=lanczos3"},
            {Magick(), Picture1024(), "-filter", "Lanczos", "-resize", "256x256!", Scratch("lanczos_magick.png")}, 7);
}
BENCHMARK(BM_LanczosResampleVsMagick)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LanczosResampleToBmpVsMagick(benchmark::State& state) {
  if (Picture1024().empty()) return state.SkipWithError("the picture could not be made");
  Alternate(state, "magick",
            {TESS_PAINT, Picture1024(), Scratch("lanczos_ours.bmp"), "resample width=256 height=256 kernel=lanczos3"},
            {Magick(), Picture1024(), "-filter", "Lanczos", "-resize", "256x256!", Scratch("lanczos_magick.bmp")}, 7);
}
BENCHMARK(BM_LanczosResampleToBmpVsMagick)->Unit(benchmark::kMillisecond)->Iterations(1);

// A one-image 32 x 32 icon, made once by ImageMagick.
const std::string& OneImageIcon() {
  static const std::string path = [] {
    const std::string p = Scratch("one.ico");
    return CommandSeconds("convert -size 32x32 gradient:red-blue " + p) < 0 ? std::string() : p;
  }();
  return path;
}

// Nearly all start-up: the libraries a plain read loads and the program's own set-up.
void BM_ListOneImageIconVsIcotool(benchmark::State& state) {
  if (OneImageIcon().empty()) return state.SkipWithError("the icon could not be made");
  Alternate(state, "icotool", {TESS_ROUNDTRIP, "--list", OneImageIcon()}, {"icotool", "-l", OneImageIcon()}, 15);
}
BENCHMARK(BM_ListOneImageIconVsIcotool)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NewPictureToBmpVsMagick(benchmark::State& state) {
  Alternate(state, "magick", {TESS_PAINT, "new:32x32", Scratch("new_ours.bmp")},
            {Magick(), "-size", "32x32", "xc:white", Scratch("new_magick.bmp")}, 15);
}
BENCHMARK(BM_NewPictureToBmpVsMagick)->Unit(benchmark::kMillisecond)->Iterations(1);

// 50 32 x 32 icons, each a gradient of its own, made once by ImageMagick.
const std::vector<std::string>& FiftyIcons() {
  static const std::vector<std::string> icons = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 50; ++i) {
      const std::string icon = Scratch("print" + std::to_string(i) + ".ico");
      if (CommandSeconds("convert -size 32x32 gradient:'rgb(" + std::to_string(i * 5) + ",0,0)'-blue " + icon) < 0)
        return std::vector<std::string>();
      out.push_back(icon);
    }
    return out;
  }();
  return icons;
}

void BM_PrintFiftyIconsToPdfVsPil(benchmark::State& state) {
  if (FiftyIcons().empty()) return state.SkipWithError("the icons could not be made");
  std::vector<std::string> ours = {TESS_PRINT, "all=1", Scratch("print_ours.pdf")};
  std::vector<std::string> theirs = {"/usr/bin/python3", "-c",
                                     "import sys\nfrom PIL import Image\n"
                                     "page = Image.new('RGB', (2550, 3300), 'white')\n"
                                     "for i, f in enumerate(sys.argv[2:]):\n"
                                     "    im = Image.open(f).convert('RGBA')\n"
                                     "    page.paste(im, (150 + (i % 10) * 220, 150 + (i // 10) * 220), im)\n"
                                     "page.save(sys.argv[1], resolution=300)\n",
                                     Scratch("print_pil.pdf")};
  ours.insert(ours.end(), FiftyIcons().begin(), FiftyIcons().end());
  theirs.insert(theirs.end(), FiftyIcons().begin(), FiftyIcons().end());
  Alternate(state, "pil", ours, theirs, 5);
}
BENCHMARK(BM_PrintFiftyIconsToPdfVsPil)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
