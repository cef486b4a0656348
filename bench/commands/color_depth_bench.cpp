// "256 Optimized Colors" with Floyd dithering on a five-frame 256 x 256 animation: the depth
// command on the document model against ImageMagick's `-dither FloydSteinberg -colors 256` on
// the same five frames, in one run. ImageMagick runs as a separate program (one call for all
// five frames), so its time includes starting it and the file round trip. Counter mean_error:
// the mean absolute channel difference to the original frames (0..255).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "commands/color_depth.h"
#include "formats/imageio_bridge.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kSide = 256;
constexpr int kFrames = 5;

// Smooth colour fields that move from frame to frame, with a little noise and alpha.
TBitmap32 Frame(int n) {
  TBitmap32 b(kSide, kSide);
  uint32_t seed = 777u + uint32_t(n);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) % 9) - 4;
      const double fx = x / double(kSide), fy = y / double(kSide), t = n * 0.4;
      auto clamp = [](double v) { return uint8_t(std::clamp(int(v), 0, 255)); };
      const uint8_t r = clamp(255 * (0.5 + 0.5 * std::sin(fx * 7 + t)) + noise);
      const uint8_t g = clamp(255 * fy + noise);
      const uint8_t bl = clamp(255 * (0.5 + 0.5 * std::cos((fx + fy) * 5 - t)) + noise);
      b.SetPixel(x, y, Color32WithAlpha(MakeColor32(r, g, bl), x < 8 ? 0 : 255));
    }
  return b;
}

void Animation(Document& doc) {
  doc.DocKind = dkAnimation;
  for (int i = 0; i < kFrames; ++i) doc.AddImage(kSide, kSide, kColors32Bit).Image.Assign(Frame(i));
  doc.LoadImageIntoCanvas(0);
}

double MeanError(const TBitmap32& a, const TBitmap32& b) {
  double sum = 0;
  for (int64_t i = 0, n = int64_t(a.Width()) * a.Height(); i < n; ++i) {
    const TColor32 p = a.Bits()[i], q = b.Bits()[i];
    sum += std::abs(RedOf(p) - RedOf(q)) + std::abs(GreenOf(p) - GreenOf(q)) + std::abs(BlueOf(p) - BlueOf(q));
  }
  return sum / (3.0 * double(a.Width()) * a.Height());
}

void DepthCommandOnAnimation(benchmark::State& state) {
  double error = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Document doc;
    Animation(doc);
    state.ResumeTiming();
    DepthOptions options;
    options.Dither = DitherMethod::FloydSteinberg;
    ChangeColorDepth(doc, DepthCommand::Optimized256, options);
    benchmark::DoNotOptimize(doc.Canvas.Bits());
    state.PauseTiming();
    error = 0;
    for (int i = 0; i < kFrames; ++i) error += MeanError(doc.Images.At(i)->Image, Frame(i)) / kFrames;
    state.ResumeTiming();
  }
  state.counters["mean_error"] = error;
}

void ImageMagickOnFrames(benchmark::State& state) {
  if (!HaveProgram("convert")) {
    state.SkipWithError("ImageMagick's convert is not installed");
    return;
  }
  const std::string dir = std::filesystem::temp_directory_path() / "tess-depth-bench";
  std::filesystem::create_directories(dir);
  std::string command = "convert";
  for (int i = 0; i < kFrames; ++i) {
    const std::string in = dir + "/in" + std::to_string(i) + ".ppm";
    WriteImageFile(in, BitmapToRasterImage(Frame(i), 24));
    command += " '" + in + "'";
  }
  command += " -dither FloydSteinberg -colors 256 'PNG8:" + dir + "/magick-%d.png'";
  for (auto _ : state) {
    if (RunCommand(command) != 0) {
      state.SkipWithError("convert failed");
      return;
    }
  }
  double error = 0;
  for (int i = 0; i < kFrames; ++i) {
    const ImageFrame f = ReadImageFile(dir + "/magick-" + std::to_string(i) + ".png").First();
    TBitmap32 b(f.width, f.height);
    std::copy(f.pixels.begin(), f.pixels.end(), b.Bits());
    error += MeanError(b, Frame(i)) / kFrames;
  }
  state.counters["mean_error"] = error;
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(DepthCommandOnAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageMagickOnFrames)->Unit(benchmark::kMillisecond);
