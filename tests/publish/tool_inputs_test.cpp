// The test tools given the files the editor opens through a question or a picker (an icon
// library, an executable with several icon groups, a multi-page TIFF, animations) and damaged
// files: each tool ends on its own, with exit 0 and its output, or exit 1 and the error in the
// program's words; none waits for an answer nobody can give, none aborts.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/formats/noted_gifs.h"
#include "tests/formats/picker_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Far above what any run here takes on a busy machine: only a tool that never ends meets it.
const std::string kTimeout = "timeout -k 10 300 ";
constexpr int kTimedOut = 124;

std::string Checks() { return std::string("/usr/bin/python3 ") + TESS_SOURCE_DIR + "/tests/publish/page_checks.py "; }

std::pair<int, std::string> RunTool(const std::string& program, const std::vector<std::string>& args) {
  return RunCommandJoined(kTimeout + QuotedCommand(program, args));
}

std::string Python(const std::string& script) {
  std::string out;
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"" + script + "\" 2>&1", &out), 0) << script << "\n" << out;
  return out;
}

int PdfPages(const std::string& pdf) {
  std::string info;
  if (RunCommand("pdfinfo '" + pdf + "' 2>/dev/null", &info) != 0) return -1;
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The red pixels of a printed page (the icons), by Pillow, as page_checks.py bands counts them.
int RedPixels(const TempDir& dir, const std::string& pdf) {
  const std::string png = dir.File("counted");
  if (RunCommand("pdftoppm -r 96 -png -singlefile '" + pdf + "' '" + png + "'") != 0) return -1;
  std::string bands;
  RunCommand(Checks() + "bands " + png + ".png", &bands);
  std::istringstream in(bands);
  int top = 0, bottom = 0, red = -1;
  in >> top >> bottom >> red;
  return red;
}

// The files: 20 red icons as an .ico and as an icon library, a DLL and a program of three icon
// groups, a three-page TIFF, an animated GIF and an animated cursor of three steps.
struct AskingFiles {
  TempDir dir;
  std::string ico, icl, dll, exe, tiff, gif, ani;
  AskingFiles() {
    ico = dir.File("twenty.ico");
    Python(
        "from PIL import Image\n"
        "im = Image.new('RGBA', (32, 32), (255, 0, 0, 255))\n"
        "im.paste((0, 0, 255, 255), (0, 0, 8, 32))\n"
        "im.save('" +
        dir.File("red.png") +
        "')\n"
        "pages = [Image.new('RGB', (40, 30), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]\n"
        "pages[0].save('" +
        dir.File("pages.tif") +
        "', save_all=True, append_images=pages[1:])\n"
        "pages[0].save('" +
        dir.File("moving.gif") +
        "', save_all=True, append_images=pages[1:], duration=100, loop=0)\n"
        "import io, struct\n"
        "frames = []\n"
        "for p in pages:\n"
        "  b = io.BytesIO(); p.convert('RGBA').resize((32, 32)).save(b, 'ICO', sizes=[(32, 32)]); "
        "frames.append(b.getvalue())\n"
        "fram = b'fram' + b''.join(b'icon' + struct.pack('<I', len(f)) + f + (b'\\\\0' if len(f) % 2 else b'') for f "
        "in frames)\n"
        "anih = struct.pack('<9I', 36, 3, 3, 0, 0, 0, 0, 10, 1)\n"
        "body = b'ACON' + b'anih' + struct.pack('<I', 36) + anih + b'LIST' + struct.pack('<I', len(fram)) + fram\n"
        "open('" +
        dir.File("moving.ani") + "', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)\n");
    std::string pictures;
    for (int i = 0; i < 20; ++i) pictures += " " + dir.File("red.png");
    EXPECT_EQ(RunCommand("icotool -c -o " + ico + pictures), 0);
    icl = dir.File("lib20.icl");
    const auto [code, out] = RunTool(TESS_ROUNDTRIP, {ico, icl});
    EXPECT_EQ(code, 0) << out;
    tiff = dir.File("pages.tif");
    gif = dir.File("moving.gif");
    ani = dir.File("moving.ani");
    dll = BuiltPickerModule().dll;
    // The same module under a program's name: executables take the same road.
    exe = dir.File("module.exe");
    std::error_code ec;
    std::filesystem::copy_file(dll, exe, ec);
    EXPECT_FALSE(ec) << ec.message();
  }
};

}  // namespace

// An icon library prints all its icons, as the 20-image icon file does: the same page, with the
// header and footer; an executable with several groups, a multi-page TIFF and the animations
// print a page too, and none waits on the picker or a question.
TEST(ToolInputs, PrintTakesFilesOpenedThroughAPickerOrAQuestion) {
  for (const char* tool : {"icotool", "pdfinfo", "pdftoppm", "x86_64-w64-mingw32-windres"}) REQUIRE_PROGRAM(tool);
  AskingFiles files;
  ASSERT_EQ(BuiltPickerModule().error, "");
  const std::vector<std::string> sheet = {"sheet=1", "stretch=1", "header=H", "footer=F"};
  auto print = [&](const std::string& file, const std::string& pdf) {
    std::vector<std::string> args = sheet;
    args.push_back(pdf);
    args.push_back(file);
    return RunTool(TESS_PRINT, args);
  };
  const auto [icoCode, icoOut] = print(files.ico, files.dir.File("ico.pdf"));
  ASSERT_EQ(icoCode, 0) << icoOut;
  const int icoRed = RedPixels(files.dir, files.dir.File("ico.pdf"));
  ASSERT_GT(icoRed, 20 * 24 * 32 * 9 / 10) << "the 20-image icon file printed no icons";

  const auto [iclCode, iclOut] = print(files.icl, files.dir.File("icl.pdf"));
  ASSERT_NE(iclCode, kTimedOut) << "waited on the icon picker";
  ASSERT_EQ(iclCode, 0) << iclOut;
  EXPECT_EQ(PdfPages(files.dir.File("icl.pdf")), 1);
  EXPECT_EQ(RedPixels(files.dir, files.dir.File("icl.pdf")), icoRed) << "not every icon of the library printed";

  for (const std::string& file : {files.dll, files.exe, files.tiff, files.gif, files.ani}) {
    SCOPED_TRACE(file);
    const std::string pdf = files.dir.File("other.pdf");
    std::filesystem::remove(pdf);
    const auto [code, out] = print(file, pdf);
    EXPECT_NE(code, kTimedOut) << "waited for an answer";
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(PdfPages(pdf), 1);
  }
}

// The round-trip and paint tools read the same files whole (every icon of a library), without
// waiting on anything.
TEST(ToolInputs, RoundTripAndPaintTakeFilesOpenedThroughAPickerOrAQuestion) {
  for (const char* tool : {"icotool", "x86_64-w64-mingw32-windres"}) REQUIRE_PROGRAM(tool);
  AskingFiles files;
  ASSERT_EQ(BuiltPickerModule().error, "");
  const auto [listCode, listing] = RunTool(TESS_ROUNDTRIP, {"--list", files.icl});
  ASSERT_EQ(listCode, 0) << listing;
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 20) << listing;
  for (const std::string& file : {files.icl, files.dll, files.exe, files.tiff, files.gif, files.ani}) {
    SCOPED_TRACE(file);
    const std::string png = files.dir.File("out.png");
    std::filesystem::remove(png);
    const auto [code, out] = RunTool(TESS_ROUNDTRIP, {file, png});
    EXPECT_EQ(code, 0) << out;
    std::filesystem::remove(png);
    const auto [paintCode, paintOut] = RunTool(TESS_PAINT, {file, png, "pencil points=0,0 color=#000000"});
    EXPECT_EQ(paintCode, 0) << paintOut;
    EXPECT_NE(Python("from PIL import Image\nprint(Image.open('" + png + "').size)"), "");
  }
}

// A file no reader takes ends each tool with exit 1 and the reader's error, never an abort.
TEST(ToolInputs, DamagedFilesEndEveryToolWithItsError) {
  TempDir dir;
  Python(
      "from PIL import Image\n"
      "Image.new('RGB', (64, 64), (200, 30, 30)).save('" +
      dir.File("whole.png") +
      "')\n"
      "open('" +
      dir.File("cut.png") + "', 'wb').write(open('" + dir.File("whole.png") +
      "', 'rb').read()[:100])\n"
      "open('" +
      dir.File("text.ico") + "', 'w').write('not an icon at all\\\\n' * 20)\n");
  const auto [wpgCode, wpgOut] = RunTool(TESS_ROUNDTRIP, {dir.File("whole.png"), dir.File("whole.wpg")});
  ASSERT_EQ(wpgCode, 0) << wpgOut;
  // Every record length after the file's header made huge: the records run past the end.
  Python("b = bytearray(open('" + dir.File("whole.wpg") +
         "', 'rb').read())\n"
         "b[16:] = bytes(0xFF for _ in b[16:])\n"
         "open('" +
         dir.File("bad.wpg") + "', 'wb').write(bytes(b))\n");
  // Paint Shop Pro files found by fuzzing that once laid a layer past the canvas or read past a
  // channel: the heap stayed broken and the tools aborted later on.
  const std::string pspSeeds = std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_psp/";
  for (const std::string& file :
       {dir.File("cut.png"), dir.File("bad.wpg"), dir.File("text.ico"),
        pspSeeds + "psp-crash-cd3bc704d65b971fe95a128aaa80015221ccc505.psp",
        pspSeeds + "psp-crash-d4fbff756af0c23770e1340abbc0d81b2a502022.psp", pspSeeds + "psp_heap_overflow.psp"}) {
    SCOPED_TRACE(file);
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {TESS_PRINT, {dir.File("out.pdf"), file}},
        {TESS_PRINT, {"sheet=1", dir.File("out.png"), file}},
        {TESS_ROUNDTRIP, {file, dir.File("out.png")}},
        {TESS_ROUNDTRIP, {"--list", file}},
        {TESS_PAINT, {file, dir.File("out.png"), "pencil points=0,0 color=#000000"}},
    };
    for (const auto& [tool, args] : runs) {
      SCOPED_TRACE(tool + " " + args[0]);
      const auto [code, out] = RunTool(tool, args);
      EXPECT_EQ(code, 1) << out;
      EXPECT_EQ(out.find("terminate called"), std::string::npos) << out;
      EXPECT_NE(out.find_first_not_of(" \r\n"), std::string::npos) << "no error told";
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.pdf")));
  }
}

// What the editor only tells of a file it read whole (a GIF without its end mark, or with data
// after its last frame) is a note: every tool prints it the same way, "<tool>: note: <file>:
// <note>", once, and goes on to exit 0. A GIF cut inside its frame was read only in part: every
// tool fails on it, with no note.
TEST(ToolInputs, EveryToolPrintsTheNoteOfAFileReadWholeAndFailsOnADamagedOne) {
  TempDir dir;
  const std::string cut = dir.File("cut.gif");
  const std::vector<uint8_t> whole =
      ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_gif/no_trailer.gif");
  WriteBytes(cut, std::vector<uint8_t>(whole.begin(), whole.end() - 3));
  struct Case {
    std::string path;
    std::string note;  // empty: damaged
  };
  std::vector<Case> cases;
  for (const TNotedGif& gif : kNotedGifs) cases.push_back({CopyNotedGif(gif, dir.Path()), NotedGifMessage(gif)});
  cases.push_back({cut, ""});
  const std::string errors = dir.File("errors.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const struct {
      const char* name;
      std::string program;
      std::vector<std::string> args;
    } runs[] = {
        {"tess-roundtrip", TESS_ROUNDTRIP, {c.path, dir.File("out.png")}},
        {"tess-roundtrip", TESS_ROUNDTRIP, {"--list", c.path}},
        {"tess-paint", TESS_PAINT, {c.path, dir.File("out.png"), "resample width=4 height=4"}},
        {"tess-paint", TESS_PAINT, {c.path, dir.File("out.png"), "pencil points=0,0 color=#000000"}},
        {"tess-paint", TESS_PAINT, {"new:8x8", dir.File("out.png"), "fill x=0 y=0 texture=" + c.path}},
        {"tess-print", TESS_PRINT, {dir.File("out.pdf"), c.path}},
    };
    for (const auto& run : runs) {
      SCOPED_TRACE(run.program + " " + run.args.back());
      const int code = RunCommand(kTimeout + QuotedCommand(run.program, run.args) + " >/dev/null 2>'" + errors + "'");
      const std::vector<uint8_t> bytes = ReadBytes(errors);
      // The tool's own lines; Qt may add warnings of its own.
      std::string told;
      std::istringstream lines(std::string(bytes.begin(), bytes.end()));
      for (std::string line; std::getline(lines, line);)
        if (line.rfind(std::string(run.name) + ":", 0) == 0) told += line + "\n";
      if (c.note.empty()) {
        EXPECT_EQ(code, 1) << told;
        EXPECT_EQ(told.find("note:"), std::string::npos) << told;
        EXPECT_NE(told, "");
      } else {
        EXPECT_EQ(code, 0) << told;
        EXPECT_EQ(told, std::string(run.name) + ": note: " + c.note + "\n");
      }
    }
  }
}

// Each tool says on one line what failed and why, with the file's name apart from the
// sentence: a missing file as missing, a folder or FIFO as what it is, a full disk as a full
// disk; and --help is no error.
TEST(ToolInputs, FailuresNameTheFileAndWhatIsWrongWithIt) {
  TempDir dir;
  Python(
      "from PIL import Image\nimport random\nrandom.seed(3)\n"
      "Image.frombytes('RGB', (64, 64), bytes(random.randrange(256) for _ in range(64 * 64 * 3))).save('" +
      dir.File("noise.png") + "')\n");
  const std::string folder = dir.File("folder.ico"), fifo = dir.File("fifo.ico"), missing = dir.File("missing.ico");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

  const auto [helpCode, helpOut] = RunTool(TESS_PRINT, {"--help"});
  EXPECT_EQ(helpCode, 0) << helpOut;
  EXPECT_EQ(helpOut.rfind("usage: tess-print", 0), 0u) << helpOut;

  const struct {
    std::string tool;
    std::vector<std::string> args;
    std::string line;  // the error line as printed
  } cases[] = {
      {TESS_PRINT, {dir.File("out.pdf"), missing}, "tess-print: " + missing + ": no such file\n"},
      {TESS_PRINT, {dir.File("out.pdf"), folder}, "tess-print: " + folder + ": a folder, not a file\n"},
      {TESS_PRINT,
       {dir.File("out.pdf"), fifo},
       "tess-print: " + fifo + ": not a regular file (a device, FIFO or socket)\n"},
      {TESS_ROUNDTRIP, {missing, dir.File("out.png")}, "tess-roundtrip: " + missing + ": No such file or directory\n"},
      {TESS_ROUNDTRIP, {fifo, dir.File("out.png")}, "tess-roundtrip: " + fifo + ": not a regular file\n"},
      {TESS_ROUNDTRIP,
       {"--transparent", dir.File("noise.png"), folder},
       "tess-roundtrip: " + folder + ": " + std::strerror(EISDIR) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto [code, out] = RunTool(c.tool, c.args);
    EXPECT_EQ(code, 1);
    // Qt may add a line of its own about the environment.
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(out.find('\r'), std::string::npos) << out;
  }

  // A disk that fills: writes past a small size fail (EFBIG) as they would on a full disk. The
  // transparent PNG writer said "Error Writing PNG File!" with neither the file nor the reason.
  const std::string full = dir.File("full.png");
  const auto [fullCode, fullOut] =
      RunCommandJoined("sh -c \"trap '' XFSZ; ulimit -f 4; exec " + kTimeout +
                       QuotedCommand(TESS_ROUNDTRIP, {"--transparent", dir.File("noise.png"), full}) + "\"");
  EXPECT_EQ(fullCode, 1);
  EXPECT_NE(fullOut.find("tess-roundtrip: " + full + ": " + std::strerror(EFBIG) + "\n"), std::string::npos) << fullOut;
  EXPECT_FALSE(std::filesystem::exists(full));
}

// A sound PNG larger than the program takes is said to be too large, not damaged.
TEST(ToolInputs, APngOverTheSizeLimitIsTooLargeNotInvalid) {
  TempDir dir;
  // 70,000 x 1 pixels of one grey: a small file, a side over the limit.
  Python("from PIL import Image\nImage.new('L', (70000, 1), 128).save('" + dir.File("wide.png") + "')\n");
  const auto [code, out] = RunTool(TESS_ROUNDTRIP, {dir.File("wide.png"), dir.File("out.bmp")});
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("70000 x 1 pixels, too large for this program"), std::string::npos) << out;
  EXPECT_EQ(out.find("Invalid"), std::string::npos) << out;
}

// A source that cannot be read was "Access denied! The file is set to Read Only..." in
// tess-print, and a file inside a folder without read permission was only "cannot open".
// Root reads everything, so the tools run as nobody when the tests run as root.
TEST(ToolInputs, AnUnreadableSourceIsSaidToBeUnreadable) {
  std::string runner;
  if (::geteuid() == 0) {
    if (RunCommand("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "running as root without setpriv";
    runner = "setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp ";
  }
  TempDir dir;
  Python("from PIL import Image\nImage.new('RGB', (16, 16), (200, 30, 30)).save('" + dir.File("red.png") + "')\n");
  const std::string locked = dir.File("locked.png"), folder = dir.File("closed");
  std::filesystem::copy_file(dir.File("red.png"), locked);
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(dir.File("red.png"), folder + "/inside.png");
  if (!runner.empty()) ASSERT_EQ(RunCommand("chown -R nobody: '" + dir.Path() + "'"), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
  for (const std::string& source : {locked, folder + "/inside.png"}) {
    SCOPED_TRACE(source);
    const auto [printCode, printOut] =
        RunCommandJoined(kTimeout + runner + QuotedCommand(TESS_PRINT, {dir.File("out.pdf"), source}));
    EXPECT_EQ(printCode, 1);
    EXPECT_NE(printOut.find("tess-print: " + source + ": Access denied! The file cannot be read.\n"), std::string::npos)
        << printOut;
  }
  const auto [code, out] =
      RunCommandJoined(kTimeout + runner + QuotedCommand(TESS_ROUNDTRIP, {locked, dir.File("out.bmp")}));
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("tess-roundtrip: " + locked + ": cannot be read: " + std::strerror(EACCES) + "\n"),
            std::string::npos)
      << out;
  ::chmod(folder.c_str(), 0755);
}
