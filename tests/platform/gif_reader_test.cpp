// The GIF reader on files other programs read: LZW code sizes above a colour table's bits
// (checked against PIL and ImageMagick), animations of very many frames (counted against the
// limits before anything is decoded), files without their end mark or with data after a whole
// frame (read whole with a note, as PIL and ImageMagick read them) and files cut between two
// frames or inside one (the frames and rows before the cut).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/platform/imageio_support.h"
#include "tests/support/test_support.h"

namespace {

const std::string kFixtures = "/usr/bin/python3 " + std::string(TESS_SOURCE_DIR) + "/tests/platform/gif_fixtures.py";
const std::string kSeeds = std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_gif/";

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

// A file that ends exactly where a frame would begin cannot be told from one whose writer left
// out the end mark: every frame read is whole, and the user is told without a failure. Cut
// inside what begins the next frame, it is damaged after the frames before.
TEST(GifReader, AFileEndingBetweenFramesKeepsTheFramesBefore) {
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
  EXPECT_EQ(all.damage.note, "");
  const std::vector<uint8_t> allPixels = AllFrames(all);
  const struct {
    size_t size;
    size_t frames;
    const char* damage;  // Describe(); empty: read whole
    const char* note;
  } cases[] = {
      // where frame 2 begins
      {starts[1], 1, "", "the file ends without its end mark (1 frame read)"},
      // inside its extension, inside its descriptor
      {starts[1] + 3, 1, "the file is cut short after frame 1 (1 frame read)", ""},
      {starts[1] + 10, 1, "the file is cut short after frame 1 (1 frame read)", ""},
      {starts[2] + 3, 2, "the file is cut short after frame 2 (2 frames read)", ""},
      // without its trailer
      {starts[3], 3, "", "the file ends without its end mark (3 frames read)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.size));
    const RasterImage kept = DecodeImageKeepingDamage(cut.data(), cut.size(), ".gif");
    EXPECT_EQ(kept.frames.size(), c.frames);
    EXPECT_EQ(kept.damage.Damaged() ? kept.damage.Describe() : "", c.damage);
    EXPECT_EQ(kept.damage.note, c.note);
    EXPECT_EQ(AllFrames(kept), std::vector<uint8_t>(allPixels.begin(), allPixels.begin() + 64 * c.frames));
    if (*c.damage) {
      EXPECT_THROW(DecodeImage(cut.data(), cut.size(), ".gif"), EInvalidImage);
      continue;
    }
    // Read whole: also where damage is refused. PIL finds the same frames (it gives up on the
    // damaged files).
    EXPECT_EQ(AllFrames(DecodeImage(cut.data(), cut.size(), ".gif")), AllFrames(kept));
    const std::string cutPath = dir.File("cut.gif");
    WriteBytes(cutPath, cut);
    const PilReport pil = InspectWithPil(cutPath);
    ASSERT_TRUE(pil.ok) << pil.error;
    EXPECT_EQ(pil.json["frames"].toInt(), static_cast<int>(c.frames));
  }
}

// A 50 x 40 picture of 32 colours, not interlaced, saved by PIL.
std::string PlainPilGif(const TempDir& dir) {
  const std::string path = dir.File("plain.gif");
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.new('P', (50, 40)); "
                       "im.putpalette(bytes(range(96))); im.putdata([(x * y + x // 3) % 32 for y in range(40) "
                       "for x in range(50)]); im.save(sys.argv[1], interlace=False)\" " +
                       Quoted(path)),
            0);
  return path;
}

// giflib reads on from a picture's last row to the terminator of its data, and a sub-block at a
// time: a file that ends after the last code still holds every row, as PIL and ImageMagick read
// it. Interlaced (the last row stored is not the bottom one) and not, at LZW code sizes giflib
// takes and one the reader decodes itself.
TEST(GifReader, AFileWithoutItsEndMarkKeepsEveryRow) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  const std::string plain = PlainPilGif(dir), wide = dir.File("wide.gif");
  ASSERT_EQ(RunCommand(kFixtures + " wide " + Quoted(wide) + " 9"), 0);
  const struct {
    std::string path;
    size_t lessBytes;  // taken off the end
  } cases[] = {
      {kSeeds + "no_block_terminator.gif", 0},  // without the terminator and the trailer
      {kSeeds + "no_trailer.gif", 0},
      {plain, 2},
      {plain, 1},
      {wide, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " less " + std::to_string(c.lessBytes));
    std::vector<uint8_t> bytes = ReadBytes(c.path);
    bytes.resize(bytes.size() - c.lessBytes);
    const std::string path = dir.File("ends.gif");
    WriteBytes(path, bytes);
    const RasterImage image = DecodeImage(bytes.data(), bytes.size(), ".gif");
    ASSERT_EQ(image.frames.size(), 1u);
    EXPECT_FALSE(image.damage.Damaged()) << image.damage.Describe();
    EXPECT_EQ(image.damage.note, "the file ends without its end mark (1 frame read)");
    const PilReport pil = InspectWithPil(path);
    ASSERT_TRUE(pil.ok) << pil.error;
    EXPECT_EQ(AllFrames(image), pil.rgba);
    std::string magick;
    ASSERT_EQ(RunCommand("convert " + Quoted(path + "[0]") + " -depth 8 rgba:- 2>/dev/null", &magick), 0);
    EXPECT_EQ(AllFrames(image), std::vector<uint8_t>(magick.begin(), magick.end()));
  }
}

// Where the first image's LZW data begins (past its descriptor, colour table and code size),
// and whether it is interlaced.
struct ImageData {
  size_t at;
  bool interlaced;
};
ImageData FirstImageData(const std::vector<uint8_t>& d) {
  size_t pos = 13 + ((d[10] & 0x80) ? size_t{3} << ((d[10] & 7) + 1) : 0);
  while (d[pos] == 0x21) {
    pos += 2;
    while (d[pos] != 0) pos += d[pos] + 1;
    ++pos;
  }
  const uint8_t flags = d[pos + 9];
  return {pos + 10 + ((flags & 0x80) ? size_t{3} << ((flags & 7) + 1) : 0) + 1, (flags & 0x40) != 0};
}

// The first `count` rows of a picture in the order they are stored.
std::vector<int> StoredRows(int height, bool interlaced, int count) {
  std::vector<int> rows;
  static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
    for (int y = interlaced ? start[pass] : 0; y < height; y += interlaced ? step[pass] : 1) rows.push_back(y);
  rows.resize(static_cast<size_t>(count));
  return rows;
}

// A cut inside the picture data keeps the rows whose codes all come before it, as they are in
// the whole file: the more bytes there are, the more rows, up to every row once the last code
// is there.
TEST(GifReader, ACutInsideThePictureKeepsTheRowsItsBytesHold) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  const std::string seed = dir.File("no_trailer.gif");  // PIL's reading goes beside the file
  WriteBytes(seed, ReadBytes(kSeeds + "no_trailer.gif"));
  for (const std::string& path : {seed, PlainPilGif(dir)}) {
    SCOPED_TRACE(path);
    const PilReport pil = InspectWithPil(path);
    ASSERT_TRUE(pil.ok) << pil.error;
    const int width = pil.json["width"].toInt(), height = pil.json["height"].toInt();
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const ImageData data = FirstImageData(bytes);
    int last = 0;
    for (size_t size = data.at + 1; size < bytes.size(); ++size) {
      SCOPED_TRACE(size);
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
      RasterImage kept;
      try {
        kept = DecodeImageKeepingDamage(cut.data(), cut.size(), ".gif");
      } catch (const EInvalidImage&) {
        ASSERT_EQ(last, 0) << "refused after rows were read";
        continue;
      }
      ASSERT_EQ(kept.frames.size(), 1u);
      const int rows = kept.damage.Damaged() ? kept.damage.rowsRead : height;
      ASSERT_GE(rows, last);
      last = rows;
      const std::vector<uint8_t> ours = ToRgba(kept.frames[0], true);
      for (const int y : StoredRows(height, data.interlaced, rows)) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * width * 4;
        ASSERT_TRUE(std::equal(ours.begin() + at, ours.begin() + at + width * 4, pil.rgba.begin() + at)) << "row " << y;
      }
    }
    EXPECT_EQ(last, height);
  }
}

// Bytes after a whole frame that begin no block (here a second GIF file appended to the first,
// and a stray byte between two frames) leave the frames before them whole; the note says so in
// the program's words. Frame 1 as PIL and ImageMagick read it.
TEST(GifReader, DataThatBeginsNoBlockAfterAFrameIsLeftWithANote) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  const std::string three = dir.File("three.gif");
  ASSERT_EQ(RunCommand(kFixtures + " frames " + Quoted(three) + " 3 1 1"), 0);
  std::vector<uint8_t> stray = ReadBytes(three);
  stray.insert(stray.begin() + static_cast<ptrdiff_t>(FrameStarts(stray)[1]), 'x');
  const std::string strayPath = dir.File("stray.gif"), seed = dir.File("second_stream_after_frame.gif");
  WriteBytes(strayPath, stray);
  WriteBytes(seed, ReadBytes(kSeeds + "second_stream_after_frame.gif"));  // PIL's reading goes beside it
  for (const std::string& path : {seed, strayPath}) {
    SCOPED_TRACE(path);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const RasterImage image = DecodeImage(bytes.data(), bytes.size(), ".gif");
    ASSERT_EQ(image.frames.size(), 1u);
    EXPECT_FALSE(image.damage.Damaged()) << image.damage.Describe();
    EXPECT_EQ(image.damage.note, "the file holds data the program does not read after frame 1");
    const PilReport pil = InspectWithPil(path);
    ASSERT_TRUE(pil.ok) << pil.error;
    ASSERT_GE(pil.json["frames"].toInt(), 1);
    const std::vector<uint8_t> ours = AllFrames(image);
    ASSERT_GE(pil.rgba.size(), ours.size());
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), pil.rgba.begin()));
    std::string magick;
    ASSERT_EQ(RunCommand("convert " + Quoted(path + "[0]") + " -depth 8 rgba:- 2>/dev/null", &magick), 0);
    EXPECT_EQ(ours, std::vector<uint8_t>(magick.begin(), magick.end()));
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
