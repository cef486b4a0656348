// X bitmaps, X pixmaps and wireless bitmaps against ImageMagick (files it makes open with its
// pixels; files we make it reads with ours), the corpus's XBM and XPM files, Pillow's reading
// of our XBM, and tess-roundtrip reaching every reader and writer.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/wbmp_format.h"
#include "formats/xbm_format.h"
#include "formats/xpm_format.h"
#include "tests/support/test_support.h"

namespace {

// Quotes a path for the shell, which holds as long as the path has no single quote of its own.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string ReadText(const std::string& file) {
  const std::vector<uint8_t> bytes = ReadBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

// ImageMagick's reading of a file: its size and RGBA bytes.
struct TMagickPixels {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;
};

// Asks identify for the size and convert for raw RGBA at 8 bits a channel. Each call overwrites
// the same scratch file, so the bytes are loaded before returning. A failed command is recorded
// without stopping here; the size checks in ExpectSamePixels then guard the pixel reads.
TMagickPixels MagickRead(const std::string& file, const TempDir& dir) {
  TMagickPixels out;
  std::string size;
  EXPECT_EQ(RunCommand("identify -format '%w %h' " + Quote(file) + " 2>&1", &size), 0) << size;
  std::istringstream(size) >> out.Width >> out.Height;
  const std::string raw = dir.File("magick.rgba");
  std::string log;
  EXPECT_EQ(RunCommand("convert " + Quote(file) + " -depth 8 rgba:" + Quote(raw) + " 2>&1", &log), 0) << log;
  out.Rgba = ReadBytes(raw);
  return out;
}

// Hands back the document it was given. The registry's result is used directly, so the file has to
// be one that some format accepts.
TImageDocument& ReadDoc(TImageDocument& doc, const std::string& file) {
  TFormatRegistry::Instance().ForFile(file)->Read(doc, file, {});
  return doc;
}

// Transparent pixels compare by alpha alone: ImageMagick gives them its own colour.
void ExpectSamePixels(const TBitmap32& ours, const TMagickPixels& theirs, const std::string& what) {
  ASSERT_EQ(ours.Width(), theirs.Width) << what;
  ASSERT_EQ(ours.Height(), theirs.Height) << what;
  // The byte count is checked before any indexing, because a short dump would otherwise be read
  // past its end.
  ASSERT_EQ(theirs.Rgba.size(), size_t(4) * ours.Width() * ours.Height()) << what;
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      // Rows follow each other without padding, four bytes a pixel: in a 37-wide picture, pixel
      // (2, 1) is at 4 * (37 + 2) = 156.
      const uint8_t* p = theirs.Rgba.data() + 4 * (size_t(y) * ours.Width() + x);
      const TColor32 c = ours.Pixel(x, y);
      if (p[3] == 0) {
        ASSERT_EQ(AlphaOf(c), 0) << what << " at " << x << "," << y;
      } else {
        ASSERT_EQ(c, MakeColor32(p[0], p[1], p[2], p[3])) << what << " at " << x << "," << y;
      }
    }
}

std::string Magick(const std::string& args) {
  std::string log;
  EXPECT_EQ(RunCommand("convert " + args + " 2>&1", &log), 0) << args << "\n" << log;
  return log;
}

// Ten colours, the last transparent: ImageMagick names them with the symbols " .XoO+@#$%".
std::string TenColourDraw() {
  static const char* const kColours[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff",
                                         "#ff00ff", "#808080", "#000000", "#ffffff"};
  std::string draw = "-size 20x10 xc:none";
  // Bar i covers columns 2i and 2i + 1 and rows 0 to i. The last one reaches column 17 and row 8,
  // so columns 18 and 19 and row 9 stay transparent and supply the tenth colour.
  for (int i = 0; i < 9; ++i)
    draw += " -fill '" + std::string(kColours[i]) + "' -draw 'rectangle " + std::to_string(2 * i) + ",0 " +
            std::to_string(2 * i + 1) + "," + std::to_string(i) + "'";
  return draw;
}

TBitmap32 Pattern(int w, int h, bool colours) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Without colours, k of 0 to 2 is black and the rest white; with them, 4 turns red and 5
      // blue. The first row then runs black, blue, white, black, white, red, black and repeats,
      // shifted in the next row, so mirrored bits or swapped channels show.
      const int k = (x * 5 + y * 3) % 7;
      TColor32 c = k < 3 ? 0xFF000000u : 0xFFFFFFFFu;
      if (colours && k == 4) c = 0xFFFF0000u;
      if (colours && k == 5) c = 0xFF0000FFu;
      b.SetPixel(x, y, c);
    }
  return b;
}

TEST(SmallFormatsInterop, MagickFilesOpenWithItsPixels) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  struct Case {
    std::string file;
    std::string make;
  };
  // Widths of 130 and 37 are no multiple of 8, so the X bitmap rows end in a partly used byte. 300
  // needs a two-byte width in a wireless bitmap, and up to 200 colours can be more than one
  // printable character can tell apart. The plasma picture is random, which is harmless because
  // both sides read the same file.
  const Case cases[] = {
      {"checker.xbm", "-size 130x100 pattern:checkerboard -monochrome"},
      {"gray.xbm", "-size 37x5 pattern:gray50 -monochrome"},
      {"checker.wbmp", "-size 200x140 pattern:checkerboard -monochrome"},
      {"wide.wbmp", "-size 300x3 pattern:gray25 -monochrome"},
      {"ten.xpm", TenColourDraw()},
      {"many.xpm", "-size 40x30 plasma:fractal -colors 200"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.File(c.file);
    Magick(c.make + " " + Quote(file));
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    ReadDoc(doc, file);
    ExpectSamePixels(doc.Images.Head()->Image, MagickRead(file, dir), c.file);
  }
  // The standard's multi-byte sides: 200 is 0x81 0x48.
  const std::vector<uint8_t> wbmp = ReadBytes(dir.File("checker.wbmp"));
  // 140 is 128 + 12, hence 0x81 0x0C. The two zeros in front are the type and the fixed header
  // byte.
  EXPECT_EQ(std::vector<uint8_t>(wbmp.begin(), wbmp.begin() + 6), (std::vector<uint8_t>{0, 0, 0x81, 0x48, 0x81, 0x0C}));
  const std::string ten = ReadText(dir.File("ten.xpm"));
  // The opening quote and the " c" after the symbol tie the match to a line of the colour table
  // and not to a row of pixels.
  for (const char* symbol : {"\"  c", "\". c", "\"X c", "\"o c", "\"O c", "\"+ c", "\"@ c", "\"# c", "\"$ c", "\"% c"})
    EXPECT_NE(ten.find(symbol), std::string::npos) << symbol << "\n" << ten;
}

TEST(SmallFormatsInterop, MagickReadsOurFiles) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  struct Case {
    std::string file;
    std::string text;
    const TBitmap32 picture;
  };
  // Both sides of mono are over 127, so its wireless bitmap needs two bytes for each, and a row of
  // 133 pixels leaves 5 bits in its last byte.
  const TBitmap32 mono = Pattern(133, 129, false), colour = Pattern(45, 31, true);
  TBitmap32 transparent = colour;
  for (int x = 0; x < 10; ++x) transparent.SetPixel(x, 3, 0x00000000u);
  // Encoded as bytes and turned into a string by iterators below, which keeps the zero bytes the
  // format begins with.
  const std::vector<uint8_t> wbmp = EncodeWbmp(mono);
  const Case cases[] = {
      {"ours.xbm", EncodeXbm(mono, 0, 0), mono},
      {"hex.xpm", EncodeXpm(colour, TXpmNotation::Hex), colour},
      {"names.xpm", EncodeXpm(transparent, TXpmNotation::Names), transparent},
      {"ours.wbmp", std::string(wbmp.begin(), wbmp.end()), mono},
  };
  for (const Case& c : cases) {
    const std::string file = dir.File(c.file);
    WriteText(file, c.text);
    ExpectSamePixels(c.picture, MagickRead(file, dir), c.file);
  }
}

TEST(SmallFormatsInterop, CorpusFilesOpenWithMagicksPixels) {
  REQUIRE_PROGRAM("convert");
  // No expected pixels are kept for these files: ImageMagick's reading of each is the reference,
  // so the test needs both the corpus and the program.
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  TempDir dir;
  for (const char* name : {"hopper.xbm", "hopper_underscore.xbm", "hopper.xpm", "hopper_bpp2.xpm", "hopper_rgb.xpm"}) {
    const std::string file = corpus + "/pillow/" + name;
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    ReadDoc(doc, file);
    ExpectSamePixels(doc.Images.Head()->Image, MagickRead(file, dir), name);
  }
}

TEST(SmallFormatsInterop, PillowReadsOurXbmWithItsBitsInverted) {
  const std::string python = "/usr/bin/python3";  // the system's, where python3-pil lives
  REQUIRE_PROGRAM(python);
  // The interpreter can be there without the module, so the import is tried separately and its
  // absence skips the test.
  if (RunCommand(python + " -c 'import PIL' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-pil missing";
  TempDir dir;
  // 21 pixels take three bytes a row with 5 bits used in the last, so a reader that counted the
  // padding would shift the later rows.
  const TBitmap32 mono = Pattern(21, 9, false);
  // Pillow takes an X bitmap only when it begins with "#define": it is given ours without
  // the first line.
  const std::string text = EncodeXbm(mono, 0, 0);
  ASSERT_EQ(text.compare(0, 10, "/* XBM */\n"), 0);
  WriteText(dir.File("p.xbm"), text.substr(10));
  std::string out;
  // Python prints the size and then 21 * 9 = 189 digits, row by row, in the same order as the
  // loops that build the expected text.
  ASSERT_EQ(RunCommand(python + " -c \"from PIL import Image; im=Image.open('" + dir.File("p.xbm") +
                           "'); print(im.size, ''.join('1' if im.getpixel((x,y)) else '0' for y in range(9) for x "
                           "in range(21)))\" 2>&1",
                       &out),
            0)
      << out;
  std::string expected = "(21, 9) ";
  // Pillow reads a set bit as white: our black pixels come back as 1.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 21; ++x) expected += mono.Pixel(x, y) == 0xFF000000u ? '1' : '0';
  EXPECT_EQ(out, expected + "\n");
}

TEST(SmallFormatsInterop, RoundTripToolReadsAllFiveAndWritesFour) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  const TBitmap32 mono = Pattern(24, 24, false);
  // The 2 and 3 given here must return as the last two numbers listed for g.xbm; the other formats
  // in the chain list 0 0.
  WriteText(dir.File("in.xbm"), EncodeXbm(mono, 2, 3));
  struct Step {
    std::string args;
    std::string list;  // the output of --list on the result
  };
  // The order matters, since most steps read what an earlier one wrote: in.xbm to a.xpm, b.wbmp,
  // c.txt, d.xbm, e.xpm and f.ico. The fourth number listed is 2 for the X bitmap, wireless bitmap
  // and text files and 256 for the pixmaps and the icon.
  const Step steps[] = {
      {"in.xbm g.xbm", "0 24 24 2 2 3\n"},  {"in.xbm a.xpm", "0 24 24 256 0 0\n"},
      {"a.xpm b.wbmp", "0 24 24 2 0 0\n"},  {"b.wbmp c.txt", "0 24 24 2 0 0\n"},
      {"c.txt d.xbm", "0 24 24 2 0 0\n"},   {"--no d.xbm e.xpm", "0 24 24 256 0 0\n"},
      {"e.xpm f.ico", "0 24 24 256 0 0\n"},
  };
  for (const Step& s : steps) {
    std::string args, log;
    std::istringstream words(s.args);
    // Words that begin with a dash go through as options; the others become quoted paths in the
    // temporary directory.
    for (std::string w; words >> w;) args += " " + (w[0] == '-' ? w : Quote(dir.File(w)));
    ASSERT_EQ(RunCommand(tool + args + " 2>&1", &log), 0) << s.args << "\n" << log;
    // The last word of a step names its output, the file to be listed.
    const std::string out = s.args.substr(s.args.rfind(' ') + 1);
    ASSERT_EQ(RunCommand(tool + " --list " + Quote(dir.File(out)) + " 2>&1", &log), 0) << log;
    EXPECT_EQ(log, s.list) << s.args;
  }
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  // d.xbm has been through a pixmap, a wireless bitmap and a text file, and must still hold the
  // pixels of the first picture.
  ReadDoc(doc, dir.File("d.xbm"));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(doc.Images.Head()->Image.Pixel(x, y), mono.Pixel(x, y));
  EXPECT_NE(ReadText(dir.File("e.xpm")).find("c black"), std::string::npos);
  std::string log;
  // The OS/2 format is the one that is read but not written, so the tool must fail with exit code
  // 1.
  EXPECT_EQ(RunCommand(tool + " " + Quote(dir.File("c.txt")) + " " + Quote(dir.File("z.os2")) + " 2>&1", &log), 1);
  // The transparent PNG writer: white (the paper colour) is transparent.
  ASSERT_EQ(
      RunCommand(tool + " --transparent " + Quote(dir.File("d.xbm")) + " " + Quote(dir.File("t.png")) + " 2>&1", &log),
      0)
      << log;
  const std::vector<uint8_t> png = ReadBytes(dir.File("t.png"));
  ASSERT_GT(png.size(), 26u);
  // Byte 25 is the PNG colour type: 8 bytes of signature, 8 of chunk length and name, 4 each for
  // width and height, and 1 for bit depth come before it. A value of 6 means RGB with alpha.
  EXPECT_EQ(png[25], 6);
  // A file that begins with "BA" goes to the OS/2 reader whatever its name says.
  WriteBytes(dir.File("fake.ico"), {'B', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'X', 'X'});
  EXPECT_EQ(RunCommand(tool + " --list " + Quote(dir.File("fake.ico")) + " 2>&1", &log), 1);
  EXPECT_NE(log.find("no icon header"), std::string::npos) << log;
}

}  // namespace
