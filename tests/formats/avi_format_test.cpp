// Clips open through the one open road as animations: a frame per image with the clip's frame
// time as delay, the damage of a cut clip reported, and the test tool lists and converts them.

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/format_services.h"
#include "formats/image_list.h"
#include "formats/open_document.h"
#include "platform/avi_writer.h"
#include "platform/byte_order.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

// Frames of one colour each, so every image of the document can be told apart.
std::vector<TColor32> WriteClip(const std::string& path, int bits, int frames, uint32_t rate) {
  AviVideoFormat format;
  format.width = 12;
  format.height = 8;
  format.bitsPerPixel = bits;
  format.rate = rate;
  std::vector<TColor32> colours;
  auto colourOf = [](int f) {
    return MakeColor32(static_cast<uint8_t>(f * 40), 0x80, static_cast<uint8_t>(255 - f * 30));
  };
  // One palette for the whole clip holds every frame's colour.
  format.palette.count = frames + 1;
  for (int f = 0; f < frames; ++f)
    format.palette.entries[static_cast<size_t>(f) + 1] = {static_cast<uint8_t>(f * 40), 0x80,
                                                          static_cast<uint8_t>(255 - f * 30), 0};
  AviWriter writer(path, format);
  for (int f = 0; f < frames; ++f) {
    const TColor32 colour = colourOf(f);
    ImageFrame frame(format.width, format.height, colour);
    frame.At(0, 0) = 0xFF000000u;  // two colours in every frame: a palette for 8 bits
    writer.AddFrame(frame);
    colours.push_back(colour);
  }
  writer.Finish();
  return colours;
}

TEST(AviFormatTest, OpensAClipAsAnAnimation) {
  TempDir dir;
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    const std::string file = dir.File("clip.avi");
    const std::vector<TColor32> colours = WriteClip(file, bits, 4, 20);  // 50 ms a frame
    ScriptedMessages messages;
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    TOpenRequest request;
    request.Messages = &messages;
    const TOpenResult opened = OpenDocumentFile(doc, file, request);
    ASSERT_NE(opened.Format, nullptr);
    EXPECT_EQ(opened.Format->Name(), "AVI");
    EXPECT_FALSE(opened.Read.Damaged);
    EXPECT_EQ(doc.DocKind, dkAnimation);
    ASSERT_EQ(doc.ImageCount(), 4);
    int f = 0;
    for (const tMultiRec* r = doc.Images.Head(); r; r = r->Next, ++f) {
      EXPECT_EQ(r->Delay, 3);  // 50 ms in 1/60 s
      EXPECT_EQ(r->Colors, bits == 8 ? 256 : kColors24Bit);
      EXPECT_EQ(r->Image.Width(), 12);
      EXPECT_EQ(r->Image.Pixel(5, 5), colours[static_cast<size_t>(f)]);
    }
    EXPECT_TRUE(messages.alerts.empty());
  }
}

TEST(AviFormatTest, CutClipKeepsItsFramesAndBadClipIsRefused) {
  TempDir dir;
  const std::string file = dir.File("cut.avi");
  WriteClip(file, 24, 6, 10);
  std::vector<uint8_t> bytes = ReadBytes(file);
  bytes.resize(bytes.size() / 2);
  WriteBytes(file, bytes);
  ScriptedMessages messages;
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  TOpenRequest request;
  request.Messages = &messages;
  const TOpenResult opened = OpenDocumentFile(doc, file, request);
  EXPECT_GT(doc.ImageCount(), 0);
  EXPECT_LT(doc.ImageCount(), 6);
  EXPECT_TRUE(opened.Read.Damaged);

  // Cut where its third frame starts: two whole frames are left, and the clip is reported as
  // cut short, not passed off as a clip of two frames.
  WriteClip(file, 24, 4, 10);
  bytes = ReadBytes(file);
  const std::string frameChunk = "00db";
  std::vector<size_t> starts;
  for (auto it = bytes.begin();
       (it = std::search(it, bytes.end(), frameChunk.begin(), frameChunk.end())) != bytes.end(); ++it)
    starts.push_back(static_cast<size_t>(it - bytes.begin()));
  ASSERT_GE(starts.size(), 3u);
  bytes.resize(starts[2]);
  WriteBytes(file, bytes);
  TImageDocument cut(services);
  const TOpenResult two = OpenDocumentFile(cut, file, request);
  EXPECT_EQ(cut.ImageCount(), 2);
  EXPECT_TRUE(two.Read.Damaged);
  EXPECT_EQ(two.Read.Problem, "the file is cut short: it holds 2 of its 4 frames");

  WriteText(dir.File("bad.avi"), std::string(300, 'x'));
  TImageDocument other(services);
  try {
    OpenDocumentFile(other, dir.File("bad.avi"), request);
    FAIL() << "opened";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("bad.avi"), std::string::npos) << e.what();
  }
  EXPECT_EQ(other.ImageCount(), 0);
}

// Where a clip's last video chunk starts (walking the chunks of its movi list) and where its
// idx1 index starts.
std::pair<size_t, size_t> LastFrameAndIndex(const std::vector<uint8_t>& clip) {
  const std::string movi = "movi", index = "idx1";
  const size_t list =
      static_cast<size_t>(std::search(clip.begin(), clip.end(), movi.begin(), movi.end()) - clip.begin());
  size_t last = 0, at = list + 4;
  const size_t end = list - 4 + 4 + (list >= 4 ? GetLE32(&clip[list - 4]) : 0);
  while (at + 8 <= std::min(end, clip.size())) {
    if (clip[at + 2] == 'd') last = at;  // "00db", "00dc"
    at += 8 + ((GetLE32(&clip[at + 4]) + 1) & ~1u);
  }
  const size_t idx1 = static_cast<size_t>(std::search(clip.begin() + static_cast<ptrdiff_t>(std::min(end, clip.size())),
                                                      clip.end(), index.begin(), index.end()) -
                                          clip.begin());
  return {last, idx1};
}

// Every cut of a clip is refused or opened with what is whole and a note that the file is cut
// short, whether the cut falls in a frame, between frames or in the index after the last
// frame; the test tool says the same. Clips of our writer and, when it is installed, ffmpeg's.
TEST(AviFormatTest, EveryCutIsRefusedOrReportedAsCutShort) {
  TempDir dir;
  std::vector<std::vector<uint8_t>> clips;
  WriteClip(dir.File("ours.avi"), 24, 2, 10);
  clips.push_back(ReadBytes(dir.File("ours.avi")));
  if (HaveProgram("ffmpeg")) {
    std::string log;
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=8x8:rate=2 -frames:v 2 -c:v rawvideo "
                         "-pix_fmt bgr24 '" +
                             dir.File("ffmpeg.avi") + "' 2>&1",
                         &log),
              0)
        << log;
    clips.push_back(ReadBytes(dir.File("ffmpeg.avi")));
  }
  const std::string file = dir.File("cut.avi");
  for (size_t c = 0; c < clips.size(); ++c) {
    const std::vector<uint8_t>& whole = clips[c];
    // Where the last frame's chunk begins and where the index begins: cuts on both sides.
    const auto [lastFrame, indexAt] = LastFrameAndIndex(whole);
    ASSERT_LT(lastFrame, indexAt);
    ASSERT_LT(indexAt, whole.size());
    int refused = 0, oneFrame = 0, bothFrames = 0;
    for (size_t n = 0; n < whole.size(); ++n) {
      SCOPED_TRACE("clip " + std::to_string(c) + " cut to " + std::to_string(n) + " of " +
                   std::to_string(whole.size()) + " bytes");
      WriteBytes(file, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n)));
      ScriptedMessages messages;
      TStandaloneFormatServices services;
      TImageDocument doc(services);
      TOpenRequest request;
      request.Messages = &messages;
      TOpenResult opened;
      try {
        opened = OpenDocumentFile(doc, file, request);
      } catch (const Exception&) {
        ++refused;
        continue;
      }
      ASSERT_TRUE(opened.Read.Damaged) << doc.ImageCount() << " frames opened as a whole clip";
      EXPECT_NE(opened.Read.Problem.find("the file is cut short"), std::string::npos) << opened.Read.Problem;
      (doc.ImageCount() == 2 ? bothFrames : oneFrame) += 1;
      if (n > lastFrame && n < indexAt) {
        EXPECT_EQ(doc.ImageCount(), 1);
        EXPECT_EQ(opened.Read.Problem, "the file is cut short: it holds 1 of its 2 frames");
      } else if (n >= indexAt + 8 + 16 && n < whole.size() && doc.ImageCount() == 2) {
        EXPECT_EQ(opened.Read.Problem, "the file is cut short after frame 2");
      }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(oneFrame, 0);
    EXPECT_GT(bothFrames, 0);
  }
  // The tool refuses what the editor opens with a warning, with the same words: a cut in the
  // second frame, one in the index (the 775 bytes of 784 are such a cut) and one just
  // before the end.
  const std::vector<uint8_t>& ours = clips[0];
  for (size_t n : {LastFrameAndIndex(ours).first + 30, ours.size() - 9, ours.size() - 1}) {
    WriteBytes(file, std::vector<uint8_t>(ours.begin(), ours.begin() + static_cast<ptrdiff_t>(n)));
    std::string log;
    EXPECT_NE(RunCommand(std::string(TESS_ROUNDTRIP) + " --list '" + file + "' 2>&1", &log), 0) << n << ": " << log;
    EXPECT_NE(log.find("the file is cut short"), std::string::npos) << n << ": " << log;
  }
}

TEST(AviFormatTest, RoundTripToolListsAndConvertsClips) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  const std::string file = dir.File("clip.avi");
  WriteClip(file, 24, 3, 10);
  std::string log;
  ASSERT_EQ(RunCommand(tool + " --list '" + file + "' 2>&1", &log), 0) << log;
  EXPECT_EQ(log, "0 12 8 257 0 0 6\n1 12 8 257 0 0 6\n2 12 8 257 0 0 6\n");
  ASSERT_EQ(RunCommand(tool + " '" + file + "' '" + dir.File("clip.gif") + "' 2>&1", &log), 0) << log;
  ASSERT_EQ(RunCommand(tool + " --list '" + dir.File("clip.gif") + "' 2>&1", &log), 0) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  // Clips are read, not written.
  EXPECT_EQ(RunCommand(tool + " '" + dir.File("clip.gif") + "' '" + dir.File("back.avi") + "' 2>&1", &log), 1);
}

}  // namespace
