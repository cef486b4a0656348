// The EMF player's blending, shading and banded bitmap records, palette-indexed colour tables,
// dashed pens over an opaque background and curved figures under a turning world transform,
// each against pixels computed here from files written record by record.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>

#include "formats/metafile_player.h"
#include "tests/formats/metafile_fixtures.h"

namespace {

constexpr TColor32 kWhite = 0xFFFFFF;

int32_t FloatBits(double v) { return static_cast<int32_t>(std::bit_cast<uint32_t>(static_cast<float>(v))); }

TColor32 Rgb(const TBitmap32& image, int x, int y) { return image.Pixel(x, y) & 0xFFFFFF; }

// The largest difference of one channel between two 0xRRGGBB colours.
int ChannelDifference(TColor32 a, TColor32 b) {
  int most = 0;
  for (int shift : {16, 8, 0}) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return most;
}

// A bottom-up 32-bit bitmap (information header and rows) of 0xAARRGGBB pixels given top row first.
std::vector<uint8_t> Dib32(int width, int height, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> out;
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) AppendLE32(out, v);
  AppendLE16(out, 1);
  AppendLE16(out, 32);
  for (int i = 0; i < 6; ++i) AppendLE32(out, 0);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) AppendLE32(out, argb[static_cast<size_t>(y) * width + x]);
  return out;
}

// An EMR_ALPHABLEND of the whole bitmap (header and bits in `dib`, 40-byte header) onto the
// destination rectangle.
void AlphaBlendRecord(TEmfBuilder& emf, int x, int y, int w, int h, int sourceW, int sourceH, int constantAlpha,
                      bool perPixel, const std::vector<uint8_t>& dib) {
  const int32_t blend = constantAlpha << 16 | (perPixel ? 1 : 0) << 24;
  emf.Record(114,
             {0,
              0,
              0,
              0,
              x,
              y,
              w,
              h,
              blend,
              0,
              0,
              FloatBits(1),
              0,
              0,
              FloatBits(1),
              0,
              0,
              0,
              0,
              108,
              40,
              148,
              static_cast<int32_t>(dib.size() - 40),
              sourceW,
              sourceH},
             dib);
}

}  // namespace

TEST(EmfBlend, AlphaBlendWeighsTheSourceOverThePicture) {
  // A 2 x 1 source over a picture that is white on its left and blue on its right half.
  struct Case {
    const char* what;
    int constantAlpha;
    bool perPixel;
    uint32_t left, right;  // the source pixels, 0xAARRGGBB (premultiplied when per pixel)
  };
  const Case cases[] = {
      {"constant alpha only", 128, false, 0xFFFF0000u, 0x0000FF00u},
      {"per-pixel alpha", 255, true, 0x80800000u, 0x40004000u},
      {"per-pixel and constant alpha", 128, true, 0xFFFF0000u, 0x80008000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEmfBuilder emf(80, 40);
    emf.Brush(1, 0, 0xFF0000).Select(1).Select(0x80000008u);  // blue, no pen
    emf.Record(43, {40, 0, 80, 40});
    AlphaBlendRecord(emf, 20, 10, 40, 20, 2, 1, c.constantAlpha, c.perPixel, Dib32(2, 1, {c.left, c.right}));
    const std::vector<uint8_t> bytes = emf.Finish();
    const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
    ASSERT_EQ(picture.Image.Width(), 80);
    EXPECT_TRUE(picture.Damage.empty()) << picture.Damage;
    auto expected = [&](uint32_t source, TColor32 under) {
      const double sca = c.constantAlpha / 255.0;
      const double weight = c.perPixel ? (source >> 24) / 255.0 * sca : sca;
      TColor32 out = 0;
      for (int shift : {16, 8, 0}) {
        const double s = source >> shift & 0xFF, d = under >> shift & 0xFF;
        const double v = (c.perPixel ? s * sca : s * weight) + d * (1 - weight);
        out |= static_cast<TColor32>(std::lround(std::min(v, 255.0))) << shift;
      }
      return out;
    };
    // The source's left pixel covers x 20..39 (over white), its right one x 40..59 (over blue).
    for (int y = 10; y < 30; y += 5)
      for (int x = 20; x < 60; x += 3) {
        const TColor32 want = x < 40 ? expected(c.left, kWhite) : expected(c.right, 0x0000FF);
        EXPECT_LE(ChannelDifference(Rgb(picture.Image, x, y), want), 1)
            << x << "," << y << " " << std::hex << Rgb(picture.Image, x, y) << " not " << want;
      }
    // Outside the destination the picture is as it was.
    EXPECT_EQ(Rgb(picture.Image, 19, 15), kWhite);
    EXPECT_EQ(Rgb(picture.Image, 60, 15), 0x0000FFu);
    EXPECT_EQ(Rgb(picture.Image, 30, 9), kWhite);
  }
}

TEST(EmfBlend, GradientFillShadesRectanglesAndTriangles) {
  // Vertices: x, y, then red, green, blue and alpha in 16 bits (packed two to a word here).
  auto vertex = [](int x, int y, TColor32 rgb) {
    const uint32_t r = (rgb >> 16 & 0xFF) << 8, g = (rgb >> 8 & 0xFF) << 8, b = (rgb & 0xFF) << 8;
    return std::vector<int32_t>{x, y, static_cast<int32_t>(r | g << 16), static_cast<int32_t>(b)};
  };
  auto record = [&](TEmfBuilder& emf, int mode, const std::vector<std::vector<int32_t>>& vertices,
                    const std::vector<int32_t>& shapes, int shapeCount) {
    std::vector<int32_t> words = {0, 0, 0, 0, static_cast<int32_t>(vertices.size()), shapeCount, mode};
    for (const auto& v : vertices) words.insert(words.end(), v.begin(), v.end());
    words.insert(words.end(), shapes.begin(), shapes.end());
    emf.Record(118, words);
  };
  const TColor32 red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00;
  TEmfBuilder emf(100, 100);
  // Shaded across: red at x 10 to blue at x 90; shaded down: green at y 40 to blue at y 60.
  record(emf, 0, {vertex(10, 10, red), vertex(90, 30, blue)}, {0, 1}, 1);
  record(emf, 1, {vertex(10, 40, green), vertex(90, 60, blue)}, {0, 1}, 1);
  // A triangle with a colour at each corner.
  const double tx[3] = {10, 90, 10}, ty[3] = {65, 65, 98};
  const TColor32 tc[3] = {red, green, blue};
  record(emf, 2, {vertex(10, 65, red), vertex(90, 65, green), vertex(10, 98, blue)}, {0, 1, 2}, 1);
  const std::vector<uint8_t> bytes = emf.Finish();
  const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
  ASSERT_EQ(picture.Image.Width(), 100);
  const TBitmap32& image = picture.Image;

  // The end colours and the middle of the rectangles; the far side and the lines below them
  // are left alone.
  EXPECT_EQ(Rgb(image, 10, 20), red);
  EXPECT_LE(ChannelDifference(Rgb(image, 50, 20), 0x800080), 2) << std::hex << Rgb(image, 50, 20);
  EXPECT_LE(ChannelDifference(Rgb(image, 89, 20), blue), 4) << std::hex << Rgb(image, 89, 20);
  EXPECT_EQ(Rgb(image, 90, 20), kWhite);
  EXPECT_EQ(Rgb(image, 50, 30), kWhite);
  EXPECT_EQ(Rgb(image, 9, 20), kWhite);
  EXPECT_EQ(Rgb(image, 50, 40), green);
  EXPECT_LE(ChannelDifference(Rgb(image, 50, 50), 0x008080), 7) << std::hex << Rgb(image, 50, 50);
  EXPECT_LE(ChannelDifference(Rgb(image, 50, 59), blue), 13) << std::hex << Rgb(image, 50, 59);
  EXPECT_EQ(Rgb(image, 50, 60), kWhite);
  // Down a rectangle shaded across, and across one shaded down, the colour stays.
  for (int y = 11; y < 30; ++y) EXPECT_EQ(Rgb(image, 50, y), Rgb(image, 50, 10));
  for (int x = 11; x < 90; ++x) EXPECT_EQ(Rgb(image, x, 50), Rgb(image, 10, 50));

  // Inside the triangle each pixel mixes the corners' colours by its centre's weights; outside
  // it stays white.
  const double area = (tx[1] - tx[0]) * (ty[2] - ty[0]) - (ty[1] - ty[0]) * (tx[2] - tx[0]);
  int inside = 0;
  for (int y = 62; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      double w[3];
      for (int i = 0; i < 3; ++i) {
        const int a = (i + 1) % 3, b = (i + 2) % 3;
        w[i] = ((tx[b] - tx[a]) * (cy - ty[a]) - (ty[b] - ty[a]) * (cx - tx[a])) / area;
      }
      const double least = std::min({w[0], w[1], w[2]});
      if (std::fabs(least) < 0.02) continue;
      if (least < 0) {
        EXPECT_EQ(Rgb(image, x, y), kWhite) << x << "," << y;
        continue;
      }
      ++inside;
      TColor32 want = 0;
      for (int shift : {16, 8, 0}) {
        double v = 0;
        for (int i = 0; i < 3; ++i) v += w[i] * (tc[i] >> shift & 0xFF);
        want |= static_cast<TColor32>(std::lround(v)) << shift;
      }
      EXPECT_LE(ChannelDifference(Rgb(image, x, y), want), 1) << x << "," << y;
    }
  EXPECT_GT(inside, 1000);
}

TEST(EmfBlend, BandedDeviceBitmapsDrawEachBandInItsPlace) {
  // A 3 x 6 bitmap whose rows (top first) have one colour each, sent in bands of its scan lines
  // counted from the bottom; each record's header gives the whole bitmap's height.
  const TColor32 rows[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
  auto band = [&](int startScan, int scans) {
    std::vector<uint32_t> pixels;
    // The band's rows, top first: bitmap rows 6 - startScan - scans .. 5 - startScan.
    for (int y = 6 - startScan - scans; y < 6 - startScan; ++y) pixels.insert(pixels.end(), 3, rows[y]);
    std::vector<uint8_t> dib = Dib24(3, scans, pixels);
    PutLE32(dib.data() + 8, 6);
    return dib;
  };
  // EMR_SETDIBITSTODEVICE: bounds, destination, source rectangle, header and bits, colour use,
  // first scan line and count.
  auto record = [&](TEmfBuilder& emf, int x, int y, int sy, int sh, int startScan, int scans) {
    const std::vector<uint8_t> dib = band(startScan, scans);
    emf.Record(
        80, {0, 0, 0, 0, x, y, 0, sy, 3, sh, 76, 40, 116, static_cast<int32_t>(dib.size() - 40), 0, startScan, scans},
        dib);
  };
  TEmfBuilder emf(40, 20);
  record(emf, 2, 2, 0, 6, 0, 4);   // the bottom four lines
  record(emf, 2, 2, 0, 6, 4, 2);   // then the top two
  record(emf, 10, 2, 0, 6, 2, 2);  // only lines 2 and 3 of another copy
  record(emf, 20, 2, 1, 4, 0, 6);  // the whole bitmap in one band, source lines 1 to 4 only
  const std::vector<uint8_t> bytes = emf.Finish();
  const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
  ASSERT_EQ(picture.Image.Width(), 40);
  const TBitmap32& image = picture.Image;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(Rgb(image, 2 + x, 2 + y), rows[y]) << "whole, row " << y;
      // Lines 2 and 3 from the bottom are rows 2 and 3 from the top.
      EXPECT_EQ(Rgb(image, 10 + x, 2 + y), y == 2 || y == 3 ? rows[y] : kWhite) << "band, row " << y;
    }
  // Source lines 1 to 4 from the bottom are rows 1 to 4 from the top, drawn from the destination's top.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(Rgb(image, 21, 2 + y), y < 4 ? rows[y + 1] : kWhite) << "part, row " << y;
  EXPECT_EQ(Rgb(image, 5, 2), kWhite);
}

TEST(EmfBlend, PaletteIndexedColourTablesTakeTheSelectedPalette) {
  // A 3 x 1 bitmap of 8 bits whose colour table holds palette indices 2, 0 and 1, drawn by
  // EMR_STRETCHDIBITS with the colour use for palette indices.
  auto stretch = [](TEmfBuilder& emf, int x) {
    std::vector<uint8_t> dib;
    for (uint32_t v : {40u, 3u, 1u}) AppendLE32(dib, v);
    AppendLE16(dib, 1);
    AppendLE16(dib, 8);
    for (uint32_t v : {0u, 0u, 0u, 0u, 3u, 0u}) AppendLE32(dib, v);
    for (uint16_t index : {2, 0, 1}) AppendLE16(dib, index);
    dib.insert(dib.end(), {0, 1, 2, 0});
    emf.Record(81, {0, 0, 0, 0, x, 0, 0, 0, 3, 1, 80, 46, 126, 4, 1, 0x00CC0020, 30, 10}, dib);
  };
  TEmfBuilder emf(60, 20);
  stretch(emf, 0);  // the default palette: black, dark red and dark green
  // EMR_CREATEPALETTE: slot 1, version 0x300 and three entries; EMR_SELECTPALETTE.
  emf.Record(49, {1, 0x300 | 3 << 16, 0x0000FF, 0x00FF00, 0xFF0000});
  emf.Record(48, {1});
  stretch(emf, 30);
  const std::vector<uint8_t> bytes = emf.Finish();
  const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
  ASSERT_EQ(picture.Image.Width(), 60);
  // Pixel values 0, 1, 2 take table entries 0, 1, 2: palette entries 2, 0, 1.
  const TColor32 byDefault[3] = {0x008000, 0x000000, 0x800000};
  const TColor32 bySelected[3] = {0x0000FF, 0xFF0000, 0x00FF00};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Rgb(picture.Image, 5 + 10 * i, 5), byDefault[i]) << i;
    EXPECT_EQ(Rgb(picture.Image, 35 + 10 * i, 5), bySelected[i]) << i;
  }
}

TEST(EmfBlend, DashGapsTakeTheBackgroundColourOnlyWhenOpaque) {
  for (const bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "opaque" : "transparent");
    TEmfBuilder emf(100, 40);
    emf.Record(18, {opaque ? 2 : 1});  // the background mode
    emf.Record(25, {0x0000FF});        // a red background colour
    emf.Pen(1, 1, 0, 0).Select(1);     // a dashed black pen
    emf.Select(0x80000005u);           // a hollow brush
    emf.Record(27, {5, 10}).Record(54, {95, 10});
    emf.Record(43, {5, 20, 95, 35});
    const std::vector<uint8_t> bytes = emf.Finish();
    const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
    ASSERT_EQ(picture.Image.Width(), 100);
    // Along the line and the rectangle's top edge: dashes, and gaps red or white.
    for (int y : {10, 20}) {
      int dashes = 0, gaps = 0;
      for (int x = 6; x < 94; ++x) {
        const TColor32 c = Rgb(picture.Image, x, y);
        if (c == 0) {
          ++dashes;
        } else {
          ++gaps;
          EXPECT_EQ(c, opaque ? 0xFF0000u : kWhite) << x << "," << y;
        }
      }
      EXPECT_GT(dashes, 20) << y;
      EXPECT_GT(gaps, 10) << y;
    }
    // Inside the hollow rectangle nothing is drawn.
    EXPECT_EQ(Rgb(picture.Image, 50, 27), kWhite);
  }
}

TEST(EmfBlend, CurvedFiguresTurnAndShearWithTheWorld) {
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  const std::array<double, 6> turns[] = {{c, s, -s, c, 60, 10}, {1, 0, 0.5, 1, 10, 10}};
  // Figures in the world box 0,0 - 60,40 (centre 30,20); the radials of the arcs point right
  // (angle 0) and down (angle 270, anticlockwise from the first): three quarters of the ellipse.
  auto inEllipse = [](double x, double y) { return std::pow((x - 30) / 30, 2) + std::pow((y - 20) / 20, 2) < 1; };
  auto angle = [](double x, double y) {
    const double a = std::atan2(-(y - 20), x - 30);
    return a < 0 ? a + 2 * std::numbers::pi : a;
  };
  struct Figure {
    const char* what;
    uint32_t type;
    std::vector<int32_t> words;
    std::function<bool(double, double)> inside;
  };
  const Figure figures[] = {
      {"pie",
       47,
       {0, 0, 60, 40, 60, 20, 30, 40},
       [&](double x, double y) { return inEllipse(x, y) && angle(x, y) < 1.5 * std::numbers::pi; }},
      {"chord",
       46,
       {0, 0, 60, 40, 60, 20, 30, 40},
       [&](double x, double y) {
         // The chord from (60, 20) to (30, 40) cuts off the lower right quarter's outer part.
         return inEllipse(x, y) && (x - 60) * (40 - 20) - (y - 20) * (30 - 60) < 0;
       }},
      {"rounded rectangle",
       44,
       {0, 0, 60, 40, 30, 20},
       [&](double x, double y) {
         if (x <= 0 || x >= 60 || y <= 0 || y >= 40) return false;
         // The corners are quarter ellipses of 15 x 10.
         const double dx = std::max({15 - x, x - 45, 0.0}) / 15, dy = std::max({10 - y, y - 30, 0.0}) / 10;
         return dx * dx + dy * dy < 1;
       }},
  };
  for (const auto& m : turns) {
    for (const Figure& f : figures) {
      SCOPED_TRACE(std::string(f.what) + (m[1] != 0 ? " turned" : " sheared"));
      TEmfBuilder emf(120, 100);
      emf.Brush(1, 0, 0x0000FF).Select(1).Select(0x80000008u);  // red, no pen
      emf.Record(
          35, {FloatBits(m[0]), FloatBits(m[1]), FloatBits(m[2]), FloatBits(m[3]), FloatBits(m[4]), FloatBits(m[5])});
      emf.Record(f.type, f.words);
      const std::vector<uint8_t> bytes = emf.Finish();
      const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
      ASSERT_EQ(picture.Image.Width(), 120);
      // Back to the world; pixels whose neighbourhood lies wholly on one side are checked.
      const double det = m[0] * m[3] - m[1] * m[2];
      auto world = [&](double px, double py) {
        px -= m[4], py -= m[5];
        return std::array<double, 2>{(px * m[3] - py * m[2]) / det, (py * m[0] - px * m[1]) / det};
      };
      int checked = 0, wrong = 0, filled = 0;
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
          bool first = false, same = true;
          for (int k = 0; k < 5; ++k) {
            const double ox = k == 1 ? -1.5 : k == 2 ? 1.5 : 0, oy = k == 3 ? -1.5 : k == 4 ? 1.5 : 0;
            const auto w = world(x + 0.5 + ox, y + 0.5 + oy);
            const bool in = f.inside(w[0], w[1]);
            if (k == 0) first = in;
            same = same && in == first;
          }
          if (!same) continue;
          ++checked;
          filled += first;
          const bool red = Rgb(picture.Image, x, y) == 0xFF0000;
          if (red != first && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << x << "," << y << (first ? " not filled" : " filled");
        }
      EXPECT_GT(checked, 10000);
      EXPECT_GT(filled, 500);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(WmfBlend, PaletteIndexedColourTablesTakeTheSelectedPalette) {
  // META_CREATEPALETTE (start word, count, entries of red, green, blue and flags), then
  // META_SELECTPALETTE and a META_STRETCHDIB whose 3 x 1 bitmap's table holds indices 2, 0, 1.
  TWmfBuilder wmf(0, 0, 60, 20, 96);
  wmf.Record(0x00F7, {0x300, 3, 0x00FF, 0x0000, 0xFF00, 0x0000, 0x0000, 0x00FF});
  wmf.Record(0x0234, {0});
  std::vector<uint8_t> dib;
  for (uint32_t v : {40u, 3u, 1u}) AppendLE32(dib, v);
  AppendLE16(dib, 1);
  AppendLE16(dib, 8);
  for (uint32_t v : {0u, 0u, 0u, 0u, 3u, 0u}) AppendLE32(dib, v);
  for (uint16_t index : {2, 0, 1}) AppendLE16(dib, index);
  dib.insert(dib.end(), {0, 1, 2, 0});
  // Raster operation, colour use, source height, width, y, x, destination height, width, y, x.
  wmf.Record(0x0F43, {0x0020, 0x00CC, 1, 1, 3, 0, 0, 20, 60, 0, 0}, dib);
  const std::vector<uint8_t> bytes = wmf.Finish();
  const TMetafilePicture picture = PlayWmf(bytes.data(), bytes.size());
  ASSERT_EQ(picture.Image.Width(), 60);
  EXPECT_TRUE(picture.Damage.empty()) << picture.Damage;
  const TColor32 expected[3] = {0x0000FF, 0xFF0000, 0x00FF00};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Rgb(picture.Image, 10 + 20 * i, 10), expected[i]) << i;
}

// A figure the player has no drawing for leaves the others drawn and is told, not passed over.
TEST(MetafileBlend, FiguresItCannotDrawAreToldAsDamage) {
  TEmfBuilder emf(40, 40);
  emf.Brush(1, 0, 0x0000FF).Select(1);
  emf.Record(53, {5, 5, 0, 1});          // a flood fill
  emf.Record(71, {0, 0, 10, 10, 0, 1});  // a region fill (its region cut off)
  emf.Record(43, {10, 10, 30, 30});
  std::vector<uint8_t> bytes = emf.Finish();
  TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
  EXPECT_EQ(Rgb(picture.Image, 20, 20), 0xFF0000u);
  EXPECT_EQ(picture.Undrawn, 2);
  EXPECT_EQ(picture.Damage, "2 figures of kinds this reader cannot draw are left out");

  TWmfBuilder wmf(0, 0, 40, 40, 96);
  wmf.Brush(0, 0x0000FF).Select(0);
  wmf.Record(0x0419, {0, 0, 5, 5});  // a flood fill
  wmf.Box(0x041B, 10, 10, 30, 30);
  bytes = wmf.Finish();
  picture = PlayWmf(bytes.data(), bytes.size());
  EXPECT_EQ(Rgb(picture.Image, 20, 20), 0xFF0000u);
  EXPECT_EQ(picture.Damage, "1 figure of a kind this reader cannot draw is left out");

  // Records that only set state, or that a damaged file cuts, are no missing figure.
  TEmfBuilder plain(40, 40);
  plain.Record(21, {3});  // the stretching mode
  plain.Record(43, {10, 10, 30, 30});
  bytes = plain.Finish();
  picture = PlayEmf(bytes.data(), bytes.size());
  EXPECT_EQ(picture.Skipped, 1);
  EXPECT_EQ(picture.Damage, "");
}
