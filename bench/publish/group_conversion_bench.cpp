// Converting 100 pictures of 256 x 256 to 256-colour PNG with the group conversion, against
// ImageMagick's mogrify doing the same to the same files in the same run. The conversion's
// figure carries a counter "vs_mogrify": its time per run over mogrify's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "publish/group_conversion.h"
#include "tests/support/test_support.h"

namespace {

// The pictures are generated once and written as PNG files, which both converters then read from
// disk. The mogrify benchmark leaves its average time in a file-level variable, and the group
// conversion divides its own average by it, so the two must run in that order within one process.
// Each side writes to its own output folder, which leaves the source pictures unchanged for the
// next run.
struct Inputs {
  TempDir dir;
  std::vector<std::string> files;
  Inputs() {
    std::filesystem::create_directories(dir.File("in"));
    for (int n = 0; n < 100; ++n) {
      ImageFrame frame(256, 256);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          frame.At(x, y) = MakeColor32(static_cast<uint8_t>(x + n), static_cast<uint8_t>(y * 3 + x / 5),
                                       static_cast<uint8_t>((x * y + n * 31) >> 6));
      files.push_back(dir.File("in/picture" + std::to_string(n) + ".png"));
      WriteImageFile(files.back(), RasterImage(std::move(frame)));
    }
  }
};

Inputs& Shared() {
  static Inputs inputs;
  return inputs;
}

// Stays 0 when a filter leaves the mogrify benchmark out; the conversion then reports no ratio
// instead of dividing by zero.
double mogrifySeconds = 0;

void BM_MogrifyColors256Png(benchmark::State& state) {
  Inputs& in = Shared();
  const std::string out = in.dir.File("mogrify");
  std::filesystem::create_directories(out);
  int runs = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // The wildcard stands outside the quotes so that the shell expands it, while the folder name
    // stays protected.
    if (RunCommand("mogrify -path '" + out + "' -colors 256 -format png '" + in.dir.File("in") + "'/*.png") != 0)
      state.SkipWithError("mogrify failed");
    ++runs;
  }
  mogrifySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MogrifyColors256Png)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertGroup100To256ColourPng(benchmark::State& state) {
  Inputs& in = Shared();
  ScriptedMessages messages;
  messages.defaultAnswer = mrYes;  // the second run replaces the first's files
  GroupConversionChoices choices;
  choices.type = ConvertType::Png;
  choices.colors = ConvertColors::TwoFiftySix;
  choices.destination = in.dir.File("ours");
  int runs = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (ConvertGroup(in.files, choices, messages).Converted() != 100) state.SkipWithError("conversion failed");
    ++runs;
  }
  // Averaged per run like mogrify's figure: 3 s over 3 runs against mogrify's 6 s over 3 gives 1 /
  // 2 = 0.5, and a value below 1 means the group conversion is faster.
  const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
  if (mogrifySeconds > 0) state.counters["vs_mogrify"] = ours / mogrifySeconds;
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ConvertGroup100To256ColourPng)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
