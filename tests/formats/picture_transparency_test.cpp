// What is transparent in a document (alpha 0: an icon's masked pixels, a PNG's clear ones) is
// transparent in the GIF or PNG tess-roundtrip writes from it, at every depth, read back by
// Pillow; the tool asks no question, so opaque pixels of the paper colour (white) stay opaque.

#include <gtest/gtest.h>

#include <string>

#include "tests/formats/clear_corner_pictures.h"
#include "tests/support/test_support.h"

namespace {

TEST(PictureTransparency, TheRoundTripToolWritesTheClearPixelsTransparent) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  struct Source {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Source sources[] = {{"four.ico", clear_corner::Icon(4)},
                            {"eight.ico", clear_corner::Icon(8)},
                            {"true.ico", clear_corner::Icon(24)},
                            {"alpha.ico", clear_corner::Icon(32)},
                            {"alpha.png", clear_corner::RgbaPng()}};
  const TColor32 paper = clear_corner::kWhite;
  for (const Source& source : sources) {
    WriteBytes(dir.File(source.name), source.bytes);
    for (const char* type : {"gif", "png"}) {
      SCOPED_TRACE(std::string(source.name) + " to " + type);
      const std::string out = dir.File(std::string(source.name) + "." + type);
      std::string said;
      ASSERT_EQ(RunCommand("'" TESS_ROUNDTRIP "' '" + dir.File(source.name) + "' '" + out + "' 2>&1", &said), 0)
          << said;
      // A GIF's transparent entry holds the paper colour.
      const bool gif = std::string(type) == "gif";
      EXPECT_EQ(clear_corner::Differences(
                    out, [](int x, int y) { return clear_corner::Clear(x, y); }, gif ? &paper : nullptr),
                "");
    }
  }
}

}  // namespace
