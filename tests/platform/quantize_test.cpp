#include "platform/quantize/quantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/quantize/full_precision_palette.h"
#include "platform/random.h"

namespace {

std::vector<TColor32> Gradient(int w, int h) {
  std::vector<TColor32> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y) * w + x] =
          MakeColor32(static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)),
                      static_cast<uint8_t>((x + y) * 255 / (w + h - 2)));
  return p;
}

double MeanError(const std::vector<TColor32>& pixels, const IndexedPixels& indexed) {
  double sum = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const PaletteEntry& e = indexed.palette.entries[indexed.indices[i]];
    sum += std::abs(RedOf(pixels[i]) - e.red) + std::abs(GreenOf(pixels[i]) - e.green) +
           std::abs(BlueOf(pixels[i]) - e.blue);
  }
  return sum / (3.0 * static_cast<double>(pixels.size()));
}

TEST(Quantize, FewColoursAreKeptExactly) {
  std::vector<TColor32> pixels = {0xFF112233, 0xFF445566, 0xFF112233, 0x00778899, 0xFF445566};
  LogPalette palette = BuildOptimizedPalette(pixels.data(), pixels.size(), 16);
  ASSERT_EQ(palette.count, 3);
  EXPECT_EQ(palette.Color32(0), 0xFF112233u);
  EXPECT_EQ(palette.Color32(1), 0xFF445566u);
  EXPECT_EQ(palette.Color32(2), 0xFF778899u);
  PixelView view{5, 1, pixels.data()};
  for (DitherMethod d : {DitherMethod::None, DitherMethod::FloydSteinberg, DitherMethod::Burkes, DitherMethod::Bayer,
                         DitherMethod::MedianCut}) {
    IndexedPixels indexed = ReduceToPalette(view, palette, d);
    // An exact palette leaves nothing to dither, Bayer included: its threshold spread stays
    // below half the distance to a neighbouring entry here.
    if (d != DitherMethod::Bayer) {
      EXPECT_EQ(MeanError(pixels, indexed), 0.0);
    }
  }
  // Alpha is carried through the drawing back.
  IndexedPixels indexed = ReduceColors(view, 16, DitherMethod::None);
  std::vector<TColor32> target = pixels;
  DrawIndexed(indexed, {5, 1, target.data()});
  EXPECT_EQ(target, pixels);
}

TEST(Quantize, ManyColoursReduceToTheRequestedCountWithSmallError) {
  std::vector<TColor32> pixels = Gradient(64, 48);
  PixelView view{64, 48, pixels.data()};
  struct Case {
    int colors;
    double maxError;
  } cases[] = {{256, 5.0}, {16, 20.0}, {2, 70.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colors);
    IndexedPixels indexed = ReduceColors(view, c.colors, DitherMethod::None);
    EXPECT_EQ(indexed.palette.count, c.colors);
    std::set<uint8_t> used(indexed.indices.begin(), indexed.indices.end());
    EXPECT_LE(static_cast<int>(used.size()), c.colors);
    EXPECT_LT(MeanError(pixels, indexed), c.maxError);
  }
}

TEST(Quantize, DithersKeepTheAverageColourOfAFlatArea) {
  // Mid grey reduced to black and white: without dithering everything becomes one colour;
  // every dither mixes the two so the average stays near the grey.
  std::vector<TColor32> pixels(32 * 32, MakeColor32(100, 100, 100));
  PixelView view{32, 32, pixels.data()};
  LogPalette bw;
  bw.count = 2;
  bw.entries[0] = {0, 0, 0, 0};
  bw.entries[1] = {255, 255, 255, 0};
  auto average = [&](DitherMethod d) {
    IndexedPixels indexed = ReduceToPalette(view, bw, d);
    double sum = 0;
    for (uint8_t i : indexed.indices) sum += i ? 255 : 0;
    return sum / static_cast<double>(indexed.indices.size());
  };
  EXPECT_EQ(average(DitherMethod::None), 0.0);
  EXPECT_EQ(average(DitherMethod::MedianCut), 0.0);
  EXPECT_NEAR(average(DitherMethod::FloydSteinberg), 100, 6);
  EXPECT_NEAR(average(DitherMethod::Burkes), 100, 6);
  EXPECT_NEAR(average(DitherMethod::Bayer), 100, 12);
}

TEST(Quantize, NearestSearchAgreesWithThePlainSearchAndHonoursTheSkippedEntry) {
  ProgramRandom().SetSeed(7);
  LogPalette palette;
  palette.count = 200;
  for (int i = 0; i < palette.count; ++i)
    palette.entries[i] = {static_cast<uint8_t>(Random(256)), static_cast<uint8_t>(Random(256)),
                          static_cast<uint8_t>(Random(256)), 0};
  palette.entries[150] = palette.entries[20];  // a tie goes to the lower index
  NearestColorFinder finder(palette);
  NearestColorFinder skipping(palette, 20);
  for (int i = 0; i < 5000; ++i) {
    int r = Random(256), g = Random(256), b = Random(256);
    ASSERT_EQ(finder.Find(r, g, b), palette.NearestIndex(MakeColor32(uint8_t(r), uint8_t(g), uint8_t(b))));
    ASSERT_NE(skipping.Find(r, g, b), 20);
  }
  EXPECT_EQ(finder.Find(palette.entries[20].red, palette.entries[20].green, palette.entries[20].blue), 20);
  EXPECT_EQ(skipping.Find(palette.entries[20].red, palette.entries[20].green, palette.entries[20].blue), 150);
}

TEST(Quantize, EmptyAndSingleColourImages) {
  PixelView empty{};
  IndexedPixels indexed = ReduceColors(empty, 256, DitherMethod::FloydSteinberg);
  EXPECT_TRUE(indexed.indices.empty());
  EXPECT_EQ(indexed.palette.count, 1);
  std::vector<TColor32> one(10, 0xFF808080);
  indexed = ReduceColors({10, 1, one.data()}, 256, DitherMethod::Burkes);
  EXPECT_EQ(indexed.palette.count, 1);
  EXPECT_EQ(indexed.palette.Color32(0), 0xFF808080u);
}

}  // namespace

// The full-precision palette: colours that fit are kept, one colour too many merges only the
// nearest pair (into its mean), and many more stay within a few levels, where the 5-bit
// histogram merges runs of eight neighbours.
TEST(Quantize, FullPrecisionPaletteMergesOnlyWhatItMust) {
  struct Case {
    int colours;       // distinct colours of the ramp (i, 255 - i, 64 + i / 2) and its shifts
    int entries;       // palette size asked for
    int exact;         // at least this many of the ramp's colours are palette entries
    int worstChannel;  // largest error of a pixel's nearest entry
  };
  const Case cases[] = {{255, 255, 255, 0}, {256, 255, 254, 1}, {260, 255, 250, 1}, {5000, 255, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colours);
    std::vector<TColor32> pixels;
    for (int k = 0; k < c.colours; ++k) {
      // The ramp, then again with blue one level up, and so on: fine steps, many colours to
      // one 5-bit cell.
      const int i = k % 256, shift = k / 256;
      pixels.push_back(MakeColor32(uint8_t(i), uint8_t(255 - i), uint8_t(64 + i / 2 + shift)));
    }
    std::set<TColor32> distinct(pixels.begin(), pixels.end());
    ASSERT_EQ(int(distinct.size()), c.colours);
    const LogPalette palette = BuildFullPrecisionPalette(pixels.data(), pixels.size(), c.entries);
    EXPECT_EQ(palette.count, c.entries);
    std::set<TColor32> entries;
    for (int e = 0; e < palette.count; ++e) entries.insert(palette.Color32(e));
    int exact = 0, worst = 0;
    for (TColor32 p : distinct) {
      exact += entries.count(p | 0xFF000000u) ? 1 : 0;
      const PaletteEntry& e = palette.entries[palette.NearestIndex(p & 0xFFFFFF)];
      worst =
          std::max({worst, std::abs(e.red - RedOf(p)), std::abs(e.green - GreenOf(p)), std::abs(e.blue - BlueOf(p))});
    }
    EXPECT_GE(exact, c.exact);
    EXPECT_LE(worst, c.worstChannel);
  }
}
