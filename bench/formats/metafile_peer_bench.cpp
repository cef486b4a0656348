// Metafiles of 1,000, 10,000 and 100,000 records played onto their picture, against libwmf's
// wmf2gd converting the same file in the same run. Rectangles, ellipses and triangles in turn,
// 8 to 63 units on a side, filled with a solid brush and outlined by the default pen, at
// pseudo-random places of a 512 x 512 picture (small enough that 100,000 of them stay within
// the player's drawing budget: the case fails if any record is left out). wmf2gd's time is its run on the file less its
// run on a file of the same picture with no figures (start-up, writing the picture), so both sides count the drawing
// only. The runs alternate (see peer_ratio.h); vs_wmf2gd above 1 means we are slower.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/peer_ratio.h"
#include "formats/metafile_player.h"
#include "tests/formats/metafile_fixtures.h"

namespace {

constexpr int kSide = 512;

std::vector<uint8_t> Figures(int records) {
  TWmfBuilder wmf(0, 0, kSide, kSide, 96, 2);
  wmf.Brush(0, 0x3080C0).Select(0);
  uint32_t seed = 11;
  auto next = [&](int range) { return static_cast<int>((seed = seed * 1664525u + 1013904223u) >> 8) % range; };
  for (int i = 0; i < records - 3; ++i) {
    const int w = 8 + next(56), h = 8 + next(56);
    const int l = next(kSide - w), t = next(kSide - h), r = l + w, b = t + h;
    switch (i % 3) {
      case 0:
        wmf.Box(0x041B, l, t, r, b);
        break;
      case 1:
        wmf.Box(0x0418, l, t, r, b);
        break;
      default:
        wmf.Poly(0x0324, {l, t, r, t, l, b});
        break;
    }
  }
  return wmf.Finish();
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = "/tmp/tess_bench_" + std::to_string(::getpid()) + "_" + name + ".wmf";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

double Wmf2gd(const std::string& file) { return CommandSeconds("wmf2gd -t png -o /dev/null " + file); }

void BM_PlayWmfVsWmf2gd(benchmark::State& state) {
  const int records = int(state.range(0));
  const std::vector<uint8_t> wmf = Figures(records);
  const std::string file = WriteFile(std::to_string(records), wmf), empty = WriteFile("empty", Figures(3));
  if (!PlayWmf(wmf.data(), wmf.size()).Damage.empty()) {
    state.SkipWithError("the player left records out");
    return;
  }
  auto work = [&] {
    TMetafilePicture picture = PlayWmf(wmf.data(), wmf.size());
    benchmark::DoNotOptimize(picture.Image.Bits());
  };
  for (auto _ : state) work();
  ReportPeerRatio(state, "wmf2gd", AlternatePeer(work, [&] {
                    const double with = Wmf2gd(file), without = Wmf2gd(empty);
                    return with < 0 || without < 0 ? -1.0 : std::max(with - without, 1e-6);
                  }));
  std::remove(file.c_str());
  std::remove(empty.c_str());
}
BENCHMARK(BM_PlayWmfVsWmf2gd)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("records")->Unit(benchmark::kMillisecond);

}  // namespace
