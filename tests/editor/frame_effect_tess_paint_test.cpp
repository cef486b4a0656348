// tess-paint's frame-effect step on animations made and read back by an outside library.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <string>

#include "tests/support/test_support.h"

namespace {

// The error text is kept beside the exit code so that a failed check can print it and the bad-step
// test can search it for an argument's name.
struct ToolRun {
  int exitCode = -1;
  std::string err;
};

// Arguments go to the program as a list with no shell between, so a whole step such as
// "frame-effect name=blur from=2" arrives as one argument despite its spaces.
ToolRun TessPaint(const QStringList& args) {
  QProcess p;
  p.start(TESS_PAINT, args);
  p.waitForFinished(kTestPatienceMs);
  return {p.exitCode(), p.readAllStandardError().toStdString()};
}

// Three 16 x 16 frames (red 0, 40, 80 with a white diagonal pixel) shown 100, 200, 300 ms.
std::string MakeGif(const TempDir& dir) {
  const std::string file = dir.File("in.gif");
  // The shell sees the script inside double quotes, so the Python code may use only single quotes.
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image\n"
                       "fr = [Image.new('RGB', (16, 16), (40 * i, 100, 200)) for i in range(3)]\n"
                       "for i, f in enumerate(fr): f.putpixel((8, 8), (255, 255, 255))\n"
                       "fr[0].save('" +
                       file + "', save_all=True, append_images=fr[1:], duration=[100, 200, 300], loop=0)\""),
            0);
  return file;
}

// Each frame of a GIF as "duration r,g,b@(8,8) r,g,b@(8,10)", one a line.
std::string GifFrames(const std::string& file) {
  std::string out;
  // Converting to RGB after each seek gives plain colour triples even where the GIF frame holds
  // palette indexes. Row 8 samples the white pixel, row 10 the plain background below it.
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image\n"
                       "im = Image.open('" +
                           file +
                           "')\n"
                           "for n in range(im.n_frames):\n"
                           "    im.seek(n); rgb = im.convert('RGB')\n"
                           "    print(im.info.get('duration'), rgb.getpixel((8, 8)), rgb.getpixel((8, 10)))\"",
                       &out),
            0);
  return out;
}

}  // namespace

TEST(FrameEffectTool, BlurGeneratesFramesAfterTheChosenOne) {
  TempDir dir;
  const std::string in = MakeGif(dir), out = dir.File("out.gif");
  ToolRun r =
      TessPaint({QString::fromStdString(in), QString::fromStdString(out), "frame-effect name=blur from=2 generate=2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Frames 1 and 2 as they were, two blurred copies of frame 2 with its duration, frame 3.
  const std::string frames = GifFrames(out);
  // Only text ended by a newline counts as a line; Python's print ends each frame's line with one.
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = frames.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(frames.substr(at, nl - at));
  // Three frames plus two generated make five; the test stops here otherwise, since the checks
  // below index up to 4.
  ASSERT_EQ(lines.size(), 5u) << frames;
  EXPECT_EQ(lines[0], "100 (255, 255, 255) (0, 100, 200)");
  EXPECT_EQ(lines[1], "200 (255, 255, 255) (40, 100, 200)");
  EXPECT_EQ(lines[4], "300 (255, 255, 255) (80, 100, 200)");
  // Searching backwards from position 0 can match only at the start, so this checks that the line
  // begins with the duration 200.
  for (int i : {2, 3}) {
    EXPECT_EQ(lines[size_t(i)].rfind("200 ", 0), 0u) << lines[size_t(i)];
    EXPECT_EQ(lines[size_t(i)].find("(255, 255, 255)"), std::string::npos) << "the white pixel is blurred";
  }
  // Both lines carry the same duration, so a difference must come from the sampled pixels.
  EXPECT_NE(lines[2], lines[3]) << "the second copy is blurred twice";
}

TEST(FrameEffectTool, ReverseAndBadSteps) {
  TempDir dir;
  const std::string in = MakeGif(dir), out = dir.File("out.gif");
  ToolRun r =
      TessPaint({QString::fromStdString(in), QString::fromStdString(out), "frame-effect name=reverse from=1 to=3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string frames = GifFrames(out);
  // The old third frame comes first with its own 300 ms: durations move with their pictures.
  EXPECT_EQ(frames.substr(0, frames.find('\n')), "300 (255, 255, 255) (80, 100, 200)");

  // Each step has one fault, and the error must contain the argument in `named`; from=4, for
  // example, points past the three frames.
  struct Bad {
    const char* step;
    const char* named;
  } bad[] = {{"frame-effect name=wipe", "name"},
             {"frame-effect name=blur generate=0", "generate"},
             {"frame-effect name=blur from=4", "from"},
             {"frame-effect name=blur colour=1", "colour"}};
  for (const Bad& b : bad) {
    r = TessPaint({QString::fromStdString(in), QString::fromStdString(out), b.step});
    EXPECT_EQ(r.exitCode, 1) << b.step;
    EXPECT_NE(r.err.find(b.named), std::string::npos) << r.err;
  }
  // The list of operations is read from standard output, which TessPaint does not return, so the
  // process is run directly.
  QProcess p;
  p.start(TESS_PAINT, {"--ops"});
  p.waitForFinished(kTestPatienceMs);
  const std::string ops = p.readAllStandardOutput().toStdString();
  EXPECT_NE(ops.find("frame-effect name=blur"), std::string::npos) << ops.substr(0, 200);
}
