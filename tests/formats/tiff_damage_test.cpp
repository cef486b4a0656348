// TIFF files that are cut short or declare more than they can hold, opened the way File > Open
// reads them and as tess-roundtrip reads them: a page the file ends inside keeps its whole rows,
// a page too large is refused before anything is read, and what is wrong is said in the
// program's words, naming the part of the file, never in libtiff's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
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
