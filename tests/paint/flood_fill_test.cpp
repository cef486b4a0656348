#include "paint/flood_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TBitmap Picture(int w, int h, uint32_t rgb) {
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelValue(x, y, rgb);
  return b;
}

uint32_t At(const TBitmap& b, int x, int y) { return b.PixelValue(x, y) & 0xFFFFFF; }

// TColor (red low) from 0x00RRGGBB.
TColor Win(uint32_t rgb) { return Color32ToWinColor(rgb); }

struct FillRun {
  TBitmap image;
  TBitmap32 layer;
  TFloodFillSettings settings;
  explicit FillRun(TBitmap picture) : image(std::move(picture)), layer(image.Width(), image.Height()) {}
  void Fill(int x, int y, uint32_t fillRgb, int mode, double tolerance = 0, double weight = 0, double strength = 0.1) {
    FloodFill(layer, image, x, y, Win(fillRgb),
              Win(At(image, std::clamp(x, 0, image.Width() - 1), std::clamp(y, 0, image.Height() - 1))), tolerance,
              mode, strength, weight, "", settings);
  }
};

}  // namespace

TEST(FloodFill, FillsTheFourConnectedAreaWithinTheTolerance) {
  // Two areas touching only at a corner: the fill stays in the first.
  FillRun r(Picture(8, 8, 0xFFFFFF));
  for (int i = 0; i < 8; ++i) r.image.SetPixelValue(i, 4, 0x000000);
  for (int i = 0; i < 8; ++i) r.image.SetPixelValue(4, i, 0x000000);
  r.image.SetPixelValue(4, 4, 0xFFFFFF);  // the corner pixel joins nothing but diagonally
  r.Fill(0, 0, 0xFF0000, fmNormal);
  EXPECT_EQ(At(r.image, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(r.image, 2, 3), 0xFF0000u);
  EXPECT_EQ(At(r.image, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(At(r.image, 4, 4), 0xFFFFFFu);
  EXPECT_EQ(r.layer.Pixel(0, 0), GrayColor32(255));
  EXPECT_EQ(r.layer.Pixel(5, 5), 0u);

  // Per channel: each within 150 x tolerance of the seed.
  struct Case {
    uint32_t neighbour;
    double tolerance;
    bool joins;
  } cases[] = {{0x808080, 0, true},    {0x808081, 0, false}, {0x80808F, 0.1, true},
               {0x808090, 0.1, false}, {0x8080FF, 1, true},  {0xFF0000, 0.8, false}};
  for (const Case& c : cases) {
    FillRun t(Picture(3, 1, 0x808080));
    t.image.SetPixelValue(1, 0, c.neighbour);
    t.image.SetPixelValue(2, 0, 0x808080);
    t.Fill(0, 0, 0x00FF00, fmNormal, c.tolerance);
    EXPECT_EQ(At(t.image, 1, 0) == 0x00FF00u, c.joins) << std::hex << c.neighbour << " " << c.tolerance;
    EXPECT_EQ(At(t.image, 2, 0) == 0x00FF00u, c.joins);
  }
}

TEST(FloodFill, EveryModeRecoloursByItsFormula) {
  // The formulas in extended precision, rounding halves to even.
  using Real = long double;
  const uint32_t start = 0x0A6496;  // red 10, green 100, blue 150
  const int c[3] = {10, 100, 150};
  const int t[3] = {200, 50, 0};  // fill colour 0xC83200
  auto rgb = [](auto f) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) out |= uint32_t(std::clamp(int(std::nearbyint(f(i))), 0, 255)) << (16 - 8 * i);
    return out;
  };
  const Real w = 0.25, s = Real(0.1);
  double hue, l, sat, hl, hs, rr, gg, bb;
  RGBToHLS(200 / 255.0, 50 / 255.0, 0, hue, hl, hs);
  RGBToHLS(10 / 255.0, 100 / 255.0, 150 / 255.0, hl, l, sat);
  HLSToRGB(hue, l, sat, rr, gg, bb);
  const double hls[3] = {rr, gg, bb};
  struct Case {
    int mode;
    uint32_t want;
  } cases[] = {
      {fmNormal, rgb([&](int i) { return w * c[i] + (1 - w) * t[i]; })},
      {fmHue, rgb([&](int i) { return Real(hls[i] * 255); })},
      {fmSaturation,
       rgb([&](int i) { return std::clamp(c[i] / Real(255) - s * (1 - c[i] / Real(255)), Real(0), Real(1)) * 255; })},
      {fmDarken, rgb([&](int i) { return std::clamp((1 - s) * (c[i] / Real(255)), Real(0), Real(1)) * 255; })},
      {fmLighten, rgb([&](int i) { return 255 * s + (1 - s) * c[i]; })},
      // The image style with no texture file mixes the picture with itself.
      {fmImage, start},
  };
  for (const Case& k : cases) {
    FillRun r(Picture(4, 3, start));
    r.Fill(1, 1, 0xC83200, k.mode, 0, double(w), 0.1);
    EXPECT_EQ(At(r.image, 3, 2), k.want) << "mode " << k.mode;
  }
  // Lighten with strength 0.1: 0 becomes 26 and 10 becomes 35.
  FillRun light(Picture(1, 1, 0x000A00));
  light.Fill(0, 0, 0, fmLighten, 0, 0.5, 0.1);
  EXPECT_EQ(At(light.image, 0, 0), 0x1A231Au);
  // Hue on a grey pixel keeps it grey.
  FillRun grey(Picture(2, 2, 0x777777));
  grey.Fill(0, 0, 0xFF0000, fmHue);
  EXPECT_EQ(At(grey.image, 1, 1), 0x777777u);
}

TEST(FloodFill, TransparentFillAndTheAlphaSurface) {
  for (int alpha : {0, 1, 255}) {
    FillRun r(Picture(3, 3, 0x102030));
    r.settings.FillAlpha = alpha;
    r.settings.PaperColor = RGB(1, 2, 3);
    r.Fill(1, 1, 0xFF0000, fmNormal, 0, 0);
    EXPECT_EQ(At(r.image, 2, 2), alpha > 1 ? 0xFF0000u : 0x010203u) << alpha;
    EXPECT_EQ(r.layer.Pixel(2, 2), GrayColor32(uint8_t(alpha))) << alpha;
  }
}

TEST(FloodFill, MaskModeGivesTheMaskAndItsBoundsAndTheStyleFillUsesThem) {
  FillRun r(Picture(10, 10, 0xFFFFFF));
  for (int y = 2; y < 6; ++y)
    for (int x = 3; x < 8; ++x) r.image.SetPixelValue(x, y, 0x0000FF);
  const TBitmap original = r.image;
  r.Fill(4, 3, 0, fmMask);
  EXPECT_EQ(r.settings.FillBounds, (TFillBounds{3, 2, 8, 6}));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(At(r.image, x, y), (x >= 3 && x < 8 && y >= 2 && y < 6) ? 0xFFFFFFu : 0u) << x << "," << y;
  // Nothing matching (a start outside leaves everything) and a fill where nothing matches.
  FillRun none(Picture(4, 4, 0xFFFFFF));
  none.settings.FillBounds = {1, 1, 2, 2};
  none.Fill(-1, 0, 0, fmMask);
  EXPECT_EQ(none.settings.FillBounds, (TFillBounds{1, 1, 2, 2}));
  TBitmap32 layer(4, 4);
  FloodFill(layer, none.image, 0, 0, 0, Win(0x123456), 0, fmMask, 0.1, 0.5, "", none.settings);
  EXPECT_EQ(none.settings.FillBounds, (TFillBounds{32000, 32000, 0, 0}));
  EXPECT_EQ(At(none.image, 2, 2), 0u);

  // The style fill: a horizontal gradient over the bounds, first colour at the left.
  TBitmap32 canvas(10, 10);
  canvas.GradientStyle = 1;
  canvas.GradientAngle = 0;
  canvas.GradientCenterX = 50;
  FillRun style(original);
  style.settings.FillBounds = r.settings.FillBounds;
  style.settings.StyleCanvas = &canvas;
  style.settings.PrimaryColor = 0xFF000000;
  style.settings.SecondaryColor = 0xFFFFFFFF;
  style.Fill(4, 3, 0xFF0000, fmStyle, 0, 0);
  EXPECT_LT(At(style.image, 3, 3) & 0xFF, At(style.image, 7, 3) & 0xFF);
  EXPECT_EQ(At(style.image, 1, 1), 0xFFFFFFu);
  EXPECT_EQ(style.layer.Pixel(3, 3), 0xFFFFFFFFu);
}

TEST(FloodFill, LargeAreasFillCompletelyWithoutAFixedQueue) {
  // A uniform 400 x 400 picture and a 1000 x 1000 comb whose teeth leave far more than 80,000
  // points pending at once.
  for (int size : {400, 1000}) {
    FillRun r(Picture(size, size, 0xFFFFFF));
    if (size == 1000)
      for (int x = 1; x < size; x += 2)
        for (int y = 1; y < size; ++y) r.image.SetPixelValue(x, y, 0x000000);
    r.Fill(0, 0, 0x00FF00, fmNormal);
    long filled = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) filled += At(r.image, x, y) == 0x00FF00u;
    EXPECT_EQ(filled, size == 400 ? 160000L : 1000L + 500L * 999) << size;
  }
}

TEST(FloodFill, TextureOptions) {
  TBitmap32 p(2, 1);
  p.SetPixel(0, 0, 0xFF804020);
  p.SetPixel(1, 0, 0xFF000000);
  TintTexture(p, 255, 0, 100);
  EXPECT_EQ(p.Pixel(0, 0) & 0xFFFFFF, 0x800032u);  // m = 128: 128, 0, round(100 * 128 / 255)
  EXPECT_EQ(p.Pixel(1, 0) & 0xFFFFFF, 0u);
  // Saturation 0 gives the lightness in every channel; a pure hue goes round.
  double r, g, b, h, l, s;
  RGBToHLS(1, 0, 0, h, l, s);
  EXPECT_DOUBLE_EQ(h, 0);
  EXPECT_DOUBLE_EQ(l, 0.5);
  EXPECT_DOUBLE_EQ(s, 1);
  HLSToRGB(240, 0.5, 1, r, g, b);
  EXPECT_DOUBLE_EQ(r, 0);
  EXPECT_DOUBLE_EQ(g, 0);
  EXPECT_DOUBLE_EQ(b, 1);
  HLSToRGB(77, 0.3, 0, r, g, b);
  EXPECT_DOUBLE_EQ(r, 0.3);
  EXPECT_DOUBLE_EQ(b, 0.3);
  // A flat picture lit from its centre: percentage 100 keeps it, 0 is the light alone.
  TBitmap32 flat(9, 9);
  flat.Clear(0xFF646464);
  TBitmap32 keep = flat;
  EmbossWithLight(keep, 4, 4, 9, 9, 100, 0xFFFFFF, 0, 0, 9, 9);
  EXPECT_EQ(keep.Pixel(4, 4) & 0xFFFFFF, 0x646464u);
  EmbossWithLight(flat, 4, 4, 9, 9, 0, 0xFF0000, 0, 0, 9, 9);
  EXPECT_EQ(flat.Pixel(4, 4) & 0xFFFFFF, 0xFF0000u);  // light 255 in red only
  EXPECT_LT(RedOf(flat.Pixel(0, 0)), 255);
  TBitmap32 zero = keep;
  EmbossWithLight(zero, 4, 4, 0, 9, 0, 0xFF0000, 0, 0, 9, 9);
  EXPECT_EQ(zero.Pixel(4, 4), keep.Pixel(4, 4));
}
