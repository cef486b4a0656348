// The readers against outside ones: small files written by ImageMagick, Pillow, libtiff's tiffcp
// and pydicom in the variants each offers (compressions, photometrics, depths, planar layout,
// extra samples, bit-fields, disposals, signed and unsigned samples), opened as File > Open and
// tess-roundtrip open them, and compared with the pixels an outside reader that reads the variant
// right finds. tests/formats/checkers/outside_variants.py makes the files and says which outside
// reader judges each.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "formats/open_document.h"
#include "platform/messages.h"
#include "platform/pixels.h"
#include "tests/support/test_support.h"

namespace {

struct Cell {
  std::string name, file;
  int frame = 0, width = 0, height = 0;
  std::string reference;
  int tolerance = 0;
};

std::vector<Cell> MakeCells(const TempDir& dir) {
  const std::string script = std::string(TESS_SOURCE_DIR) + "/tests/formats/checkers/outside_variants.py";
  std::string out;
  const int status = RunCommand(PatienceTimeout() + QuotedCommand("/usr/bin/python3", {script, dir.Path()}), &out);
  EXPECT_EQ(status, 0) << out;
  std::vector<Cell> cells;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    Cell c;
    std::string frame, width, height, tolerance;
    std::getline(fields, c.name, '\t');
    std::getline(fields, c.file, '\t');
    std::getline(fields, frame, '\t');
    std::getline(fields, width, '\t');
    std::getline(fields, height, '\t');
    std::getline(fields, c.reference, '\t');
    std::getline(fields, tolerance, '\t');
    c.frame = std::atoi(frame.c_str());
    c.width = std::atoi(width.c_str());
    c.height = std::atoi(height.c_str());
    c.tolerance = std::atoi(tolerance.c_str());
    cells.push_back(c);
  }
  return cells;
}

// Empty when our reading of the cell's file matches the reference, else what differs. A pixel's
// alpha is within the tolerance; its colour is where it is visible, with room for the rounding
// a faint pixel's colour goes through where a file keeps it multiplied by its alpha.
std::string Compare(const Cell& c, const TBitmap32& ours) {
  if (ours.Width() != c.width || ours.Height() != c.height)
    return "size " + std::to_string(ours.Width()) + "x" + std::to_string(ours.Height()) + ", the reader found " +
           std::to_string(c.width) + "x" + std::to_string(c.height);
  const std::vector<uint8_t> ref = ReadBytes(c.reference);
  if (ref.size() != static_cast<size_t>(c.width) * c.height * 4) return "reference of the wrong size";
  int differing = 0, worst = 0;
  std::string first;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const uint8_t* r = &ref[(static_cast<size_t>(y) * c.width + x) * 4];
      const TColor32 p = ours.Pixel(x, y);
      const uint8_t mine[4] = {RedOf(p), GreenOf(p), BlueOf(p), AlphaOf(p)};
      int off = std::abs(mine[3] - r[3]);
      if (r[3] >= 32) {
        const int room = r[3] == 255 ? 0 : 2 * 255 / r[3];
        for (int k = 0; k < 3; ++k) off = std::max(off, std::abs(mine[k] - r[k]) - room);
      }
      if (off <= c.tolerance) continue;
      if (++differing == 1) {
        char text[160];
        std::snprintf(text, sizeof text, "at %d,%d ours %02x%02x%02x/%02x, theirs %02x%02x%02x/%02x", x, y, mine[0],
                      mine[1], mine[2], mine[3], r[0], r[1], r[2], r[3]);
        first = text;
      }
      worst = std::max(worst, off);
    }
  if (differing == 0) return "";
  return std::to_string(differing) + " of " + std::to_string(c.width * c.height) + " pixels differ, by up to " +
         std::to_string(worst) + "; first " + first;
}

// What is wrong with our reading of the cell's file; empty when it is right.
std::string Verdict(const Cell& c) {
  ScriptedMessages messages;
  TOpenRequest request;
  request.Messages = &messages;
  TImageDocument doc;
  try {
    const TOpenResult result = OpenDocumentFile(doc, c.file, request);
    if (result.Read.Damaged) return "read as damaged: " + result.Read.Problem;
  } catch (const std::exception& e) {
    return std::string("not opened: ") + e.what();
  }
  const tMultiRec* record = doc.Images.Head();
  for (int k = 0; record && k < c.frame; ++k) record = record->Next;
  if (record == nullptr) return "frame " + std::to_string(c.frame) + " missing";
  return Compare(c, record->Image);
}

TEST(OutsideReaderMatrix, EveryVariantReadsAsAnOutsideReaderReadsIt) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  REQUIRE_PROGRAM("/usr/bin/convert");
  REQUIRE_PROGRAM("/usr/bin/tiffcp");
  REQUIRE_PROGRAM("/usr/bin/tiff2rgba");
  REQUIRE_PROGRAM("/usr/bin/gs");
  TempDir dir;
  const std::vector<Cell> cells = MakeCells(dir);
  ASSERT_GT(cells.size(), 100u);
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Verdict(c), "");
  }
}

}  // namespace
