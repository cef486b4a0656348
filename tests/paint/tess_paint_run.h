#pragma once
// Runs the tess-paint test tool (TESS_PAINT) in a temporary folder and reads its PNG output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/imageio/image_codecs.h"
#include "tests/support/test_support.h"

namespace tess_paint_run {

struct ToolRun {
  int exitCode = -1;
  std::string err, out;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The tool within the tests' patience: a run that hangs fails instead of stalling the tests.
inline ToolRun RunTessPaint(const TempDir& dir, const std::vector<std::string>& args) {
  std::string cmd = PatienceTimeout() + Quote(TESS_PAINT);
  for (const std::string& a : args) cmd += " " + Quote(a);
  cmd += " >" + Quote(dir.File("stdout.txt")) + " 2>" + Quote(dir.File("stderr.txt"));
  const int status = std::system(cmd.c_str());
  ToolRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = Slurp(dir.File("stderr.txt"));
  r.out = Slurp(dir.File("stdout.txt"));
  return r;
}

inline ImageFrame ReadPngFile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  RasterImage image = ReadPng(bytes.data(), bytes.size());
  return image.frames.at(0);
}

// Runs the steps on `in` and reads the result back; a failed run is reported and gives a
// 1 x 1 frame.
inline ImageFrame Paint(const TempDir& dir, const std::string& in, const std::vector<std::string>& steps) {
  const std::string out = dir.File("out.png");
  std::vector<std::string> args = {in, out};
  args.insert(args.end(), steps.begin(), steps.end());
  const ToolRun r = RunTessPaint(dir, args);
  EXPECT_EQ(r.exitCode, 0) << steps.back() << ": " << r.err;
  if (r.exitCode != 0) return ImageFrame(1, 1, 0);
  return ReadPngFile(out);
}

// The pixels of a picture row by row, for comparing whole pictures.
inline std::vector<uint32_t> PixelsOf(const ImageFrame& f) {
  std::vector<uint32_t> out;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) out.push_back(f.At(x, y));
  return out;
}

// A 40 x 40 white picture holding an orange antialiased quadrilateral: brushes that sample the
// picture around them show their work at its edges.
struct PolygonSheet {
  TempDir dir;
  std::string start = dir.File("start.png");
  PolygonSheet() {
    EXPECT_EQ(RunTessPaint(dir, {"new:40x40:#ffffffff", start,
                                 "polygon points=5,5;35,8;30,35;4,30 color=#ff8020 antialias=1"})
                  .exitCode,
              0);
  }
  // The picture after the steps, run in one tess-paint call on the start picture.
  std::vector<uint32_t> Run(const std::vector<std::string>& steps) { return PixelsOf(Paint(dir, start, steps)); }
  std::vector<uint32_t> Start() { return PixelsOf(ReadPngFile(start)); }
};

}  // namespace tess_paint_run
