// The metafile player against pixels computed here: metafiles written record by record from
// the published layouts, then libwmf's wmf2gd as a second opinion on a WMF.

#include "formats/metafile_player.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <set>
#include <tuple>

#include "platform/imageio/image_file_types.h"
#include "tests/formats/metafile_fixtures.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0, kYellow = 0x00FFFF;
constexpr TColor32 kWhite32 = 0xFFFFFFFF;

TColor32 Argb(uint32_t colorRef) {
  return 0xFF000000u | (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

// Every pixel whose expected colour `expect` gives (nullopt: an edge pixel, not checked).
void ExpectPixels(const TBitmap32& image, const std::function<std::optional<TColor32>(double, double)>& expect) {
  int wrong = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const auto want = expect(x + 0.5, y + 0.5);
      if (want && image.Pixel(x, y) != *want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image.Pixel(x, y) << " not " << *want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(WmfPlayer, PolygonFilledWithTheBrushOnWhite) {
  TWmfBuilder wmf(0, 0, 100, 80, 96);
  wmf.Brush(0, kRed).Select(0).Pen(5, 0, 0).Select(1).Poly(0x0324, {10, 10, 60, 10, 10, 60});
  const auto bytes = wmf.Finish();
  const TMetafilePicture picture = PlayWmf(bytes.data(), bytes.size());
  ASSERT_EQ(picture.Image.Width(), 100);
  ASSERT_EQ(picture.Image.Height(), 80);
  EXPECT_TRUE(picture.Damage.empty());
  ExpectPixels(picture.Image, [](double x, double y) -> std::optional<TColor32> {
    // Inside the triangle x >= 10, y >= 10, x + y <= 70, with a pixel's margin at the edges.
    const double inside = std::min({x - 10, y - 10, (70 - x - y) / std::sqrt(2.0)});
    if (std::abs(inside) < 1.5) return std::nullopt;
    return inside > 0 ? Argb(kRed) : kWhite32;
  });
}

TEST(WmfPlayer, EllipseThroughTheWindowScale) {
  // Twips: 1440 units to the inch make the 1440-unit box 96 pixels.
  TWmfBuilder wmf(0, 0, 1440, 1440, 1440);
  wmf.Record(0x0103, {8}).Record(0x020B, {0, 0}).Record(0x020C, {1440, 1440});
  wmf.Brush(0, kBlue).Select(0).Box(0x0418, 144, 288, 1296, 1152);
  const auto bytes = wmf.Finish();
  const TMetafilePicture picture = PlayWmf(bytes.data(), bytes.size());
  ASSERT_EQ(picture.Image.Width(), 96);
  ExpectPixels(picture.Image, [](double x, double y) -> std::optional<TColor32> {
    const double r = std::hypot((x - 48) / 38.4, (y - 48) / 28.8);
    if (r > 0.93 && r < 1.07) return std::nullopt;
    return r < 1 ? Argb(kBlue) : kWhite32;
  });
}

TEST(WmfPlayer, WidePenCoversItsWidthAcrossTheLine) {
  TWmfBuilder wmf(0, 0, 100, 100, 96);
  wmf.Pen(0, 12, kGreen).Select(0).Record(0x0214, {50, 10}).Record(0x0213, {50, 90});
  const auto bytes = wmf.Finish();
  const TMetafilePicture picture = PlayWmf(bytes.data(), bytes.size());
  ExpectPixels(picture.Image, [](double x, double y) -> std::optional<TColor32> {
    const double across = std::abs(y - 50), along = x < 10 ? 10 - x : x > 90 ? x - 90 : 0;
    if (along > 0 && along < 8) return std::nullopt;  // the pen's ends
    if (std::abs(across - 6) < 1.5) return std::nullopt;
    return across < 6 && along == 0 ? Argb(kGreen) : kWhite32;
  });
}

TEST(WmfPlayer, HatchGapsTakeTheBackgroundOnlyWhenOpaque) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    TWmfBuilder wmf(0, 0, 40, 40, 96);
    wmf.Record(0x0201, {int(kYellow & 0xFFFF), int(kYellow >> 16)}).Record(0x0102, {mode});
    wmf.Brush(2, kBlack, 4).Select(0).Pen(5, 0, 0).Select(1).Box(0x041B, 0, 0, 40, 40);
    const auto bytes = wmf.Finish();
    const TMetafilePicture picture = PlayWmf(bytes.data(), bytes.size());
    std::set<TColor32> colors;
    for (int y = 2; y < 38; ++y)
      for (int x = 2; x < 38; ++x) colors.insert(picture.Image.Pixel(x, y));
    EXPECT_EQ(colors, (std::set<TColor32>{Argb(kBlack), mode == 2 ? Argb(kYellow) : kWhite32}));
  }
}

// A 2 x 2 bitmap: red, green over blue, white.
std::vector<uint8_t> Quadrants() { return Dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}); }

void ExpectQuadrants(const TBitmap32& image, int left, int top, int size) {
  const int q = size / 4;
  EXPECT_EQ(image.Pixel(left + q, top + q), 0xFFFF0000u);
  EXPECT_EQ(image.Pixel(left + 3 * q, top + q), 0xFF00FF00u);
  EXPECT_EQ(image.Pixel(left + q, top + 3 * q), 0xFF0000FFu);
  EXPECT_EQ(image.Pixel(left + 3 * q, top + 3 * q), 0xFFFFFFFFu);
  EXPECT_EQ(image.Pixel(left - 2, top - 2), kWhite32);
  EXPECT_EQ(image.Pixel(left + size + 1, top + size + 1), kWhite32);
}

TEST(WmfPlayer, BitmapRecordsStretchTheirBitmapToTheDestination) {
  const int rop[] = {0x0020, 0x00CC};  // source copy, low word first
  struct Case {
    const char* name;
    uint16_t function;
    std::vector<int> words;
  } cases[] = {
      // raster operation, colour use, source h, w, y, x, destination h, w, y, x
      {"StretchDIB", 0x0F43, {rop[0], rop[1], 0, 2, 2, 0, 0, 40, 40, 20, 20}},
      // raster operation, source h, w, y, x, destination h, w, y, x
      {"DIBStretchBlt", 0x0B41, {rop[0], rop[1], 2, 2, 0, 0, 40, 40, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWmfBuilder wmf(0, 0, 80, 80, 96);
    wmf.Record(c.function, c.words, Quadrants());
    const auto bytes = wmf.Finish();
    const TMetafilePicture picture = PlayWmf(bytes.data(), bytes.size());
    EXPECT_EQ(picture.Skipped, 0);
    ExpectQuadrants(picture.Image, 20, 20, 40);
  }
}

TEST(EmfPlayer, FrameSizeAndBitmapRecord) {
  TEmfBuilder emf(96, 72);
  const std::vector<uint8_t> dib = Quadrants();
  // Bounds, destination x, y, source x, y, w, h, header offset and size, bits offset and
  // size, colour use, raster operation, destination w, h.
  emf.Record(81,
             {0, 0, 0, 0, 8, 8, 0, 0, 2, 2, 80, 40, 120, static_cast<int32_t>(dib.size() - 40), 0, 0x00CC0020, 48, 48},
             dib);
  const auto bytes = emf.Finish();
  const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
  ASSERT_EQ(picture.Image.Width(), 96);
  ASSERT_EQ(picture.Image.Height(), 72);
  ExpectQuadrants(picture.Image, 8, 8, 48);
}

TEST(EmfPlayer, PathWithABezierIsFlattenedAndFilled) {
  TEmfBuilder emf(100, 100);
  emf.Brush(1, 0, kRed).Select(1).Select(0x80000008u);  // and the null pen
  emf.Record(59, {}).Record(27, {10, 60});
  emf.Poly(88, {10, 10, 90, 10, 90, 60}, false);  // bezier to, 16-bit points
  emf.Record(61, {}).Record(60, {}).Record(62, {0, 0, 0, 0});
  const auto bytes = emf.Finish();
  const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
  ExpectPixels(picture.Image, [](double x, double y) -> std::optional<TColor32> {
    if (x < 10 || x > 90 || y > 60) return kWhite32;
    // The curve's height at x: solve the cubic's x(t) by bisection, then y(t).
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
      const double t = (lo + hi) / 2, u = 1 - t;
      const double bx = 10 * u * u * u + 30 * u * u * t + 270 * u * t * t + 90 * t * t * t;
      (bx < x ? lo : hi) = t;
    }
    const double t = lo, u = 1 - t;
    const double top = 60 * u * u * u + 30 * u * u * t + 30 * u * t * t + 60 * t * t * t;
    if (std::abs(y - top) < 1.5 || x < 14 || x > 86 || y > 58.5) return std::nullopt;
    return y > top ? Argb(kRed) : kWhite32;
  });
}

TEST(EmfPlayer, MapModesPlaceTheFigure) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> setup;
    std::vector<int32_t> rect;  // logical left, top, right, bottom
  } cases[] = {
      // Tenths of a millimetre with y up: 254 units are 96 pixels.
      {"metric", {{17, {2}}}, {0, 0, 127, -127}},
      {"anisotropic", {{17, {8}}, {9, {1000, 1000}}, {11, {96, 96}}}, {0, 0, 500, 500}},
      {"viewport origin", {{12, {10, 10}}}, {-10, -10, 38, 38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEmfBuilder emf(96, 96);
    emf.Brush(1, 0, kBlue).Select(1).Select(0x80000008u);
    for (const auto& [type, words] : c.setup) emf.Record(type, words);
    emf.Record(43, c.rect);
    const auto bytes = emf.Finish();
    const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
    ExpectPixels(picture.Image, [](double x, double y) -> std::optional<TColor32> {
      if (std::abs(x - 48) < 2.5 || std::abs(y - 48) < 2.5) return std::nullopt;
      return x < 48 && y < 48 ? Argb(kBlue) : kWhite32;
    });
  }
}

// Hostile and broken files end with a clear error or a partial picture, never a crash.
TEST(MetafilePlayer, BrokenFilesAreRefusedOrCutCleanly) {
  auto wmf = [](const std::function<void(TWmfBuilder&)>& build) {
    TWmfBuilder b(0, 0, 50, 50, 96, 2);
    build(b);
    return b.Finish();
  };
  std::vector<uint8_t> cutRecord = wmf([](TWmfBuilder& b) { b.Brush(0, kRed).Select(0).Box(0x041B, 0, 0, 10, 10); });
  PutLE32(cutRecord.data() + cutRecord.size() - 6, 0x7FFFFFFF);  // the end record's size
  std::vector<uint8_t> emfHeader = TEmfBuilder(10, 10).Finish();
  const std::vector<uint8_t> whole = wmf([](TWmfBuilder&) {});
  PutLE32(emfHeader.data() + 4, 0x10000);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool refused;
    bool damaged;
  } cases[] = {
      {"empty", {}, true, false},
      {"not a metafile", {'B', 'M', 0, 0}, true, false},
      {"placeable header only", std::vector<uint8_t>(whole.begin(), whole.begin() + 22), true, false},
      {"record size past the end", cutRecord, false, true},
      {"point count past the record", wmf([](TWmfBuilder& b) {
         b.Record(0x0324, {30000, 1, 2});
       }),
       false, false},
      {"poly-polygon counts past the record", wmf([](TWmfBuilder& b) {
         b.Record(0x0538, {3, 0x7FFF, 0x7FFF, 0x7FFF, 1, 1});
       }),
       false, false},
      {"objects beyond the table",
       wmf([](TWmfBuilder& b) { b.Brush(0, 1).Brush(0, 2).Brush(0, 3).Select(2).Select(9999).Record(0x01F0, {-1}); }),
       false, false},
      {"restore beyond the saved states", wmf([](TWmfBuilder& b) { b.Record(0x0127, {-5}).Record(0x0127, {7}); }),
       false, false},
      {"EMF header larger than the file", emfHeader, true, false},
      {"EMF poly-polygon counts overflow",
       TEmfBuilder(10, 10).Record(8, {0, 0, 0, 0, 2, 4, -1, 5, 1, 1, 2, 2}).Finish(), false, false},
      {"EMF bitmap offsets outside the record",
       TEmfBuilder(10, 10)
           .Record(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1 << 30, 40, 1 << 30, 12, 0, 0xCC0020, 5, 5})
           .Finish(),
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refused) {
      EXPECT_THROW(PlayMetafile(c.bytes.data(), c.bytes.size()), EInvalidImage);
      continue;
    }
    const TMetafilePicture picture = PlayMetafile(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(picture.Image.Empty());
    EXPECT_EQ(!picture.Damage.empty(), c.damaged) << picture.Damage;
  }
}

// A file cut anywhere after its first record opens with what it holds and says that it was
// cut short, down to a file that lacks only its end record.
TEST(MetafilePlayer, FilesCutBeforeTheirEndRecordAreDamaged) {
  TWmfBuilder wmf(0, 0, 60, 40, 96);
  wmf.Brush(0, kRed).Select(0).Box(0x041B, 0, 0, 30, 40).Brush(0, kBlue).Select(1).Box(0x041B, 30, 0, 60, 40);
  const std::vector<uint8_t> wholeWmf = wmf.Finish();
  TEmfBuilder emf(60, 40);
  emf.Brush(1, 0, kRed).Select(1).Record(43, {0, 0, 30, 40}).Brush(2, 0, kBlue).Select(2).Record(43, {30, 0, 60, 40});
  const std::vector<uint8_t> wholeEmf = emf.Finish();
  const size_t wmfEnd = wholeWmf.size() - 6, emfEnd = wholeEmf.size() - 20;  // where the end records start
  const size_t wmfFirst = 22 + 18 + 14, emfFirst = 88 + 24;                  // past the first record (a brush)
  struct Case {
    const char* name;
    const std::vector<uint8_t>& whole;
    size_t keep;
    bool blueShows;  // the last rectangle was played
  } cases[] = {
      {"WMF just before the end record", wholeWmf, wmfEnd, true},
      {"WMF inside the end record", wholeWmf, wmfEnd + 4, true},
      {"WMF inside the last rectangle", wholeWmf, wmfEnd - 3, false},
      {"WMF between records", wholeWmf, wmfEnd - 14, false},
      {"WMF inside a record's size", wholeWmf, wmfFirst + 3, false},
      {"EMF just before the end record", wholeEmf, emfEnd, true},
      {"EMF inside the end record", wholeEmf, emfEnd + 12, true},
      {"EMF inside the last rectangle", wholeEmf, emfEnd - 8, false},
      {"EMF between records", wholeEmf, emfEnd - 24, false},
      {"EMF inside a record's size", wholeEmf, emfFirst + 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> cut(c.whole.begin(), c.whole.begin() + static_cast<ptrdiff_t>(c.keep));
    const TMetafilePicture picture = PlayMetafile(cut.data(), cut.size());
    EXPECT_EQ(picture.Damage.rfind("the file is cut short (" + std::to_string(c.keep) + " of " +
                                       std::to_string(c.whole.size()) + " bytes)",
                                   0),
              0u)
        << picture.Damage;
    ASSERT_EQ(picture.Image.Width(), 60);
    EXPECT_EQ(picture.Image.Pixel(45, 20), c.blueShows ? Argb(kBlue) : kWhite32);
  }
  // A writer that leaves out the end record but sizes the file as it wrote it: still damage.
  for (bool isWmf : {true, false}) {
    SCOPED_TRACE(isWmf ? "WMF" : "EMF");
    std::vector<uint8_t> bytes = isWmf ? wholeWmf : wholeEmf;
    bytes.resize(isWmf ? wmfEnd : emfEnd);
    if (isWmf)
      PutLE32(bytes.data() + 22 + 6, static_cast<uint32_t>((bytes.size() - 22) / 2));
    else
      PutLE32(bytes.data() + 48, static_cast<uint32_t>(bytes.size()));
    const TMetafilePicture picture = PlayMetafile(bytes.data(), bytes.size());
    EXPECT_EQ(picture.Damage, "the file is cut short: its end record is missing");
    EXPECT_EQ(picture.Image.Pixel(45, 20), Argb(kBlue));
  }
  for (const auto* whole : {&wholeWmf, &wholeEmf}) EXPECT_EQ(PlayMetafile(whole->data(), whole->size()).Damage, "");
}

// A drawing of about `records` figures up to 200 units on a side at pseudo-random places of a
// 1024 x 1024 picture: rectangles and triangles in turn, filled and outlined, the last
// two hundred of every hundred thousand filled red (what shows whether the end of the file
// was drawn).
std::vector<uint8_t> LargeFigures(int records) {
  constexpr int kSide = 1024;
  TWmfBuilder wmf(0, 0, kSide, kSide, 96, 2);
  wmf.Brush(0, 0x3080C0).Select(0);
  uint32_t seed = 11;
  auto next = [&](int range) { return static_cast<int>((seed = seed * 1664525u + 1013904223u) >> 8) % range; };
  for (int i = 0; i < records - 5; ++i) {
    if (i == (records - 5) * 499 / 500) wmf.Brush(0, kRed).Select(1);
    const int w = 8 + next(192), h = 8 + next(192);
    const int l = next(kSide - w), t = next(kSide - h), r = l + w, b = t + h;
    if (i % 2 == 0)
      wmf.Box(0x041B, l, t, r, b);
    else
      wmf.Poly(0x0324, {l, t, r, t, l, b});
  }
  return wmf.Finish();
}

// The share of a picture's pixels in the colour.
double ShareOf(int w, int h, TColor32 color, const std::function<TColor32(int, int)>& at) {
  int64_t n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += (at(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
  return double(n) / (double(w) * h);
}

TEST(MetafilePlayer, HugeBoxesShrinkAndEndlessDrawingStops) {
  TWmfBuilder big(0, 0, 32000, 16000, 96);
  for (int i = 0; i < 40; ++i) big.Box(0x041B, 0, 0, 32000, 16000);
  const auto bytes = big.Finish();
  const TMetafilePicture full = PlayWmf(bytes.data(), bytes.size());
  EXPECT_EQ(full.Image.Width(), kMaxMetafileSide);
  EXPECT_EQ(full.Image.Height(), kMaxMetafileSide / 2);
  TMetafileLimits small;
  small.WorkBudget = int64_t{kMaxMetafileSide} * kMaxMetafileSide;
  const TMetafilePicture cut = PlayWmf(bytes.data(), bytes.size(), small);
  EXPECT_NE(cut.Damage.find("draws too much"), std::string::npos);
}

// Files whose figures are cheap to write but costly to draw: each kind counts its real work,
// so a budget a little larger than what their pixels alone would cost stops them.
TEST(MetafilePlayer, CostlyFiguresAreCountedByTheirWork) {
  constexpr int kSide = 128;
  const int64_t area = int64_t{kSide} * kSide;
  std::vector<int> zigzag;  // 2,000 edges crossing every row
  for (int i = 0; i < 1000; ++i) zigzag.insert(zigzag.end(), {i * kSide / 1000, 0, i * kSide / 1000, kSide});
  const std::vector<uint8_t> dot = Dib24(1, 1, {0x00FF00});
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>(int)> make;  // a file of n costly records
    int count;
  } cases[] = {
      {"thin ellipses reaching far above and below",
       [](int n) {
         TEmfBuilder emf(kSide, kSide);
         emf.Brush(1, 0, kRed).Select(1);
         for (int i = 0; i < n; ++i) emf.Record(42, {i % kSide, -300, i % kSide + 1, 420});
         return emf.Finish();
       },
       200},
      {"polygons of many edges",
       [&](int n) {
         TEmfBuilder emf(kSide, kSide);
         emf.Brush(1, 0, kRed).Select(1).Select(0x80000008u);  // and the null pen
         for (int i = 0; i < n; ++i) emf.Poly(3, zigzag);
         return emf.Finish();
       },
       10},
      {"pies over the picture",
       [](int n) {
         TEmfBuilder emf(kSide, kSide);
         emf.Brush(1, 0, kRed).Select(1);
         for (int i = 0; i < n; ++i) emf.Record(47, {0, 0, kSide, kSide, kSide, kSide / 2, kSide / 2, 0});
         return emf.Finish();
       },
       50},
      {"hatched rectangles",
       [](int n) {
         TWmfBuilder wmf(0, 0, kSide, kSide, 96);
         wmf.Brush(2, kBlue, 3).Select(0);
         for (int i = 0; i < n; ++i) wmf.Box(0x041B, 0, 0, kSide, kSide);
         return wmf.Finish();
       },
       50},
      {"bitmaps stretched over the picture",
       [&](int n) {
         TWmfBuilder wmf(0, 0, kSide, kSide, 96);
         for (int i = 0; i < n; ++i) wmf.Record(0x0F43, {0x0020, 0x00CC, 0, 1, 1, 0, 0, kSide, kSide, 0, 0}, dot);
         return wmf.Finish();
       },
       50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = c.make(c.count);
    TMetafileLimits limits;
    // Every record's pixels on the picture (and a little more) fit this budget.
    limits.WorkBudget = 2 * (area + 4096) * c.count;
    const TMetafilePicture picture = PlayMetafile(bytes.data(), bytes.size(), limits);
    EXPECT_NE(picture.Damage.find("draws too much"), std::string::npos) << picture.Damage;
  }
}

// A pen far wider than the picture examines the picture only: 300 such lines count a few
// times the picture's pixels each, not the pen's width squared, and all of them are drawn.
TEST(MetafilePlayer, HugePensScanOnlyThePicture) {
  constexpr int kSide = 64;
  TEmfBuilder emf(kSide, kSide);
  emf.Pen(1, 0, 200000, kGreen).Select(1);
  for (int i = 0; i < 300; ++i) emf.Record(27, {0, i % kSide}).Record(54, {kSide, kSide - i % kSide});
  const std::vector<uint8_t> bytes = emf.Finish();
  const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
  EXPECT_EQ(picture.Damage, "");
  EXPECT_LE(picture.Work, 300 * 16 * kSide * kSide);
  EXPECT_EQ(picture.Image.Pixel(kSide / 2, kSide / 2), Argb(kGreen));
  TMetafileLimits small;
  small.WorkBudget = 100 * kSide * kSide;
  EXPECT_NE(PlayEmf(bytes.data(), bytes.size(), small).Damage.find("draws too much"), std::string::npos);
}

// The default budget: a real drawing of a hundred thousand large figures is played whole,
// while a file of endless figures each covering a picture at the size cap still stops.
TEST(MetafilePlayer, TheDefaultBudgetPlaysLargeDrawingsAndStopsEndlessOnes) {
  const std::vector<uint8_t> drawing = LargeFigures(100000);
  const TMetafilePicture whole = PlayWmf(drawing.data(), drawing.size());
  EXPECT_EQ(whole.Damage, "");
  EXPECT_EQ(whole.Image.Width(), 1024);

  TWmfBuilder endless(0, 0, kMaxMetafileSide, kMaxMetafileSide, 96);
  endless.Brush(0, kBlue).Select(0);
  for (int i = 0; i < 20000; ++i) endless.Box(0x041B, 0, 0, kMaxMetafileSide, kMaxMetafileSide);
  const std::vector<uint8_t> bytes = endless.Finish();
  const TMetafilePicture cut = PlayWmf(bytes.data(), bytes.size());
  EXPECT_NE(cut.Damage.find("draws too much"), std::string::npos) << cut.Damage;
  // What was drawn before the budget ran out is kept.
  EXPECT_EQ(cut.Image.Pixel(1, 1), Argb(kBlue));
}

// libwmf's wmf2gd on a WMF: its picture, or a test failure. libwmf needs a font map even
// without text, and gets one naming a system font.
std::optional<RasterImage> Wmf2gd(const TempDir& dir, const std::vector<uint8_t>& wmf, const std::string& name) {
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(font)) {
    ADD_FAILURE() << "no font for libwmf";
    return std::nullopt;
  }
  const std::string in = dir.File(name + ".wmf"), out = dir.File(name + ".png"), map = dir.File("Fontmap");
  std::string fontmap;
  for (const char* face : {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic", "Helvetica",
                           "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique", "Courier", "Courier-Oblique",
                           "Courier-Bold", "Courier-BoldOblique", "Symbol"})
    fontmap += std::string("/") + face + " (" + font + ") ;\n";
  WriteBytes(map, std::vector<uint8_t>(fontmap.begin(), fontmap.end()));
  WriteBytes(in, wmf);
  std::string said;
  if (RunCommand("wmf2gd --wmf-gs-fontmap='" + map + "' -o '" + out + "' '" + in + "' 2>&1", &said) != 0) {
    ADD_FAILURE() << "wmf2gd: " << said;
    return std::nullopt;
  }
  return ReadImageFile(out);
}

// A hundred thousand large figures, drawn whole by both: the red figures at the file's end
// cover as much of the picture in each.
TEST(WmfPlayer, AHundredThousandLargeFiguresAgreeWithLibwmf) {
  REQUIRE_PROGRAM("wmf2gd");
  const std::vector<uint8_t> file = LargeFigures(100000);
  TempDir dir;
  const auto theirs = Wmf2gd(dir, file, "figures");
  ASSERT_TRUE(theirs);
  const ImageFrame& frame = theirs->First();
  const TMetafilePicture ours = PlayWmf(file.data(), file.size());
  EXPECT_EQ(ours.Damage, "");
  const double mine = ShareOf(ours.Image.Width(), ours.Image.Height(), Argb(kRed),
                              [&](int x, int y) { return ours.Image.Pixel(x, y); });
  const double libwmf = ShareOf(frame.width, frame.height, Argb(kRed), [&](int x, int y) { return frame.At(x, y); });
  EXPECT_GT(mine, 0.2);
  EXPECT_NEAR(mine, libwmf, 0.03);
}

// libwmf as a second opinion on coarse things: where each fill lies and its colour inside. Its
// picture spans the drawing, so a frame along the placeable box makes the two comparable.
TEST(WmfPlayer, AgreesWithLibwmfOnFills) {
  REQUIRE_PROGRAM("wmf2gd");
  TWmfBuilder wmf(0, 0, 200, 150, 96);
  wmf.Record(0x020B, {0, 0}).Record(0x020C, {150, 200});
  wmf.Brush(1, 0).Select(0).Box(0x041B, 0, 0, 200, 150);
  wmf.Brush(0, kRed).Select(1).Poly(0x0324, {20, 20, 120, 20, 20, 120});
  wmf.Brush(0, kBlue).Select(2).Box(0x041B, 100, 60, 180, 130);
  TempDir dir;
  const auto file = wmf.Finish();
  const auto theirs = Wmf2gd(dir, file, "shapes");
  ASSERT_TRUE(theirs);
  const ImageFrame& frame = theirs->First();
  ASSERT_GT(frame.width, 0);
  const TMetafilePicture ours = PlayWmf(file.data(), file.size());

  // The box of one colour's pixels as fractions of the picture.
  auto boxOf = [](int w, int h, TColor32 color, const std::function<TColor32(int, int)>& at) {
    std::vector<double> box = {1, 1, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((at(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) {
          box[0] = std::min(box[0], double(x) / w), box[1] = std::min(box[1], double(y) / h);
          box[2] = std::max(box[2], double(x + 1) / w), box[3] = std::max(box[3], double(y + 1) / h);
        }
    return box;
  };
  for (uint32_t color : {kRed, kBlue}) {
    SCOPED_TRACE(color);
    const auto a = boxOf(ours.Image.Width(), ours.Image.Height(), Argb(color),
                         [&](int x, int y) { return ours.Image.Pixel(x, y); });
    const auto b = boxOf(frame.width, frame.height, Argb(color), [&](int x, int y) { return frame.At(x, y); });
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 0.03) << i;
  }
  // Colours at interior points (fractions of the picture).
  for (const auto& [fx, fy, colorRef] : std::vector<std::tuple<double, double, uint32_t>>{
           {0.2, 0.25, kRed}, {0.7, 0.63, kBlue}, {0.9, 0.2, 0xFFFFFF}, {0.3, 0.9, 0xFFFFFF}}) {
    const TColor32 mine = ours.Image.Pixel(int(fx * ours.Image.Width()), int(fy * ours.Image.Height()));
    const TColor32 libwmf = frame.At(int(fx * frame.width), int(fy * frame.height));
    EXPECT_EQ(mine & 0xFFFFFF, Argb(colorRef) & 0xFFFFFF) << fx << "," << fy;
    EXPECT_EQ(libwmf & 0xFFFFFF, Argb(colorRef) & 0xFFFFFF) << fx << "," << fy;
  }
}

// Where the records draw beyond the window, the picture frames what they draw, as libwmf
// frames it: the ink's box and how much of the picture it covers agree within a few
// percent. The real file's window holds only the upper left of its disc.
TEST(WmfPlayer, DrawingBeyondTheWindowIsFramedWhole) {
  REQUIRE_PROGRAM("wmf2gd");
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string reference;  // a picture another reader made of the file, or empty
  };
  std::vector<Case> cases;
  const std::string corpus = CorpusDir();
  if (!corpus.empty())
    cases.push_back(
        {"pillow-drawing", ReadBytes(corpus + "/pillow/drawing.wmf"), corpus + "/pillow/drawing_wmf_ref.png"});
  {
    // A disc (as a polygon: libwmf leaves ellipses unfilled) pushed right and down out of its
    // window, outlined with a thin pen.
    TWmfBuilder wmf(0, 0, 1000, 1000, 1200);
    wmf.Record(0x020C, {1000, 1000}).Record(0x020B, {0, 0});
    std::vector<int> disc;
    for (int i = 0; i < 48; ++i) {
      const double t = 2 * std::numbers::pi * i / 48;
      disc.push_back(int(std::lround(675 + 475 * std::cos(t))));
      disc.push_back(int(std::lround(725 + 475 * std::sin(t))));
    }
    wmf.Pen(0, 10, kBlack).Select(0).Brush(0, kRed).Select(1).Poly(0x0324, disc);
    cases.push_back({"disc", wmf.Finish(), ""});
  }
  {
    // Shapes beyond the window's left and top and beyond its right, of another aspect.
    TWmfBuilder wmf(0, 0, 200, 100, 96);
    wmf.Pen(5, 0, 0).Select(0).Brush(0, kBlue).Select(1).Poly(0x0324, {-60, -40, 150, 10, 40, 90});
    wmf.Brush(0, kGreen).Select(2).Box(0x041B, 120, 40, 260, 80);
    cases.push_back({"sides", wmf.Finish(), ""});
  }
  // The box of the inked (not white) pixels as fractions of the picture, then the inked share.
  auto ink = [](int w, int h, const std::function<TColor32(int, int)>& at) {
    std::vector<double> out = {1, 1, 0, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TColor32 c = at(x, y);
        if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 3 * 230) continue;
        out[0] = std::min(out[0], double(x) / w), out[1] = std::min(out[1], double(y) / h);
        out[2] = std::max(out[2], double(x + 1) / w), out[3] = std::max(out[3], double(y + 1) / h);
        out[4] += 1.0 / (double(w) * h);
      }
    return out;
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TMetafilePicture ours = PlayWmf(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(ours.Damage.empty()) << ours.Damage;
    const auto mine =
        ink(ours.Image.Width(), ours.Image.Height(), [&](int x, int y) { return ours.Image.Pixel(x, y); });
    std::vector<std::pair<std::string, RasterImage>> others;
    if (auto theirs = Wmf2gd(dir, c.bytes, c.name)) others.emplace_back("wmf2gd", std::move(*theirs));
    if (!c.reference.empty()) others.emplace_back("reference", ReadImageFile(c.reference));
    ASSERT_FALSE(others.empty());
    for (const auto& [who, image] : others) {
      SCOPED_TRACE(who);
      const ImageFrame& f = image.First();
      const auto theirs = ink(f.width, f.height, [&](int x, int y) { return f.At(x, y); });
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(mine[i], theirs[i], 0.04) << "box side " << i;
      EXPECT_NEAR(mine[4], theirs[4], 0.03) << "inked share";
    }
  }
}

}  // namespace

namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The open route: the format registry reads both kinds into one picture, and a broken file
// is refused with a message naming it.
TEST(MetafileOpen, TessRoundtripReadsBothKinds) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  TWmfBuilder wmf(0, 0, 64, 48, 96);
  wmf.Brush(0, kRed).Select(0).Box(0x041B, 0, 0, 64, 48);
  TEmfBuilder emf(40, 30);
  emf.Brush(1, 0, kBlue).Select(1).Record(43, {0, 0, 40, 30});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* size;
  } cases[] = {{"a.wmf", wmf.Finish(), "64 48"}, {"b.emf", emf.Finish(), "40 30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = dir.File(c.name), out = dir.File(std::string(c.name) + ".png");
    WriteBytes(in, c.bytes);
    std::string listing;
    ASSERT_EQ(RunCommand(Quoted(tool) + " --list " + Quoted(in), &listing), 0) << listing;
    EXPECT_EQ(listing.substr(0, 8), std::string("0 ") + c.size + " ") << listing;
    ASSERT_EQ(RunCommand(Quoted(tool) + " " + Quoted(in) + " " + Quoted(out)), 0);
    const RasterImage png = ReadImageFile(out);
    EXPECT_EQ(png.Width(), std::stoi(c.size));
  }
  // A file cut before its end record is refused with the damage named.
  const std::string cut = dir.File("cut.emf");
  std::vector<uint8_t> cutBytes = cases[1].bytes;
  cutBytes.resize(cutBytes.size() - 20);
  WriteBytes(cut, cutBytes);
  std::string cutSaid;
  EXPECT_NE(RunCommand(Quoted(tool) + " --list " + Quoted(cut) + " 2>&1", &cutSaid), 0);
  EXPECT_NE(cutSaid.find("cut.emf: the file is cut short"), std::string::npos) << cutSaid;
  const std::string broken = dir.File("broken.wmf");
  WriteBytes(broken, {0xD7, 0xCD, 0xC6, 0x9A, 0, 0});
  std::string said;
  EXPECT_NE(RunCommand(Quoted(tool) + " --list " + Quoted(broken) + " 2>&1", &said), 0);
  EXPECT_NE(said.find("broken.wmf"), std::string::npos) << said;
}

}  // namespace

namespace {

// The program's own metafile writers hold the picture as one stretched bitmap: playing their
// files gives the picture back pixel for pixel.
TEST(MetafilePlayer, ThePictureWrittenAsAMetafileComesBack) {
  ImageFrame frame(37, 23);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) frame.At(x, y) = MakeColor32(uint8_t(x * 7), uint8_t(y * 11), uint8_t(x ^ y));
  const RasterImage image(frame, 24);
  for (const char* ext : {".wmf", ".emf"}) {
    SCOPED_TRACE(ext);
    const std::vector<uint8_t> bytes = EncodeImage(image, ext);
    const TMetafilePicture picture = PlayMetafile(bytes.data(), bytes.size());
    ASSERT_EQ(picture.Image.Width(), frame.width);
    ASSERT_EQ(picture.Image.Height(), frame.height);
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) wrong += picture.Image.Pixel(x, y) != frame.At(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

namespace {

// Which pixels of a 40 x 40 picture a full red rectangle leaves red after the clip records.
struct TClipCase {
  const char* what;
  std::function<void(TWmfBuilder&)> wmf;
  std::function<void(TEmfBuilder&)> emf;
  std::function<bool(int x, int y)> red;
};

bool In(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

}  // namespace

TEST(MetafileClipping, RectanglesOffsetsAndSavedStatesClipLaterFigures) {
  // WMF rectangles are given bottom, right, top, left; EMF ones left, top, right, bottom.
  const TClipCase cases[] = {
      {"intersect", [](TWmfBuilder& b) { b.Box(0x0416, 5, 6, 20, 30); },
       [](TEmfBuilder& e) {
         e.Record(30, {5, 6, 20, 30});
       },
       [](int x, int y) { return In(x, y, 5, 6, 20, 30); }},
      {"two intersections", [](TWmfBuilder& b) { b.Box(0x0416, 5, 6, 20, 30).Box(0x0416, 10, 0, 40, 12); },
       [](TEmfBuilder& e) {
         e.Record(30, {5, 6, 20, 30}).Record(30, {10, 0, 40, 12});
       },
       [](int x, int y) { return In(x, y, 10, 6, 20, 12); }},
      {"exclude", [](TWmfBuilder& b) { b.Box(0x0415, 5, 6, 20, 30); },
       [](TEmfBuilder& e) {
         e.Record(29, {5, 6, 20, 30});
       },
       [](int x, int y) { return !In(x, y, 5, 6, 20, 30); }},
      {"intersect, then exclude inside",
       [](TWmfBuilder& b) { b.Box(0x0416, 5, 5, 35, 35).Box(0x0415, 10, 10, 20, 20); },
       [](TEmfBuilder& e) {
         e.Record(30, {5, 5, 35, 35}).Record(29, {10, 10, 20, 20});
       },
       [](int x, int y) { return In(x, y, 5, 5, 35, 35) && !In(x, y, 10, 10, 20, 20); }},
      {"offset",
       [](TWmfBuilder& b) {
         b.Box(0x0416, 5, 6, 20, 30).Record(0x0220, {-4, 7});
       },
       [](TEmfBuilder& e) {
         e.Record(30, {5, 6, 20, 30}).Record(26, {7, -4});
       },
       [](int x, int y) { return In(x, y, 12, 2, 27, 26); }},
      {"a region of two scans",
       [](TWmfBuilder& b) {
         b.Record(0x06FF, {0, 6, 0, 0, 60, 2, 4, 5, 5, 35, 30, 2, 5, 15, 5, 20, 2, 2, 15, 30, 10, 35, 2});
         b.Record(0x012C, {2});
       },
       [](TEmfBuilder& e) {
         e.Record(75, {64, 5, 32, 1, 2, 32, 5, 5, 35, 30, 5, 5, 20, 15, 10, 15, 35, 30});
       },
       [](int x, int y) { return In(x, y, 5, 5, 20, 15) || In(x, y, 10, 15, 35, 30); }},
      {"a region selected as an object, then deleted and the clip kept",
       [](TWmfBuilder& b) {
         b.Record(0x06FF, {0, 6, 0, 0, 40, 1, 4, 5, 6, 20, 30, 2, 6, 30, 5, 20, 2}).Select(2).Record(0x01F0, {2});
       },
       [](TEmfBuilder& e) {
         e.Record(30, {5, 6, 20, 30});
       },
       [](int x, int y) { return In(x, y, 5, 6, 20, 30); }},
      {"restored state drops the clip",
       [](TWmfBuilder& b) { b.Record(0x001E, {}).Box(0x0416, 5, 6, 20, 30).Record(0x0127, {-1}); },
       [](TEmfBuilder& e) {
         e.Record(33, {}).Record(30, {5, 6, 20, 30}).Record(34, {-1});
       },
       [](int, int) { return true; }},
      {"saved state keeps the clip",
       [](TWmfBuilder& b) {
         b.Box(0x0416, 5, 6, 20, 30).Record(0x001E, {}).Box(0x0415, 0, 0, 40, 40).Record(0x0127, {-1});
       },
       [](TEmfBuilder& e) {
         e.Record(30, {5, 6, 20, 30}).Record(33, {}).Record(29, {0, 0, 40, 40}).Record(34, {-1});
       },
       [](int x, int y) { return In(x, y, 5, 6, 20, 30); }},
  };
  for (const TClipCase& c : cases) {
    SCOPED_TRACE(c.what);
    TWmfBuilder wmf(0, 0, 40, 40, 96);
    wmf.Brush(0, kRed).Select(0).Pen(5, 0, 0).Select(1);
    c.wmf(wmf);
    wmf.Box(0x041B, 0, 0, 40, 40);
    TEmfBuilder emf(40, 40);
    emf.Brush(1, 0, kRed).Select(1).Select(0x80000008u);
    c.emf(emf);
    emf.Record(43, {0, 0, 40, 40});
    for (const bool enhanced : {false, true}) {
      SCOPED_TRACE(enhanced ? "EMF" : "WMF");
      const std::vector<uint8_t> bytes = enhanced ? emf.Finish() : wmf.Finish();
      const TMetafilePicture picture = PlayMetafile(bytes.data(), bytes.size());
      ASSERT_EQ(picture.Image.Width(), 40);
      int wrong = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          // Without a pen the rectangle itself leaves out its last row and column.
          if (((picture.Image.Pixel(x, y) & 0xFFFFFF) == 0xFF0000) != (c.red(x, y) && x < 39 && y < 39)) ++wrong;
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(WmfPlayer, WithoutThePlaceableHeaderTheWindowOrTheFiguresGiveTheBox) {
  // A placeable file whose box is its window at 96 units an inch; the same records without
  // the placeable header give the same picture.
  TWmfBuilder placeable(10, 20, 70, 60, 96);
  placeable.Record(0x020B, {20, 10}).Record(0x020C, {40, 60});
  placeable.Brush(0, kRed).Select(0).Pen(0, 1, kBlue).Select(1).Box(0x041B, 15, 25, 50, 45);
  placeable.Box(0x0418, 40, 30, 68, 58);
  const std::vector<uint8_t> withHeader = placeable.Finish();
  const std::vector<uint8_t> without(withHeader.begin() + 22, withHeader.end());
  EXPECT_TRUE(IsPlainWmf(without.data(), without.size()));
  const TMetafilePicture a = PlayWmf(withHeader.data(), withHeader.size());
  const TMetafilePicture b = PlayMetafile(without.data(), without.size());
  ASSERT_EQ(a.Image.Width(), 60);
  ASSERT_EQ(a.Image.Height(), 40);
  ASSERT_EQ(b.Image.Width(), 60);
  ASSERT_EQ(b.Image.Height(), 40);
  EXPECT_TRUE(std::equal(a.Image.Bits(), a.Image.Bits() + 60 * 40, b.Image.Bits()));
  EXPECT_EQ(b.Image.Pixel(20, 10) & 0xFFFFFF, 0xFF0000u);  // inside the rectangle at (15, 25)

  // No window at all: the box of the figures, a unit a pixel.
  TWmfBuilder windowless(0, 0, 1, 1, 96);
  windowless.Brush(0, kRed).Select(0).Pen(5, 0, 0).Select(1).Box(0x041B, 100, 50, 130, 70);
  const std::vector<uint8_t> full = windowless.Finish();
  const std::vector<uint8_t> bare(full.begin() + 22, full.end());
  const TMetafilePicture c = PlayWmf(bare.data(), bare.size());
  EXPECT_EQ(c.Image.Width(), 30);
  EXPECT_EQ(c.Image.Height(), 20);
  EXPECT_EQ(c.Image.Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(c.Image.Pixel(28, 18) & 0xFFFFFF, 0xFF0000u);

  // Nothing drawn and no window: nothing to show.
  TWmfBuilder empty(0, 0, 1, 1, 96);
  const std::vector<uint8_t> emptyFull = empty.Finish();
  const std::vector<uint8_t> emptyBare(emptyFull.begin() + 22, emptyFull.end());
  EXPECT_THROW(PlayWmf(emptyBare.data(), emptyBare.size()), EInvalidImage);
}

TEST(MetafileClipping, EmfRegionModesAndClipPaths) {
  // Clip to A = (5, 5)-(35, 35), then combine with B = (20, 0)-(40, 20) by each mode.
  auto a = [](int x, int y) { return In(x, y, 5, 5, 35, 35); };
  auto b = [](int x, int y) { return In(x, y, 20, 0, 40, 20); };
  auto region = [](TEmfBuilder& e, int mode, bool empty = false) {
    if (empty) return e.Record(75, {0, mode});
    return e.Record(75, {48, mode, 32, 1, 1, 16, 20, 0, 40, 20, 20, 0, 40, 20});
  };
  const TClipCase cases[] = {
      {"and", nullptr,
       [&](TEmfBuilder& e) {
         region(e.Record(30, {5, 5, 35, 35}), 1);
       },
       [&](int x, int y) { return a(x, y) && b(x, y); }},
      {"or", nullptr,
       [&](TEmfBuilder& e) {
         region(e.Record(30, {5, 5, 35, 35}), 2);
       },
       [&](int x, int y) { return a(x, y) || b(x, y); }},
      {"xor", nullptr,
       [&](TEmfBuilder& e) {
         region(e.Record(30, {5, 5, 35, 35}), 3);
       },
       [&](int x, int y) { return a(x, y) != b(x, y); }},
      {"difference", nullptr,
       [&](TEmfBuilder& e) {
         region(e.Record(30, {5, 5, 35, 35}), 4);
       },
       [&](int x, int y) { return a(x, y) && !b(x, y); }},
      {"copy", nullptr,
       [&](TEmfBuilder& e) {
         region(e.Record(30, {5, 5, 35, 35}), 5);
       },
       b},
      {"copy of nothing clears", nullptr,
       [&](TEmfBuilder& e) {
         region(e.Record(30, {5, 5, 35, 35}), 5, true);
       },
       [](int, int) { return true; }},
      {"clip path", nullptr,
       [](TEmfBuilder& e) {
         e.Record(59, {}).Record(43, {10, 10, 30, 30}).Record(60, {}).Record(67, {5});
       },
       [](int x, int y) { return In(x, y, 10, 10, 30, 30); }},
      {"clip path and A", nullptr,
       [](TEmfBuilder& e) {
         e.Record(30, {5, 5, 35, 35}).Record(59, {}).Record(43, {0, 0, 20, 20}).Record(60, {}).Record(67, {1});
       },
       [](int x, int y) { return In(x, y, 5, 5, 20, 20); }},
  };
  for (const TClipCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEmfBuilder emf(40, 40);
    emf.Brush(1, 0, kRed).Select(1).Select(0x80000008u);
    c.emf(emf);
    emf.Record(43, {0, 0, 40, 40});
    const std::vector<uint8_t> bytes = emf.Finish();
    const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
    ASSERT_EQ(picture.Image.Width(), 40);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (((picture.Image.Pixel(x, y) & 0xFFFFFF) == 0xFF0000) != (c.red(x, y) && x < 39 && y < 39)) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(EmfPlayer, WorldTransformsTurnAndShearTheFigures) {
  auto bits = [](double v) { return static_cast<int32_t>(std::bit_cast<uint32_t>(static_cast<float>(v))); };
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  // The matrices of x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy.
  const std::array<double, 6> turn = {c, s, -s, c, 50, 20}, shear = {1, 0, 0.5, 1, 10, 10};
  struct Case {
    const char* what;
    std::function<void(TEmfBuilder&)> setup;
    std::array<double, 6> m;
  };
  const Case cases[] = {
      {"set, turned 30 degrees",
       [&](TEmfBuilder& e) {
         e.Record(35, {bits(c), bits(s), bits(-s), bits(c), bits(50), bits(20)});
       },
       turn},
      {"the turn before a translation (left multiply)",
       [&](TEmfBuilder& e) {
         e.Record(35, {bits(1), 0, 0, bits(1), bits(50), bits(20)});
         e.Record(36, {bits(c), bits(s), bits(-s), bits(c), 0, 0, 2});
       },
       turn},
      {"sheared (modify, set)",
       [&](TEmfBuilder& e) {
         e.Record(36, {bits(1), 0, bits(0.5), bits(1), bits(10), bits(10), 4});
       },
       shear},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TEmfBuilder emf(100, 100);
    emf.Brush(1, 0, kRed).Select(1).Select(0x80000008u);
    k.setup(emf);
    emf.Record(43, {0, 0, 40, 20});  // a rectangle of 40 x 20 at the origin of the world
    const std::vector<uint8_t> bytes = emf.Finish();
    const TMetafilePicture picture = PlayEmf(bytes.data(), bytes.size());
    ASSERT_EQ(picture.Image.Width(), 100);
    // Back to the world: pixels well inside or well outside the rectangle are checked.
    const auto& m = k.m;
    const double det = m[0] * m[3] - m[1] * m[2];
    int checked = 0, wrong = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const double px = x - m[4], py = y - m[5];
        const double wx = (px * m[3] - py * m[2]) / det, wy = (py * m[0] - px * m[1]) / det;
        const double inside = std::min({wx, 40 - wx, wy, 20 - wy});
        if (std::fabs(inside) < 1.5) continue;
        ++checked;
        if (((picture.Image.Pixel(x, y) & 0xFFFFFF) == 0xFF0000) != (inside > 0)) ++wrong;
      }
    EXPECT_GT(checked, 9000);
    EXPECT_EQ(wrong, 0);
  }
}
