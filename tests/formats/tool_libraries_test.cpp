// The shared libraries tess-roundtrip maps, read from the dynamic loader's own trace in a fresh
// process. Reading and writing files needs the format library alone: a plain open and save, or
// a listing, maps none of Qt's libraries, the X connection, the 3D, video or TIFF libraries
// (loading them was most of a short run); a TIFF maps libtiff when it is read or written, a GIF
// or JPEG its codec library, and a WPG picture, when read, the WPG module with libwpg, librevenge
// and libwpd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Every shared object the run loaded, as the loader's "calling init" lines name them.
std::string LoadedLibraries(const std::vector<std::string>& args, int& exitCode) {
  const auto [code, output] = RunCommandJoined("LD_DEBUG=libs " + QuotedCommand(TESS_ROUNDTRIP, args));
  exitCode = code;
  std::string loaded;
  size_t at = 0;
  while ((at = output.find("calling init: ", at)) != std::string::npos) {
    const size_t end = output.find('\n', at);
    loaded += output.substr(at + 14, end - at - 14) + "\n";
    at = end;
  }
  return loaded;
}

}  // namespace

TEST(ToolLibraries, APlainOpenAndSaveMapsNoWindowLibrary) {
  TempDir dir;
  const std::string in = dir.File("in.png");
  WriteBytes(in, fixtures::PngBytes(4, 3, std::vector<uint32_t>(12, 0xFF336699u)));
  struct Case {
    std::vector<std::string> args;
    bool tiff;
  };
  const std::vector<Case> cases = {
      {{in, dir.File("out.ico")}, false},
      {{in, dir.File("out.bmp")}, false},
      {{"--list", in}, false},
      {{in, dir.File("out.tif")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    int code = -1;
    const std::string loaded = LoadedLibraries(c.args, code);
    ASSERT_EQ(code, 0);
    // The trace works: the PNG library that read the input is in it.
    ASSERT_NE(loaded.find("libpng16.so"), std::string::npos) << loaded;
    for (const char* absent : {"libQt6", "libxcb", "libX11", "libOSMesa", "libGLU", "libLLVM", "libavcodec", "libsane",
                               "libcups", "libcurl"})
      EXPECT_EQ(loaded.find(absent), std::string::npos) << absent << " in\n" << loaded;
    EXPECT_EQ(loaded.find("libtiff.so") != std::string::npos, c.tiff) << loaded;
  }
}

// The libraries one format alone needs are mapped when a file of it is read or written, and by
// no other run.
TEST(ToolLibraries, AFormatsOwnLibrariesAreMappedOnlyForThatFormat) {
  TempDir dir;
  const std::string png = dir.File("in.png");
  WriteBytes(png, fixtures::PngBytes(4, 3, std::vector<uint32_t>(12, 0xFF336699u)));
  for (const char* made : {"in.ico", "in.wpg", "in.gif", "in.jpg"})
    ASSERT_EQ(RunCommandJoined(QuotedCommand(TESS_ROUNDTRIP, {png, dir.File(made)})).first, 0) << made;
  enum Own { kNone, kWpg, kGif, kJpeg };
  const std::vector<std::vector<const char*>> own = {
      {},
      {"tess-wpg.so", "libwpg-0.3.so", "librevenge-0.0.so", "librevenge-stream-0.0.so", "libwpd-0.10.so"},
      {"libgif.so"},
      {"libjpeg.so"},
  };
  struct Case {
    std::vector<std::string> args;
    Own mapped;
  };
  const std::vector<Case> cases = {
      {{"--list", dir.File("in.ico")}, kNone},
      {{dir.File("in.ico"), dir.File("out.png")}, kNone},
      {{png, dir.File("out.wpg")}, kNone},  // our WPG writer needs no parser
      {{dir.File("in.wpg"), dir.File("back.png")}, kWpg},
      {{"--list", dir.File("in.wpg")}, kWpg},
      {{png, dir.File("out.gif")}, kGif},
      {{dir.File("in.gif"), dir.File("back.ico")}, kGif},
      {{png, dir.File("out.jpg")}, kJpeg},
      {{dir.File("in.jpg"), dir.File("back.bmp")}, kJpeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    int code = -1;
    const std::string loaded = LoadedLibraries(c.args, code);
    ASSERT_EQ(code, 0);
    ASSERT_NE(loaded.find("libpng16.so"), std::string::npos) << loaded;
    for (size_t group = kWpg; group < own.size(); ++group)
      for (const char* library : own[group])
        EXPECT_EQ(loaded.find(library) != std::string::npos, group == size_t(c.mapped)) << library << " in\n" << loaded;
  }
}
