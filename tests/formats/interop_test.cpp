// The codecs against independent readers and writers: icoutils, ImageMagick, Pillow, a struct
// RIFF walker and the npm package ani-cursor.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "formats/ani_format.h"
#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/png_icon.h"
#include "icon_fixtures.h"
#include "platform/byte_order.h"
#include "tests/support/test_support.h"

using namespace fixtures;

namespace {

// HavePil probes this same interpreter, so a Pillow found there is the Pillow the checker scripts
// run with.
const std::string kPython = "/usr/bin/python3";
// Ends in a slash because script names are appended to it directly.
const std::string kCheckers = std::string(TESS_SOURCE_DIR) + "/tests/formats/checkers/";

// Inside single quotes the shell leaves spaces, dollar signs and double quotes alone. The text
// itself must not contain a single quote, which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Standard error is merged into the returned text, so callers can search it for error messages,
// and a caller that compares the whole output also requires that nothing was printed as a warning.
// A wrong exit status is recorded without stopping, so the test goes on with whatever output there
// is.
std::string Shell(const std::string& command, int expectedStatus = 0) {
  std::string output;
  int status = RunCommand(command + " 2>&1", &output);
  EXPECT_EQ(status, expectedStatus) << command << "\n" << output;
  return output;
}

// Starts the interpreter once per call, and the import's exit status is the answer; nothing is
// cached.
bool HavePil() { return RunCommand(kPython + " -c 'import PIL' >/dev/null 2>&1") == 0; }

// Has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, so inside a
// helper they would leave only the helper and the test body would run on. Under CI a missing
// Pillow is a failure, so that a broken setup cannot pass as a row of skipped tests.
#define REQUIRE_PIL()                                        \
  do {                                                       \
    REQUIRE_PROGRAM(kPython);                                \
    if (!HavePil()) {                                        \
      if (RunningUnderCi()) FAIL() << "python3-pil missing"; \
      GTEST_SKIP() << "python3-pil missing";                 \
    }                                                        \
  } while (0)

// Pillow's decoding of every image of an icon file, in directory order.
std::vector<TBitmap32> PilDecode(const TempDir& dir, const std::string& file) {
  // The script gets a path prefix, writes one raw file per image (pil_0.rgba, pil_1.rgba and so
  // on) and prints a line of index, width and height for each. Every call in a test reuses these
  // names, so the pixels are loaded here, before another call can overwrite them.
  std::string out =
      Shell(kPython + " " + kCheckers + "pil_icon_dump.py " + Quote(file) + " " + Quote(dir.File("pil_")));
  std::vector<TBitmap32> images;
  std::istringstream lines(out);
  int index, w, h;
  // Stops at the first text that is not three numbers. An error message from the script therefore
  // gives a short or empty list, which is why callers check the number of images before they index
  // it.
  while (lines >> index >> w >> h) {
    std::vector<uint8_t> rgba = ReadBytes(dir.File("pil_" + std::to_string(index) + ".rgba"));
    TBitmap32 b(w, h);
    // Four bytes per pixel in the order red, green, blue, alpha: pixel 2 takes bytes 8 to 11.
    for (int i = 0; i < w * h; ++i)
      b.Bits()[i] = MakeColor32(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
    images.push_back(std::move(b));
  }
  return images;
}

// Same picture: equal alpha (ours 0 or 1 counts as transparent unless the image is 32-bit),
// equal colour wherever a pixel is visible.
::testing::AssertionResult SamePixels(const TBitmap32& ours, const TBitmap32& theirs, bool trueAlpha) {
  // Checked first because the loop below uses our size to read both bitmaps.
  if (ours.Width() != theirs.Width() || ours.Height() != theirs.Height())
    return ::testing::AssertionFailure() << "size " << ours.Width() << "x" << ours.Height() << " vs " << theirs.Width()
                                         << "x" << theirs.Height();
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      TColor32 a = ours.Pixel(x, y), b = theirs.Pixel(x, y);
      uint8_t alpha = AlphaOf(a);
      // Only our side is folded to 0 or 255: 1 becomes 0 and 2 becomes 255. The other side must
      // already hold exactly one of these, so a half-transparent pixel there is a mismatch.
      if (!trueAlpha) alpha = alpha <= 1 ? 0 : 255;
      // The low 24 bits are the colour. Two pixels with alpha 0 match whatever colour lies
      // beneath, since programs differ in what they leave there.
      if (alpha != AlphaOf(b) || (alpha != 0 && (a & 0xFFFFFF) != (b & 0xFFFFFF)))
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << ": ours " << std::hex << a << " theirs " << b;
    }
  return ::testing::AssertionSuccess();
}

// Googletest builds a new fixture for each test, so the directory and the services are not shared
// between tests, and fixed file names cannot clash across them.
class InteropTest : public ::testing::Test {
 protected:
  // Fills the directory with the PNG pictures and the icons written by Pillow that tests then open
  // by name. It runs a Python script, so call it after REQUIRE_PIL and before the first use of
  // such a file.
  void MakeSources() { Shell(kPython + " " + kCheckers + "make_sources.py " + Quote(dir.Path())); }
  // Reads with our reader and compares every image with Pillow's decoding.
  void CheckAgainstPil(const std::string& file, int images) {
    SCOPED_TRACE(file);
    TImageDocument doc(services);
    TIconReadResult r = LoadIconFile(doc, file);
    // An ASSERT in this helper returns only from the helper. The calling test is marked as failed
    // but continues with its next statement.
    ASSERT_FALSE(r.Damaged) << r.Error;
    ASSERT_EQ(doc.Images.Count(), images);
    std::vector<TBitmap32> pil = PilDecode(dir, file);
    ASSERT_EQ(static_cast<int>(pil.size()), images);
    int i = 0;
    // The record list and Pillow's vector are walked in step; the two counts checked above keep
    // the index in range. Only records with colour code 32 are compared with their full alpha.
    for (tMultiRec* rec = doc.Images.Head(); rec; rec = rec->Next, ++i)
      EXPECT_TRUE(SamePixels(rec->Image, pil[static_cast<size_t>(i)], rec->Colors == 32)) << "image " << i;
  }
  // Handed to each document a test creates. As a member of the fixture it outlives those
  // documents, which are locals of the test bodies and helpers.
  TStandaloneFormatServices services;
  TempDir dir;
};

TEST_F(InteropTest, OthersReadWhatWeWriteAtEveryColourCode) {
  REQUIRE_PROGRAM("icotool");
  REQUIRE_PIL();
  // Pairs of our colour code and the bits per pixel icotool should report. The codes 2, 16 and 256
  // count colours, while 257 stands for 24-bit and 32 for 32-bit images, so the second number
  // cannot be computed from the first by one rule.
  const std::pair<int32_t, int> codes[] = {{2, 1}, {16, 4}, {256, 8}, {257, 24}, {32, 32}};
  for (auto [code, bits] : codes) {
    SCOPED_TRACE(code);
    TImageDocument doc(services);
    for (int side : {16, 32, 48}) doc.Images.Append(PatternRecord(side, side, code, side));
    const std::string file = dir.File("ours" + std::to_string(code) + ".ico");
    WriteIconFile(doc, file);
    std::string listing = Shell("icotool -l " + Quote(file));
    // Width, height and depth are searched as one string, so they must belong to the same listed
    // entry; a right size with the depth of another image does not match.
    for (int side : {16, 32, 48})
      EXPECT_NE(listing.find("--width=" + std::to_string(side) + " --height=" + std::to_string(side) +
                             " --bit-depth=" + std::to_string(bits)),
                std::string::npos)
          << listing;
    std::vector<TBitmap32> pil = PilDecode(dir, file);
    ASSERT_EQ(pil.size(), 3u);
    int i = 0;
    for (tMultiRec* r = doc.Images.Head(); r; r = r->Next, ++i)
      EXPECT_TRUE(SamePixels(r->Image, pil[static_cast<size_t>(i)], code == 32)) << "image " << i;

    // One image as a cursor with its hot spot, and as an icon.
    tMultiRec* head = doc.Images.Head();
    // Set only now, after the icon with three images has been written and compared. The head is
    // the 16 x 16 image, as it was appended first, so (5, 6) lies inside it.
    head->HotSpotX = 5;
    head->HotSpotY = 6;
    const std::string cur = dir.File("ours" + std::to_string(code) + ".cur");
    WriteSingleIcon(doc, cur, head);
    // A single image must have been written although the document holds three: icotool counts from
    // 1, and the list from Pillow below must have exactly one entry.
    EXPECT_NE(Shell("icotool -l " + Quote(cur))
                  .find("--cursor --index=1 --width=16 --height=16 --bit-depth=" + std::to_string(bits)),
              std::string::npos);
    EXPECT_NE(Shell("icotool -l " + Quote(cur)).find("--hotspot-x=5 --hotspot-y=6"), std::string::npos);
    pil = PilDecode(dir, cur);
    ASSERT_EQ(pil.size(), 1u);
    EXPECT_TRUE(SamePixels(head->Image, pil[0], code == 32));
    const std::string ico = dir.File("single" + std::to_string(code) + ".ico");
    // The same call with the same record as for the cursor; only the file name differs. The hot
    // spot is still set and must not disturb the icon's pixels.
    WriteSingleIcon(doc, ico, head);
    pil = PilDecode(dir, ico);
    ASSERT_EQ(pil.size(), 1u);
    EXPECT_TRUE(SamePixels(head->Image, pil[0], code == 32));
  }
}

TEST_F(InteropTest, WeReadWhatIcotoolWrites) {
  REQUIRE_PROGRAM("icotool");
  REQUIRE_PIL();
  MakeSources();
  const std::string ico = dir.File("icotool.ico");
  // Four pictures are passed normally and the last with -r, which stores the PNG as it is. This
  // gives the five images expected below, with the 256-pixel one at the tail.
  Shell("cd " + Quote(dir.Path()) +
        " && icotool -c -o icotool.ico rgba16.png rgba32.png opaque32.png rgba48.png -r rgba256.png");
  CheckAgainstPil(ico, 5);
  // A second read, because CheckAgainstPil keeps its document to itself and the tail record is
  // examined here.
  TImageDocument doc(services);
  ASSERT_FALSE(LoadIconFile(doc, ico).Damaged);
  EXPECT_EQ(doc.Images.Tail()->Width, 256);  // the PNG image
  EXPECT_EQ(doc.Images.Tail()->Colors, 32);

  const std::string cur = dir.File("icotool.cur");
  Shell("cd " + Quote(dir.Path()) + " && icotool -c --cursor --hotspot-x=3 --hotspot-y=4 -o icotool.cur rgba32.png");
  CheckAgainstPil(cur, 1);
  TImageDocument c(services);
  ASSERT_FALSE(LoadIconFile(c, cur).Damaged);
  // Pillow's decoding carries only size and pixels, so the hot spot given to icotool is checked
  // separately.
  EXPECT_EQ(c.Images.Head()->HotSpotX, 3);
  EXPECT_EQ(c.Images.Head()->HotSpotY, 4);
}

TEST_F(InteropTest, WeReadWhatImageMagickAndPillowWrite) {
  REQUIRE_PROGRAM("convert");
  REQUIRE_PIL();
  MakeSources();
  const std::string magick = dir.File("magick.ico");
  // The four sizes listed in the option become four images, hence the count in the next check.
  Shell("convert " + Quote(dir.File("rgba256.png")) + " -define icon:auto-resize=256,48,32,16 " + Quote(magick));
  CheckAgainstPil(magick, 4);
  const std::string few = dir.File("magick_few.ico");
  Shell("convert " + Quote(dir.File("opaque32.png")) + " " + Quote(few));
  CheckAgainstPil(few, 1);
  // This icon and the next were written by Pillow in MakeSources.
  CheckAgainstPil(dir.File("pil_png.ico"), 4);
  CheckAgainstPil(dir.File("pil_bmp.ico"), 3);
  // Pillow's 24-bit icon has a short mask (it reads back opaque); compare with its picture.
  TImageDocument doc(services);
  TIconReadResult r = LoadIconFile(doc, dir.File("pil_rgb.ico"));
  ASSERT_FALSE(r.Damaged) << r.Error;
  // Pillow dumps the PNG the icon was made from, not the icon, so the reference is independent of
  // how the icon's mask is read.
  Shell(kPython + " -c \"from PIL import Image; open('" + dir.File("rgb16.rgba") + "', 'wb').write(Image.open('" +
        dir.File("rgb16.png") + "').convert('RGBA').tobytes())\"");
  std::vector<uint8_t> rgba = ReadBytes(dir.File("rgb16.rgba"));
  TBitmap32 picture(16, 16);
  // 256 is 16 x 16 pixels. Alpha is set to 255, so the comparison below requires each pixel of
  // ours to count as opaque, that is, to have an alpha above 1.
  for (int i = 0; i < 256; ++i) picture.Bits()[i] = MakeColor32(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], 255);
  EXPECT_TRUE(SamePixels(doc.Images.Head()->Image, picture, false));
}

// The bytes directory entry i of an icon file points at.
std::vector<uint8_t> EntryBytes(const std::vector<uint8_t>& file, int i) {
  // An icon file starts with a 6-byte header followed by directory entries of 16 bytes, so entry 2
  // starts at byte 38. Within an entry the data size is at byte 8 and the data offset at byte 12.
  const size_t at = 6 + 16 * static_cast<size_t>(i);
  if (file.size() < at + 16) return {};
  const size_t size = GetLE32(file.data() + at + 8), offset = GetLE32(file.data() + at + 12);
  // The offset is tested first so that the subtraction cannot wrap below zero, and subtracting
  // avoids a sum that could overflow. An entry pointing outside the file gives an empty vector,
  // the same answer as a missing entry.
  if (offset > file.size() || size > file.size() - offset) return {};
  return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(offset),
                              file.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// An image read and not changed goes back as the bytes it was stored as (Pillow's PNG images
// and its 8-bit bitmap, whose mask rows are whole); a changed one is encoded again, and other
// readers see the change.
TEST_F(InteropTest, UnchangedImagesAreWrittenAsTheyWereStored) {
  REQUIRE_PIL();
  MakeSources();
  for (const char* name : {"pil_png.ico", "pil_pal.ico"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> original = ReadBytes(dir.File(name));
    TImageDocument doc(services);
    ASSERT_FALSE(LoadIconFile(doc, dir.File(name)).Damaged);
    const std::string out = dir.File(std::string("again_") + name);
    WriteIconFile(doc, out);
    const std::vector<uint8_t> written = ReadBytes(out);
    for (int i = 0; i < doc.Images.Count(); ++i) {
      // EntryBytes returns nothing for a bad entry, so without this line two broken entries would
      // compare equal and the test would pass.
      EXPECT_FALSE(EntryBytes(original, i).empty());
      EXPECT_EQ(EntryBytes(written, i), EntryBytes(original, i)) << "image " << i;
    }
  }

  // One edit of one image: the text for the trace, the source file, the position of the image in
  // it and the edit itself.
  struct Change {
    const char* what;
    const char* file;
    int index;
    std::function<void(tMultiRec&)> apply;
  };
  // Each edit reaches the record by another route: SetPixel, a direct write through ScanLine, a
  // resized bitmap, the colour code alone and the palette alone. The writer has to notice all of
  // them, including those that leave the pixels untouched, or it would put the old stored bytes
  // back.
  const Change changes[] = {
      {"a painted pixel", "pil_png.ico", 3, [](tMultiRec& r) { r.Image.SetPixel(10, 10, 0xFF204060u); }},
      {"a pixel written through its row", "pil_png.ico", 0, [](tMultiRec& r) { r.Image.ScanLine(2)[3] = 0x80FF0000u; }},
      {"a new size", "pil_png.ico", 1,
       [](tMultiRec& r) {
         // The record has a width and height beside those of its bitmap, so the edit sets both.
         r.Image.SetSize(40, 40, 0xFF336699u);
         r.Width = r.Height = 40;
       }},
      {"a new depth", "pil_png.ico", 2, [](tMultiRec& r) { r.Colors = kColors24Bit; }},
      {"a new palette colour", "pil_pal.ico", 0,
       [](tMultiRec& r) {
         r.Palette.entries[5] = PaletteEntry{1, 2, 3, 0};
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const std::vector<uint8_t> original = ReadBytes(dir.File(change.file));
    TImageDocument doc(services);
    ASSERT_FALSE(LoadIconFile(doc, dir.File(change.file)).Damaged);
    // The pointer into the document stays in use after writing, when the changed image is compared
    // with Pillow's reading.
    tMultiRec* changed = doc.Images.At(change.index);
    ASSERT_NE(changed, nullptr);
    change.apply(*changed);
    const std::string out = dir.File("changed.ico");
    WriteIconFile(doc, out);
    const std::vector<uint8_t> written = ReadBytes(out);
    // A new encoding can change the length of one image and so move those behind it. EntryBytes
    // follows each file's own directory, so the neighbours are compared by content and not by
    // position.
    for (int i = 0; i < doc.Images.Count(); ++i) {
      if (i == change.index)
        EXPECT_NE(EntryBytes(written, i), EntryBytes(original, i));
      else
        EXPECT_EQ(EntryBytes(written, i), EntryBytes(original, i)) << "image " << i;
    }
    if (changed->Colors <= 256) continue;  // the written table differs; its pixels take nearest colours
    std::vector<TBitmap32> pil = PilDecode(dir, out);
    ASSERT_EQ(static_cast<int>(pil.size()), doc.Images.Count());
    // The colour code is read after the edit: the image switched to 24 bits is compared with its
    // alpha folded to 0 or 255, the other PNG images with their full alpha.
    EXPECT_TRUE(SamePixels(changed->Image, pil[static_cast<size_t>(change.index)], changed->Colors == 32));
  }
}

TEST_F(InteropTest, RoundTripToolFeedsTheCheckers) {
  REQUIRE_PROGRAM("icotool");
  REQUIRE_PIL();
  MakeSources();
  // The tool is a separate program: given two files it reads the first and writes the second, and
  // with --list it prints the images of one file.
  const std::string tool = TESS_ROUNDTRIP;
  // PNG images come back as 32-bit PNG images with the same pixels, about as small as they were.
  const std::string out = dir.File("again.ico");
  Shell(Quote(tool) + " " + Quote(dir.File("pil_png.ico")) + " " + Quote(out));
  EXPECT_NE(Shell("icotool -l " + Quote(out)).find("--width=256 --height=256 --bit-depth=32"), std::string::npos);
  const std::vector<uint8_t> written = ReadBytes(out);
  EXPECT_LT(written.size(), 2 * ReadBytes(dir.File("pil_png.ico")).size());
  // The header and four entries take 6 + 4 * 16 = 70 bytes. The loop reads offsets from that
  // range, the last one at byte 66, so the file must be at least this long.
  ASSERT_GE(written.size(), 6u + 4 * 16);
  for (int i = 0; i < 4; ++i) {
    const size_t at = GetLE32(written.data() + 6 + 16 * i + 12);
    // Leaves at least one byte beyond the first eight of the image, so the pointer and length
    // passed on stay inside the buffer.
    ASSERT_LT(at + 8, written.size());
    EXPECT_TRUE(IsPngData(written.data() + at, written.size() - at)) << "image " << i;
  }
  std::vector<TBitmap32> before = PilDecode(dir, dir.File("pil_png.ico"));
  std::vector<TBitmap32> after = PilDecode(dir, out);
  ASSERT_EQ(after.size(), before.size());
  // Both sides are Pillow's decodings, so alpha has to agree exactly and our own reader takes no
  // part in the verdict.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SamePixels(before[i], after[i], true)) << i;

  // The columns are index, width, height, colour code and the two hot spot coordinates, which are
  // 0 for these icons.
  EXPECT_EQ(Shell(Quote(tool) + " --list " + Quote(out)),
            "0 16 16 32 0 0\n1 32 32 32 0 0\n2 48 48 32 0 0\n3 256 256 32 0 0\n");
  // Errors: status 1 and a message.
  std::string message = Shell(Quote(tool) + " " + Quote(dir.File("none.ico")) + " " + Quote(dir.File("x.ico")), 1);
  EXPECT_NE(message.find("none.ico"), std::string::npos);
  Shell(Quote(tool) + " " + Quote(dir.File("rgba16.xyz")) + " " + Quote(dir.File("x.ico")), 1);
  Shell(Quote(tool) + " " + Quote(dir.File("pil_bmp.ico")) + " " + Quote(dir.File("again_bmp.ico")));
  std::vector<uint8_t> cut = ReadBytes(dir.File("again_bmp.ico"));
  // The directory of three images ends at byte 6 + 3 * 16 = 54, so the cut leaves it whole and
  // takes away image data behind it. The tool must then end with status 1 and say how much it
  // read.
  cut.resize(3000);
  WriteBytes(dir.File("cut.ico"), cut);
  EXPECT_NE(
      Shell(Quote(tool) + " " + Quote(dir.File("cut.ico")) + " " + Quote(dir.File("x.ico")), 1).find("images read"),
      std::string::npos);
}

// Pictures named like icons (as many favicon.ico files are) open by their content; bytes no
// reader knows still get the icon reader's answer.
TEST_F(InteropTest, PicturesNamedLikeIconsOpenByTheirContent) {
  REQUIRE_PIL();
  MakeSources();
  // A picture format paired with a file name whose extension claims another one.
  struct Case {
    const char* save;  // Pillow's format
    const char* name;
  };
  const Case cases[] = {{"PNG", "favicon.ico"}, {"BMP", "bitmap.ico"}, {"GIF", "anim.cur"}, {"PNG", "picture.bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(c.name);
    const std::string rgba = dir.File(std::string(c.name) + ".rgba");
    // The format is passed to save explicitly, since Pillow would otherwise choose it from the
    // extension. The reference is dumped from the saved file and not from the source, so colours
    // that GIF has to give up are missing on both sides.
    Shell(kPython + " -c \"from PIL import Image; im = Image.open('" + dir.File("opaque32.png") +
          "').convert('RGB'); im.save('" + file + "', '" + c.save + "'); open('" + rgba +
          "', 'wb').write(Image.open('" + file + "').convert('RGBA').tobytes())\"");
    const TFileFormat* format = TFormatRegistry::Instance().ForFile(file);
    ASSERT_NE(format, nullptr);
    TImageDocument doc(services);
    TFormatRegistry::Instance().Read(*format, doc, file, {});
    // The count is asserted before Head() is used below.
    ASSERT_EQ(doc.Images.Count(), 1);
    const std::vector<uint8_t> bytes = ReadBytes(rgba);
    TBitmap32 picture(32, 32);
    for (int i = 0; i < 32 * 32; ++i)
      picture.Bits()[i] = MakeColor32(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
    EXPECT_TRUE(SamePixels(doc.Images.Head()->Image, picture, false));
  }
  WriteBytes(dir.File("junk.ico"), std::vector<uint8_t>(64, 0x5A));
  TImageDocument doc(services);
  // The text of the error matters here, not only that one is thrown: it must be the icon reader's
  // own message. Reaching the line after Read means nothing was thrown, which counts as a failure.
  try {
    TFormatRegistry::Instance().Read(*TFormatRegistry::Instance().ForFile("junk.ico"), doc, dir.File("junk.ico"), {});
    ADD_FAILURE() << "junk read";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("not an icon or cursor file"), std::string::npos) << e.what();
  }
}

// 256-colour icons of other software, read and written back: every pixel keeps its colour as
// Pillow decodes it, whatever the image's palette holds at its ends.
TEST_F(InteropTest, PaletteIconsKeepTheirColoursWhenWrittenBack) {
  REQUIRE_PROGRAM("icotool");
  REQUIRE_PIL();
  MakeSources();
  // The option -b 8 makes icotool store a palette image, the kind this test is about.
  Shell("cd " + Quote(dir.Path()) + " && icotool -c -b 8 -o icotool_pal.ico pal32.png");
  std::vector<std::string> files = {dir.File("icotool_pal.ico"), dir.File("pil_pal.ico")};
  // Joins only when a corpus directory is set; the two generated files are tested in either case.
  if (!CorpusDir().empty()) files.push_back(CorpusDir() + "/pillow/hopper.ico");
  int i = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // Numbered outputs keep the results apart, as the inputs may come from different directories.
    const std::string out = dir.File("again_pal" + std::to_string(i++) + ".ico");
    Shell(Quote(std::string(TESS_ROUNDTRIP)) + " " + Quote(file) + " " + Quote(out));
    std::vector<TBitmap32> before = PilDecode(dir, file);
    std::vector<TBitmap32> after = PilDecode(dir, out);
    ASSERT_EQ(after.size(), before.size());
    // Compares Pillow's reading of the input with its reading of our output, so a mistake made
    // alike by our reader and our writer still shows.
    for (size_t k = 0; k < before.size(); ++k) EXPECT_TRUE(SamePixels(before[k], after[k], true)) << k;
  }
  // The single-image writer (cursors, frames of animations) keeps them too.
  TImageDocument doc(services);
  ASSERT_FALSE(LoadIconFile(doc, dir.File("icotool_pal.ico")).Damaged);
  // Without a 256-colour record the single-image writer would not go through a palette, and the
  // comparison below would prove nothing about it.
  ASSERT_EQ(doc.Images.Head()->Colors, 256);
  const std::string cur = dir.File("pal.cur");
  WriteSingleIcon(doc, cur, doc.Images.Head());
  std::vector<TBitmap32> pil = PilDecode(dir, cur);
  ASSERT_EQ(pil.size(), 1u);
  EXPECT_TRUE(SamePixels(doc.Images.Head()->Image, pil[0], false));
}

// An animated cursor whose frames hold several sizes (made by icotool, wrapped by a struct
// RIFF writer): reading keeps the first image of each frame and says once which sizes were not
// kept.
TEST_F(InteropTest, AnimationFramesOfSeveralSizesNameTheSizesNotKept) {
  REQUIRE_PROGRAM("icotool");
  REQUIRE_PIL();
  MakeSources();
  // The 48-pixel picture comes first because the reader keeps the first image of a frame; the
  // checks below expect 48 in every record.
  Shell("cd " + Quote(dir.Path()) + " && icotool -c -o frame.ico rgba48.png rgba32.png rgba16.png");
  // Builds a RIFF file by hand: a 36-byte anih header announcing 3 frames and 3 steps, then a LIST
  // that holds the same icon file three times. chunk() adds a zero byte after data of odd length,
  // as RIFF requires, without counting it in the size.
  const std::string script =
      "import struct, sys\n"
      "f = open(sys.argv[1], 'rb').read()\n"
      "def chunk(i, d): return i + struct.pack('<I', len(d)) + d + (b'\\0' if len(d) % 2 else b'')\n"
      "body = b'ACON' + chunk(b'anih', struct.pack('<9I', 36, 3, 3, 0, 0, 0, 0, 10, 1))\n"
      "body += chunk(b'LIST', b'fram' + chunk(b'icon', f) * 3)\n"
      "open(sys.argv[2], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)\n";
  // Written to a file and not passed with -c, because the script contains single quotes that Quote
  // cannot carry.
  WriteBytes(dir.File("make_ani.py"), std::vector<uint8_t>(script.begin(), script.end()));
  const std::string ani = dir.File("sizes.ani");
  Shell(kPython + " " + Quote(dir.File("make_ani.py")) + " " + Quote(dir.File("frame.ico")) + " " + Quote(ani));
  TImageDocument doc(services);
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(ani);
  ASSERT_NE(format, nullptr);
  const TFormatReadResult result = format->Read(doc, ani, {});
  EXPECT_FALSE(result.Damaged);
  ASSERT_EQ(doc.Images.Count(), 3);
  for (tMultiRec* r = doc.Images.Head(); r; r = r->Next) EXPECT_EQ(r->Image.Width(), 48);
  // The sizes appear in the order of the frame's directory, after the kept one.
  EXPECT_NE(result.Warning.find("32 x 32, 16 x 16."), std::string::npos) << result.Warning;
  // The size that was kept must not be named among those that were not.
  EXPECT_EQ(result.Warning.find("48 x 48"), std::string::npos) << result.Warning;
  // A frame of one size reads without a word.
  Shell("cd " + Quote(dir.Path()) + " && icotool -c -o one.ico rgba32.png");
  // The same script wraps an icon of a single size, so the number of sizes is what decides about
  // the warning.
  Shell(kPython + " " + Quote(dir.File("make_ani.py")) + " " + Quote(dir.File("one.ico")) + " " +
        Quote(dir.File("one.ani")));
  TImageDocument one(services);
  EXPECT_EQ(format->Read(one, dir.File("one.ani"), {}).Warning, "");
}

TEST_F(InteropTest, AnimationsWeWriteAreWalkedByOtherReaders) {
  REQUIRE_PIL();
  TImageDocument doc(services);
  const int32_t codes[] = {16, 256, 32};
  int i = 0;
  for (int32_t code : codes) {
    tMultiRec* r = doc.Images.Append(PatternRecord(32, 32, code, i));
    // Every frame gets values of its own: delays 4, 5, 6 and hot spots (0, 0), (2, 3), (4, 6). A
    // value written to the wrong frame then shows up in the listings below.
    r->Delay = 4 + i;
    r->HotSpotX = 2 * i;
    r->HotSpotY = 3 * i;
    ++i;
  }
  doc.AnimTitle = "Walker";
  doc.AnimAuthor = "Tess";
  const std::string ani = dir.File("walk.ani");
  WriteAniFile(doc, ani);
  // The walker reports the bits per pixel of each frame, so the codes 16, 256 and 32 appear as 4,
  // 8 and 32, followed by the hot spot.
  EXPECT_EQ(Shell(kPython + " " + kCheckers + "ani_walk.py " + Quote(ani)),
            "title Walker\nauthor Tess\nanih 3 3 10 1\nrate 4 5 6\n"
            "frame 0 32 32 4 0 0\nframe 1 32 32 8 2 3\nframe 2 32 32 32 4 6\nframes 3\n");
  // Our own listing shows the colour code instead of the bits, and for an animation a seventh
  // column with the delay.
  EXPECT_EQ(Shell(Quote(std::string(TESS_ROUNDTRIP)) + " --list " + Quote(ani)),
            "0 32 32 16 0 0 4\n1 32 32 256 2 3 5\n2 32 32 32 4 6 6\n");

  // The npm package, when it is installed.
  std::string root;
  // This part is optional, under CI too. The expectations above have already run, and a failure
  // among them still counts when the rest is skipped.
  if (RunCommand("npm root -g 2>/dev/null", &root) != 0 || !HaveProgram("node")) GTEST_SKIP() << "no node";
  while (!root.empty() && (root.back() == '\n' || root.back() == '\r')) root.pop_back();
  // Node does not search the global package directory by itself, so NODE_PATH points to it.
  // Loading the parser once tells an absent package from a failing check.
  if (RunCommand("NODE_PATH=" + Quote(root) + " node -e 'require(\"ani-cursor/dist/parser\")' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ani-cursor not installed";
  std::string json = Shell("NODE_PATH=" + Quote(root) + " node " + kCheckers + "ani_cursor_check.js " + Quote(ani));
  // The sequence is null because each frame is shown once in stored order, with three steps for
  // three frames.
  EXPECT_EQ(json,
            "{\"frames\":3,\"steps\":3,\"rate\":[4,5,6],\"seq\":null,\"title\":\"Walker\",\"artist\":\"Tess\","
            "\"images\":3}\n");
}

}  // namespace

namespace {

// Pillow's picture of a single-image file of any type it reads, as RGBA.
TBitmap32 PilPicture(const TempDir& dir, const std::string& file) {
  // A fixed name that each call overwrites; the bytes are loaded before the function returns.
  const std::string rgba = dir.File("pil_picture.rgba");
  // The two paths go in through sys.argv, so they need quoting only for the shell and not inside
  // the Python text. The script prints just the width and height, such as "16 4".
  const std::string size = Shell(kPython + " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1])." +
                                 "convert('RGBA'); open(sys.argv[2], 'wb').write(im.tobytes()); print(*im.size)\" " +
                                 Quote(file) + " " + Quote(rgba));
  std::istringstream in(size);
  // If the output does not start with numbers, both stay 0 and the result is an empty bitmap,
  // which a comparison of sizes then rejects.
  int w = 0, h = 0;
  in >> w >> h;
  const std::vector<uint8_t> bytes = ReadBytes(rgba);
  TBitmap32 b(w, h);
  // The second condition ends the loop before a dump that is shorter than the printed size would
  // be read past its end.
  for (int i = 0; i < w * h && 4 * static_cast<size_t>(i) + 3 < bytes.size(); ++i)
    b.Bits()[i] = MakeColor32(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
  return b;
}

}  // namespace

// Black-and-white pictures (ImageMagick's WBMP, XBM, PBM, fax and bilevel TIFF, and a Palm icon
// written by hand) saved as icons and cursors: Pillow reads them black and white, whatever
// palette their reader left; the fax page, wider than any icon, is refused.
// A GIF written by Pillow whose second and third frames carry colour tables of their own
// (two colours each, none shared with the first) keeps each frame's colours as an animated
// cursor: Pillow reads every frame of the cursor in the colours of the GIF's frame.
TEST_F(InteropTest, GifFramesWithTablesOfTheirOwnKeepTheirColoursInAnAnimatedCursor) {
  REQUIRE_PIL();
  // One script with two modes. "make" saves three 16 x 16 frames, white with a coloured middle,
  // then walks the GIF's blocks and counts frames whose flags have bit 0x80, the mark of a table
  // of their own. A table takes 3 << (n + 1) bytes, so 6 for two colours (n = 0). The other mode
  // walks the animated cursor's chunks and prints the pixels (8, 8) and (0, 0) of each icon, one
  // in the middle and one on the border.
  const std::string script =
      "import io, struct, sys\n"
      "from PIL import Image\n"
      "colours = ((200, 0, 0), (0, 160, 0), (0, 0, 220))\n"
      "if sys.argv[1] == 'make':\n"
      "    frames = []\n"
      "    for c in colours:\n"
      "        im = Image.new('P', (16, 16), 0)\n"
      "        im.putpalette([255, 255, 255] + list(c))\n"
      "        im.paste(1, (2, 2, 14, 14))\n"
      "        frames.append(im)\n"
      "    frames[0].save(sys.argv[2], save_all=True, append_images=frames[1:], duration=100, loop=0)\n"
      "    d = open(sys.argv[2], 'rb').read()\n"
      "    pos, local = 13 + (3 << ((d[10] & 7) + 1) if d[10] & 0x80 else 0), 0\n"
      "    while d[pos] != 0x3B:\n"
      "        if d[pos] == 0x21:\n"
      "            pos += 2\n"
      "        else:\n"
      "            flags = d[pos + 9]\n"
      "            pos += 11 + ((3 << ((flags & 7) + 1)) if flags & 0x80 else 0)\n"
      "            local += 1 if flags & 0x80 else 0\n"
      "        while d[pos]:\n"
      "            pos += d[pos] + 1\n"
      "        pos += 1\n"
      "    print('frames with a table of their own:', local)\n"
      "    sys.exit(0)\n"
      "data = open(sys.argv[2], 'rb').read()\n"
      "pos = 12\n"
      "def walk(pos, end):\n"
      "    while pos + 8 <= end:\n"
      "        cid, size = struct.unpack_from('<4sI', data, pos)\n"
      "        if cid == b'LIST':\n"
      "            walk(pos + 12, pos + 8 + size)\n"
      "        elif cid == b'icon':\n"
      "            im = Image.open(io.BytesIO(data[pos + 8:pos + 8 + size])).convert('RGB')\n"
      "            print(*im.getpixel((8, 8)), *im.getpixel((0, 0)))\n"
      "        pos += 8 + size + (size & 1)\n"
      "walk(12, len(data))\n";
  WriteBytes(dir.File("frames.py"), std::vector<uint8_t>(script.begin(), script.end()));
  const std::string gif = dir.File("tables.gif"), ani = dir.File("tables.ani");
  // Pillow stores frames 2 and 3 as their changed middle with a table of their own.
  ASSERT_EQ(Shell(kPython + " " + Quote(dir.File("frames.py")) + " make " + Quote(gif)),
            "frames with a table of their own: 2\n");
  Shell(Quote(std::string(TESS_ROUNDTRIP)) + " " + Quote(gif) + " " + Quote(ani));
  // The first three numbers are the frame's own colour, the last three the white border. Frames 2
  // and 3 store only their middle, so their white corner has to come from the frame before.
  EXPECT_EQ(Shell(kPython + " " + Quote(dir.File("frames.py")) + " check " + Quote(ani)),
            "200 0 0 255 255 255\n0 160 0 255 255 255\n0 0 220 255 255 255\n");
}

TEST_F(InteropTest, BlackAndWhitePicturesStayBlackAndWhiteAsIcons) {
  REQUIRE_PROGRAM("convert");
  REQUIRE_PIL();
  const std::string png = dir.File("bw.png");
  // The rectangle covers columns 0 to 4 over all six rows, so the expected colour of a pixel
  // depends on its column alone.
  Shell("convert -size 12x6 xc:white -fill black -draw 'rectangle 0,0 4,5' -type bilevel " + Quote(png));
  // A source picture and where its black part ends, which is enough to work out every expected
  // pixel.
  struct Case {
    std::string file;
    int blackUpTo;  // pixels left of and at this column are black, the others white
  };
  std::vector<Case> cases;
  // A name with a colon carries ImageMagick's format prefix: "fax:in.fax" splits into "fax:" and
  // "in.fax". The others are written in the format their extension gives.
  for (const char* made : {"in.wbmp", "in.xbm", "in.pbm", "fax:in.fax", "in.tif"}) {
    const std::string target = made;
    const size_t colon = target.find(':');
    const std::string name = colon == std::string::npos ? target : target.substr(colon + 1);
    const std::string prefix = colon == std::string::npos ? "" : target.substr(0, colon + 1);
    // The prefix stays outside the quotes; the shell joins it with the quoted path into one
    // argument.
    Shell("convert " + Quote(png) + (name == "in.tif" ? " -compress Group4 " : " ") + prefix + Quote(dir.File(name)));
    cases.push_back({dir.File(name), 4});
  }
  // A Palm icon of 4 x 4 pixels whose first column is black.
  const std::string palm = "8888\r\n";
  // Each hexadecimal digit is one row of four pixels: 8 is 1000 in binary, so only the leftmost
  // pixel is black, and the limit for this case is column 0.
  WriteBytes(dir.File("in.txt"), std::vector<uint8_t>(palm.begin(), palm.end()));
  cases.push_back({dir.File("in.txt"), 0});
  for (const Case& c : cases)
    for (const char* ext : {".ico", ".cur"}) {
      SCOPED_TRACE(c.file + " as " + ext);
      // The new extension is added to the full source name, as in in.xbm.ico, so results from
      // different sources do not overwrite each other.
      const std::string out = c.file + ext;
      // A fax line is 1728 pixels wide, more than an icon's directory can give.
      if (c.file.ends_with(".fax")) {
        const std::string said = Shell(Quote(std::string(TESS_ROUNDTRIP)) + " " + Quote(c.file) + " " + Quote(out), 1);
        EXPECT_NE(said.find("at most 256 x 256 pixels, and this one is 1728 x 6"), std::string::npos) << said;
        // The refusal must come without leaving a partly written file behind.
        EXPECT_FALSE(std::filesystem::exists(out));
        continue;
      }
      Shell(Quote(std::string(TESS_ROUNDTRIP)) + " " + Quote(c.file) + " " + Quote(out));
      const std::vector<TBitmap32> pil = PilDecode(dir, out);
      ASSERT_EQ(pil.size(), 1u);
      // Counts every wrong pixel but reports only the first three, so a completely wrong picture
      // does not flood the log. With a limit of 4, column 4 must be black and column 5 white.
      int wrong = 0;
      for (int y = 0; y < pil[0].Height(); ++y)
        for (int x = 0; x < pil[0].Width(); ++x)
          if (pil[0].Pixel(x, y) != (x <= c.blackUpTo ? 0xFF000000u : 0xFFFFFFFFu) && ++wrong < 4)
            ADD_FAILURE() << x << "," << y << " " << std::hex << pil[0].Pixel(x, y);
      EXPECT_EQ(wrong, 0);
    }
}

// Monochrome icons, cursors and bitmaps whose table is black and (200, 40, 40), written by
// hand: we read the colours Pillow reads, and the files we write of them (icon, cursor,
// bitmap) Pillow reads in those colours again.
TEST_F(InteropTest, MonochromeImagesKeepTheColoursOfTheirTable) {
  REQUIRE_PIL();
  // Table entries are stored blue, green, red, so 40, 40, 200 is the colour (200, 40, 40). A row
  // of 16 one-bit pixels takes 2 bytes, padded to 4. Icons give twice the height because the mask
  // follows the picture; the zero mask makes every pixel opaque. The image starts at 6 + 16 = 22
  // in the icon and at 14 + 40 + 8 = 62 in the bitmap.
  const std::string script =
      "import struct, sys\n"
      "w, h = 16, 4\n"
      "table = bytes([0, 0, 0, 0, 40, 40, 200, 0])\n"
      "rows = b''.join(bytes([0xF0 >> (y % 2), 0x0F, 0, 0]) for y in range(h))\n"
      "mask = bytes(4 * h)\n"
      "def dib(height): return struct.pack('<IiiHHIIiiII', 40, w, height, 1, 1, 0, 0, 0, 0, 2, 0) + table\n"
      "image = dib(2 * h) + rows + mask\n"
      "for kind, name in ((1, 'red.ico'), (2, 'red.cur')):\n"
      "    words = (1, 1) if kind == 1 else (3, 2)\n"
      "    entry = struct.pack('<BBBBHHII', w, h, 2, 0, words[0], words[1], len(image), 22)\n"
      "    open(sys.argv[1] + name, 'wb').write(struct.pack('<HHH', 0, kind, 1) + entry + image)\n"
      "bits = dib(h) + rows\n"
      "open(sys.argv[1] + 'red.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', 14 + len(bits), 0, 0, 62) + bits)\n";
  WriteBytes(dir.File("make_red.py"), std::vector<uint8_t>(script.begin(), script.end()));
  // The script puts its file names directly behind this argument, so it has to end with the
  // directory separator.
  Shell(kPython + " " + Quote(dir.File("make_red.py")) + " " + Quote(dir.File("")));
  const TBitmap32 reference = PilPicture(dir, dir.File("red.bmp"));
  ASSERT_EQ(reference.Width(), 16);
  // Pillow's reading shows the table's colours (the bottom row is stored first).
  EXPECT_EQ(reference.Pixel(0, 3), 0xFFC82828u);
  // The row stored first starts with 0xF0, so pixel 0 of the bottom line, y = 3, uses table entry
  // 1. The next row starts with 0xF0 >> 1 = 0x78, whose first bit is clear, so pixel 0 at y = 2 is
  // black.
  EXPECT_EQ(reference.Pixel(0, 2), 0xFF000000u);
  CheckAgainstPil(dir.File("red.ico"), 1);
  CheckAgainstPil(dir.File("red.cur"), 1);
  for (const char* in : {"red.ico", "red.cur", "red.bmp"}) {
    TImageDocument doc(services);
    const std::string file = dir.File(in);
    TFormatRegistry::Instance().Read(*TFormatRegistry::Instance().ForFile(file), doc, file, {});
    ASSERT_EQ(doc.Images.Count(), 1);
    // The image must stay a two-colour one: the right pixels in a deeper format would not show
    // that its table was kept.
    EXPECT_EQ(doc.Images.Head()->Colors, 2) << in;
    EXPECT_TRUE(SamePixels(doc.Images.Head()->Image, reference, false)) << in;
    // Every source is written as each of the three types, nine conversions in all, under names
    // such as red.cur.bmp.
    for (const char* ext : {".ico", ".cur", ".bmp"}) {
      SCOPED_TRACE(std::string(in) + " as " + ext);
      const std::string out = file + ext;
      Shell(Quote(std::string(TESS_ROUNDTRIP)) + " " + Quote(file) + " " + Quote(out));
      // PilDecode handles icon files, so the bitmap goes through PilPicture. at(0) throws when
      // nothing was decoded, which fails the test instead of reading an empty vector.
      const TBitmap32 again = std::string(ext) == ".bmp" ? PilPicture(dir, out) : PilDecode(dir, out).at(0);
      // Both sides come from Pillow, so the alpha is compared as it is and the written mask must
      // leave every pixel opaque.
      EXPECT_TRUE(SamePixels(again, reference, true));
    }
  }
}
