// What tess-roundtrip's save does to the name it is given, as the editor's save does: a link
// to a regular file replaces that file, anything but a regular file (a FIFO, directly or
// behind a link) is refused and left as it was, and a read-only file is not replaced.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kXpm =
    "/* XPM */\nstatic char *p[] = {\n\"2 2 2 1\",\n\". c #000000\",\n\"x c #FF0000\",\n\".x\",\n\"x.\"\n};\n";

TEST(SaveTargets, TheRoundTripToolReplacesOnlyWritableRegularFiles) {
  TempDir dir;
  WriteText(dir.File("in.xpm"), kXpm);
  ASSERT_EQ(::mkfifo(dir.File("pipe.png").c_str(), 0644), 0);
  fs::create_symlink("pipe.png", dir.File("to-pipe.png"));
  WriteText(dir.File("real.png"), "old");
  fs::create_symlink("real.png", dir.File("to-real.png"));
  WriteText(dir.File("locked.png"), "old");
  ASSERT_EQ(::chmod(dir.File("locked.png").c_str(), 0444), 0);
  fs::create_symlink("locked.png", dir.File("to-locked.png"));

  struct Case {
    const char* out;
    int status;
    const char* message;  // in the error line
  } cases[] = {
      {"pipe.png", 1, "pipe.png: not a regular file"},
      {"to-pipe.png", 1, "to-pipe.png: not a regular file"},
      {"locked.png", 1, "locked.png: the file is read-only and was not replaced"},
      {"to-locked.png", 1, "to-locked.png: the file is read-only and was not replaced"},
      {"to-real.png", 0, ""},
  };
  const std::string tool = TESS_ROUNDTRIP;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    std::string log;
    EXPECT_EQ(RunCommand(tool + " '" + dir.File("in.xpm") + "' '" + dir.File(c.out) + "' 2>&1", &log), c.status) << log;
    if (c.status != 0) {
      EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir.File("pipe.png"))));
  for (const char* link : {"to-pipe.png", "to-real.png", "to-locked.png"})
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File(link)))) << link;
  EXPECT_EQ(ReadBytes(dir.File("locked.png")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("locked.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  // The link's target now holds a picture that an outside reader opens.
  std::string format;
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "print(Image.open(sys.argv[1]).format)\" '" +
                           dir.File("real.png") + "'",
                       &format),
            0);
  EXPECT_EQ(format, "PNG\n");
  // Nothing else was left in the folder: no temporary file of a refused save.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 7);
}

}  // namespace
