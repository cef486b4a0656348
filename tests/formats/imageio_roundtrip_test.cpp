// tess-roundtrip reads and writes every raster format of the image I/O layer by extension, so
// outside checkers can be pointed at any conversion.

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
