// The AVI writer checked by a RIFF walker of our own, written from the container's layout
// and independent of the writer's code: chunk nesting and sizes, the main and stream headers,
// the bitmap format, the frames in "movi" and the index.

#include "platform/avi_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/imageio/image_file_types.h"
#include "tests/platform/imageio_support.h"
#include "tests/support/test_support.h"

namespace {

// Reads a little-endian value and throws std::out_of_range when fewer than four bytes remain, so a
// truncated file fails the test instead of reading outside the vector. The top byte is cast before
// its shift because 0x80 or more shifted by 24 does not fit a signed int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) throw std::out_of_range("read past the end");
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
std::string Id(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

struct AviSummary {
  uint32_t microSecondsPerFrame = 0, totalFrames = 0, width = 0, height = 0, streams = 0;
  std::string streamType, handler;
  uint32_t scale = 0, rate = 0, length = 0;
  uint32_t strfSize = 0, bitCount = 0, compression = 0, colorsUsed = 0;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> frames;  // chunk id and data
  // Parallel lists: entry i of each comes from the same index record, and ReadAvi matches it with
  // frames[i].
  std::vector<uint32_t> indexOffsets, indexSizes, indexFlags;
  // Position of the "movi" identifier itself, four bytes before the first chunk in that list;
  // index offsets are added to it.
  size_t moviDataAt = 0;
};

// Walks every chunk, checking that each lies inside its parent.
void Walk(const std::vector<uint8_t>& b, size_t begin, size_t end, const std::string& parent, AviSummary& s) {
  size_t at = begin;
  while (at + 8 <= end) {
    std::string id = Id(b, at);
    uint32_t size = U32(b, at + 4);
    // A failed ASSERT leaves only this call of Walk, which is why the function returns void and
    // hands its results back through s.
    ASSERT_LE(at + 8 + size, end) << "chunk " << id << " overruns " << parent;
    size_t data = at + 8;
    if (id == "LIST") {
      std::string type = Id(b, data);
      if (type == "movi") s.moviDataAt = data;
      // A list's size includes its four-byte type, so the children start at data + 4 while the end
      // stays at data + size.
      Walk(b, data + 4, data + size, type, s);
    } else if (id == "avih") {
      s.microSecondsPerFrame = U32(b, data);
      s.totalFrames = U32(b, data + 16);
      s.streams = U32(b, data + 24);
      s.width = U32(b, data + 32);
      s.height = U32(b, data + 36);
    } else if (id == "strh") {
      s.streamType = Id(b, data);
      s.handler = Id(b, data + 4);
      s.scale = U32(b, data + 20);
      s.rate = U32(b, data + 24);
      s.length = U32(b, data + 32);
    } else if (id == "strf") {
      // The size of the whole chunk is kept, since it covers the palette behind the 40-byte bitmap
      // header as well.
      s.strfSize = size;
      s.bitCount = U16(b, data + 14);
      s.compression = U32(b, data + 16);
      s.colorsUsed = U32(b, data + 32);
    } else if (parent == "movi") {
      // Only direct children of "movi" are gathered, in file order, which is the order the index
      // is compared against.
      s.frames.emplace_back(id, std::vector<uint8_t>(b.begin() + data, b.begin() + data + size));
    } else if (id == "idx1") {
      for (size_t e = data; e + 16 <= data + size; e += 16) {
        s.indexFlags.push_back(U32(b, e + 4));
        s.indexOffsets.push_back(U32(b, e + 8));
        s.indexSizes.push_back(U32(b, e + 12));
      }
    }
    // Chunks start on even offsets, and the pad byte is not counted in the size: a chunk of 5 data
    // bytes advances by 8 + 5 + 1 = 14.
    at = data + size + (size & 1);
  }
}

AviSummary ReadAvi(const std::string& path) {
  std::vector<uint8_t> b = ReadBytes(path);
  AviSummary s;
  EXPECT_EQ(Id(b, 0), "RIFF");
  EXPECT_EQ(Id(b, 8), "AVI ");
  // The RIFF size leaves out its own identifier and size field, hence the 8; equality also rules
  // out stray bytes after the container.
  EXPECT_EQ(U32(b, 4) + 8, b.size());
  Walk(b, 12, b.size(), "RIFF", s);
  // Index offsets point at the frame chunks, counted from the "movi" identifier.
  for (size_t i = 0; i < s.indexOffsets.size(); ++i) {
    // The first frame chunk directly after the identifier has offset 4, not 0.
    size_t chunk = s.moviDataAt + s.indexOffsets[i];
    EXPECT_EQ(Id(b, chunk), s.frames.at(i).first);
    EXPECT_EQ(U32(b, chunk + 4), s.indexSizes[i]);
  }
  return s;
}

std::vector<ImageFrame> Frames(int n, int colors) {
  std::vector<ImageFrame> frames;
  for (int i = 0; i < n; ++i) {
    ImageFrame f = TestPicture(21, 13, colors);
    // Frame i is marked with a white pixel in column i of the top row, so n must not exceed the
    // width of 21.
    f.At(i, 0) = 0xFFFFFFFF;
    frames.push_back(f);
  }
  return frames;
}

TEST(AviWriter, StreamLayoutFollowsDepthAndRate) {
  struct Case {
    int bits;
    uint32_t rate, scale;
    // The 40-byte header plus four bytes per palette entry: 256 entries for 8 bits, 16 for 4 bits,
    // 2 for 1 bit and none for 24 bits.
    uint32_t strfSize;
  } cases[] = {{24, 10, 1, 40}, {8, 25, 2, 40 + 1024}, {4, 5, 1, 40 + 64}, {1, 1, 1, 40 + 8}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    AviVideoFormat format;
    format.width = 21;
    format.height = 13;
    format.bitsPerPixel = c.bits;
    format.rate = c.rate;
    format.scale = c.scale;
    std::string path = dir.File("v" + std::to_string(c.bits) + ".avi");
    AviWriter writer(path, format);
    for (const ImageFrame& f : Frames(4, c.bits == 1 ? 2 : 16)) writer.AddFrame(f);
    writer.Finish();

    AviSummary s = ReadAvi(path);
    EXPECT_EQ(s.streams, 1u);
    EXPECT_EQ(s.streamType, "vids");
    EXPECT_EQ(s.totalFrames, 4u);
    EXPECT_EQ(s.length, 4u);
    EXPECT_EQ(s.frames.size(), 4u);
    EXPECT_EQ(s.indexOffsets.size(), 4u);
    for (uint32_t flags : s.indexFlags) EXPECT_EQ(flags & 0x10, 0x10u);
    EXPECT_EQ(s.rate, c.rate);
    EXPECT_EQ(s.scale, c.scale);
    // The frame rate is rate / scale: 25 / 2 is 12.5 frames a second, so each lasts 80000
    // microseconds.
    EXPECT_EQ(s.microSecondsPerFrame, 1000000u * c.scale / c.rate);
    EXPECT_EQ(s.width, 21u);
    EXPECT_EQ(s.height, 13u);
    EXPECT_EQ(s.bitCount, static_cast<uint32_t>(c.bits));
    EXPECT_EQ(s.compression, 0u);
    EXPECT_EQ(s.strfSize, c.strfSize);
    // Rows are padded to whole 32-bit words: at 24 bits, 21 pixels take 63 bytes and are stored in
    // 64; at 1 bit they take 4.
    const size_t rowBytes = ((21 * c.bits + 31) / 32) * 4;
    for (const auto& [id, data] : s.frames) {
      EXPECT_EQ(id, "00db");
      EXPECT_EQ(data.size(), rowBytes * 13);
    }
  }
}

TEST(AviWriter, TrueColourFramesHoldThePixelsBottomUp) {
  TempDir dir;
  // The depth is left at its default, which the three bytes per pixel below require to be 24 bits.
  AviVideoFormat format;
  format.width = 21;
  format.height = 13;
  std::string path = dir.File("rgb.avi");
  auto frames = Frames(2, 0);
  AviWriter writer(path, format);
  for (const ImageFrame& f : frames) writer.AddFrame(f);
  writer.Finish();
  AviSummary s = ReadAvi(path);
  ASSERT_EQ(s.frames.size(), 2u);
  const size_t rowBytes = ((21 * 24 + 31) / 32) * 4;
  for (int i = 0; i < 2; ++i)
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 21; ++x) {
        // Rows are stored from the bottom up, so picture row 0 is stored row 12, at byte 64 * 12 =
        // 768. Each pixel lies as blue, green, red, which is why p[2] is passed first.
        const uint8_t* p = s.frames[i].second.data() + rowBytes * (12 - y) + 3 * x;
        TColor32 c = frames[i].At(x, y);
        // 24-bit pixels carry no alpha, so the source colour is made opaque before comparing.
        ASSERT_EQ(MakeColor32(p[2], p[1], p[0]), c | 0xFF000000u) << i << ":" << x << "," << y;
      }
}

TEST(AviWriter, MotionJpegFramesAreJpegPictures) {
  TempDir dir;
  AviVideoFormat format;
  format.width = 21;
  format.height = 13;
  format.motionJpeg = true;
  std::string path = dir.File("mjpg.avi");
  AviWriter writer(path, format);
  for (const ImageFrame& f : Frames(3, 0)) writer.AddFrame(f);
  writer.Finish();
  AviSummary s = ReadAvi(path);
  EXPECT_EQ(s.handler, "MJPG");
  // U32 takes the first letter as the lowest byte, so "M" (0x4D) ends up last in the number.
  EXPECT_EQ(s.compression, 0x47504A4Du);  // "MJPG"
  ASSERT_EQ(s.frames.size(), 3u);
  for (const auto& [id, data] : s.frames) {
    EXPECT_EQ(id, "00dc");
    RasterImage picture = DecodeImage(data.data(), data.size(), ".jpg");
    EXPECT_EQ(picture.Width(), 21);
  }
}

TEST(AviWriter, AnUnfinishedVideoLeavesThePreviousFile) {
  TempDir dir;
  std::string path = dir.File("keep.avi");
  WriteText(path, "previous video");
  {
    AviVideoFormat format;
    format.width = 8;
    format.height = 8;
    // The inner block makes the writer's destructor run before the folder is examined.
    AviWriter writer(path, format);
    writer.AddFrame(TestPicture(8, 8, 0));
    // dropped without Finish, as when the user stops the export
  }
  auto bytes = ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "previous video");
  // A count of one shows that the abandoned writer left no file of its own beside keep.avi.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  AviVideoFormat zeroRate;
  zeroRate.width = zeroRate.height = 8;
  zeroRate.rate = 0;
  // The rate divides when the frame duration is worked out; zero is refused by the constructor
  // already, before a frame is added.
  EXPECT_THROW(AviWriter(dir.File("z.avi"), zeroRate), EInvalidImage);
}

}  // namespace
