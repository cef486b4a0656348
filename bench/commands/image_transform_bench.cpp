// Rotate by Degree at 45 degrees on a 1024 x 1024 icon, as the command does it after OK (the
// dialog's turn of the opaque colours, then the canvas's alpha turned alike and the middle
// taken), against PIL's rotate of the same RGBA picture by 45 with expand, the runs
// alternating (vs_pil: the median of our time over PIL's; below 1 is faster). PIL turns once;
// the command turns the picture twice, so about 2 is on a par. Nearest and antialiased
// (bilinear in PIL) both.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/peer_ratio.h"
#include "bench/support/pil_timing.h"
#include "commands/image_transforms.h"
#include "paint/picture_ops.h"

namespace {

constexpr int kSide = 1024;

TBitmap32 Pattern(int s) {
  TBitmap32 b(s, s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x)
      b.SetPixel(x, y, MakeColor32(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y), uint8_t(x + y)));
  return b;
}

double PilRotateSeconds(bool antialias) {
  const std::string setup =
      "from PIL import Image\n"
      "s = " +
      std::to_string(kSide) +
      "\n"
      "data = bytes(v for y in range(s) for x in range(s)"
      " for v in ((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255, (x + y) & 255))\n"
      "im = Image.frombytes('RGBA', (s, s), data)\n";
  return PilSecondsPerCall(
      setup, std::string("im.rotate(45, ") + (antialias ? "Image.BILINEAR" : "Image.NEAREST") + ", expand=True)");
}

void BM_RotateByDegree45(benchmark::State& state) {
  const bool antialias = state.range(0) != 0;
  const TBitmap32 picture = Pattern(kSide);
  Document doc;
  doc.AddImage(kSide, kSide, 32);
  doc.LoadImageIntoCanvas(0);
  doc.UndoOn = false;
  auto work = [&] {
    doc.Canvas.Assign(picture);
    TBitmap32 opaque(picture);
    opaque.ResetAlpha();
    const TBitmap32 turned = RotateWholeDegrees(opaque, 45, antialias, 0xFFF0F0F0u);
    TransformTarget t(doc);
    RotateByDegreeResult(t, turned, 45, antialias);
    benchmark::DoNotOptimize(doc.Canvas.Bits());
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "pil",
                  AlternatePeer(
                      work, [&] { return PilRotateSeconds(antialias); }, 5));
}

BENCHMARK(BM_RotateByDegree45)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
