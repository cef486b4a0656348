/*
 * Builds small animated cursor files in memory, loads them with LoadAniPreview and checks the
 * steps, delays and errors that come back. Stored frame i is painted in one colour of its own, so
 * a loaded picture's colour tells which stored frame it came from. Broken input is expected to
 * give the steps that could still be read, with errors beside them, not an empty result.
 * StepInterval is checked apart from the loading.
 */
#include "browse/ani_preview.h"

#include <gtest/gtest.h>

#include "tests/browse/preview_fixtures.h"

namespace {

using previews::AniFile;
using previews::AniSpec;
using previews::SolidIcon;

// Frames indexes this table without a check, so a test can ask for at most 4 frames.
constexpr uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

std::vector<std::vector<uint8_t>> Frames(int count, int size = 32) {
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < count; ++i) frames.push_back(SolidIcon(size, kColours[i], 2));
  return frames;
}

// Which stored frame a step shows, by its colour; -1 without image.
int FrameShown(const TPreviewFrame& f) {
  if (!f.HasImage) return -1;
  // The mask drops the top byte, since the table's colours hold only the lower 24 bits.
  const TColor32 c = f.Image.ScanLine(1)[1] & 0xFFFFFF;
  for (int i = 0; i < 4; ++i)
    if (c == kColours[i]) return i;
  // A picture in none of the four colours gets its own result, so it can't pass for a missing
  // image.
  return -2;
}

TEST(AniPreviewTest, StepsFollowRateAndSequence) {
  struct Case {
    const char* name;
    AniSpec spec;
    std::vector<int> shown;
    std::vector<int32_t> delays;
    bool error;
  };
  // In "sequence out of order", step 0 names frame 2, not read yet, so it takes the next stored
  // one, 0; step 1 names 0, already read; step 2 names 1 and reads it.
  const Case cases[] = {
      {"rate", {3, {6, 6, 12}, {}, Frames(3), {}}, {0, 1, 2}, {6, 6, 12}, false},
      {"sequence repeats", {5, {}, {0, 1, 2, 1, 0}, Frames(3), {}}, {0, 1, 2, 1, 0}, {10, 10, 10, 10, 10}, false},
      // A step reads the next stored frame unless its entry names one already read.
      {"sequence out of order", {3, {}, {2, 0, 1}, Frames(3), {}}, {0, 0, 1}, {10, 10, 10}, false},
      {"header count only", {2, {}, {}, Frames(2), {}}, {0, 1}, {10, 10}, false},
      // The step list bounds the header's count, and the frames bound the steps.
      {"header counts more than the rate", {9, {5, 7}, {}, Frames(3), {}}, {0, 1}, {5, 7}, false},
      {"more steps than frames", {4, {}, {}, Frames(2), {}}, {0, 1}, {10, 10}, true},
      {"sequence beyond the frames", {3, {}, {0, 7, 9}, Frames(1), {}}, {0}, {10}, true},
      {"info list skipped", {2, {}, {}, Frames(2), {"INAM", "ISFT", "IART"}}, {0, 1}, {10, 10}, false},
  };
  for (const Case& c : cases) {
    const auto bytes = AniFile(c.spec);
    const TAniPreviewResult r = LoadAniPreview(bytes.data(), bytes.size(), 0xFFFFFFFF);
    // The loop below indexes r.Frames by the expected count, so a wrong size has to stop the test
    // here.
    ASSERT_EQ(r.Frames.size(), c.shown.size()) << c.name;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(FrameShown(r.Frames[i]), c.shown[i]) << c.name << " step " << i;
      EXPECT_EQ(r.Frames[i].Delay, c.delays[i]) << c.name << " step " << i;
    }
    EXPECT_EQ(!r.Errors.empty(), c.error) << c.name;
    EXPECT_EQ(r.AniFrameWidth, 32) << c.name;
  }
}

// Steps count from 1. A sequence entry is quoted as stored, so {0, 99} reports 99, while without a
// sequence the third step needs the third frame.
TEST(AniPreviewTest, AMissingFrameIsNamedAsTheFileNamesIt) {
  struct Case {
    AniSpec spec;
    std::string error;
  } cases[] = {
      {{2, {}, {0, 99}, Frames(1), {}}, "step 2 names frame 99, but the file has 1 frame"},
      {{4, {}, {}, Frames(2), {}}, "step 3 needs frame 3, but the file has 2 frames"},
  };
  for (const Case& c : cases) {
    const auto bytes = AniFile(c.spec);
    const TAniPreviewResult r = LoadAniPreview(bytes.data(), bytes.size(), 0);
    EXPECT_EQ(r.Errors, std::vector<std::string>{c.error});
  }
}

TEST(AniPreviewTest, DamagedOrForeignDataReadsWhatItCan) {
  const auto good = AniFile({3, {6, 6, 12}, {}, Frames(3), {}});
  EXPECT_FALSE(LoadAniPreview(good.data(), 3, 0).IsRiff);
  // Without its first four bytes the data no longer starts with the RIFF tag.
  const std::vector<uint8_t> notRiff(good.begin() + 4, good.end());
  EXPECT_TRUE(LoadAniPreview(notRiff.data(), notRiff.size(), 0).Frames.empty());
  // The first cut leaves just the 12 bytes of the RIFF header, and steps of 37 bytes make the
  // later cuts fall at uneven places within the chunks.
  for (size_t cut = 12; cut < good.size(); cut += 37) {
    const TAniPreviewResult r = LoadAniPreview(good.data(), cut, 0);
    EXPECT_LE(r.Frames.size(), 3u) << cut;
    for (const auto& f : r.Frames) EXPECT_TRUE(f.HasImage) << cut;
  }
  // A damaged frame ends the steps before it.
  auto spec = AniSpec{3, {}, {}, Frames(3), {}};
  // Only the middle frame is cut short. The third is whole, yet it isn't shown either, so one step
  // is left.
  spec.frames[1].resize(30);
  const auto bytes = AniFile(spec);
  const TAniPreviewResult r = LoadAniPreview(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(r.Frames.size(), 1u);
  EXPECT_FALSE(r.Errors.empty());
}

// Zero and negative delays give the 10 ms of one unit, and long ones stop at 60000 ms. The largest
// int times 10 would overflow 32 bits, so the limit must hold before such a product is formed.
TEST(AniPreviewTest, StepIntervalIsTenMillisecondsAUnit) {
  EXPECT_EQ(StepInterval(6), 60);
  EXPECT_EQ(StepInterval(12), 120);
  EXPECT_EQ(StepInterval(0), 10);
  EXPECT_EQ(StepInterval(-5), 10);
  EXPECT_EQ(StepInterval(0x7FFFFFFF), 60000);
}

}  // namespace
