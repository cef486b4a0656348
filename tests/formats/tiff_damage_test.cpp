// TIFF files that are cut short or declare more than they can hold, opened the way File > Open
// reads them and as tess-roundtrip reads them: a page the file ends inside keeps its whole rows,
// a page too large is refused before anything is read, and what is wrong is said in the
// program's words, naming the part of the file, never in libtiff's.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "platform/imageio/image_codecs.h"
#include "tests/support/test_support.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string Seed(const std::string& name) {
  return std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_tiff/" + name;
}

// libtiff's words, none of which the user should read.
void ExpectProgramWords(const std::string& said) {
  for (const char* library : {"TIFFRead", "TIFFFetch", "_TIFF", "scanline", "Seek error", "Read error", "open options"})
    EXPECT_EQ(said.find(library), std::string::npos) << said;
}

// What the open and tess-roundtrip say of a file: the open's warning or refusal, the tool's
// message and exit code.
struct Said {
  std::string open;
  bool refused = false;
  int pages = 0;
  std::string tool;
  int toolCode = 0;
};

Said Open(const std::string& path, TImageDocument& doc) {
  Said said;
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(path);
  EXPECT_NE(format, nullptr);
  if (format == nullptr) return said;
  try {
    const TFormatReadResult result = format->Read(doc, path, {});
    said.open = result.Warning;
    said.pages = doc.ImageCount();
  } catch (const Exception& e) {
    said.open = e.what();
    said.refused = true;
  }
  said.toolCode = RunCommand(Quote(TESS_ROUNDTRIP) + " --list " + Quote(path) + " 2>&1 >/dev/null", &said.tool);
  return said;
}

// Three 64 x 48 RGB pages whose strips hold 42 and 6 rows, cut in page 2 after 24 of its rows
// (4,608 bytes of its first strip), and the same cut in page 1 after 30 rows. The open keeps the
// whole rows of the page the cut falls in, as python3-pil reads them, the rest transparent, and
// says how many; tess-roundtrip fails with the same words.
TEST(TiffDamage, APageTheFileEndsInsideKeepsItsWholeRows) {
  TempDir dir;
  const std::vector<uint8_t> seed = ReadBytes(Seed("cut_in_page2_strip.tif"));
  // Page 1's first strip starts at 156 (its directory and tables before it), a row is 192 bytes.
  ASSERT_EQ(seed.size(), 9520u + 4608u);
  struct Case {
    const char* name;
    size_t keep;
    int page;  // the page cut, 1-based
    int rows;  // its whole rows
    const char* warning;
  } cases[] = {
      {"page2.tif", seed.size(), 2, 24, "page2.tif: the file is cut short in page 2 (24 of 48 rows read)"},
      {"page1.tif", 156 + 30 * 192 + 100, 1, 30, "page1.tif: the file is cut short (30 of 48 rows read)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    WriteBytes(path, std::vector<uint8_t>(seed.begin(), seed.begin() + long(c.keep)));
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    doc.KeepsCanvas = false;
    const Said said = Open(path, doc);
    EXPECT_FALSE(said.refused) << said.open;
    EXPECT_EQ(said.open, c.warning);
    ASSERT_EQ(said.pages, c.page);
    EXPECT_EQ(said.toolCode, 1);
    EXPECT_NE(said.tool.find(c.warning), std::string::npos) << said.tool;

    // python3-pil's reading of the cut page, allowed to stop at the end of the data.
    std::string pil;
    ASSERT_EQ(
        RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image, ImageFile; "
                   "ImageFile.LOAD_TRUNCATED_IMAGES = True; im = Image.open(sys.argv[1]); im.seek(" +
                       std::to_string(c.page - 1) +
                       "); im = im.convert('RGB'); "
                       "print(' '.join('%d,%d,%d' % im.getpixel((x, y)) for y in range(48) for x in range(64)))\" " +
                       Quote(path),
                   &pil),
        0)
        << pil;
    const TBitmap32& ours = doc.Images[c.page - 1]->Image;
    ASSERT_EQ(ours.Width(), 64);
    ASSERT_EQ(ours.Height(), 48);
    std::string got;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const TColor32 p = ours.Pixel(x, y);
        got += (got.empty() ? "" : " ") + std::to_string(RedOf(p)) + "," + std::to_string(GreenOf(p)) + "," +
               std::to_string(BlueOf(p));
      }
    // The whole rows agree; the rows after them are empty in both (python3-pil's black, the
    // open's clear pixels, shown black in a picture without alpha).
    const size_t rowsText = [&] {
      size_t at = 0;
      for (int i = 0; i < c.rows * 64; ++i) at = pil.find(' ', at) + 1;
      return at;
    }();
    EXPECT_EQ(got.substr(0, rowsText), pil.substr(0, rowsText));
    int filledAfter = 0;
    for (int y = c.rows; y < 48; ++y)
      for (int x = 0; x < 64; ++x) filledAfter += (ours.Pixel(x, y) & 0x00FFFFFFu) != 0;
    EXPECT_EQ(filledAfter, 0);
    ExpectProgramWords(said.open);
  }
}

// python3-pil's libtiff_segfault.tif: 262 bytes whose page declares 65,535 x 900 pixels of
// 65,535 samples each. Refused from what its directory declares, in the program's words; a
// directory past the end of the file and strips past it are named as such.
TEST(TiffDamage, WhatTheFileDeclaresIsCheckedAndNamedInTheProgramsWords) {
  TempDir dir;
  std::string info;
  ASSERT_EQ(RunCommand("tiffinfo " + Quote(Seed("declares_65535_samples.tif")) + " 2>/dev/null", &info), 0);
  ASSERT_NE(info.find("Image Width: 65535 Image Length: 900"), std::string::npos) << info;
  ASSERT_NE(info.find("Samples/Pixel: ffff"), std::string::npos) << info;

  // A header pointing at a first directory beyond its 16 bytes.
  WriteBytes(dir.File("far.tif"), {'I', 'I', 42, 0, 0xE8, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    std::string path;
    bool refused;
    std::string said;  // held in the open's message and the tool's
  } cases[] = {
      {Seed("declares_65535_samples.tif"), true,
       "its directory declares 65535 x 900 pixels of 65535 samples of 8 bits, more picture data than the program "
       "reads"},
      {dir.File("far.tif"), true, "Invalid TIFF file: page 1 could not be read: its directory lies outside the file"},
      {Seed("second_page_strips_past_end.tif"), false,
       "page 2 could not be read: the picture data lies outside the file (1 page read)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    const Said said = Open(c.path, doc);
    EXPECT_EQ(said.refused, c.refused);
    EXPECT_NE(said.open.find(c.said), std::string::npos) << said.open;
    EXPECT_NE(said.tool.find(c.said), std::string::npos) << said.tool;
    EXPECT_EQ(said.toolCode, 1);
    ExpectProgramWords(said.open);
    ExpectProgramWords(said.tool);
  }
}

}  // namespace

namespace {

// The strips of a TIFF file's first page as libtiff lists them: offset and byte count.
std::vector<std::pair<size_t, size_t>> Strips(const std::string& path) {
  std::string info;
  EXPECT_EQ(RunCommand("tiffinfo -s " + Quote(path) + " 2>/dev/null", &info), 0);
  std::vector<std::pair<size_t, size_t>> strips;
  size_t at = info.find(" Strips:");
  while (at != std::string::npos && (at = info.find('[', at)) != std::string::npos) {
    strips.emplace_back(std::stoul(info.substr(at + 1)), std::stoul(info.substr(info.find(',', at) + 1)));
    ++at;
  }
  return strips;
}

// What the reader gives for a file: its first page's pixels, clear where nothing was read.
RasterImage Decoded(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return ReadTiff(bytes.data(), bytes.size());
}

// Rows [0, rows) of two pictures of the same width, pixel for pixel.
bool SameRows(const ImageFrame& a, const ImageFrame& b, int rows) {
  return a.width == b.width && std::equal(a.pixels.begin(), a.pixels.begin() + long(rows) * a.width, b.pixels.begin());
}

int PixelsSet(const ImageFrame& frame, int fromRow) {
  return int(std::count_if(frame.pixels.begin() + long(fromRow) * frame.width, frame.pixels.end(),
                           [](TColor32 p) { return p != 0; }));
}

}  // namespace

// Good Group 4 and JPEG pages (JPEG as ImageMagick writes it, RGB, and as tiffcp writes it,
// YCbCr) with 16 bytes flipped a third into one strip: libtiff's decoders go on past data they
// cannot follow and only say so. The open keeps the rows before that strip as the clean file
// has them, the rest clear, and warns; tess-roundtrip fails. A Group 4 strip also keeps its
// lines before the one the decoder stopped at; a JPEG strip none of its rows. Damaged in its
// first strip, a JPEG page has nothing left and is refused. (Flipped bytes that a decoder takes
// for good data, which happens to JPEG strips, cannot be told from it: these places are ones
// libjpeg notices.)
TEST(TiffDamage, DataTheDecoderCannotFollowKeepsTheRowsBeforeIt) {
  REQUIRE_PROGRAM("convert");
  REQUIRE_PROGRAM("tiffcp");
  REQUIRE_PROGRAM("tiffinfo");
  TempDir dir;
  const std::string photo = dir.File("photo.tif");
  ASSERT_EQ(RunCommand("convert -size 160x96 -seed 3 plasma:fractal -depth 8 -compress none " + Quote(photo)), 0);
  struct Case {
    const char* name;
    std::string make;  // the clean file from photo.tif, written to CLEAN
    int rowsPerStrip;
    size_t strip;   // the strip damaged
    bool faxLines;  // rows of the damaged strip may be kept
    bool refused;
  } cases[] = {
      {"g4.tif",
       "convert PHOTO -monochrome -depth 1 -compress none CLEAN && tiffcp -c g4 -r 32 CLEAN CLEAN.g4 && mv CLEAN.g4 "
       "CLEAN",
       32, 1, true, false},
      {"jpeg-rgb.tif", "convert PHOTO -compress jpeg -quality 90 -define tiff:rows-per-strip=16 CLEAN", 16, 2, false,
       false},
      {"jpeg-ycbcr.tif", "tiffcp -c jpeg:90 -r 16 PHOTO CLEAN", 16, 2, false, false},
      {"g4-first.tif",
       "convert PHOTO -monochrome -depth 1 -compress none CLEAN && tiffcp -c g4 -r 32 CLEAN CLEAN.g4 && mv CLEAN.g4 "
       "CLEAN",
       32, 0, true, false},
      {"jpeg-first.tif", "convert PHOTO -compress jpeg -quality 90 -define tiff:rows-per-strip=16 CLEAN", 16, 0, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string clean = dir.File(std::string("clean-") + c.name), damaged = dir.File(c.name);
    std::string make = c.make;
    make.replace(make.find("PHOTO"), 5, Quote(photo));
    for (size_t at; (at = make.find("CLEAN")) != std::string::npos;) make.replace(at, 5, clean);
    ASSERT_EQ(RunCommand(make), 0) << make;
    const auto strips = Strips(clean);
    ASSERT_EQ(strips.size(), size_t(96 / c.rowsPerStrip));
    std::vector<uint8_t> bytes = ReadBytes(clean);
    const size_t at = strips[c.strip].first + strips[c.strip].second / 3;
    ASSERT_LE(at + 16, strips[c.strip].first + strips[c.strip].second);
    for (size_t i = at; i < at + 16; ++i) bytes[i] ^= 0xFF;
    WriteBytes(damaged, bytes);

    TStandaloneFormatServices services;
    TImageDocument cleanDoc(services), doc(services);
    doc.KeepsCanvas = cleanDoc.KeepsCanvas = false;
    const Said whole = Open(clean, cleanDoc);
    ASSERT_FALSE(whole.refused) << whole.open;
    ASSERT_EQ(whole.toolCode, 0) << whole.tool;
    const Said said = Open(damaged, doc);
    EXPECT_EQ(said.toolCode, 1);
    EXPECT_NE(said.tool.find("the picture data is damaged"), std::string::npos) << said.tool;
    ExpectProgramWords(said.open);
    ExpectProgramWords(said.tool);
    if (c.refused) {
      EXPECT_TRUE(said.refused);
      EXPECT_NE(said.open.find("Invalid TIFF file: the picture data is damaged"), std::string::npos) << said.open;
      continue;
    }
    ASSERT_FALSE(said.refused) << said.open;
    const int before = int(c.strip) * c.rowsPerStrip;
    int rows = -1;
    const std::string prefix = std::string(c.name) + ": the picture data is damaged (";
    ASSERT_EQ(said.open.rfind(prefix, 0), 0u) << said.open;
    rows = std::stoi(said.open.substr(prefix.size()));
    EXPECT_EQ(said.open.substr(said.open.find(" of ")), " of 96 rows read)");
    if (c.faxLines) {
      EXPECT_GE(rows, before);
      EXPECT_LT(rows, before + c.rowsPerStrip);
    } else {
      EXPECT_EQ(rows, before);
    }
    const ImageFrame ours = Decoded(damaged).First(), theirs = Decoded(clean).First();
    ASSERT_EQ(ours.height, 96);
    EXPECT_TRUE(SameRows(ours, theirs, before));
    EXPECT_EQ(PixelsSet(ours, rows), 0);
  }
}

// python3-pil's fuzzed Group 4 files, which it refuses: libtiff's decoder finds lines of the
// wrong length and then a code word it cannot follow, line 24 and 27 of the first, 341 and 348
// of the second (a page stored turned, rows counted as stored). The lines before are kept.
TEST(TiffDamage, FuzzedFaxPagesKeepTheLinesBeforeTheFirstWrongOne) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* name;
    const char* said;
    int width, height;  // as shown
    int storedRows;
  } cases[] = {
      {"crash-0da013a13571cc8eb457a39fee8db18f8a3c7127.tif", "the picture data is damaged (24 of 84 rows read)", 218,
       84, 84},
      {"crash-74d2a78403a5a59db1fb0a2b8735ac068a75f6e3.tif", "the picture data is damaged (341 of 590 rows read)", 590,
       88, 590},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    doc.KeepsCanvas = false;
    const Said said = Open(corpus + "/pillow/" + c.name, doc);
    ASSERT_FALSE(said.refused) << said.open;
    EXPECT_EQ(said.open, std::string(c.name) + ": " + c.said);
    EXPECT_EQ(said.toolCode, 1);
    EXPECT_NE(said.tool.find(c.said), std::string::npos) << said.tool;
    // Read as stored (before the page is turned): the kept lines opaque, the others clear.
    const RasterImage image = Decoded(corpus + "/pillow/" + c.name);
    ASSERT_EQ(image.damage.rows, c.storedRows);
    const ImageFrame& ours = image.First();
    ASSERT_EQ(ours.width * ours.height, c.width * c.height);
    const int rowsRead = image.damage.rowsRead, storedWidth = ours.width * ours.height / c.storedRows;
    EXPECT_EQ(int(std::count(ours.pixels.begin(), ours.pixels.end(), 0u)), storedWidth * (c.storedRows - rowsRead));
    EXPECT_EQ(std::count_if(ours.pixels.begin(), ours.pixels.end(), [](TColor32 p) { return AlphaOf(p) == 255; }),
              storedWidth * rowsRead);
  }
}

namespace {

// An uncompressed 8 x 6 RGB page in strips of two rows whose byte counts are `counts`, each row
// one grey level (row y: 40 y), samples together or each colour in its own plane.
std::vector<uint8_t> StripsOfTwoRows(const std::vector<uint32_t>& counts, bool planar) {
  std::vector<uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](uint32_t v) { t.insert(t.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto put32 = [&](uint32_t v) {
    t.insert(t.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  };
  const uint32_t n = uint32_t(counts.size()), entries = 10;
  const uint32_t tables = 8 + 2 + entries * 12 + 4, data = tables + 8 * n;
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    put16(tag);
    put16(type);
    put32(count);
    put32(value);
  };
  put16(entries);
  entry(256, 3, 1, 8);
  entry(257, 3, 1, 6);
  entry(258, 3, 1, 8);  // one value for the three samples
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, n, tables);
  entry(277, 3, 1, 3);
  entry(278, 3, 1, 2);
  entry(279, 4, n, tables + 4 * n);
  entry(284, 3, 1, planar ? 2 : 1);
  put32(0);
  uint32_t offset = data;
  for (uint32_t count : counts) put32(std::exchange(offset, offset + count));
  for (uint32_t count : counts) put32(count);
  for (size_t s = 0; s < counts.size(); ++s) {
    const size_t stripsPerPlane = planar ? counts.size() / 3 : counts.size();
    const int firstRow = int(s % stripsPerPlane) * 2;
    for (uint32_t i = 0; i < counts[s]; ++i) t.push_back(uint8_t(40 * (firstRow + int(i / (planar ? 8 : 24)))));
  }
  return t;
}

}  // namespace

// Uncompressed strips that hold fewer bytes than their rows take (python3-pil's
// tiff_overflow_rows_per_strip.tif: three planes whose strips hold 29 of their 374 rows, the
// rows per strip given as 2^31 + 1). libtiff would read on past such a strip into whatever
// follows. Planes apart are refused, as python3-pil and ImageMagick refuse that file; samples
// together keep the rows the strips hold, the rest told as missing.
TEST(TiffDamage, StripsShorterThanTheirRowsAreNotReadPast) {
  TempDir dir;
  struct Case {
    std::string path;
    std::string said;
    bool refused;
    int rows;
  };
  std::vector<Case> cases = {
      {dir.File("short.tif"), "short.tif: the picture data is cut short (5 of 6 rows read)", false, 5},
      {dir.File("short-planes.tif"), "Invalid TIFF file: its strips hold less picture data than its rows take", true,
       0},
      {dir.File("whole.tif"), "", false, 6},
  };
  WriteBytes(cases[0].path, StripsOfTwoRows({48, 48, 24}, false));
  WriteBytes(cases[1].path, StripsOfTwoRows({16, 16, 16, 16, 16, 8, 16, 16, 16}, true));
  WriteBytes(cases[2].path, StripsOfTwoRows({48, 48, 48}, false));
  const std::string corpus = CorpusDir();
  if (!corpus.empty())
    cases.push_back({corpus + "/pillow/tiff_overflow_rows_per_strip.tif",
                     "Invalid TIFF file: its strips hold less picture data than its rows take", true, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    doc.KeepsCanvas = false;
    const Said said = Open(c.path, doc);
    EXPECT_EQ(said.refused, c.refused);
    EXPECT_EQ(said.open, c.said);
    EXPECT_EQ(said.toolCode, c.said.empty() ? 0 : 1);
    if (!c.said.empty()) {
      EXPECT_NE(said.tool.find(c.said.substr(c.said.find(": ") + 2)), std::string::npos) << said.tool;
    }
    if (c.refused) continue;
    const ImageFrame ours = Decoded(c.path).First();
    ASSERT_EQ(ours.height, 6);
    for (int y = 0; y < 6; ++y)
      EXPECT_EQ(ours.At(3, y), y < c.rows ? MakeColor32(uint8_t(40 * y), uint8_t(40 * y), uint8_t(40 * y)) : 0u) << y;
  }
}
