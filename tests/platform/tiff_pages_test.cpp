// Every page of a TIFF file is a frame: pages made by ImageMagick, of different sizes and kinds,
// and files cut anywhere keep the pages before the cut or are refused, never more.

#include <gtest/gtest.h>

#include "platform/binary_file.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> Make(const TempDir& dir, const std::string& args, const std::string& name) {
  const std::string path = dir.File(name);
  EXPECT_EQ(RunCommand("convert " + args + " " + path), 0) << args;
  return ReadBytes(path);
}

}  // namespace

TEST(TiffPages, EveryPageIsAFrame) {
  ASSERT_TRUE(HaveProgram("convert"));
  TempDir dir;
  const std::vector<uint8_t> bytes =
      Make(dir, "-size 20x10 xc:red -size 7x9 xc:lime -size 20x10 -type Palette xc:blue", "three.tif");
  const RasterImage image = ReadTiff(bytes.data(), bytes.size());
  ASSERT_EQ(image.frames.size(), 3u);
  EXPECT_FALSE(image.damage.Damaged());
  EXPECT_EQ(image.frames[0].width, 20);
  EXPECT_EQ(image.frames[1].width, 7);
  EXPECT_EQ(image.frames[1].height, 9);
  EXPECT_EQ(image.frames[0].At(3, 3), 0xFFFF0000u);
  EXPECT_EQ(image.frames[1].At(6, 8), 0xFF00FF00u);
  EXPECT_EQ(image.frames[2].At(19, 9), 0xFF0000FFu);
  // One page stays one frame, and compressed pages read alike.
  const std::vector<uint8_t> one = Make(dir, "-size 5x5 xc:red", "one.tif");
  EXPECT_EQ(ReadTiff(one.data(), one.size()).frames.size(), 1u);
  const std::vector<uint8_t> lzw =
      Make(dir, "-size 30x20 gradient:red-blue -size 30x20 xc:white -compress lzw", "lzw.tif");
  EXPECT_EQ(ReadTiff(lzw.data(), lzw.size()).frames.size(), 2u);
}

TEST(TiffPages, CutFilesKeepWhatIsWholeOrAreRefused) {
  ASSERT_TRUE(HaveProgram("convert"));
  TempDir dir;
  const std::vector<uint8_t> bytes =
      Make(dir, "-size 40x30 xc:red -size 40x30 xc:lime -size 40x30 xc:blue -compress none", "cut.tif");
  for (size_t cut = 8; cut < bytes.size(); cut += 97) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
    try {
      const RasterImage image = DecodeImageKeepingDamage(part.data(), part.size(), ".TIF");
      EXPECT_GE(image.frames.size(), 1u) << cut;
      EXPECT_LE(image.frames.size(), 3u) << cut;
    } catch (const EInvalidImage&) {
      // Refused with a reason: fine.
    }
  }
}

TEST(TiffPages, ADirectoryChainThatLoopsEndsTheWalk) {
  // One page whose next-directory offset points back at itself (a fuzz seed).
  const std::vector<uint8_t> bytes = ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_tiff/loop.tif");
  const RasterImage image = DecodeImageKeepingDamage(bytes.data(), bytes.size(), ".TIF");
  EXPECT_EQ(image.frames.size(), 1u);
}

namespace {

// The offset of the directory entry of `tag` in the second page of a TIFF file.
size_t SecondPageEntry(const std::vector<uint8_t>& b, uint16_t tag) {
  const bool little = b[0] == 'I';
  auto u16 = [&](size_t at) { return little ? b[at] | b[at + 1] << 8 : b[at] << 8 | b[at + 1]; };
  auto u32 = [&](size_t at) {
    return little ? uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16 : uint32_t(u16(at)) << 16 | u16(at + 2);
  };
  const size_t first = u32(4);
  const size_t second = u32(first + 2 + 12 * size_t(u16(first)));
  for (size_t i = 0; i < u16(second); ++i)
    if (u16(second + 2 + 12 * i) == tag) return second + 2 + 12 * i;
  ADD_FAILURE() << "no tag " << tag << " on page 2";
  return 0;
}

}  // namespace

// A page after the first that cannot be read is damage, not a refusal of the whole file: the
// pages before it open and the damage names the page and counts the pages read. Its strips lie
// past the end of the file, or its directory lacks the strips that libtiff requires.
TEST(TiffPages, ALaterPageThatCannotBeReadIsDamage) {
  ASSERT_TRUE(HaveProgram("convert"));
  TempDir dir;
  const std::vector<uint8_t> bytes = Make(dir, "-size 20x10 xc:red -size 20x10 xc:lime -compress none", "two.tif");
  std::vector<uint8_t> wildStrips = bytes, noStrips = bytes;
  const size_t strips = SecondPageEntry(bytes, 273);
  ASSERT_GT(strips, 0u);
  for (size_t k = 8; k < 12; ++k) wildStrips[strips + k] = 0x7F;
  // An unknown private tag where the strip offsets were.
  noStrips[strips] = bytes[0] == 'I' ? 0x50 : 0xC3;
  noStrips[strips + 1] = bytes[0] == 'I' ? 0xC3 : 0x50;
  for (const auto& [name, file] : {std::pair{"wild strips", wildStrips}, std::pair{"no strips", noStrips}}) {
    SCOPED_TRACE(name);
    const RasterImage image = DecodeImageKeepingDamage(file.data(), file.size(), ".TIF");
    ASSERT_EQ(image.frames.size(), 1u);
    EXPECT_EQ(image.First().At(19, 9), 0xFFFF0000u);
    EXPECT_EQ(image.damage.what.rfind("page 2 could not be read: ", 0), 0u) << image.damage.what;
    // The pages before it are whole: counted as pages, not as rows.
    EXPECT_TRUE(image.damage.Describe().ends_with(" (1 page read)")) << image.damage.Describe();
  }
}
