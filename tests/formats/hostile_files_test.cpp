// Small files that claim pictures at the size cap, opened by tess-roundtrip --list as a user's
// open reads them. What each costs is counted by the kernel: the peak resident memory of the
// run, against a run on a tiny picture. A picture the data really gives is held once (its
// 32-bit pixels and a band of work); a file that cannot be whole is refused before anything of
// the picture's size is allocated.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/hostile_files.h"
#include "tests/support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESS_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
// Room for the decoders' own state, a band of rows and the allocator's slack.
constexpr int64_t kWorkRoom = 48 * kMiB;

TEST(HostileFiles, CostTheirPictureOnceOrAreRefusedFirst) {
  TempDir dir;
  if (!HaveProgram("gs") && RunningUnderCi()) ADD_FAILURE() << "checker missing under CI: gs";
  if (!HaveProgram("ffmpeg") && RunningUnderCi()) ADD_FAILURE() << "checker missing under CI: ffmpeg";
  const std::vector<HostileFile> cases = HostileFiles(HaveProgram("gs"));

  std::vector<uint8_t> tiny = ZeroPng(1);
  WriteBytes(dir.File("tiny.png"), tiny);
  const MeasuredRun baseline = ListMeasured(TESS_ROUNDTRIP, dir.File("tiny.png"), dir.File("out.txt"));
  ASSERT_EQ(baseline.status, 0) << baseline.output;

  for (const HostileFile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(c.name);
    WriteBytes(file, c.bytes);
    const MeasuredRun run = ListMeasured(TESS_ROUNDTRIP, file, dir.File("out.txt"));
    if (c.refusal.empty()) {
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.listed);
    } else {
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
    }
#ifndef TESS_ADDRESS_SANITIZER
    // The sanitizer's shadow and quarantine make resident memory say nothing of the program's.
    EXPECT_LE(run.peakBytes - baseline.peakBytes, c.pictureBytes + kWorkRoom)
        << "peak " << run.peakBytes / kMiB << " MiB, a tiny picture " << baseline.peakBytes / kMiB << " MiB";
#endif
  }
}

}  // namespace
