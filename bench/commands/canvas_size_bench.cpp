// Image > Resample with Lanczos3 on a 1024 x 1024 picture with soft transparency: the colour
// and the alpha (as a grey picture) each go through the filter, as the command does. Against
// python3-pil's LANCZOS resize of the same RGBA picture to the same size in the same run, the
// runs alternating (vs_pil: our time over PIL's; above 1 we are slower).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/peer_ratio.h"
#include "bench/support/pil_timing.h"
#include "commands/canvas_size.h"

namespace {

constexpr int kLanczos3 = 5;  // the dialog's list item

// The pattern both sides build: colour from the place, alpha rising across the picture.
TBitmap32 Pattern(int s) {
  TBitmap32 b(s, s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x)
      b.SetPixel(x, y, MakeColor32(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y), uint8_t((x + y) / 8)));
  return b;
}

double PilLanczosSeconds(int s, int d) {
  const std::string setup =
      "from PIL import Image\n"
      "s = " +
      std::to_string(s) +
      "\n"
      "data = bytes(v for y in range(s) for x in range(s)"
      " for v in ((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255, ((x + y) // 8) & 255))\n"
      "im = Image.frombytes('RGBA', (s, s), data)\n";
  const std::string statement = "im.resize((" + std::to_string(d) + ", " + std::to_string(d) + "), Image.LANCZOS)";
  return PilSecondsPerCall(setup, statement);
}

void BM_ResampleIconLanczos3(benchmark::State& state) {
  const int s = int(state.range(0)), d = int(state.range(1));
  const TBitmap32 src = Pattern(s);
  auto work = [&] {
    TBitmap32 out = ResampledPicture(src, d, d, kLanczos3, true);
    benchmark::DoNotOptimize(out.Bits());
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "pil",
                  AlternatePeer(
                      work, [&] { return PilLanczosSeconds(s, d); }, 5));
}

BENCHMARK(BM_ResampleIconLanczos3)->Args({1024, 256})->Args({1024, 1536})->Unit(benchmark::kMillisecond);

}  // namespace
