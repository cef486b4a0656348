// A 10-line styled text block at hard edge (TextEdge 0) and at the softest edge (TextEdge 4),
// beside plain FreeType rendering of the same glyphs (load and render each glyph into a
// grey mask, no layout beyond the advances) in the same run; read the figures as ratios.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/freetype_text.h"

namespace {

constexpr int kPoints = 12;

std::string Block() {
  std::string text;
  for (int i = 0; i < 10; ++i) {
    if (i) text += '\r';
    text += "Line " + std::to_string(i) + ": the quick brown fox jumps";
  }
  return text;
}

void StyledBlock(benchmark::State& state, int edge) {
  SetTextRasterizer(std::make_shared<TFreeTypeText>());
  const std::string text = Block();
  for (auto _ : state) {
    TBitmap32 b(1, 1);
    b.Font.Name = "DejaVu Sans";
    b.Font.Size = kPoints;
    b.TextEdge = edge;
    b.DrawStyledText(0, 0, text, 0xFF000000, 0xFFFFFFFF, false);
    benchmark::DoNotOptimize(b.Bits());
  }
  SetTextRasterizer(nullptr);
}

void BM_StyledBlockEdge0(benchmark::State& state) { StyledBlock(state, 0); }
void BM_StyledBlockEdge4(benchmark::State& state) { StyledBlock(state, 4); }

// The plain reference: the same glyphs at the em of each case, rendered one by one into a
// mask the size of the block (scale 1 for edge 0, 16 for edge 4).
void PlainFreeType(benchmark::State& state, int scale) {
  FcInit();
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  FcChar8* file = nullptr;
  FcPatternGetString(m, FC_FILE, 0, &file);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, reinterpret_cast<const char*>(file), 0, &face);
  const int em = (kPoints * 96 + 36) / 72 * scale;
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
  const std::string text = Block();
  const int lineHeight = em * 5 / 4;
  for (auto _ : state) {
    std::vector<uint8_t> mask(size_t(em) * 30 * size_t(lineHeight) * 10);
    const int width = em * 30;
    int x = 0, line = 0;
    for (char c : text) {
      if (c == '\r') {
        x = 0;
        ++line;
        continue;
      }
      if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& bm = face->glyph->bitmap;
      const int top = line * lineHeight + em - face->glyph->bitmap_top;
      for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned col = 0; col < bm.width; ++col) {
          const int px = x + face->glyph->bitmap_left + int(col), py = top + int(r);
          if (px >= 0 && py >= 0 && px < width && size_t(py) * width + px < mask.size())
            mask[size_t(py) * width + px] = std::max(mask[size_t(py) * width + px], bm.buffer[r * bm.pitch + col]);
        }
      x += int(face->glyph->advance.x >> 6);
    }
    benchmark::DoNotOptimize(mask.data());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  FcPatternDestroy(m);
  FcPatternDestroy(p);
}

void BM_StyledBlockEdge0_Reference(benchmark::State& state) { PlainFreeType(state, 1); }
void BM_StyledBlockEdge4_Reference(benchmark::State& state) { PlainFreeType(state, 16); }

}  // namespace

BENCHMARK(BM_StyledBlockEdge0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyledBlockEdge0_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyledBlockEdge4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyledBlockEdge4_Reference)->Unit(benchmark::kMillisecond);
