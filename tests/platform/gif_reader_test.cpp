// The GIF reader on files other programs read: LZW code sizes above a colour table's bits
// (checked against PIL and ImageMagick), animations of very many frames (counted against the
// limits before anything is decoded) and files that end between two frames (damage, not a
// whole file).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/platform/imageio_support.h"
#include "tests/support/test_support.h"

namespace {

const std::string kFixtures = "/usr/bin/python3 " + std::string(TESS_SOURCE_DIR) + "/tests/platform/gif_fixtures.py";

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Every frame's pixels as RGBA bytes, one frame after the other.
std::vector<uint8_t> AllFrames(const RasterImage& image) {
  std::vector<uint8_t> all;
  for (const ImageFrame& f : image.frames) {
    const std::vector<uint8_t> rgba = ToRgba(f, true);
    all.insert(all.end(), rgba.begin(), rgba.end());
  }
  return all;
}

void ExpectSameAsPilAndMagick(const std::string& path, size_t frames) {
  SCOPED_TRACE(path);
  const RasterImage ours = ReadImageFile(path);
  ASSERT_EQ(ours.frames.size(), frames);
  const PilReport pil = InspectWithPil(path);
  ASSERT_TRUE(pil.ok) << pil.error;
  EXPECT_EQ(ours.Width(), pil.json["width"].toInt());
  EXPECT_EQ(ours.Height(), pil.json["height"].toInt());
  EXPECT_EQ(pil.json["frames"].toInt(), static_cast<int>(frames));
  EXPECT_EQ(AllFrames(ours), pil.rgba);
  std::string magick;
  ASSERT_EQ(RunCommand("convert " + Quoted(path) + " -coalesce -depth 8 rgba:-", &magick), 0);
  EXPECT_EQ(AllFrames(ours), std::vector<uint8_t>(magick.begin(), magick.end()));
}

TEST(GifReader, LzwCodeSizesUpToElevenAgreeWithPilAndImageMagick) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  // 8 is giflib's own road; 9 to 11 leave it for the wide decoder, whose table fills and
  // starts again in these pictures. The second frame is PIL's, read by giflib again after
  // the wide one.
  const struct {
    const char* args;
    size_t frames;
  } cases[] = {{"8", 1}, {"9", 1}, {"10", 1}, {"11", 1}, {"11 second", 2}, {"9 second", 2}};
  for (const auto& c : cases) {
    const std::string path = dir.File(std::string("wide ") + c.args + ".gif");
    ASSERT_EQ(RunCommand(kFixtures + " wide " + Quoted(path) + " " + c.args), 0) << c.args;
    ExpectSameAsPilAndMagick(path, c.frames);
  }
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  ExpectSameAsPilAndMagick(corpus + "/pillow/issue_2811.gif", 1);
}

TEST(GifReader, AFileThatCannotBeReadSaysWhy) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  const std::string twelve = dir.File("twelve.gif");
  ASSERT_EQ(RunCommand(kFixtures + " wide " + Quoted(twelve) + " 12"), 0);
  const std::vector<uint8_t> bytes = ReadBytes(twelve);
  const std::vector<uint8_t> cutInHeader(bytes.begin(), bytes.begin() + 20);
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    const char* message;
  } cases[] = {
      {"code size 12", bytes, "Invalid GIF file: the LZW code size 12 is out of range"},
      {"cut in the colour table", cutInHeader, "Invalid GIF file: the file is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodeImageKeepingDamage(c.data.data(), c.data.size(), ".gif");
      ADD_FAILURE() << "read";
    } catch (const EInvalidImage& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// The positions where each frame's blocks begin (its graphic control extension), and the
// position of the trailer.
std::vector<size_t> FrameStarts(const std::vector<uint8_t>& d) {
  std::vector<size_t> starts;
  size_t pos = 13 + ((d[10] & 0x80) ? size_t{3} << ((d[10] & 7) + 1) : 0);
  auto skipBlocks = [&] {
    while (d[pos] != 0) pos += d[pos] + 1;
    ++pos;
  };
  while (d[pos] != 0x3B) {
    if (d[pos] == 0x21) {
      if (d[pos + 1] == 0xF9) starts.push_back(pos);
      pos += 2;
      skipBlocks();
    } else {
      const uint8_t flags = d[pos + 9];
      pos += 10 + ((flags & 0x80) ? size_t{3} << ((flags & 7) + 1) : 0) + 1;
      skipBlocks();
    }
  }
  starts.push_back(pos);
  return starts;
}

TEST(GifReader, AFileEndingBetweenFramesIsDamagedWithTheFramesBefore) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  const std::string path = dir.File("three.gif");
  ASSERT_EQ(RunCommand(kFixtures + " frames " + Quoted(path) + " 3 4 4"), 0);
  const std::vector<uint8_t> whole = ReadBytes(path);
  const std::vector<size_t> starts = FrameStarts(whole);
  ASSERT_EQ(starts.size(), 4u);
  const RasterImage all = DecodeImage(whole.data(), whole.size(), ".gif");
  EXPECT_EQ(all.frames.size(), 3u);
  EXPECT_FALSE(all.damage.Damaged());
  const std::vector<uint8_t> allPixels = AllFrames(all);
  const struct {
    size_t size;
    size_t frames;
    const char* what;
  } cases[] = {
      {starts[1], 1, "the file is cut short after frame 1"},       // where frame 2 begins
      {starts[1] + 3, 1, "the file is cut short after frame 1"},   // inside its extension
      {starts[1] + 10, 1, "the file is cut short after frame 1"},  // inside its descriptor
      {starts[3], 3, "the file is cut short after frame 3"},       // without its trailer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.size));
    const RasterImage kept = DecodeImageKeepingDamage(cut.data(), cut.size(), ".gif");
    EXPECT_EQ(kept.frames.size(), c.frames);
    EXPECT_EQ(kept.damage.what, c.what);
    EXPECT_EQ(AllFrames(kept), std::vector<uint8_t>(allPixels.begin(), allPixels.begin() + 64 * c.frames));
    EXPECT_THROW(DecodeImage(cut.data(), cut.size(), ".gif"), EInvalidImage);
  }
}

TEST(GifReader, FramesAreCountedAgainstTheLimitsBeforeAnyIsDecoded) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  const struct {
    int frames, width, height;
    const char* refusal;  // empty: read
  } cases[] = {
      {kMaxAnimationFrames, 4, 4, ""},
      {kMaxAnimationFrames + 1, 4, 4, "Invalid GIF file: too many animation frames (10001)"},
      // The pixels alone would fit (256,000,000 bytes); with each frame's record they do not.
      {kMaxAnimationFrames, 80, 80, "GIF animation too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    const std::string path = dir.File("many.gif");
    ASSERT_EQ(RunCommand(kFixtures + " frames " + Quoted(path) + " " + std::to_string(c.frames) + " " +
                         std::to_string(c.width) + " " + std::to_string(c.height)),
              0);
    if (*c.refusal == 0) {
      const RasterImage image = ReadImageFile(path);
      EXPECT_EQ(image.frames.size(), static_cast<size_t>(c.frames));
      EXPECT_EQ(image.frames.back().At(0, 0), 0xFFFFFFFFu);
      continue;
    }
    try {
      ReadImageFile(path);
      ADD_FAILURE() << "read";
    } catch (const EInvalidImage& e) {
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
  }
}

}  // namespace
