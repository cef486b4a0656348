// The whole-picture effects on 1024 x 1024, each run as the effects dialog runs it (a session
// filled with the picture, its page chosen, Apply pressed) and as the bare picture operation,
// against an outside program doing the same job on the same pixels in the same run:
//   Acid Wash      numpy: FFT of each channel, the middle band zeroed, inverse, rounded
//   Reduce Colors  ImageMagick: +dither -colors 16 (the page's default count)
//   Equalize       ImageMagick: -equalize
// Each reports "ours_vs_<tool>": our seconds divided by the tool's (above 1: we are slower).
// numpy is timed by timeit inside python, so neither start-up nor import counts. ImageMagick
// is timed as the command with the operation less the same command without it (start-up and
// reading the file), best of three, on one thread like ours.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/paint/filter_timing.h"
#include "bench/support/pil_timing.h"
#include "effects/effect_session.h"
#include "paint/bitmap32.h"
#include "paint/picture_ops.h"

namespace {

using filter_timing::kSide;
using filter_timing::Source;

// The picture's red, green and blue bytes in a file: raw for numpy (rgb = true), PPM for
// ImageMagick. Removed when the run ends.
std::string WritePicture(bool rgb) {
  const std::string path = "/tmp/tess_effects_bench_" + std::to_string(getpid()) + (rgb ? ".rgb" : ".ppm");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return std::string();
  if (!rgb) std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const TColor32 c = Source().Pixel(x, y);
      const unsigned char bytes[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
      std::fwrite(bytes, 1, 3, f);
    }
  return std::fclose(f) == 0 ? path : std::string();
}

struct PictureFiles {
  std::string rgb = WritePicture(true), ppm = WritePicture(false);
  ~PictureFiles() {
    for (const std::string& p : {rgb, ppm})
      if (!p.empty()) std::remove(p.c_str());
  }
};

const PictureFiles& Files() {
  static const PictureFiles files;
  return files;
}

double CommandSeconds(const std::string& command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (best < 0 || s < best) best = s;
  }
  return best;
}

// Seconds of the operation alone in ImageMagick; negative when convert cannot run.
double ConvertSeconds(const std::string& operation) {
  const std::string& file = Files().ppm;
  if (file.empty()) return -1;
  const std::string base = "convert -limit thread 1 '" + file + "'";
  const double with = CommandSeconds(base + " " + operation + " null:");
  const double without = CommandSeconds(base + " null:");
  if (with < 0 || without < 0) return -1;
  return std::max(with - without, 1e-6);
}

// The wash's band at Apply: a twentieth of the square's side in from each edge per step of
// the width and height bars (10 by default), as the page computes it.
struct Band {
  int x1, y1, x2, y2;
};
Band WashBand(int n) {
  const int sx = n / std::min(kSide, 40), sy = n / std::min(kSide, 40);
  return {sx * 10, sy * 10, n - sx * 10, n - sy * 10};
}

double NumpyWashSeconds() {
  const std::string& file = Files().rgb;
  if (file.empty()) return -1;
  const Band b = WashBand(kSide);
  const std::string setup =
      "import numpy as np\n"
      "a = np.fromfile('" +
      file + "', dtype=np.uint8).reshape(" + std::to_string(kSide) + ", " + std::to_string(kSide) +
      ", 3)\n"
      "i = np.indices(a.shape[:2]).sum(axis=0)\n"
      "chk = np.where(i % 2 == 1, -1.0, 1.0)\n";
  const std::string stmt =
      "out = np.empty_like(a)\n"
      "for c in range(3):\n"
      "    f = np.fft.fft2(a[:, :, c] * chk)\n"
      "    f[" +
      std::to_string(b.y1) + ":" + std::to_string(b.y2 + 1) + ", " + std::to_string(b.x1) + ":" +
      std::to_string(b.x2 + 1) +
      "] = 0\n"
      "    v = np.fft.ifft2(f).real * chk\n"
      "    out[:, :, c] = np.clip(np.rint(v), 0, 255)\n";
  return PilSecondsPerCall(setup, stmt);
}

// Runs the work in the benchmark loop and reports our time against the tool's.
void Against(benchmark::State& state, const char* counter, double theirs, const std::function<void()>& work) {
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  if (theirs <= 0) {
    state.SkipWithError("the outside reference could not run");
    return;
  }
  const double ours = total / double(std::max<int64_t>(runs, 1));
  state.counters[counter] = ours / theirs;
  state.counters["theirs_ms"] = theirs * 1000;
}

// One session on the picture with the page chosen and shown, as the dialog has it before Apply.
EffectSession& SessionOn(const std::string& page) {
  static EffectSession session;
  session.Fill(Source(), page);
  session.Show();
  return session;
}

double NumpyWash() {
  static const double seconds = NumpyWashSeconds();
  return seconds;
}

void BM_AcidWash_Effect(benchmark::State& state) {
  EffectSession& s = SessionOn("Acid Wash");
  Against(state, "ours_vs_numpy", NumpyWash(), [&] {
    s.Apply();
    benchmark::DoNotOptimize(s.Current().Bits());
  });
}
BENCHMARK(BM_AcidWash_Effect)->Unit(benchmark::kMillisecond);

void BM_AcidWash_Transform(benchmark::State& state) {
  TBitmap32 picture(Source());
  Against(state, "ours_vs_numpy", NumpyWash(), [&] {
    FrequencyImage f(picture);
    const Band b = WashBand(f.Size());
    f.ZeroRect(b.x1, b.y1, b.x2, b.y2);
    f.ToPicture(picture);
    benchmark::DoNotOptimize(picture.Bits());
  });
}
BENCHMARK(BM_AcidWash_Transform)->Unit(benchmark::kMillisecond);

double MagickColors() {
  static const double seconds = ConvertSeconds("+dither -colors 16");
  return seconds;
}

void BM_ReduceColors_Effect(benchmark::State& state) {
  EffectSession& s = SessionOn("Reduce Colors");
  Against(state, "ours_vs_imagemagick", MagickColors(), [&] {
    s.Apply();
    benchmark::DoNotOptimize(s.Current().Bits());
  });
}
BENCHMARK(BM_ReduceColors_Effect)->Unit(benchmark::kMillisecond);

void BM_ReduceColors_Picture(benchmark::State& state) {
  TBitmap32 picture;
  Against(state, "ours_vs_imagemagick", MagickColors(), [&] {
    picture.Assign(Source());
    ReduceToColors(picture, 16);
    benchmark::DoNotOptimize(picture.Bits());
  });
}
BENCHMARK(BM_ReduceColors_Picture)->Unit(benchmark::kMillisecond);

double MagickEqualize() {
  static const double seconds = ConvertSeconds("-equalize");
  return seconds;
}

void BM_Equalize_Effect(benchmark::State& state) {
  EffectSession& s = SessionOn("Equalize");
  Against(state, "ours_vs_imagemagick", MagickEqualize(), [&] {
    s.Apply();
    benchmark::DoNotOptimize(s.Current().Bits());
  });
}
BENCHMARK(BM_Equalize_Effect)->Unit(benchmark::kMillisecond);

void BM_Equalize_Picture(benchmark::State& state) {
  TBitmap32 picture;
  Against(state, "ours_vs_imagemagick", MagickEqualize(), [&] {
    picture.Assign(Source());
    EqualizePicture(picture);
    benchmark::DoNotOptimize(picture.Bits());
  });
}
BENCHMARK(BM_Equalize_Picture)->Unit(benchmark::kMillisecond);

}  // namespace
