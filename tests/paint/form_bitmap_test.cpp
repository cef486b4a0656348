/*
 * Exercises the in-memory picture class from raw scan-line bytes up to whole BMP files, then the
 * 24-bit array bitmap and the DIB helpers built around it. Sample makes a predictable picture in a
 * given format, which tests save, reload or damage. As a second opinion, PilPixels has Python's
 * PIL decode a batch of files into strings and ExpectSameAsPil compares each with our own
 * decoding. Tests that read the BMP corpus skip themselves when it is absent. Refusal tests expect
 * EInOutError, and those using the corpus also check that the old picture survives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "paint/array_bitmap.h"
#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/form_bitmap.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace {

// Pixel colours stay distinct only while the products fit a byte: x * 40 reaches 240 at x = 6 and
// y * 60 reaches 240 at y = 4, so wider or taller samples would wrap round.
TBitmap Sample(TPixelFormat format, int w = 5, int h = 3) {
  TBitmap b(w, h, format);
  // Relies on the enum listing the palette formats first, up to pf8bit. Zero colours selects the
  // direct-colour branch below and also keeps the modulo from dividing by zero.
  int colours = format <= pf8bit ? b.Palette().count : 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Palette formats store an index, so the modulo keeps it inside the table. With two colours,
      // (x * 7 + y * 3) % 2 alternates like a chessboard; with 256, the pixel at 4,2 gets 28 + 6 =
      // 34.
      if (colours)
        b.SetPixelValue(x, y, static_cast<uint32_t>((x * 7 + y * 3) % colours));
      else
        b.SetPixelColor(x, y, MakeColor32(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 200,
                                          static_cast<uint8_t>(10 + x + y)));
    }
  return b;
}

// Pixels as PIL decodes them, one call for many files: for each file "width height" and its
// RGBA bytes, or an empty string when PIL refuses the file.
std::vector<std::string> PilPixels(const std::vector<std::string>& paths, const TempDir& dir) {
  // The script writes an N.raw for each input, empty when decoding throws, so output numbers keep
  // matching positions in `paths`. One refused file does not stop the rest.
  std::string script =
      "import sys\nfrom PIL import Image\nfor i, p in enumerate(sys.argv[2:]):\n"
      "  try:\n    im = Image.open(p); im.load(); rgba = im.convert('RGBA')\n"
      "    data = ('%d %d\\n' % rgba.size).encode() + rgba.tobytes()\n"
      "  except Exception:\n    data = b''\n"
      "  open('%s/%d.raw' % (sys.argv[1], i), 'wb').write(data)\n";
  WriteText(dir.File("dump.py"), script);
  std::string command = "/usr/bin/python3 '" + dir.File("dump.py") + "' '" + dir.Path() + "'";
  for (const std::string& p : paths) command += " '" + p + "'";
  std::vector<std::string> out(paths.size());
  // If the script itself fails, every string stays empty, which looks the same as PIL refusing
  // every file. Callers that let PIL refuse must therefore check separately that enough files were
  // decoded.
  if (RunCommand(command + " 2>/dev/null") != 0) return out;
  for (size_t i = 0; i < paths.size(); ++i) {
    auto bytes = ReadBytes(dir.File(std::to_string(i) + ".raw"));
    out[i].assign(bytes.begin(), bytes.end());
  }
  return out;
}

// Compares red, green and blue with PIL's decoding; 16-bit pictures may differ by one step.
void ExpectSameAsPil(const TBitmap& b, const std::string& path, const std::string& pil, int tolerance,
                     bool pilMayRefuse = false) {
  // With pilMayRefuse an empty string passes without any comparison; otherwise the assertion below
  // reports it.
  if (pil.empty() && pilMayRefuse) return;
  ASSERT_FALSE(pil.empty()) << path;
  size_t nl = pil.find('\n');
  int w = 0, h = 0;
  sscanf(pil.substr(0, nl).c_str(), "%d %d", &w, &h);
  ASSERT_EQ(w, b.Width()) << path;
  ASSERT_EQ(h, b.Height()) << path;
  // Must come before the pixel walk: the header line, its newline and four bytes per pixel have to
  // account for the whole string, or `p` could run past its end.
  ASSERT_EQ(pil.size(), nl + 1 + static_cast<size_t>(w) * h * 4) << path;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pil.data() + nl + 1);
  // Stops after three differing pixels, so a wholly wrong picture does not flood the log. PIL's
  // fourth byte, alpha, is skipped and not compared.
  int bad = 0;
  for (int y = 0; y < h && bad < 3; ++y)
    for (int x = 0; x < w && bad < 3; ++x, p += 4) {
      TColor32 c = b.PixelColor(x, y);
      if (std::abs(RedOf(c) - p[0]) > tolerance || std::abs(GreenOf(c) - p[1]) > tolerance ||
          std::abs(BlueOf(c) - p[2]) > tolerance) {
        ADD_FAILURE() << path << " differs at " << x << "," << y;
        ++bad;
      }
    }
}

}  // namespace

// Rows are padded to four bytes: ten pixels take 10 bits, so 4 bytes; 5 bytes become 8; 10 become
// 12; 30 become 32; and 40 need no padding. The ScanLine difference also fixes that row 1 follows
// row 0 directly in memory.
TEST(FormBitmap, FormatsScanLinesAndPalettes) {
  const struct {
    TPixelFormat format;
    int bits, rowBytes, paletteCount;
  } cases[] = {{pf1bit, 1, 4, 2}, {pf4bit, 4, 8, 16}, {pf8bit, 8, 12, 256}, {pf24bit, 24, 32, 0}, {pf32bit, 32, 40, 0}};
  for (const auto& c : cases) {
    TBitmap b(10, 2, c.format);
    EXPECT_EQ(b.BitsPerPixel(), c.bits);
    EXPECT_EQ(b.RowBytes(), c.rowBytes);
    EXPECT_EQ(b.Palette().count, c.paletteCount);
    EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), c.rowBytes);
  }
  // Nine pixels spill into a second byte: pixel 8 is the first one there, hence index 1 and the
  // top bit.
  TBitmap mono(9, 1, pf1bit);
  mono.SetPixelValue(8, 0, 1);
  EXPECT_EQ(mono.ScanLine(0)[1], 0x80);  // bit 7 is the left pixel
  TBitmap nib(2, 1, pf4bit);
  nib.SetPixelValue(0, 0, 0xA);
  nib.SetPixelValue(1, 0, 0x5);
  EXPECT_EQ(nib.ScanLine(0)[0], 0xA5);
  TBitmap rgb(1, 1, pf24bit);
  rgb.SetPixelColor(0, 0, 0xFF112233);
  EXPECT_EQ(rgb.ScanLine(0)[0], 0x33);  // blue, green, red
  EXPECT_EQ(rgb.ScanLine(0)[2], 0x11);
}

TEST(FormBitmap, PixelFormatConversion) {
  TBitmap b = Sample(pf24bit);
  b.SetPixelColor(0, 0, 0xFFFF0000);
  // One step short of pure blue, so an exact palette lookup would miss it; only a nearest-colour
  // search gives entry 12.
  b.SetPixelColor(1, 0, 0xFF0000FE);
  b.SetPixelFormat(pf4bit);
  EXPECT_EQ(b.PixelValue(0, 0), 9u);   // nearest of the standard colours: red
  EXPECT_EQ(b.PixelValue(1, 0), 12u);  // blue
  b.SetPixelFormat(pf32bit);
  EXPECT_EQ(b.PixelColor(0, 0), 0xFFFF0000u);  // opaque after conversion
  b.SetPixelColor(2, 0, 0x10203040);
  b.SetPixelFormat(pf24bit);
  EXPECT_EQ(b.PixelColor(2, 0), 0xFF203040u);  // alpha dropped
}

// Compares stored pixel values, not colours, so a reordered palette cannot hide behind matching
// colours; the palette itself is compared afterwards. Five pixels leave padding at the end of each
// row in every format except 32-bit.
TEST(FormBitmap, BmpRoundTripEveryFormat) {
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
    TBitmap b = Sample(f);
    std::vector<uint8_t> bytes = b.SaveToStream();
    TBitmap c;
    c.LoadFromStream(bytes);
    EXPECT_EQ(c.PixelFormat(), f);
    EXPECT_EQ(c.Width(), 5);
    EXPECT_EQ(c.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(c.PixelValue(x, y), b.PixelValue(x, y)) << int(f);
    if (f <= pf8bit) {
      EXPECT_EQ(c.Palette(), b.Palette());
    }
  }
}

// A round trip alone would miss a mistake shared by our writer and reader. PIL must accept all
// five files here and match them exactly.
TEST(FormBitmap, OurFilesReadTheSameInAnIndependentReader) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  std::vector<TBitmap> pictures;
  std::vector<std::string> paths;
  for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
    pictures.push_back(Sample(f, 7, 4));
    paths.push_back(dir.File("ours" + std::to_string(int(f)) + ".bmp"));
    pictures.back().SaveToFile(paths.back());
  }
  std::vector<std::string> pil = PilPixels(paths, dir);
  for (size_t i = 0; i < paths.size(); ++i) ExpectSameAsPil(pictures[i], paths[i], pil[i], 0);
}

TEST(FormBitmap, ReadsTheGoodBmpSuiteLikeAnIndependentReader) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(corpus + "/pillow/bmp/g"))
    // This PIL decodes 4-bit runs differently from the suite's own reference (pal4.bmp,
    // compared in the next test), and refuses some bit-field layouts.
    if (entry.path().filename() != "pal4rle.bmp") paths.push_back(entry.path().string());
  ASSERT_GT(paths.size(), 20u);
  std::vector<std::string> pil = PilPixels(paths, dir);
  // Refused files pass the comparison silently, so this floor keeps the test from succeeding when
  // PIL or the script decodes next to nothing.
  EXPECT_GE(std::count_if(pil.begin(), pil.end(), [](const std::string& p) { return !p.empty(); }), 20);
  for (size_t i = 0; i < paths.size(); ++i) {
    TBitmap b;
    ASSERT_NO_THROW(b.LoadFromFile(paths[i])) << paths[i];
    // Five-bit channels can be widened to eight bits in more than one way: 3 becomes 24 by
    // repeating its bits, but 3 * 255 / 31 = 24.7 rounds to 25. One step of difference is
    // therefore allowed.
    bool sixteen = paths[i].find("rgb16") != std::string::npos;
    ExpectSameAsPil(b, paths[i], pil[i], sixteen ? 1 : 0, true);
  }
}

TEST(FormBitmap, CompressedAndVariantFilesMatchTheirPlainSiblings) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::string g = corpus + "/pillow/bmp/g/";
  const std::pair<const char*, const char*> pairs[] = {
      {"pal4rle.bmp", "pal4.bmp"},   {"pal8rle.bmp", "pal8.bmp"}, {"pal8topdown.bmp", "pal8.bmp"},
      {"pal8os2.bmp", "pal8.bmp"},   {"pal8v4.bmp", "pal8.bmp"},  {"pal8v5.bmp", "pal8.bmp"},
      {"rgb32bf.bmp", "rgb32.bmp"},  {"rgb24.bmp", "rgb32.bmp"},
  };
  for (const auto& [variant, plain] : pairs) {
    TBitmap a, b;
    a.LoadFromFile(g + variant);
    b.LoadFromFile(g + plain);
    ASSERT_EQ(a.Width(), b.Width()) << variant;
    // The mask leaves out alpha, since only the colours are expected to agree between variants.
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        ASSERT_EQ(a.PixelColor(x, y) & 0xFFFFFF, b.PixelColor(x, y) & 0xFFFFFF) << variant << " " << x << "," << y;
  }
}

TEST(FormBitmap, RefusesDamagedBmpsAndStaysUnchanged) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  // Nonsense in fields that play no part in decoding (resolution, the file size field)
  // is tolerated; everything else in the bad set is refused.
  const std::vector<std::string> tolerated = {"baddens1.bmp", "baddens2.bmp", "badfilesize.bmp"};
  for (const auto& entry : std::filesystem::directory_iterator(corpus + "/pillow/bmp/b")) {
    std::string name = entry.path().filename().string();
    TBitmap b(2, 2, pf24bit);
    // A marker pixel in a small picture: after a refused load, both the size and this pixel must
    // be as they were.
    b.SetPixelColor(1, 1, 0xFF123456);
    if (std::find(tolerated.begin(), tolerated.end(), name) != tolerated.end()) {
      EXPECT_NO_THROW(b.LoadFromFile(entry.path().string())) << name;
      // A tolerated file has replaced the marker picture, so the unchanged checks below do not
      // apply to it.
      continue;
    }
    EXPECT_THROW(b.LoadFromFile(entry.path().string()), EInOutError) << name;
    EXPECT_EQ(b.Width(), 2) << name;
    EXPECT_EQ(b.PixelColor(1, 1), 0xFF123456u) << name;
  }
}

TEST(FormBitmap, RefusesCraftedDamage) {
  std::vector<uint8_t> good = Sample(pf8bit).SaveToStream();
  // Overwrites bytes in a copy of the good file without changing its length, so `at` plus the
  // patch must stay inside it. The offsets used are BMP header fields, stored low byte first:
  // {0xFF, 0xFF, 0xFF, 0x7F} at 22 is a height of 2147483647.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> v = good;
    std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<std::ptrdiff_t>(at));
    return v;
  };
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"signature", patched(0, {'X', 'X'})},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"cut in the pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"zero width", patched(18, {0, 0, 0, 0})},
      {"huge height", patched(22, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"offset past the end", patched(10, {0xFF, 0xFF, 0, 0})},
      {"bit count 7", patched(28, {7, 0})},
      {"compression 9", patched(30, {9, 0, 0, 0})},
  };
  for (const auto& [name, bytes] : cases) {
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(bytes), EInOutError) << name;
  }
}

TEST(FormBitmap, CanvasAndAssignmentWithTheSurface) {
  TBitmap b(4, 4, pf24bit);
  TCanvas& c = b.Canvas();
  c.Brush.Color = clRed;
  c.Pen.Color = clBlue;
  c.Rectangle(0, 0, 4, 4);
  EXPECT_EQ(b.PixelColor(0, 0), 0xFF0000FFu);
  EXPECT_EQ(b.PixelColor(1, 1), 0xFFFF0000u);
  TBitmap32 s;
  s.Assign(b);
  EXPECT_EQ(s.Pixel(2, 2), 0xFFFF0000u);
  int changes = 0;
  // Attached after the first drawing, so only the FillRect below is counted. The canvas reference
  // taken earlier must still report to its bitmap.
  b.OnChange = [&] { ++changes; };
  c.FillRect({0, 0, 1, 1});
  EXPECT_GT(changes, 0);
}

// The pitch is three bytes per pixel rounded up to four: 3 gives 4, 30 gives 32, 9 gives 12.
// RowPitch and ScanLine0 are cached, so they must be refreshed whenever the size or contents are
// replaced. Assigning a 32-bit picture or asking for 8 bits leaves the format at 24.
TEST(ArrayBitmap, StaysTwentyFourBitsWithRowPitch) {
  TArrayBitmap a;
  a.SetSize(1, 2);
  EXPECT_EQ(a.RowPitch, 4);
  a.SetSize(10, 2);
  EXPECT_EQ(a.RowPitch, 32);
  EXPECT_EQ(a.ScanLine0, a.ScanLine(0));
  TBitmap argb(3, 3, pf32bit);
  a.Assign(argb);
  EXPECT_EQ(a.PixelFormat(), pf24bit);
  EXPECT_EQ(a.RowPitch, 12);
  a.SetPixelFormat(pf8bit);
  EXPECT_EQ(a.PixelFormat(), pf24bit);
  EXPECT_EQ(a.ScanLine0, a.ScanLine(0));
}

// The info size is the 40-byte header plus four bytes per palette entry: 40 + 16 * 4 = 104. The
// image size is the padded row times 32 rows: at 4 bits, 16 * 32 = 512. Codes 257 and 0 carry no
// palette and give 24 bits, 96 * 32 = 3072.
TEST(DibRoutines, SizesByColourCode) {
  TBitmap b(32, 32, pf32bit);
  const struct {
    int code;
    uint32_t info, image;
  } cases[] = {{2, 48, 128}, {16, 104, 512}, {256, 1064, 1024}, {257, 40, 3072}, {0, 40, 3072}};
  for (const auto& c : cases) {
    uint32_t info = 0, image = 0;
    CalcDibSizes(b, info, image, c.code);
    EXPECT_EQ(info, c.info) << c.code;
    EXPECT_EQ(image, c.image) << c.code;
  }
  BITMAPINFOHEADER h;
  EXPECT_EQ(InitDibHeader(b, h, 0), 3072u);
  EXPECT_EQ(h.biBitCount, 24);  // 32 bits are described as 24
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biPlanes, 1);
  // Set beforehand because an unknown code keeps whatever bit count the header already holds.
  h.biBitCount = 8;
  InitDibHeader(b, h, 99);  // unknown code: bit count left as it was
  EXPECT_EQ(h.biBitCount, 8);
}

TEST(DibRoutines, ReadDibBitsAtAChosenDepth) {
  TBitmap b(2, 2, pf24bit);
  b.SetPixelColor(0, 0, 0xFFFFFFFF);
  b.SetPixelColor(1, 1, 0xFFFFFFFF);
  BITMAPINFO info;
  std::vector<uint8_t> bits;
  ASSERT_TRUE(ReadDibBits(b, nullptr, info, bits, 2));
  EXPECT_EQ(info.bmiHeader.biBitCount, 1);
  ASSERT_EQ(info.bmiColors.size(), 2u);
  EXPECT_EQ(info.bmiColors[1].rgbRed, 255);
  // Two rows of two one-bit pixels, each padded to four bytes, which is why the top row starts at
  // bits[4].
  ASSERT_EQ(bits.size(), 8u);
  EXPECT_EQ(bits[0], 0x40);  // bottom row first: black, white
  EXPECT_EQ(bits[4], 0x80);  // top row: white, black
  // White comes first here, the reverse of the order in the one-bit table above, so an index of 1
  // for black shows that the given palette was used. It holds two entries, yet the header still
  // reports 256.
  LogPalette pal;
  pal.count = 2;
  pal.entries[0] = {255, 255, 255, 0};
  pal.entries[1] = {0, 0, 0, 0};
  ASSERT_TRUE(ReadDibBits(b, &pal, info, bits, 256));
  EXPECT_EQ(info.bmiHeader.biBitCount, 8);
  EXPECT_EQ(info.bmiHeader.biClrUsed, 256u);
  EXPECT_EQ(bits[0], 1);  // bottom-left black is entry 1 of the given palette
  // A bitmap with no size has nothing to read, and this is reported by the return value, not by an
  // exception.
  EXPECT_FALSE(ReadDibBits(TBitmap(), nullptr, info, bits, 2));
}
