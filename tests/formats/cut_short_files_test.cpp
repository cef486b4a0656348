// Pictures whose files end early, opened through the format registry as the open command and
// tess-roundtrip open them: each says the file is cut short, as the raster readers do, instead
// of opening as a whole picture. An X pixmap or a date-book icon keeps the rows it has and is
// marked damaged; an Interfile header without its end describes no picture and is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

const std::string kXpm =
    "/* XPM */\nstatic char *p[] = {\n\"8 4 2 1\",\n\". c #000000\",\n\"x c #FF0000\",\n"
    "\"........\",\n\"xxxxxxxx\",\n\"........\",\n\"xxxxxxxx\"\n};\n";

// The text of kXpm up to (not including) the n-th occurrence of `mark`, or to its end.
std::string XpmUpTo(const std::string& mark, int n, int extra = 0) {
  size_t at = std::string::npos;
  for (int i = 0; i < n; ++i) at = kXpm.find(mark, at == std::string::npos ? 0 : at + 1);
  return kXpm.substr(0, at + extra);
}

const std::string kInterfileStart = "!INTERFILE :=\n!imaging modality := nucmed\n";

TEST(CutShortFiles, SayTheFileIsCutShort) {
  TempDir dir;
  WriteBytes(dir.File("data.img"), std::vector<uint8_t>(4 * 2 * 2, 7));
  const std::string sizes = "!matrix size [1] := 4\n!matrix size [2] := 2\n!name of data file := data.img\n";
  struct Case {
    std::string name, text;
    int rowsOfRed;        // XPM: red rows expected from the top (-1: not checked)
    std::string message;  // empty: read whole; else part of the damage report or refusal
  } cases[] = {
      {"whole.xpm", kXpm, 2, ""},
      // Ends after the closing quote of the last row: every pixel is there.
      {"no closing brace.xpm", XpmUpTo("\n};", 1), 2, ""},
      {"two rows.xpm", XpmUpTo("\"........\"", 2), 1, "the file is cut short (2 of 4 rows read)"},
      {"inside a row.xpm", XpmUpTo("\"xxxxxxxx\"", 2, 4), 2, "the file is cut short (3 of 4 rows read)"},
      {"no rows.xpm", XpmUpTo("\"........\"", 1), 0, "the file is cut short (0 of 4 rows read)"},
      // A 14 x 14 date-book icon (49 digits) cut after 43: the reader's own square is 14 x 14.
      {"whole.txt", std::string(49, 'F') + "\r\n", -1, ""},
      {"cut.txt", std::string(43, 'F'), -1, "the file is cut short (12 of 14 rows read)"},
      {"whole header.dicom", kInterfileStart + sizes + "!END OF INTERFILE :=\n", -1, ""},
      {"32 bytes.dicom", (kInterfileStart + sizes).substr(0, 32), -1,
       "the file is cut short: the Interfile header ends before its \"END OF INTERFILE\" line"},
      {"no end.dicom", kInterfileStart + sizes, -1,
       "the file is cut short: the Interfile header ends before its \"END OF INTERFILE\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(c.name);
    WriteText(file, c.text);
    const TFileFormat* format = TFormatRegistry::Instance().ForFile(file);
    ASSERT_NE(format, nullptr);
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    ScriptedMessages messages;
    TFormatReadRequest request;
    request.Messages = &messages;
    const bool refusedWhenCut = c.name.find(".dicom") != std::string::npos;
    TFormatReadResult result;
    try {
      result = format->Read(doc, file, request);
    } catch (const Exception& e) {
      EXPECT_TRUE(refusedWhenCut && !c.message.empty()) << e.what();
      EXPECT_EQ(std::string(e.what()), "Unable to open " + c.name + ": " + c.message + ".");
      EXPECT_EQ(doc.ImageCount(), 0);
      continue;
    }
    EXPECT_FALSE(refusedWhenCut && !c.message.empty()) << "opened";
    ASSERT_EQ(doc.ImageCount(), 1);
    EXPECT_EQ(result.Damaged, !c.message.empty());
    if (!c.message.empty()) {
      EXPECT_EQ(result.Problem, c.name + ": " + c.message);
      EXPECT_EQ(result.Warning, result.Problem);
    }
    if (c.rowsOfRed < 0) continue;
    // The rows read keep their pixels (a row cut inside keeps what it has); the rest are blank.
    const TBitmap32& image = doc.Images.Head()->Image;
    int red = 0;
    for (int y = 0; y < 4; ++y) red += image.Pixel(0, y) == 0xFFFF0000u;
    EXPECT_EQ(red, c.rowsOfRed);
    if (c.name == "inside a row.xpm") {
      EXPECT_EQ(image.Pixel(2, 3), 0xFFFF0000u);
      EXPECT_NE(image.Pixel(3, 3), 0xFFFF0000u);
    }
  }
}

// tess-roundtrip, which reads as the open command does, fails on a cut file instead of
// converting it as if whole.
TEST(CutShortFiles, RoundTripToolFailsOnThem) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  const std::pair<std::string, std::string> files[] = {
      {"cut.xpm", XpmUpTo("\"........\"", 2)},
      {"cut.txt", std::string(43, '0')},
      {"cut.dicom", (kInterfileStart + "!matrix size [1] := 4\n").substr(0, 32)},
  };
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    WriteText(dir.File(name), text);
    std::string log;
    EXPECT_EQ(RunCommand(tool + " '" + dir.File(name) + "' '" + dir.File("out.png") + "' 2>&1", &log), 1) << log;
    EXPECT_NE(log.find("the file is cut short"), std::string::npos) << log;
  }
}

// Files of other programs cut where the reader used to see a whole picture: a drawing cut between
// two records, a bitmap's text inside its last number, a 256-colour PCX inside its colour table
// (its pixels hold a 0x0C where the table's marker stands in the whole file), a raw fax inside
// its first line. tess-roundtrip refuses each with the reason; the whole files convert.
TEST(CutShortFiles, CutsThatLeaveAPlausiblePictureAreToldToo) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  const std::string seeds = std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/";
  const struct {
    const char* seed;
    const char* extension;
    size_t lost;  // bytes cut from the end
    size_t kept;  // or bytes kept from the start
    const char* message;
  } cases[] = {
      {"fuzz_wpg/figures.wpg", ".wpg", 0, 69, "the file is cut short before its end record"},
      {"fuzz_wpg/figures.wpg", ".wpg", 2, 0, "the file is cut short before its end record"},
      {"fuzz_xbm/x10_short.xbm", ".xbm", 4, 0, "the file is cut short inside its pixel array"},
      {"fuzz_imageio_pcx/p8.pcx", ".pcx", 2, 0, "the colour table at the end of the file is missing"},
      {"fuzz_imageio_pcx/p8.pcx", ".pcx", 13, 0, "the colour table at the end of the file is missing"},
      {"fuzz_imageio_g3/wide.fax", ".fax", 0, 3, "the file is cut short in its first line"},
      {"fuzz_imageio_g3/two_dimensional.fax", ".fax", 0, 3, "the file is cut short in its first line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.seed) + " less " + std::to_string(c.lost) + ", kept " + std::to_string(c.kept));
    const std::vector<uint8_t> whole = ReadBytes(seeds + c.seed);
    const std::string name = dir.File(std::string("whole") + c.extension);
    WriteBytes(name, whole);
    std::string log;
    EXPECT_EQ(RunCommand(tool + " '" + name + "' '" + dir.File("out.png") + "' 2>&1", &log), 0) << log;
    const size_t size = c.kept > 0 ? c.kept : whole.size() - c.lost;
    const std::string cut = dir.File(std::string("cut") + c.extension);
    WriteBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size)));
    EXPECT_EQ(RunCommand(tool + " '" + cut + "' '" + dir.File("out.png") + "' 2>&1", &log), 1) << log;
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  }
}

}  // namespace
