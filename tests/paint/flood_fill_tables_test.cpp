#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "paint/flood_fill.h"

namespace {

// The fill's formulas as written: extended precision, halves rounded to even.
using Real = long double;
uint8_t Byte(Real v) { return uint8_t(std::clamp(int(std::nearbyint(v)), 0, 255)); }
uint8_t Mixed(double weight, uint8_t p, uint8_t t) { return Byte(Real(weight) * p + (1 - Real(weight)) * t); }

// A grey ramp: pixel x holds x in each of red, green and blue.
TBitmap Ramp() {
  TBitmap b(256, 1, pf24bit);
  for (int x = 0; x < 256; ++x) b.SetPixelValue(x, 0, uint32_t(x) * 0x010101u);
  return b;
}

// Runs one fill over the whole picture (the tolerance takes in every colour).
void FillAll(TBitmap& image, TColor fill, int mode, double strength, double weight, const std::string& texture = "",
             TFloodFillSettings settings = {}) {
  TBitmap32 layer(image.Width(), image.Height());
  const uint32_t v = image.PixelValue(0, 0);
  FloodFill(layer, image, 0, 0, fill, Color32ToWinColor(v & 0xFFFFFF), 2, mode, strength, weight, texture, settings);
}

// Every pair of picture byte and fill byte (the three channels' fill bytes together run
// through all 256) at weights the Intensity setting gives and others where halves are common
// mixes to the formula's byte.
TEST(FloodFillMix, EveryInputOfTheBlendTableGivesTheFormulasByte) {
  std::vector<double> weights;
  for (int intensity = 0; intensity <= 255; intensity += 15) weights.push_back((255 - intensity) / 255.0);
  for (int intensity : {1, 128, 200, 254}) weights.push_back((255 - intensity) / 255.0);
  for (double w : {0.1, 0.3, 0.5, 0.7, 0.9, 1.0 / 3, 2.0 / 3}) weights.push_back(w);
  const TBitmap ramp = Ramp();
  for (double weight : weights)
    for (int t = 0; t <= 85; ++t) {
      TBitmap image = ramp;
      const uint8_t red = uint8_t(t), green = uint8_t(t + 85), blue = uint8_t(t + 170);
      FillAll(image, RGB(red, green, blue), fmNormal, 0.1, weight);
      for (int p = 0; p < 256; ++p) {
        const uint32_t want = uint32_t(Mixed(weight, uint8_t(p), red)) << 16 |
                              uint32_t(Mixed(weight, uint8_t(p), green)) << 8 | Mixed(weight, uint8_t(p), blue);
        ASSERT_EQ(image.PixelValue(p, 0), want) << "weight " << weight << " picture " << p << " fill " << t;
      }
    }
}

// The modes that map each byte on its own, at strengths across their range.
TEST(FloodFillMix, ByteModesGiveTheFormulasByteForEveryValue) {
  for (double s : {0.0, 0.1, 0.25, 0.3, 0.5, 0.7, 0.9, 1.0, 0.05, 0.15}) {
    struct Mode {
      int mode;
      Real (*formula)(Real c, Real s);
    } modes[] = {
        {fmSaturation, [](Real c, Real s) { return std::clamp(c / 255 - s * (1 - c / 255), Real(0), Real(1)) * 255; }},
        {fmDarken, [](Real c, Real s) { return std::clamp((1 - s) * (c / 255), Real(0), Real(1)) * 255; }},
        {fmLighten, [](Real c, Real s) { return 255 * s + (1 - s) * c; }},
    };
    for (const Mode& m : modes) {
      TBitmap image = Ramp();
      FillAll(image, 0, m.mode, s, 0.5);
      for (int p = 0; p < 256; ++p)
        ASSERT_EQ(image.PixelValue(p, 0), uint32_t(Byte(m.formula(p, Real(s)))) * 0x010101u)
            << "mode " << m.mode << " strength " << s << " value " << p;
    }
  }
}

// A texture smaller than the picture, tiled, with and without the tint: each pixel mixes with
// the tile's pixel at its position modulo the tile (tinted by the fill colour when asked).
TEST(FloodFillMix, TiledTexturesRepeatTheirPicture) {
  std::mt19937 random(65);
  TBitmap tile(3, 2, pf24bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tile.SetPixelValue(x, y, random() & 0xFFFFFF);
  const std::string path = ::testing::TempDir() + "tess_tile_" + std::to_string(getpid()) + ".bmp";
  tile.SaveToFile(path);
  TBitmap picture(11, 7, pf24bit);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) picture.SetPixelValue(x, y, random() & 0xFFFFFF);
  const TColor fill = RGB(200, 40, 90);
  for (bool tint : {false, true}) {
    TFloodFillSettings settings;
    settings.ImageTint = tint;
    TBitmap image = picture;
    FillAll(image, fill, fmImage, 0.1, 0.3, path, settings);
    TBitmap32 tinted(3, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) tinted.SetPixel(x, y, tile.PixelValue(x, y));
    if (tint) TintTexture(tinted, 200, 40, 90);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 11; ++x) {
        const uint32_t p = picture.PixelValue(x, y), t = tinted.Pixel(x % 3, y % 2);
        uint32_t want = 0;
        for (int shift : {0, 8, 16}) want |= uint32_t(Mixed(0.3, uint8_t(p >> shift), uint8_t(t >> shift))) << shift;
        ASSERT_EQ(image.PixelValue(x, y), want) << "tint " << tint << " at " << x << "," << y;
      }
  }
  std::remove(path.c_str());
}

}  // namespace
