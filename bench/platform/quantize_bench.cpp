// Colour reduction to 256 colours with Floyd-Steinberg dithering: our quantiser against
// ImageMagick's `convert -dither FloydSteinberg -colors 256` on the same pictures, in one run.
// Counters: mean_error is the mean absolute channel difference to the original (0..255).
// ImageMagick runs as a separate program, so its time includes starting it and the file
// round trip; "OurFileToFile" does the same work in-process (read, reduce, write PNG) for a
// like-for-like comparison.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/imageio/image_file_types.h"
#include "platform/quantize/quantize.h"
#include "tests/support/test_support.h"

namespace {

// A photograph from the corpus when present, and a large synthetic picture with smooth
// areas, edges and noise.
RasterImage Picture(int which) {
  if (which == 0) {
    std::string corpus = CorpusDir();
    if (!corpus.empty() && std::filesystem::exists(corpus + "/pillow/hopper.png"))
      return ReadImageFile(corpus + "/pillow/hopper.png");
  }
  const int w = 1024, h = 768;
  ImageFrame frame(w, h);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      int noise = static_cast<int>((seed >> 16) % 17) - 8;
      double fx = x / double(w), fy = y / double(h);
      int r = static_cast<int>(255 * (0.5 + 0.5 * std::sin(fx * 9 + fy * 3))) + noise;
      int g = static_cast<int>(255 * fy) + ((x / 64 + y / 64) % 2 ? 30 : -30) + noise;
      int b = static_cast<int>(255 * (0.5 + 0.5 * std::cos(fx * fy * 20))) + noise;
      frame.At(x, y) =
          MakeColor32(static_cast<uint8_t>(std::clamp(r, 0, 255)), static_cast<uint8_t>(std::clamp(g, 0, 255)),
                      static_cast<uint8_t>(std::clamp(b, 0, 255)));
    }
  return RasterImage(std::move(frame), 24);
}

double MeanError(const ImageFrame& a, const ImageFrame& b) {
  if (a.pixels.size() != b.pixels.size()) return -1;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    sum += std::abs(RedOf(a.pixels[i]) - RedOf(b.pixels[i])) + std::abs(GreenOf(a.pixels[i]) - GreenOf(b.pixels[i])) +
           std::abs(BlueOf(a.pixels[i]) - BlueOf(b.pixels[i]));
  return sum / (3.0 * static_cast<double>(a.pixels.size()));
}

const char* Name(int which) { return which == 0 ? "photo" : "synthetic1024x768"; }

void OurQuantiser(benchmark::State& state) {
  RasterImage image = Picture(static_cast<int>(state.range(0)));
  IndexedPixels indexed;
  for (auto _ : state) {
    indexed = ReduceColors(image.First().View(), 256, DitherMethod::FloydSteinberg);
    benchmark::DoNotOptimize(indexed.indices.data());
  }
  ImageFrame reduced = image.First();
  DrawIndexed(indexed, reduced.View());
  state.counters["mean_error"] = MeanError(image.First(), reduced);
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}

void OurFileToFile(benchmark::State& state) {
  RasterImage image = Picture(static_cast<int>(state.range(0)));
  std::string dir = std::filesystem::temp_directory_path() / "tess-quantize-bench";
  std::filesystem::create_directories(dir);
  WriteImageFile(dir + "/in.ppm", image);
  for (auto _ : state) {
    RasterImage in = ReadImageFile(dir + "/in.ppm");
    in.bitsPerPixel = 8;
    in.options.dither = DitherMethod::FloydSteinberg;
    WriteImageFile(dir + "/ours.png", in);
  }
  state.counters["mean_error"] = MeanError(image.First(), ReadImageFile(dir + "/ours.png").First());
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}

void ImageMagick(benchmark::State& state) {
  if (!HaveProgram("convert")) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  RasterImage image = Picture(static_cast<int>(state.range(0)));
  std::string dir = std::filesystem::temp_directory_path() / "tess-quantize-bench";
  std::filesystem::create_directories(dir);
  WriteImageFile(dir + "/in.ppm", image);
  std::string command = "convert '" + dir + "/in.ppm' -dither FloydSteinberg -colors 256 'PNG8:" + dir + "/magick.png'";
  for (auto _ : state) {
    if (RunCommand(command) != 0) {
      state.SkipWithError("convert failed");
      return;
    }
  }
  state.counters["mean_error"] = MeanError(image.First(), ReadImageFile(dir + "/magick.png").First());
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}

}  // namespace

BENCHMARK(OurQuantiser)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OurFileToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageMagick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
