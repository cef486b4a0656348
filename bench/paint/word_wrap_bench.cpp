// Word-wrapped text: 10 and 10,000 characters of words drawn into a 400-pixel-wide box with
// the canvas's word break, against python3-pil wrapping the same words greedily (measuring
// each candidate line with textlength) and drawing the lines with the same face at the same
// pixel size. The runs alternate (see peer_ratio.h); vs_pil above 1 means we are slower.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/peer_ratio.h"
#include "bench/support/pil_timing.h"
#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/freetype_text.h"

namespace {

constexpr int kBoxWidth = 400, kPoints = 12;  // 16 pixels

std::string Words(int characters) {
  static const char* kWords[] = {"the",  "quick", "brown", "fox",  "jumps", "over",  "lazy",   "dog",
                                 "pack", "my",    "box",   "with", "five",  "dozen", "liquor", "jugs"};
  std::string text;
  uint32_t seed = 5;
  while (int(text.size()) < characters) {
    seed = seed * 1664525u + 1013904223u;
    if (!text.empty()) text += ' ';
    text += kWords[(seed >> 16) % 16];
  }
  text.resize(size_t(characters));
  return text;
}

std::string FontFile() {
  std::string path;
  if (FILE* p = ::popen("fc-match 'DejaVu Sans' --format='%{file}' 2>/dev/null", "r")) {
    char line[512] = {};
    if (std::fgets(line, sizeof line, p)) path = line;
    ::pclose(p);
  }
  return path;
}

void BM_WordWrap(benchmark::State& state) {
  SetTextRasterizer(std::make_shared<TFreeTypeText>());
  const std::string text = Words(int(state.range(0)));
  const int height = 40 + int(text.size()) / 2;
  TBitmap32 b(kBoxWidth, height);
  auto work = [&] {
    b.Clear(0xFFFFFFFF);
    TCanvas& c = b.Canvas();
    c.Font.Name = "DejaVu Sans";
    c.Font.Size = kPoints;
    c.Brush.Style = bsClear;
    c.DrawText(TRect{0, 0, kBoxWidth, height}, text, tfWordBreak | tfNoPrefix);
    benchmark::DoNotOptimize(b.Bits());
  };
  for (auto _ : state) work();
  const std::string font = FontFile();
  const int pixels = (kPoints * 96 + 36) / 72;  // as TFont gives it
  const std::string setup =
      "from PIL import Image, ImageDraw, ImageFont\n"
      "font = ImageFont.truetype('" +
      font + "', " + std::to_string(pixels) +
      ")\n"
      "text = '" +
      text + "'\nim = Image.new('RGB', (" + std::to_string(kBoxWidth) + ", " + std::to_string(height) + "), 'white')\n";
  const std::string stmt =
      "d = ImageDraw.Draw(im)\n"
      "lines = []\n"
      "cur = ''\n"
      "for w in text.split(' '):\n"
      "    t = cur + ' ' + w if cur else w\n"
      "    if d.textlength(t, font=font) <= " +
      std::to_string(kBoxWidth) +
      " or not cur:\n"
      "        cur = t\n"
      "    else:\n"
      "        lines.append(cur)\n"
      "        cur = w\n"
      "lines.append(cur)\n"
      "d.multiline_text((0, 0), chr(10).join(lines), font=font, fill='black')\n";
  ReportPeerRatio(state, "pil",
                  AlternatePeer(
                      work, [&] { return PilSecondsPerCall(setup, stmt); }, 3));
  SetTextRasterizer(nullptr);
}
BENCHMARK(BM_WordWrap)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
