// Reading files of many images through the program's readers, as the open command reads them:
// an icon whose n directory entries all name one 1 x 1 image, and a GIF of n one-pixel frames,
// for n = 1,000 and 64,000. BM_PerImageCostRatio times both sizes in this run and reports how
// many times more one image of the large file costs than one of the small file (1 means the
// reading grows linearly with the images).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "platform/byte_order.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFew = 1000;
constexpr int kMany = 64000;

// Six-byte header, n entries of 16 bytes, then one 1 x 1 32-bit image every entry points at.
std::vector<uint8_t> IconOfEntries(int n) {
  std::vector<uint8_t> out;
  AppendLE16(out, 0);
  AppendLE16(out, 1);
  AppendLE16(out, static_cast<uint16_t>(n));
  const uint32_t imageAt = 6 + 16 * static_cast<uint32_t>(n);
  const uint32_t imageSize = 40 + 4 + 4;
  for (int i = 0; i < n; ++i) {
    out.insert(out.end(), {1, 1, 0, 0});
    AppendLE16(out, 1);
    AppendLE16(out, 32);
    AppendLE32(out, imageSize);
    AppendLE32(out, imageAt);
  }
  AppendLE32(out, 40);
  AppendLE32(out, 1);
  AppendLE32(out, 2);  // XOR and AND halves
  AppendLE16(out, 1);
  AppendLE16(out, 32);
  out.insert(out.end(), 24, 0);
  out.insert(out.end(), {0x30, 0x60, 0x90, 0xFF});  // the pixel
  out.insert(out.end(), 4, 0);                      // the mask row
  return out;
}

// A 1 x 1 screen with a two-colour table and n frames of one pixel each (LZW: clear, 0, end).
std::vector<uint8_t> GifOfFrames(int n) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  for (int i = 0; i < n; ++i) out.insert(out.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0x00});
  out.push_back(0x3B);
  return out;
}

const std::string& Folder() {
  static const std::string dir = [] {
    const fs::path path = fs::temp_directory_path() / "tess-bench-many-images";
    fs::create_directories(path);
    return path.string();
  }();
  return dir;
}

// The file of n images of the kind.
std::string FileOf(bool gif, int n) {
  const std::string path = Folder() + "/" + std::to_string(n) + (gif ? ".gif" : ".ico");
  WriteBytes(path, gif ? GifOfFrames(n) : IconOfEntries(n));
  return path;
}

int ReadOnce(const std::string& path) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  TFormatReadRequest request;
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(path);
  if (format == nullptr) return 0;
  return format->Read(doc, path, request).ImagesRead;
}

void ReadManyImages(benchmark::State& state, bool gif) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = FileOf(gif, n);
  for (auto _ : state) {
    if (ReadOnce(path) != n) {
      state.SkipWithError("the file did not read whole");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReadIconEntries(benchmark::State& state) { ReadManyImages(state, false); }
BENCHMARK(BM_ReadIconEntries)->Arg(kFew)->Arg(kMany)->Unit(benchmark::kMillisecond);

void BM_ReadGifFrames(benchmark::State& state) { ReadManyImages(state, true); }
BENCHMARK(BM_ReadGifFrames)->Arg(kFew)->Arg(kMany)->Unit(benchmark::kMillisecond);

// Seconds per image of reading the file, the best of a few rounds.
double SecondsPerImage(bool gif, int n) {
  const std::string path = FileOf(gif, n);
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadOnce(path));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (round == 0 || took < best) best = took;
  }
  return best / n;
}

void BM_PerImageCostRatio(benchmark::State& state) {
  double iconFew = 0, iconMany = 0, gifFew = 0, gifMany = 0;
  for (auto _ : state) {
    iconFew = SecondsPerImage(false, kFew);
    iconMany = SecondsPerImage(false, kMany);
    gifFew = SecondsPerImage(true, kFew);
    gifMany = SecondsPerImage(true, kMany);
  }
  state.counters["icon_us_per_image_1k"] = iconFew * 1e6;
  state.counters["icon_us_per_image_64k"] = iconMany * 1e6;
  state.counters["icon_64k_over_1k"] = iconFew > 0 ? iconMany / iconFew : 0;
  state.counters["gif_us_per_image_1k"] = gifFew * 1e6;
  state.counters["gif_us_per_image_64k"] = gifMany * 1e6;
  state.counters["gif_64k_over_1k"] = gifFew > 0 ? gifMany / gifFew : 0;
}
BENCHMARK(BM_PerImageCostRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
