// tess-roundtrip reads and writes every raster format of the image I/O layer by extension, so
// outside checkers can be pointed at any conversion.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/byte_order.h"
#include "tests/formats/clear_corner_pictures.h"
#include "tests/support/test_support.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(RasterRoundTrip, EveryExtensionConvertsAndImageMagickReadsTheResult) {
  REQUIRE_PROGRAM("identify");
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  const std::string source = corpus + "/pillow/hopper.png";
  ASSERT_TRUE(std::filesystem::exists(source));
  for (const char* ext :
       {".bmp", ".dib", ".rle", ".png", ".jpg", ".gif", ".tif", ".pcx", ".tga", ".pbm", ".pgm", ".ppm"}) {
    SCOPED_TRACE(ext);
    const std::string out = dir.File(std::string("out") + ext);
    ASSERT_EQ(RunCommand(Quote(tool) + " " + Quote(source) + " " + Quote(out)), 0);
    std::string size;
    RunCommand("identify -format '%w %h' " + Quote(out) + " 2>&1", &size);
    EXPECT_EQ(size, "128 128");
    // And back through our own readers.
    std::string listing;
    ASSERT_EQ(RunCommand(Quote(tool) + " --list " + Quote(out), &listing), 0);
    EXPECT_EQ(listing.substr(0, 10), "0 128 128 ");
  }
  for (const char* ext : {".wmf", ".emf"}) {
    const std::string out = dir.File(std::string("out") + ext);
    EXPECT_EQ(RunCommand(Quote(tool) + " " + Quote(source) + " " + Quote(out)), 0) << ext;
    EXPECT_GT(std::filesystem::file_size(out), 128u * 128u * 3u) << ext;
  }
}

TEST(RasterRoundTrip, ThePictureClassTypesOpenAndWpgAndEpsAreWritten) {
  REQUIRE_PROGRAM("gs");
  REQUIRE_PROGRAM("pbmtogem");
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  auto list = [&](const std::string& file) {
    std::string listing;
    EXPECT_EQ(RunCommand(Quote(tool) + " --list " + Quote(file) + " 2>&1", &listing), 0) << listing;
    return listing.substr(0, listing.find(' ', listing.find(' ', 2) + 1));
  };
  const std::string source = corpus + "/pillow/hopper.png";
  for (const char* ext : {".wpg", ".eps", ".pcx"}) {
    SCOPED_TRACE(ext);
    const std::string out = dir.File(std::string("out") + ext);
    ASSERT_EQ(RunCommand(Quote(tool) + " " + Quote(source) + " " + Quote(out)), 0);
    EXPECT_EQ(list(out), "0 128 128");
  }
  // A PCX screen capture, a GEM image, a Wavefront and an Animator picture, SGI files.
  std::filesystem::copy_file(dir.File("out.pcx"), dir.File("capture.SCR"));
  EXPECT_EQ(list(dir.File("capture.SCR")), "0 128 128");
  WriteText(dir.File("a.pbm"), "P1 3 2 1 0 1 0 1 0");
  ASSERT_EQ(RunCommand("pbmtogem " + Quote(dir.File("a.pbm")) + " > " + Quote(dir.File("a.IMG")) + " 2>/dev/null"), 0);
  EXPECT_EQ(list(dir.File("a.IMG")), "0 3 2");
  // Another program's .IMG file is refused by name.
  WriteBytes(dir.File("disk.img"), std::vector<uint8_t>(4096, 0xE5));
  std::string refusal;
  EXPECT_NE(RunCommand(Quote(tool) + " --list " + Quote(dir.File("disk.img")) + " 2>&1", &refusal), 0);
  EXPECT_NE(refusal.find("Unable to open disk.img: Invalid GEM image file: not a GEM bit image"), std::string::npos)
      << refusal;
  std::vector<uint8_t> rla(744, 0);
  rla[21] = 1;      // one grey channel of a 1 x 1 window
  rla[742] = 0x02;  // its row at 744: two bytes, a run of one
  rla[743] = 0xE8;
  rla.insert(rla.end(), {0, 2, 0, 0x55});
  WriteBytes(dir.File("a.rla"), rla);
  EXPECT_EQ(list(dir.File("a.rla")), "0 1 1");
  WriteBytes(dir.File("a.pic"), std::vector<uint8_t>(768 + 64000, 0));
  EXPECT_EQ(list(dir.File("a.pic")), "0 320 200");
  // A Paint Shop Pro picture of 2 x 1 grey pixels held by its composite alone.
  std::vector<uint8_t> psp = {'P', 'a', 'i', 'n', 't', ' ', 'S', 'h', 'o', 'p', ' ', 'P',  'r', 'o',
                              ' ', 'I', 'm', 'a', 'g', 'e', ' ', 'F', 'i', 'l', 'e', '\n', 0x1a};
  psp.resize(32, 0);
  auto block = [&](uint16_t kind, const std::vector<uint32_t>& fields, size_t bytes) {
    for (uint8_t c : {'~', 'B', 'K', '\0'}) psp.push_back(c);
    AppendLE16(psp, kind);
    AppendLE32(psp, static_cast<uint32_t>(bytes));
    const size_t start = psp.size();
    for (uint32_t f : fields) AppendLE32(psp, f);
    psp.resize(start + bytes, 0);
    return start;
  };
  AppendLE32(psp, 6);  // version 6.0
  size_t at = block(0, {46, 2, 1}, 46);
  psp[at + 23] = 8, psp[at + 31] = 1;  // 8 bits, grey
  const size_t bank = block(16, {8, 1}, 8);
  at = block(17, {24, 2, 1}, 24);
  psp[at + 12] = 8;
  at = block(5, {16, 4, 4, 0}, 20);
  psp[at + 16] = 0x80, psp[at + 17] = 0xFF;
  PutLE32(psp.data() + bank - 4, static_cast<uint32_t>(psp.size() - bank));  // the bank holds the rest
  WriteBytes(dir.File("a.psp"), psp);
  EXPECT_EQ(list(dir.File("a.psp")), "0 2 1");
  for (const char* name : {"hopper.sgi", "hopper.rgb", "hopper16.rgb"})
    EXPECT_EQ(list(corpus + "/pillow/" + name), "0 128 128") << name;
}

TEST(RasterRoundTrip, AnAnimatedGifStaysAnAnimation) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  // Three frames made with ImageMagick, 20/100 s each.
  REQUIRE_PROGRAM("convert");
  const std::string gif = dir.File("in.gif");
  ASSERT_EQ(RunCommand("convert -delay 20 -size 8x6 xc:red xc:lime xc:blue -loop 0 " + Quote(gif)), 0);
  std::string listing;
  ASSERT_EQ(RunCommand(Quote(tool) + " --list " + Quote(gif), &listing), 0);
  EXPECT_EQ(listing, "0 8 6 2 0 0 12\n1 8 6 2 0 0 12\n2 8 6 2 0 0 12\n");
  const std::string out = dir.File("out.gif");
  ASSERT_EQ(RunCommand(Quote(tool) + " " + Quote(gif) + " " + Quote(out)), 0);
  std::string frames;
  RunCommand("identify -format '%T ' " + Quote(out), &frames);
  EXPECT_EQ(frames, "20 20 20 ");
}

// The display times of an animated cursor's steps (1/60 s), from its "rate" chunk's bytes.
std::vector<uint32_t> AniRates(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> rates;
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return rates;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
    const uint32_t size = GetLE32(bytes.data() + at + 4);
    if (id == "rate") {
      for (uint32_t k = 0; k + 4 <= size && at + 12 + k <= bytes.size(); k += 4)
        rates.push_back(GetLE32(bytes.data() + at + 8 + k));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return rates;
}

// A GIF frame without a display time (delay 0) becomes a step of the default rate, 10/60 s, in
// an animated cursor; its neighbours keep theirs (1/100 s to 1/60 s).
TEST(RasterRoundTrip, AGifFrameWithoutADelayTakesTheDefaultRate) {
  REQUIRE_PROGRAM("convert");
  REQUIRE_PROGRAM("identify");
  TempDir dir;
  const std::string gif = dir.File("anim.gif"), ani = dir.File("out.ani");
  ASSERT_EQ(
      RunCommand("convert -dispose none -size 8x6 -delay 10 xc:red -delay 0 xc:lime -delay 20 xc:blue " + Quote(gif)),
      0);
  std::string delays;
  RunCommand("identify -format '%T ' " + Quote(gif), &delays);
  ASSERT_EQ(delays, "10 0 20 ");
  std::string said;
  ASSERT_EQ(RunCommand(Quote(TESS_ROUNDTRIP) + " " + Quote(gif) + " " + Quote(ani) + " 2>&1", &said), 0) << said;
  EXPECT_EQ(AniRates(ReadBytes(ani)), (std::vector<uint32_t>{6, 10, 12}));
}

// A GIF of one picture carries no display time, whatever the document it came from.
TEST(RasterRoundTrip, AOnePictureGifHasNoDelay) {
  REQUIRE_PROGRAM("convert");
  REQUIRE_PROGRAM("identify");
  TempDir dir;
  ASSERT_EQ(RunCommand("convert -size 8x6 xc:red " + Quote(dir.File("red.png"))), 0);
  WriteBytes(dir.File("icon.ico"), clear_corner::Icon(4));
  for (const char* name : {"red.png", "icon.ico"}) {
    SCOPED_TRACE(name);
    const std::string out = dir.File(std::string(name) + ".gif");
    std::string said;
    ASSERT_EQ(RunCommand(Quote(TESS_ROUNDTRIP) + " " + Quote(dir.File(name)) + " " + Quote(out) + " 2>&1", &said), 0)
        << said;
    std::string delays;
    RunCommand("identify -format '%n %T ' " + Quote(out), &delays);
    EXPECT_EQ(delays, "1 0 ");
  }
}

}  // namespace
