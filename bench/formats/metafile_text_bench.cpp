// A metafile of 1,000 text records played onto its picture, beside the text layer alone
// rendering the same texts at the same em; read the figures as a ratio (the player's share is
// the placing, the background cells and the blending on the picture).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/metafile_player.h"
#include "paint/bitmap32.h"
#include "paint/freetype_text.h"
#include "tests/formats/metafile_fixtures.h"

namespace {

constexpr int kSide = 512;
constexpr int kTexts = 996;  // with the font, its selection, the alignment and the end
constexpr int kEm = 14;

std::string TextNumber(int i) { return "Label " + std::to_string(i * 7919 % 100000); }

std::vector<uint8_t> ThousandTexts() {
  TWmfBuilder wmf(0, 0, kSide, kSide, 96, 2);
  std::vector<int> font = {-kEm, 0, 0, 0, 400, 0, 0, 0, 0};
  const std::string face = "DejaVu Sans";
  for (size_t k = 0; k < face.size(); k += 2)
    font.push_back(uint8_t(face[k]) | (k + 1 < face.size() ? uint8_t(face[k + 1]) << 8 : 0));
  font.resize(9 + 16, 0);
  wmf.Record(0x02FB, font).Select(0).Record(0x0102, {1});
  uint32_t seed = 5;
  auto next = [&](int range) { return static_cast<int>((seed = seed * 1664525u + 1013904223u) >> 8) % range; };
  for (int i = 0; i < kTexts; ++i) {
    const std::string text = TextNumber(i);
    std::vector<int> words = {int(text.size())};
    for (size_t k = 0; k < text.size(); k += 2)
      words.push_back(uint8_t(text[k]) | (k + 1 < text.size() ? uint8_t(text[k + 1]) << 8 : 0));
    words.push_back(next(kSide - 20));
    words.push_back(next(kSide - 100));
    wmf.Record(0x0521, words);
  }
  return wmf.Finish();
}

void BM_PlayThousandTextRecords(benchmark::State& state) {
  const std::vector<uint8_t> wmf = ThousandTexts();
  for (auto _ : state) {
    TMetafilePicture picture = PlayWmf(wmf.data(), wmf.size());
    benchmark::DoNotOptimize(picture.Image.Bits());
  }
}
BENCHMARK(BM_PlayThousandTextRecords)->Unit(benchmark::kMillisecond);

void BM_TextLayerAloneSameTexts(benchmark::State& state) {
  TFont font;
  font.Name = "DejaVu Sans";
  std::vector<std::u32string> texts;
  for (int i = 0; i < kTexts; ++i) {
    const std::string t = TextNumber(i);
    texts.emplace_back(t.begin(), t.end());
  }
  for (auto _ : state)
    for (const std::u32string& t : texts) {
      TMeasuredRun run = RenderTextRun(font, kEm, t);
      benchmark::DoNotOptimize(run.Mask.Coverage.data());
    }
}
BENCHMARK(BM_TextLayerAloneSameTexts)->Unit(benchmark::kMillisecond);

}  // namespace
