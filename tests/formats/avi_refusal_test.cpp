// An AVI clip the demuxer cannot open is refused, by File > Open and by tess-roundtrip, in the
// program's words naming the part of the file that is wrong, never with FFmpeg's own text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "tests/support/test_support.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(AviRefusal, AClipThatCannotBeOpenedIsNamedByItsHeaders) {
  TempDir dir;
  const std::string cut = std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_avi_reader/hdrl_cut.avi";
  WriteBytes(dir.File("text.avi"), std::vector<uint8_t>(100, 'x'));
  struct Case {
    std::string path;
    std::string said;
  } cases[] = {
      {dir.File("text.avi"), "not an AVI file: it does not begin with a RIFF \"AVI \" form"},
      {cut, "the file is cut short inside its header list (hdrl)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // ffprobe refuses both, in its own words.
    std::string probe;
    EXPECT_NE(RunCommand("ffprobe -v error " + Quote(c.path) + " 2>&1", &probe), 0);
    EXPECT_NE(probe.find("Invalid data found when processing input"), std::string::npos) << probe;

    TStandaloneFormatServices services;
    TImageDocument doc(services);
    const TFileFormat* format = TFormatRegistry::Instance().ForFile(c.path);
    ASSERT_NE(format, nullptr);
    std::string open;
    try {
      format->Read(doc, c.path, {});
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      open = e.what();
    }
    std::string tool;
    EXPECT_EQ(RunCommand(Quote(TESS_ROUNDTRIP) + " --list " + Quote(c.path) + " 2>&1 >/dev/null", &tool), 1);
    for (const std::string& said : {open, tool}) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(said.find("Invalid data found"), std::string::npos) << said;
    }
  }
}

}  // namespace
