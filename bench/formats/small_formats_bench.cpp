// Reading and writing 1024 x 1024 X bitmaps, X pixmaps and wireless bitmaps, and writing a
// transparent PNG, against Pillow reading and writing the same XBM and writing the same PNG
// in the same run (BM_Pillow*: Pillow's time per call, timed by timeit).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/support/pil_timing.h"
#include "formats/wbmp_format.h"
#include "formats/xbm_format.h"
#include "formats/xpm_format.h"
#include "platform/imageio/png_writer.h"
#include "tests/support/test_support.h"

namespace {

// Times the codecs on two in-memory pictures, a black and white pattern and one of coloured bands,
// each built on first use and then shared. The read benchmarks encode their input with our own
// writer before the timed loop, so only decoding counts. The Pillow benchmarks write reference
// files from the same pictures, then pass Python setup text and one statement to be timed there.
constexpr int kSide = 1024;

const TBitmap32& Mono() {
  static const TBitmap32 b = [] {
    TBitmap32 m(kSide, kSide);
    // Cells are 3 pixels wide and 5 high, black where the two cell numbers differ in their lowest
    // bit: (0, 0) is white, (3, 0) black, (3, 5) white again.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) m.SetPixel(x, y, ((x / 3) ^ (y / 5)) & 1 ? 0xFF000000u : 0xFFFFFFFFu);
    return m;
  }();
  return b;
}

// 200 colours in bands, as an icon reduced to a palette looks.
const TBitmap32& Colour() {
  static const TBitmap32 b = [] {
    TBitmap32 m(kSide, kSide);
    // The sum below runs from 0 to 127 + 63 = 190, and 190 * 0x010305 = 0xC03DB6, so the product
    // never reaches the alpha byte and every pixel stays opaque.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        m.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>((x / 8 + y / 16) % 200) * 0x010305u);
    return m;
  }();
  return b;
}

const std::string& Folder() {
  static const std::string dir = [] {
    const auto path = std::filesystem::temp_directory_path() / "tess-bench-small-formats";
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return dir;
}

void BM_XbmWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EncodeXbm(Mono(), 0, 0));
}
BENCHMARK(BM_XbmWrite)->Unit(benchmark::kMillisecond);

void BM_XbmRead(benchmark::State& state) {
  const std::string text = EncodeXbm(Mono(), 0, 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(DecodeXbm(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "b.xbm"));
}
BENCHMARK(BM_XbmRead)->Unit(benchmark::kMillisecond);

void BM_XpmWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EncodeXpm(Colour(), TXpmNotation::Hex));
}
BENCHMARK(BM_XpmWrite)->Unit(benchmark::kMillisecond);

// Differs from BM_XpmWrite in the notation alone, so the gap between them is the cost of colour
// names.
void BM_XpmWriteNames(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EncodeXpm(Colour(), TXpmNotation::Names));
}
BENCHMARK(BM_XpmWriteNames)->Unit(benchmark::kMillisecond);

void BM_XpmRead(benchmark::State& state) {
  const std::string text = EncodeXpm(Colour(), TXpmNotation::Hex);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        DecodeXpm(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, LogPalette{}, "b.xpm"));
}
BENCHMARK(BM_XpmRead)->Unit(benchmark::kMillisecond);

void BM_WbmpWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EncodeWbmp(Mono()));
}
BENCHMARK(BM_WbmpWrite)->Unit(benchmark::kMillisecond);

void BM_WbmpRead(benchmark::State& state) {
  const std::vector<uint8_t> bytes = EncodeWbmp(Mono());
  for (auto _ : state) benchmark::DoNotOptimize(DecodeWbmp(bytes.data(), bytes.size(), "b.wbmp"));
}
BENCHMARK(BM_WbmpRead)->Unit(benchmark::kMillisecond);

ImageFrame ColourFrame() {
  ImageFrame f(kSide, kSide);
  // The length comes from the frame, so the bitmap must have the same sides, with its rows in the
  // same order and without gaps.
  std::copy(Colour().Bits(), Colour().Bits() + f.pixels.size(), f.pixels.begin());
  return f;
}

void BM_TransparentPngWrite(benchmark::State& state) {
  const ImageFrame frame = ColourFrame();
  const std::string file = Folder() + "/ours.png";
  // The corner pixel is opaque black, a colour found only in the 8 x 16 block there; it is passed
  // as the transparent colour.
  for (auto _ : state) WritePngFile(file, frame, frame.At(0, 0));
}
BENCHMARK(BM_TransparentPngWrite)->Unit(benchmark::kMillisecond);

// Pillow's time per call reported as the iteration time.
void RunPillow(benchmark::State& state, const std::string& setup, const std::string& statement) {
  // SetIterationTime counts only for benchmarks registered with UseManualTime. A negative time
  // means failure.
  for (auto _ : state) {
    const double seconds = PilSecondsPerCall(setup, statement);
    if (seconds < 0) {
      state.SkipWithError("python3 with PIL is needed for the reference");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

std::string PillowSetup() {
  const std::string xbm = Folder() + "/ref.xbm", png = Folder() + "/ref.png";
  // Pillow takes X bitmaps only when they begin with "#define": ours without its first line.
  const std::string text = EncodeXbm(Mono(), 0, 0);
  // Without a line break, find gives npos, npos + 1 wraps to 0 and the whole text is kept.
  WriteText(xbm, text.substr(text.find('\n') + 1));
  const ImageFrame frame = ColourFrame();
  WritePngFile(png, frame, kNoTransparentColour);
  return "from PIL import Image\nimport io\nxbm = open('" + xbm + "', 'rb').read()\nrgba = Image.open('" + png +
         "').convert('RGBA')\nmono = Image.open(io.BytesIO(xbm)); mono.load()\n";
}

// PillowSetup runs before the loop, and its Python text has already read the file into memory, so
// the statement times decoding without the disk.
void BM_PillowXbmRead(benchmark::State& state) {
  RunPillow(state, PillowSetup(), "Image.open(io.BytesIO(xbm)).load()");
}
BENCHMARK(BM_PillowXbmRead)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PillowXbmWrite(benchmark::State& state) { RunPillow(state, PillowSetup(), "mono.save(io.BytesIO(), 'XBM')"); }
BENCHMARK(BM_PillowXbmWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Pillow saves into memory, whereas BM_TransparentPngWrite also pays for writing a file.
void BM_PillowPngWrite(benchmark::State& state) { RunPillow(state, PillowSetup(), "rgba.save(io.BytesIO(), 'PNG')"); }
BENCHMARK(BM_PillowPngWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
