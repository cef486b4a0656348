// The AVI reader against clips built byte by byte here (whose pictures are known without any
// decoder), against clips made and decoded by the ffmpeg program, against the program's own
// writer, and against hostile clips.

#include "platform/avi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>

#include "platform/avi_writer.h"
#include "platform/video_libraries.h"
#include "tests/platform/avi_clips.h"
#include "tests/platform/imageio_support.h"
#include "tests/support/test_support.h"

namespace {

std::string Write(const TempDir& dir, const std::string& name, const TestAviClip& clip) {
  const std::string path = dir.File(name);
  WriteBytes(path, BuildAvi(clip));
  return path;
}

// The first differing pixel, or empty.
std::string Difference(const ImageFrame& got, const ImageFrame& want) {
  if (got.width != want.width || got.height != want.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height);
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (got.At(x, y) != want.At(x, y)) {
        std::ostringstream s;
        s << "pixel " << x << "," << y << ": " << std::hex << got.At(x, y) << " instead of " << want.At(x, y);
        return s.str();
      }
  return {};
}

struct BuiltCase {
  const char* name;
  TestAviClip clip;
  bool paletted;
};

TEST(AviReaderTest, BuiltClipsReadPixelForPixelInAnyOrder) {
  TempDir dir;
  const BuiltCase cases[] = {
      {"raw 24-bit bottom-up", RawClip(24, false), false},      {"raw 24-bit top-down", RawClip(24, true), false},
      {"8-bit with a palette change", RawClip(8, false), true}, {"RLE8 key and delta frames", Rle8Clip(), true},
      {"RLE4 key and delta frames", Rle4Clip(), true},
  };
  for (const BuiltCase& c : cases) {
    const std::vector<uint8_t> bytes = BuildAvi(c.clip);
    WriteBytes(dir.File("clip.avi"), bytes);
    // The clip as a file and the same bytes in memory.
    for (const bool inMemory : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inMemory ? " in memory" : " in a file"));
      const auto reader = inMemory ? std::make_unique<AviReader>(std::span<const uint8_t>(bytes))
                                   : std::make_unique<AviReader>(dir.File("clip.avi"));
      const int frames = static_cast<int>(c.clip.expected.size());
      ASSERT_EQ(reader->FrameCount(), frames);
      EXPECT_EQ(reader->Width(), c.clip.width);
      EXPECT_EQ(reader->Height(), std::abs(c.clip.height));
      // In order, then backwards (the last frame twice) and jumping about: a delta frame
      // reached by a seek must equal the one decoded in order.
      std::vector<int> order;
      for (int i = 0; i < frames; ++i) order.push_back(i);
      for (int i = frames - 1; i >= 0; --i) order.push_back(i);
      order.insert(order.end(), {frames - 1, 1, frames - 2, 0, frames - 1});
      for (int n : order) {
        LogPalette palette;
        const ImageFrame frame = reader->ReadFrame(n, &palette);
        EXPECT_EQ(Difference(frame, c.clip.expected[static_cast<size_t>(n)]), "") << "frame " << n;
        EXPECT_EQ(palette.count > 0, c.paletted) << "frame " << n;
      }
    }
  }
}

TEST(AviReaderTest, TimingAndSoundOfTheHeaders) {
  TempDir dir;
  TestAviClip clip = RawClip(24, false, 6);
  clip.scale = 2;
  clip.rate = 25;  // 12.5 frames a second: 80 ms a frame
  AddSound(clip, 2, 11025);
  AviReader reader(Write(dir, "sound.avi", clip));
  EXPECT_EQ(reader.FrameTime(), 80);
  EXPECT_EQ(static_cast<double>(reader.Rate()) / reader.Scale(), 12.5);
  ASSERT_TRUE(reader.HasAudio());
  EXPECT_EQ(reader.Audio().channels, 2);
  EXPECT_EQ(reader.Audio().sampleRate, 11025);
  EXPECT_EQ(reader.Audio().sampleSize, 4);
  // Frame 3 shows at 240 ms, when sample 2646 plays.
  EXPECT_EQ(reader.AudioSampleAtFrame(3), 2646);

  const int64_t first = reader.AudioSampleAtFrame(1), end = reader.AudioSampleAtFrame(4);
  const std::vector<int16_t> range = reader.ReadAudio(first, end);
  ASSERT_EQ(range.size(), static_cast<size_t>((end - first) * 2));
  EXPECT_TRUE(std::equal(range.begin(), range.end(), clip.sound.begin() + first * 2));
  // Reading sound leaves the pictures where they were.
  EXPECT_EQ(Difference(reader.ReadFrame(4), clip.expected[4]), "");
  // Past the end of the stream the range is cut short.
  EXPECT_EQ(reader.ReadAudio(0, 1 << 20).size(), clip.sound.size());

  // A stream that starts later keeps its frames numbered from 0 and tells its start.
  TestAviClip late = Rle8Clip(4);
  late.start = 3;
  AviReader later(Write(dir, "late.avi", late));
  EXPECT_EQ(later.Start(), 3);
  ASSERT_EQ(later.FrameCount(), 4);
  EXPECT_EQ(Difference(later.ReadFrame(3), late.expected[3]), "");
  EXPECT_EQ(Difference(later.ReadFrame(0), late.expected[0]), "");

  TestAviClip silent = RawClip(24, false, 2);
  AviReader quiet(Write(dir, "silent.avi", silent));
  EXPECT_FALSE(quiet.HasAudio());
  EXPECT_TRUE(quiet.ReadAudio(0, 100).empty());
}

// The headers' time base and sample rate are the clip's to choose: the sample at a frame is
// worked out exactly even where the products pass 64 bits, and a time beyond the last
// representable sample is that sample.
TEST(AviReaderTest, AudioSampleAtFrameHoldsForAnyTimeBase) {
  struct Case {
    uint32_t scale, rate;
    int sampleRate, frame;
    int64_t sample;
  };
  constexpr int64_t kLast = INT64_MAX;
  const Case cases[] = {
      {1, 10, 8000, 3, 2400},                                  // 300 ms
      {1, 3, 44100, 1, 14685},                                 // 333 ms: whole milliseconds first
      {0x7FFFFFFF, 1, 2000000, 3, int64_t{6442450941000} * 2000},  // ms * rate passes 2^63
      {0x7FFFFFFF, 1, 0x7FFFFFFF, 3, kLast},                  // the sample itself passes 2^63
      {1, 0x7FFFFFFF, 0x7FFFFFFF, 3, 0},                      // frames far shorter than a millisecond
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + "/" + std::to_string(c.rate) + " at " + std::to_string(c.sampleRate));
    TestAviClip clip = RawClip(24, false, 4);
    clip.scale = c.scale;
    clip.rate = c.rate;
    clip.audioChannels = 1;
    clip.audioRate = c.sampleRate;
    AviReader reader(Write(dir, "clip.avi", clip));
    ASSERT_TRUE(reader.HasAudio());
    ASSERT_EQ(reader.Audio().sampleRate, c.sampleRate);
    EXPECT_EQ(reader.AudioSampleAtFrame(c.frame), c.sample);
  }
}

TEST(AviReaderTest, WriterClipsKeepEveryPixelAndFfprobeAgrees) {
  REQUIRE_PROGRAM("ffprobe");
  TempDir dir;
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    AviVideoFormat format;
    format.width = 21;
    format.height = 10;
    format.bitsPerPixel = bits;
    format.rate = 15;
    const int colours = bits == 24 ? 0 : (1 << std::min(bits, 8));
    std::vector<ImageFrame> frames;
    const std::string path = dir.File("w" + std::to_string(bits) + ".avi");
    {
      AviWriter writer(path, format);
      for (int f = 0; f < 3; ++f) {
        ImageFrame frame = TestPicture(format.width, format.height, colours == 0 ? 0 : std::min(colours, 16));
        std::rotate(frame.pixels.begin(), frame.pixels.begin() + f * 7, frame.pixels.end());
        writer.AddFrame(frame);
        frames.push_back(frame);
      }
      writer.Finish();
    }
    AviReader reader(path);
    ASSERT_EQ(reader.FrameCount(), 3);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(Difference(reader.ReadFrame(f), frames[static_cast<size_t>(f)]), "");

    std::string probe;
    ASSERT_EQ(RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                         "stream=nb_read_frames,width,height,r_frame_rate -of csv=p=0 '" +
                             path + "'",
                         &probe),
              0);
    EXPECT_EQ(probe, "21,10,15/1,3\n");
  }
}

// Frames read in order follow on from the one before: the reader must not go back to the key
// frame for each (which makes reading a clip with few key frames quadratic). Once the first
// frames are read, the key frame's bytes are spoilt; a reader that still decodes forward gives
// the right pictures, one that starts again from the key frame shows the spoilt picture.
TEST(AviReaderTest, FramesReadInOrderDoNotGoBackToTheKeyFrame) {
  // Frames large enough that the key frame is out of the demuxer's read buffer by the time it
  // is spoilt.
  const TestAviClip clip = Rle8Clip(24, 320, 240);
  std::vector<uint8_t> bytes = BuildAvi(clip);
  const std::string movi = "movi", chunk = "00dc";
  const auto moviAt = std::search(bytes.begin(), bytes.end(), movi.begin(), movi.end());
  const auto keyAt = std::search(moviAt, bytes.end(), chunk.begin(), chunk.end());
  ASSERT_NE(keyAt, bytes.end());
  const size_t payload = static_cast<size_t>(keyAt - bytes.begin()) + 8;
  const uint32_t size = bytes[payload - 4] | bytes[payload - 3] << 8 | bytes[payload - 2] << 16 |
                        static_cast<uint32_t>(bytes[payload - 1]) << 24;
  ASSERT_EQ(size, clip.chunks.front().data.size());

  AviReader reader{std::span<const uint8_t>(bytes)};
  ASSERT_EQ(reader.FrameCount(), 24);
  const int spoilAfter = 12;
  for (int f = 0; f < reader.FrameCount(); ++f) {
    // Runs of four pixels of colour 7 all over (the decoder draws a key frame over its last
    // picture, so a key frame that draws nothing would go unnoticed).
    if (f == spoilAfter)
      for (size_t i = 0; i + 1 < size; i += 2) {
        bytes[payload + i] = 4;
        bytes[payload + i + 1] = 7;
      }
    EXPECT_EQ(Difference(reader.ReadFrame(f), clip.expected[static_cast<size_t>(f)]), "") << "frame " << f;
  }
}

struct FfmpegCase {
  const char* name;
  const char* encode;  // ffmpeg's video options
  int tolerance;       // largest channel difference allowed
};

TEST(AviReaderTest, FfmpegClipsMatchFfmpegsOwnDecode) {
  REQUIRE_PROGRAM("ffmpeg");
  REQUIRE_PROGRAM("ffprobe");
  TempDir dir;
  const FfmpegCase cases[] = {
      {"raw 24-bit", "-c:v rawvideo -pix_fmt bgr24", 0},
      {"8-bit palette", "-c:v rawvideo -pix_fmt pal8", 0},
      {"Motion-JPEG", "-c:v mjpeg -q:v 3", 6},
      {"MS Video 1", "-c:v msvideo1", 0},
  };
  for (const FfmpegCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string clip = dir.File("ff.avi"), raw = dir.File("ff.rgba");
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=48x32:rate=8:duration=1 -f lavfi -i "
                         "sine=frequency=330:sample_rate=8000:duration=1 " +
                         std::string(c.encode) + " -c:a pcm_s16le '" + clip + "'"),
              0);
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + clip + "' -vsync 0 -f rawvideo -pix_fmt rgba '" + raw + "'"), 0);
    const std::vector<uint8_t> want = ReadBytes(raw);

    AviReader reader(clip);
    std::string probe;
    ASSERT_EQ(RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                         "stream=width,height,r_frame_rate,nb_read_frames -of csv=p=0 '" +
                             clip + "'",
                         &probe),
              0);
    EXPECT_EQ(probe, "48,32,8/1," + std::to_string(reader.FrameCount()) + "\n");
    ASSERT_EQ(reader.FrameCount(), 8);
    ASSERT_EQ(want.size(), size_t{48} * 32 * 4 * 8);
    EXPECT_TRUE(reader.HasAudio());
    EXPECT_EQ(reader.ReadAudio(0, 8000).size(), 8000u);

    for (int f = 7; f >= 0; --f) {
      const std::vector<uint8_t> got = ToRgba(reader.ReadFrame(f), true);
      int worst = 0;
      for (size_t i = 0; i < got.size(); ++i) {
        const size_t at = static_cast<size_t>(f) * got.size() + i;
        const int difference = i % 4 == 3 ? std::abs(got[i] - 255) : std::abs(got[i] - want[at]);
        worst = std::max(worst, difference);
      }
      EXPECT_LE(worst, c.tolerance) << "frame " << f;
    }
  }
}

// ffmpeg's AVI writer stores GIF pictures under no codec tag, so ffmpeg's own reader takes them
// for raw pixels and fails; the same pictures written as a GIF file are the reference. Read
// backwards, every frame needs the ones before it.
TEST(AviReaderTest, GifPicturesUnderNoCodecTagAreDecoded) {
  REQUIRE_PROGRAM("ffmpeg");
  TempDir dir;
  const std::string clip = dir.File("gif.avi"), gif = dir.File("same.gif"), raw = dir.File("same.rgba");
  const std::string source =
      "ffmpeg -v error -y -f lavfi -i testsrc=size=48x32:rate=8:duration=1 -c:v gif -pix_fmt rgb8 ";
  ASSERT_EQ(RunCommand(source + "'" + clip + "'"), 0);
  ASSERT_EQ(RunCommand(source + "'" + gif + "'"), 0);
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -i '" + gif + "' -vsync 0 -f rawvideo -pix_fmt rgba '" + raw + "'"), 0);
  const std::vector<uint8_t> want = ReadBytes(raw);

  AviReader reader(clip);
  ASSERT_EQ(reader.FrameCount(), 8);
  ASSERT_EQ(want.size(), size_t{48} * 32 * 4 * 8);
  for (int f = 7; f >= 0; --f) {
    const std::vector<uint8_t> got = ToRgba(reader.ReadFrame(f), true);
    ASSERT_EQ(got.size(), want.size() / 8);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin() + static_cast<std::ptrdiff_t>(f * got.size())))
        << "frame " << f;
  }
}

TEST(AviReaderTest, HostileClipsEndCleanly) {
  TempDir dir;
  auto readAll = [](const std::string& path) {
    AviReader reader(path);
    for (int f = 0; f < reader.FrameCount(); ++f) reader.ReadFrame(f);
    reader.ReadAudio(0, reader.AudioSampleAtFrame(reader.FrameCount()));
    return reader.FrameCount();
  };

  // A clip cut in the middle opens with the frames it still holds (its index went with the
  // cut, so they are found by a scan).
  TestAviClip whole = Rle8Clip(8);
  AddSound(whole, 1, 8000);
  std::vector<uint8_t> bytes = BuildAvi(whole);
  bytes.resize(bytes.size() * 2 / 3);
  WriteBytes(dir.File("cut.avi"), bytes);
  const int kept = readAll(dir.File("cut.avi"));
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 8);
  {
    AviReader reader(dir.File("cut.avi"));
    for (int f = kept - 1; f >= 0; --f)
      EXPECT_EQ(Difference(reader.ReadFrame(f), whole.expected[static_cast<size_t>(f)]), "");
  }

  // Headers that claim 2^31 frames: the count is what the file holds.
  TestAviClip claims = RawClip(24, false, 3);
  claims.claimedLength = int64_t{1} << 31;
  EXPECT_EQ(readAll(Write(dir, "claims.avi", claims)), 3);

  // A clip without an index is scanned.
  TestAviClip unindexed = Rle4Clip(4);
  unindexed.index = false;
  {
    AviReader reader(Write(dir, "noindex.avi", unindexed));
    ASSERT_EQ(reader.FrameCount(), 4);
    EXPECT_EQ(Difference(reader.ReadFrame(3), unindexed.expected[3]), "");
  }

  // Refused before any buffer of its size is made.
  TestAviClip wide = RawClip(24, false, 1);
  wide.width = 1000000;
  EXPECT_THROW(AviReader(Write(dir, "wide.avi", wide)), EInvalidImage);

  // RLE runs past the end of their row and of the picture.
  TestAviClip runs = Rle8Clip(2);
  runs.chunks[0].data = {255, 3, 255, 4, 0, 2, 200, 200, 255, 5, 0, 9, 1, 2, 3, 0, 1};
  runs.chunks[1].data = {0, 2, 250, 250, 255, 7, 0, 0, 0, 1};
  try {
    readAll(Write(dir, "runs.avi", runs));
  } catch (const EInvalidImage&) {
  }

  // Not a clip at all, and a clip without video.
  WriteBytes(dir.File("text.avi"), std::vector<uint8_t>(100, 'x'));
  EXPECT_THROW(AviReader(dir.File("text.avi")), EInvalidImage);
  TestAviClip noVideo = RawClip(24, false, 2);
  AddSound(noVideo, 1, 8000);
  std::vector<uint8_t> soundOnly = BuildAvi(noVideo);
  // The video stream header's type becomes an unknown one.
  const auto vids = std::search(soundOnly.begin(), soundOnly.end(), std::begin("vids"), std::begin("vids") + 4);
  std::copy_n("txts", 4, vids);
  WriteBytes(dir.File("novideo.avi"), soundOnly);
  EXPECT_THROW(AviReader(dir.File("novideo.avi")), EInvalidImage);

  try {
    AviReader missing(dir.File("missing.avi"));
    FAIL() << "a missing file opened";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }

  // A frame number outside the clip is refused, not read from wild memory.
  AviReader reader(Write(dir, "small.avi", RawClip(24, true, 2)));
  EXPECT_THROW(reader.ReadFrame(2), EInvalidImage);
  EXPECT_THROW(reader.ReadFrame(-1), EInvalidImage);
}

}  // namespace

namespace {

// Whether a shared object whose name starts with `name` is mapped into this process.
bool Mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/" + name) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(AviReaderTest, VideoLibrariesOpenAtTheFirstClipOnly) {
  // In a process of its own, started afresh: a program linking the platform library starts
  // without FFmpeg's libraries and opens them when it reads its first clip.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::string path = Write(dir, "clip.avi", RawClip(24, false));
  EXPECT_EXIT(
      {
        if (Mapped("libavcodec.so") || Mapped("libavformat.so") || Mapped("libswscale.so") || VideoLibrariesLoaded())
          std::_Exit(1);
        AviReader reader(path);
        if (reader.FrameCount() != 4 || reader.ReadFrame(3, nullptr).width != 11) std::_Exit(2);
        std::_Exit(Mapped("libavcodec.so") && Mapped("libavformat.so") && VideoLibrariesLoaded() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}
