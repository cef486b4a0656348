// An icon whose colour table is full of the colours it shows, none of them black, still needs
// black for its transparent pixels. No colour may be given up for it: the writers write the
// image with the next larger table (16 colours with 256, 256 colours as true colour). The roads
// are tess-roundtrip to a cursor, an animated cursor and an icon library, and its batch
// conversion to icons; the files are read by a parse of their bytes and by Pillow.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/binary_file.h"
#include "tests/formats/icon_image_probe.h"
#include "tests/formats/masked_icon_pictures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(IconMaskRoom, AFullTableWithoutBlackGrowsInsteadOfLosingAColour) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("wrestool");
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  for (int bits : {4, 8}) {
    const masked::Picture picture = masked::FullTable(bits, bits == 4 ? 3 : 2);
    const std::string in = dir.File("full" + std::to_string(bits) + ".ico");
    WriteBytes(in, masked::File(picture));
    const int grown = bits == 4 ? 8 : 24;
    struct Road {
      const char* name;
      const char* kind;  // for the Pillow probe
      std::vector<std::string> args;
    };
    const std::string out = dir.File(std::to_string(bits));
    fs::create_directories(out);
    const Road roads[] = {
        {"out.cur", "cur", {in, out + "/out.cur"}},
        {"out.ani", "ani", {in, out + "/out.ani"}},
        {"out.icl", "icl", {in, out + "/out.icl"}},
        {"convert", "ico", {"--convert", bits == 4 ? "colors=16" : "colors=256", "ico", out + "/convert", in}},
    };
    for (const Road& road : roads) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + road.name);
      std::string log;
      ASSERT_EQ(RunCommand(QuotedCommand(tool, road.args) + " 2>&1", &log), 0) << log;
      std::string file = out + "/" + road.name;
      if (std::string(road.name) == "convert") {
        ASSERT_TRUE(fs::is_directory(file));
        ASSERT_EQ(std::distance(fs::directory_iterator(file), fs::directory_iterator{}), 1);
        file = fs::directory_iterator(file)->path().string();
      }
      if (std::string(road.kind) == "cur" || std::string(road.kind) == "ico") {
        const std::vector<TXorAndImage> read = ParseXorAnd(ReadBytes(file));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].BitCount, grown);
        EXPECT_EQ(masked::FirstDifference(picture, read[0]), "");
      }
      std::string probe;
      ASSERT_EQ(ProbeIconImages(dir, file, road.kind, masked::AllPoints(32, 32), &probe), 0) << probe;
      EXPECT_EQ(probe, masked::PillowLine(picture) + "\n");
    }
  }
}

}  // namespace
