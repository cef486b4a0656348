// WordPerfect graphics: hand-made WPG 1 bitmaps against ImageMagick's reading, drawings against
// libwpg's own SVG rendered by rsvg-convert, and our written files read back by ImageMagick.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "formats/wpg_picture.h"
#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> Record(int type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> r = {static_cast<uint8_t>(type)};
  if (body.size() < 0xFF) {
    r.push_back(static_cast<uint8_t>(body.size()));
  } else {
    r.push_back(0xFF);
    AppendLE16(r, static_cast<uint16_t>(body.size()));
  }
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

std::vector<uint8_t> Words(std::initializer_list<int> words) {
  std::vector<uint8_t> b;
  for (int w : words) AppendLE16(b, static_cast<uint16_t>(w));
  return b;
}

// Colour index i of the map: distinct colours for every index.
std::array<uint8_t, 3> MapColour(int i) {
  return {static_cast<uint8_t>(i * 37 + 11), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 91 + 3)};
}

// A WPG 1 file: a page in 1200ths of an inch, a colour map of `colours` entries, the records.
std::vector<uint8_t> Wpg(int pageWidth, int pageHeight, int colours, const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> f = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0};
  auto add = [&](const std::vector<uint8_t>& r) { f.insert(f.end(), r.begin(), r.end()); };
  add(Record(0x0F, {1, 0, static_cast<uint8_t>(pageWidth), static_cast<uint8_t>(pageWidth >> 8),
                    static_cast<uint8_t>(pageHeight), static_cast<uint8_t>(pageHeight >> 8)}));
  std::vector<uint8_t> map = Words({0, colours});
  for (int i = 0; i < colours; ++i)
    for (uint8_t v : MapColour(i)) map.push_back(v);
  add(Record(0x0E, map));
  for (const auto& r : records) add(r);
  add(Record(0x10, {}));
  return f;
}

// A bitmap of 4 rows, one kind of run each: literal bytes, a repeated byte, a run of 0xFF
// bytes, and a repeat of the line before.
std::vector<uint8_t> RunsBitmap(int width, int bits) {
  const int rowBytes = (width * bits + 7) / 8;
  std::vector<uint8_t> body = Words({width, 4, bits, 75, 75});
  body.push_back(static_cast<uint8_t>(rowBytes));
  for (int i = 0; i < rowBytes; ++i) body.push_back(static_cast<uint8_t>(i * 53 + 0x21));
  body.push_back(static_cast<uint8_t>(0x80 | rowBytes));
  body.push_back(0x12);
  body.push_back(0x80);
  body.push_back(static_cast<uint8_t>(rowBytes));
  body.push_back(0x00);
  body.push_back(1);
  return Record(0x0B, body);
}

std::vector<uint8_t> Rgb(const TBitmap32& b) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TColor32 c = b.Pixel(x, y);
      rgb.insert(rgb.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
    }
  return rgb;
}

std::vector<uint8_t> MagickRgb(const std::string& path) {
  std::string raw;
  EXPECT_EQ(RunCommand("convert '" + path + "' -depth 8 rgb:- 2>/dev/null", &raw), 0);
  return {raw.begin(), raw.end()};
}

}  // namespace

TEST(WpgReader, BitmapsOfEveryDepthAndRunReadAsImageMagickReadsThem) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  struct Case {
    int width, bits;
  };
  for (const Case& c : {Case{21, 1}, Case{9, 4}, Case{6, 8}}) {
    SCOPED_TRACE(c.bits);
    const std::vector<uint8_t> file = Wpg(1200, 1200, 1 << c.bits, {RunsBitmap(c.width, c.bits)});
    const std::string path = dir.File("b.wpg");
    WriteBytes(path, file);
    const TBitmap32 ours = PlayWpg(file.data(), file.size());
    // One bitmap alone: its own pixels, not the page.
    EXPECT_EQ(ours.Width(), c.width);
    EXPECT_EQ(ours.Height(), 4);
    EXPECT_EQ(Rgb(ours), MagickRgb(path));
    // The repeated line equals the one before it.
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(ours.Pixel(x, 3), ours.Pixel(x, 2));
  }
}

TEST(WpgReader, DrawingsAgreeWithLibwpgsSvgInsideTheFigures) {
  REQUIRE_PROGRAM("wpg2svg");
  REQUIRE_PROGRAM("rsvg-convert");
  TempDir dir;
  // A page of 1 x 0.75 inch: a rectangle of colour 2 outlined in colour 1, an ellipse of
  // colour 4, a triangle of colour 3 without outline, over a bitmap of four colours.
  auto line = [](int style, int colour) {
    return Record(0x02, {static_cast<uint8_t>(style), static_cast<uint8_t>(colour), 12, 0});
  };
  auto fill = [](int colour) { return Record(0x01, {1, static_cast<uint8_t>(colour)}); };
  std::vector<uint8_t> bitmap = Words({0, 50, 50, 350, 350, 2, 2, 8, 75, 75});
  for (int v : {2, 0, 1, 2, 2, 3, 4}) bitmap.push_back(static_cast<uint8_t>(v));  // rows "0 1", "3 4"
  const std::vector<uint8_t> file =
      Wpg(1200, 900, 256,
          {Record(0x14, bitmap), line(1, 1), fill(2), Record(0x07, Words({400, 100, 400, 300})), fill(4),
           Record(0x09, Words({800, 600, 200, 150, 0, 0, 360, 0})), line(0, 1), fill(3),
           Record(0x08, Words({3, 600, 100, 1100, 100, 850, 450}))});
  const std::string wpg = dir.File("v.wpg"), svg = dir.File("v.svg"), png = dir.File("v.png");
  WriteBytes(wpg, file);
  ASSERT_EQ(RunCommand("wpg2svg '" + wpg + "' > '" + svg + "'"), 0);
  ASSERT_EQ(RunCommand("rsvg-convert -d 96 -p 96 -b white '" + svg + "' -o '" + png + "'"), 0);
  const RasterImage reference = ReadImageFile(png);
  const TBitmap32 ours = PlayWpg(file.data(), file.size());
  ASSERT_EQ(ours.Width(), 96);
  ASSERT_EQ(ours.Height(), 72);
  ASSERT_EQ(reference.Width(), 96);
  ASSERT_EQ(reference.Height(), 72);
  // Inside the figures: pixels whose neighbours within two pixels share the reference colour.
  int compared = 0, differing = 0;
  for (int y = 2; y < 70; ++y)
    for (int x = 2; x < 94; ++x) {
      const TColor32 want = reference.First().At(x, y) | 0xFF000000u;
      bool inside = true;
      for (int dy = -2; dy <= 2 && inside; ++dy)
        for (int dx = -2; dx <= 2 && inside; ++dx)
          inside = (reference.First().At(x + dx, y + dy) | 0xFF000000u) == want;
      if (!inside) continue;
      ++compared;
      if ((ours.Pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) ++differing;
    }
  EXPECT_GT(compared, 3000);
  EXPECT_EQ(differing, 0);
  // Each figure's colour is there.
  for (int index : {2, 3, 4}) {
    const std::array<uint8_t, 3> rgb = MapColour(index);
    const TColor32 colour = 0xFF000000u | (TColor32(rgb[0]) << 16) | (TColor32(rgb[1]) << 8) | rgb[2];
    bool found = false;
    for (int y = 0; y < 72 && !found; ++y)
      for (int x = 0; x < 96 && !found; ++x) found = (ours.Pixel(x, y) | 0xFF000000u) == colour;
    EXPECT_TRUE(found) << std::hex << colour;
  }
}

TEST(WpgWriter, ImageMagickAndOurReaderReadOurPixels) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  struct Case {
    int bits;
    int colours;  // of the test picture: no more than the depth holds, so nothing is lost
  };
  for (const Case& c : {Case{1, 2}, Case{4, 16}, Case{8, 200}, Case{24, 256}}) {
    SCOPED_TRACE(c.bits);
    ImageFrame frame(53, 31);
    for (int y = 0; y < 31; ++y)
      for (int x = 0; x < 53; ++x) {
        // Long runs, literal stretches and repeated lines.
        const int i = (y / 3 * 7 + (x < 20 ? 0 : x)) % c.colours;
        const std::array<uint8_t, 3> rgb = MapColour(i);
        frame.At(x, y) = 0xFF000000u | (TColor32(rgb[0]) << 16) | (TColor32(rgb[1]) << 8) | rgb[2];
      }
    RasterImage image(frame, c.bits);
    const std::string path = dir.File("w.wpg");
    WriteImageFile(path, image);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const TBitmap32 ours = PlayWpg(bytes.data(), bytes.size());
    TBitmap32 expected(53, 31);
    std::copy(frame.pixels.begin(), frame.pixels.end(), expected.Bits());
    EXPECT_EQ(Rgb(ours), Rgb(expected));
    EXPECT_EQ(MagickRgb(path), Rgb(expected));
  }
}

TEST(WpgReader, OtherAndDamagedFilesAreRefused) {
  const std::vector<uint8_t> good = Wpg(1200, 1200, 2, {RunsBitmap(8, 1)});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases = {{"not WPG", std::vector<uint8_t>(100, 'x'), "no WordPerfect graphics header"}};
  auto encrypted = good;
  encrypted[12] = 0x34;
  cases.push_back({"encrypted", encrypted, "encrypted"});
  auto version = good;
  version[10] = 7;
  cases.push_back({"unknown version", version, "version 7"});
  cases.push_back({"cut before the page", std::vector<uint8_t>(good.begin(), good.begin() + 18), "WPG"});
  // Half the bitmap (its record runs on past the end): not a smaller whole picture.
  const size_t bitmapEnd = good.size() - 2;  // the end record follows it
  cases.push_back({"cut inside the bitmap", std::vector<uint8_t>(good.begin(), good.begin() + bitmapEnd - 5),
                   "cut short inside a record"});
  // Every record whole, only the end record missing: a file cut between two records looks so.
  cases.push_back({"cut before the end record", std::vector<uint8_t>(good.begin(), good.begin() + bitmapEnd),
                   "cut short before its end record"});
  // The hand-made drawing cut after its rectangle and ellipse, its polygon and end record lost.
  const std::vector<uint8_t> figures = ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_wpg/figures.wpg");
  ASSERT_EQ(figures.size(), 115u);
  cases.push_back({"drawing cut between records", std::vector<uint8_t>(figures.begin(), figures.begin() + 69),
                   "cut short before its end record"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      PlayWpg(c.bytes.data(), c.bytes.size());
      ADD_FAILURE() << "read";
    } catch (const EInvalidImage& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // A file cut anywhere is refused; the whole files read.
  EXPECT_GT(PlayWpg(good.data(), good.size()).Width(), 0);
  EXPECT_GT(PlayWpg(figures.data(), figures.size()).Width(), 0);
  for (const std::vector<uint8_t>* file : {&good, &figures})
    for (size_t n = 16; n < file->size(); ++n) EXPECT_THROW(PlayWpg(file->data(), n), EInvalidImage) << n;
}

// The parser is a module opened at run time: a missing or broken one refuses WPG files with the
// reason, and nothing else about the file is tried.
TEST(WpgReader, WithoutTheParserModuleWpgFilesAreRefusedWithTheReason) {
  TempDir dir;
  const std::string notAModule = dir.File("tess-wpg.so");
  WriteBytes(notAModule, std::vector<uint8_t>(64, 'x'));
  EXPECT_EQ(FindWpgParser({dir.File("absent.so"), notAModule}), nullptr);
  // The build's own module is found.
  ASSERT_NE(WpgParser(), nullptr);

  const std::vector<uint8_t> good = Wpg(1200, 1200, 2, {RunsBitmap(8, 1)});
  EXPECT_GT(PlayWpgWith(WpgParser(), good.data(), good.size()).Width(), 0);
  try {
    PlayWpgWith(nullptr, good.data(), good.size());
    ADD_FAILURE() << "read without a parser";
  } catch (const EInvalidImage& e) {
    EXPECT_NE(std::string(e.what()).find("tess-wpg.so"), std::string::npos) << e.what();
  }
}

// The page size comes to the drawing from inside libwpg. The release tools carry their own copy
// of the C++ runtime, which cannot unwind through libwpg's frames: a refusal raised there must
// come back as the tool's error, not as an abort. The hand-made figures file with its start
// record's page width made 1115 units and its height 0.
TEST(WpgReader, APageRefusedInsideTheParserIsTheToolsErrorNotAnAbort) {
  std::vector<uint8_t> bytes = ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_wpg/figures.wpg");
  ASSERT_EQ(bytes.size(), 115u);
  ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.begin() + 22),
            (std::vector<uint8_t>{0x01, 0x00, 0xB0, 0x04}));
  const std::vector<uint8_t> page = {0x5B, 0x04, 0x00, 0x00};
  std::copy(page.begin(), page.end(), bytes.begin() + 18);
  const char* refusal = "Invalid WPG file: its page is empty";
  try {
    PlayWpg(bytes.data(), bytes.size());
    ADD_FAILURE() << "read";
  } catch (const EInvalidImage& e) {
    EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
  }

  TempDir dir;
  const std::string wpg = dir.File("empty_page.wpg");
  WriteBytes(wpg, bytes);
  for (const std::string& args : {"'" + wpg + "' '" + dir.File("out.png") + "'", "--list '" + wpg + "'"}) {
    SCOPED_TRACE(args);
    const auto [status, output] = RunCommandJoined(std::string(TESS_ROUNDTRIP) + " " + args);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(refusal), std::string::npos) << output;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.png")));
}
