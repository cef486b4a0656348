// A raster file cut short opens through the format registry with the rows read and a warning
// naming the file and what was lost; tess-roundtrip reports it as the error it is for a tool.
// A file read whole that the user is told something about opens with a note, which
// tess-roundtrip prints before going on.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "platform/imageio/image_file_types.h"
#include "tests/formats/noted_gifs.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

ImageFrame Gradient(int w, int h) {
  ImageFrame f(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.At(x, y) = MakeColor32(uint8_t(x * 5), uint8_t(y * 7), uint8_t(x ^ y));
  return f;
}

struct CutFile {
  const char* name;
  int bits;
  size_t keep;  // bytes kept of the whole file
  const char* expected;
};

// 48 x 40 pictures, the rows of the uncompressed ones at known places.
const CutFile kCutFiles[] = {
    {"cut.tga", 24, 18 + 48 * 3 * 10 + 7, "cut.tga: the file is cut short (10 of 40 rows read)"},
    {"cut.bmp", 24, 14 + 40 + 48 * 3 * 25, "cut.bmp: the file is cut short (25 of 40 rows read)"},
    {"cut.pcx", 24, 128 + 3 * 48 * 12 + 5, ""},  // runs: the count depends on the encoding
    {"cut.jpg", 24, 0, ""},                      // half the file
};

std::string WriteCut(const TempDir& dir, const CutFile& c) {
  const std::string path = dir.File(c.name);
  std::vector<uint8_t> bytes = EncodeImage(RasterImage(Gradient(48, 40), c.bits), path);
  bytes.resize(c.keep ? c.keep : bytes.size() - 100);
  WriteBytes(path, bytes);
  return path;
}

TEST(RasterOpenDamage, TheRegistryReadKeepsTheRowsAndWarns) {
  TempDir dir;
  for (const CutFile& c : kCutFiles) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteCut(dir, c);
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    const TFileFormat* format = TFormatRegistry::Instance().ForFile(path);
    ASSERT_NE(format, nullptr);
    const TFormatReadResult result = format->Read(doc, path, {});
    EXPECT_TRUE(result.Damaged);
    EXPECT_EQ(result.Warning, result.Problem);
    if (*c.expected) {
      EXPECT_EQ(result.Warning, c.expected);
    }
    EXPECT_EQ(result.Warning.rfind(std::string(c.name) + ": the file is cut short (", 0), 0u) << result.Warning;
    EXPECT_NE(result.Warning.find(" of 40 rows read)"), std::string::npos) << result.Warning;
    ASSERT_EQ(doc.ImageCount(), 1);
    EXPECT_EQ(doc.Images[0]->Image.Width(), 48);
    EXPECT_EQ(doc.Images[0]->Image.Height(), 40);
  }
  // A file that gave no row at all is not opened.
  const std::string empty = dir.File("empty.tga");
  std::vector<uint8_t> bytes = EncodeImage(RasterImage(Gradient(48, 40), 24), empty);
  bytes.resize(18 + 100);
  WriteBytes(empty, bytes);
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  EXPECT_THROW(TFormatRegistry::Instance().ForFile(empty)->Read(doc, empty, {}), Exception);
}

// An animation that ends where a frame would begin looks whole frame by frame: a writer that
// left out the end mark and a cut between two frames look the same. It opens with the frames
// PIL also finds in it and a note, and tess-roundtrip goes on; cut inside what begins the next
// frame (PIL refuses it), it opens damaged, and tess-roundtrip fails, naming the frames read.
TEST(RasterOpenDamage, AnAnimationEndingBetweenFramesOpensWithTheFramesBefore) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  RasterImage animation;
  animation.bitsPerPixel = 8;
  for (int i = 0; i < 3; ++i) {
    animation.frames.push_back(Gradient(8, 6));
    animation.frames.back().At(0, 0) = MakeColor32(static_cast<uint8_t>(80 * i), 20, 30);
  }
  const std::vector<uint8_t> whole = EncodeImage(animation, ".gif");
  // Where the second frame's graphic control extension begins, by the file's blocks.
  size_t pos = 13 + ((whole[10] & 0x80) ? size_t{3} << ((whole[10] & 7) + 1) : 0);
  std::vector<size_t> extensions;
  while (pos < whole.size() && whole[pos] != 0x3B) {
    if (whole[pos] == 0x21) {
      if (whole[pos + 1] == 0xF9) extensions.push_back(pos);
      pos += 2;
    } else {
      pos += 10 + ((whole[pos + 9] & 0x80) ? size_t{3} << ((whole[pos + 9] & 7) + 1) : 0) + 1;
    }
    while (whole[pos] != 0) pos += whole[pos] + 1;
    ++pos;
  }
  ASSERT_EQ(extensions.size(), 3u);
  const struct {
    size_t size;
    bool damaged;
    const char* told;  // the warning, and what tess-roundtrip prints
  } cases[] = {
      {extensions[1], false, "cut.gif: the file ends without its end mark (1 frame read)"},
      {extensions[1] + 2, true, "cut.gif: the file is cut short after frame 1 (1 frame read)"},
  };
  const std::string path = dir.File("cut.gif");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(c.size)));
    if (!c.damaged) {  // PIL gives up on the damaged file
      std::string frames;
      ASSERT_EQ(
          RunCommand(
              "/usr/bin/python3 -c \"import sys; from PIL import Image; print(Image.open(sys.argv[1]).n_frames)\" " +
                  Quote(path),
              &frames),
          0);
      EXPECT_EQ(frames, "1\n");
    }
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    const TFormatReadResult result = TFormatRegistry::Instance().ForFile(path)->Read(doc, path, {});
    EXPECT_EQ(result.Damaged, c.damaged);
    EXPECT_EQ(result.Warning, c.told);
    EXPECT_EQ(doc.ImageCount(), 1);
    const std::string errors = dir.File("errors.txt");
    std::string listed;
    EXPECT_EQ(RunCommand(Quote(TESS_ROUNDTRIP) + " --list " + Quote(path) + " 2>" + Quote(errors), &listed),
              c.damaged ? 1 : 0);
    const std::vector<uint8_t> printed = ReadBytes(errors);
    EXPECT_EQ(std::string(printed.begin(), printed.end()),
              std::string("tess-roundtrip: ") + (c.damaged ? "" : "note: ") + c.told + "\n");
    EXPECT_EQ(listed, c.damaged ? "" : "0 8 6 256 0 0\n");
  }
}

// GIF files read whole that the user is told something about: without the end mark of the
// file (and the terminator of the picture data before it), and with data the program does not
// read after frame 1 (a second GIF file appended). They open undamaged with a note, frame 1 as
// PIL reads it, and tess-roundtrip prints the note and goes on, on both of its roads.
TEST(RasterOpenDamage, AGifReadWholeOpensWithANoteAndTessRoundtripAgrees) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  for (const TNotedGif& gif : kNotedGifs) {
    SCOPED_TRACE(gif.name);
    const std::string path = CopyNotedGif(gif, dir.Path());
    const TPilPicture theirs = DecodeWithPil(path);
    ASSERT_TRUE(theirs.Error.empty()) << theirs.Error;
    const std::string told = NotedGifMessage(gif);

    TStandaloneFormatServices services;
    TImageDocument doc(services);
    const TFormatReadResult result = TFormatRegistry::Instance().ForFile(path)->Read(doc, path, {});
    EXPECT_FALSE(result.Damaged);
    EXPECT_EQ(result.Warning, told);
    ASSERT_EQ(doc.ImageCount(), 1);
    const TBitmap32& ours = doc.Images[0]->Image;
    ExpectSamePicture(ours, theirs.Rgba);

    const std::string out = dir.File("out.png"), errors = dir.File("errors.txt");
    auto printed = [&] {
      const std::vector<uint8_t> bytes = ReadBytes(errors);
      return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(RunCommand(Quote(TESS_ROUNDTRIP) + " " + Quote(path) + " " + Quote(out) + " 2>" + Quote(errors)), 0);
    EXPECT_EQ(printed(), "tess-roundtrip: note: " + told + "\n");
    const TPilPicture written = DecodeWithPil(out);
    ASSERT_TRUE(written.Error.empty()) << written.Error;
    ExpectSamePicture(written.Rgba, theirs.Rgba);
    std::string listed;
    EXPECT_EQ(RunCommand(Quote(TESS_ROUNDTRIP) + " --list " + Quote(path) + " 2>" + Quote(errors), &listed), 0);
    EXPECT_EQ(printed(), "tess-roundtrip: note: " + told + "\n");
    EXPECT_EQ(listed.rfind("0 " + std::to_string(ours.Width()) + " " + std::to_string(ours.Height()) + " ", 0), 0u)
        << listed;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 1) << listed;
  }
}

TEST(RasterOpenDamage, TessRoundtripNamesTheDamageAndFails) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  for (const CutFile& c : kCutFiles) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteCut(dir, c);
    std::string output;
    EXPECT_EQ(RunCommand(Quote(tool) + " " + Quote(path) + " " + Quote(dir.File("out.png")) + " 2>&1", &output), 1);
    EXPECT_EQ(output.rfind(std::string("tess-roundtrip: ") + c.name + ": the file is cut short (", 0), 0u) << output;
    EXPECT_NE(output.find(" rows read)\n"), std::string::npos) << output;
    EXPECT_EQ(RunCommand(Quote(tool) + " --list " + Quote(path) + " 2>/dev/null"), 1);
  }
}

// Raw fax data from a string of '0' and '1', the first bit in the high bit of a byte.
std::vector<uint8_t> FaxBits(const std::string& bits) {
  std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  return out;
}

// Small files that end before their picture does: a Palm icon without digits and fax data
// that ends inside its last line are refused, or opened with the rows read and a warning, as
// the other readers do; a whole fax, also one without its end-of-page mark, opens as it is.
TEST(RasterOpenDamage, PalmAndFaxFilesCutShort) {
  const std::string eol = "000000000001";
  const std::string white =
      "010011011"
      "00110101";  // 1728 white
  const std::string mixed =
      "00111"
      "0000100"
      "011000"
      "00101101";  // 10 white, 10 black, 1708 white
  const std::string rtc = eol + eol + eol + eol + eol + eol;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* refusal;  // the exception's text holds it; empty: the file opens
    const char* warning;  // the warning of a file that opens
  };
  const Case cases[] = {
      {"empty.txt", {}, "empty.txt: the file is cut short", ""},
      {"named.txt", {'i', 'c', 'o', 'n', '=', '\r', '\n'}, "named.txt: the file is cut short", ""},
      {"two.fax", {0x00, 0x10}, "the file is cut short (0 of 1 rows read)", ""},
      {"cut.fax",
       FaxBits(eol + white + eol +
               "00111"
               "0000100"),
       "", "cut.fax: the file is cut short (1 of 2 rows read)"},
      // Cut inside the first code of its last line (the bits give no pixel yet). A last line
      // that no end-of-line code or end-of-page mark closes but that reaches the page width is
      // whole.
      {"first-code.fax", FaxBits(eol + white + eol + "01001"), "",
       "first-code.fax: the file is cut short (1 of 2 rows read)"},
      {"unclosed.fax", FaxBits(eol + white + eol + mixed), "", ""},
      {"whole.fax", FaxBits(eol + white + eol + mixed + rtc), "", ""},
      {"unended.fax", FaxBits(eol + white + eol + mixed + eol), "", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    WriteBytes(path, c.bytes);
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    const TFileFormat* format = TFormatRegistry::Instance().ForFile(path);
    ASSERT_NE(format, nullptr);
    if (*c.refusal) {
      try {
        format->Read(doc, path, {});
        ADD_FAILURE() << "opened";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      }
      continue;
    }
    const TFormatReadResult result = format->Read(doc, path, {});
    EXPECT_EQ(result.Warning, c.warning);
    ASSERT_EQ(doc.ImageCount(), 1);
    EXPECT_EQ(doc.Images[0]->Image.Width(), 1728);
  }
}

// A 2 x 1 PNG of palette type: red at index 0, blue at index 1, with the given transparency
// table, written chunk by chunk.
std::vector<uint8_t> PalettePng(const std::vector<uint8_t>& alphas) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(data.size() >> (8 * k)));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(crc >> (8 * k)));
  };
  chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0});
  chunk("PLTE", {255, 0, 0, 0, 0, 255});
  chunk("tRNS", alphas);
  const uint8_t raw[] = {0, 0, 1};  // filter byte, then the indices
  std::vector<uint8_t> packed(64);
  uLongf size = packed.size();
  compress(packed.data(), &size, raw, sizeof raw);
  packed.resize(size);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// A paletted PNG whose transparency table gives a colour partial alpha opens as a 32-bit image
// keeping that alpha (at 256 colours the window would show it opaque); a table of fully
// transparent and opaque entries only stays at 256 colours.
TEST(RasterOpenAlpha, PalettePngWithPartialAlphaOpensAs32Bit) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<uint8_t> alphas;
    int32_t colors;
    uint8_t blueAlpha;
  };
  const Case cases[] = {{"partial.png", {255, 200}, kColors32Bit, 200}, {"binary.png", {255, 0}, 256, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    WriteBytes(path, PalettePng(c.alphas));
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    TFormatRegistry::Instance().Read(*TFormatRegistry::Instance().ForFile(path), doc, path, {});
    ASSERT_EQ(doc.ImageCount(), 1);
    EXPECT_EQ(doc.Images[0]->Colors, c.colors);
    EXPECT_EQ(doc.DepthIndex, c.colors == kColors32Bit ? 4 : 2);
    EXPECT_EQ(doc.Canvas.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(AlphaOf(doc.Canvas.Pixel(1, 0)), c.blueAlpha);
  }
}

// A TIFF of `pages` 1 x 1 grey pages, each page's grey its number (mod 256).
std::vector<uint8_t> ManyPageTiff(int pages) {
  std::vector<uint8_t> out = {'I', 'I', 42, 0};
  auto put16 = [&](uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto put32 = [&](uint32_t v) {
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  };
  put32(8);
  const uint32_t kEntries = 6, ifdBytes = 2 + kEntries * 12 + 4, pageBytes = ifdBytes + 2;
  for (int p = 0; p < pages; ++p) {
    const uint32_t at = 8 + uint32_t(p) * pageBytes, pixel = at + ifdBytes;
    put16(kEntries);
    const uint32_t fields[kEntries][3] = {{256, 3, 1}, {257, 3, 1},     {258, 3, 8},
                                          {262, 3, 1}, {273, 4, pixel}, {279, 4, 1}};
    for (const auto& field : fields) {
      put16(field[0]);
      put16(field[1]);
      put32(1);
      put32(field[2]);
    }
    put32(p + 1 < pages ? at + pageBytes : 0);
    out.insert(out.end(), {uint8_t(p), 0});
  }
  return out;
}

// A TIFF of more pages than the open reads (1,000) opens with those pages and a warning
// naming the pages left out; one of exactly 1,000 pages opens whole. python3-pil counts the
// pages written.
TEST(RasterOpenDamage, TiffPagesPastTheLimitAreNamed) {
  TempDir dir;
  struct Case {
    const char* name;
    int pages;
    std::string warning;
  };
  const Case cases[] = {{"thousand.tif", 1000, ""},
                        {"more.tif", 1001,
                         "more.tif: the pages from page 1001 on exceed the limit of 1000 pages (1000 pages read)"},
                        {"many.tif", 20000,
                         "many.tif: the pages from page 1001 on exceed the limit of 1000 pages (1000 pages read)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    WriteBytes(path, ManyPageTiff(c.pages));
    std::string count;
    ASSERT_EQ(
        RunCommand(
            "/usr/bin/python3 -c \"import sys; from PIL import Image; print(Image.open(sys.argv[1]).n_frames)\" '" +
                path + "'",
            &count),
        0);
    EXPECT_EQ(count, std::to_string(c.pages) + "\n");
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    doc.KeepsCanvas = false;
    const TFileFormat* format = TFormatRegistry::Instance().ForFile(path);
    ASSERT_NE(format, nullptr);
    const TFormatReadResult result = format->Read(doc, path, {});
    EXPECT_EQ(doc.ImageCount(), 1000);
    EXPECT_EQ(result.Damaged, !c.warning.empty());
    EXPECT_EQ(result.Warning, c.warning);
    EXPECT_EQ(AlphaOf(doc.Images[999]->Image.Pixel(0, 0)), 255);
    EXPECT_EQ(RedOf(doc.Images[999]->Image.Pixel(0, 0)), 999 % 256);
    std::string output;
    const int code = RunCommand(Quote(TESS_ROUNDTRIP) + " --list " + Quote(path) + " 2>&1 >/dev/null", &output);
    EXPECT_EQ(code, c.warning.empty() ? 0 : 1);
    if (!c.warning.empty()) {
      EXPECT_NE(output.find(c.warning), std::string::npos) << output;
    }
  }
}

// Pictures of 16 bits per sample with alpha open as 32-bit images keeping that alpha, as the
// import does, on the open command's road (as tess-roundtrip reads): python3-pil's 16-bit RGBa
// TIFF (associated alpha), 16-bit TIFFs with separate planes in strips and in tiles, and a
// 16-bit RGBA PNG, by ImageMagick. Against python3-pil's decoding of each.
TEST(RasterOpenAlpha, SixteenBitPicturesKeepTheirAlpha) {
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  const std::string source = dir.File("source.png");
  ASSERT_EQ(
      RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.new('RGBA', (40, 18)); "
                 "im.putdata([((x * 11) % 256, (y * 15) % 256, ((x + y) * 7) % 256, (0, 35, 128, 200, 255)[x // 8]) "
                 "for y in range(18) for x in range(40)]); im.save(sys.argv[1])\" " +
                 Quote(source)),
      0);
  std::vector<std::pair<std::string, std::string>> made = {
      {"strips.tif", "-interlace plane"},
      {"tiles.tif", "-interlace plane -define tiff:tile-geometry=16x16"},
      {"rgba16.png", ""}};
  std::vector<std::string> files;
  for (const auto& [name, options] : made) {
    files.push_back(dir.File(name));
    ASSERT_EQ(RunCommand("convert " + Quote(source) + " -depth 16 -define tiff:alpha=unassociated " + options + " " +
                         (name.find(".png") != std::string::npos ? "PNG64:" : "") + Quote(files.back())),
              0);
  }
  const std::string corpus = CorpusDir();
  if (!corpus.empty()) files.push_back(corpus + "/pillow/tiff_16bit_RGBa.tiff");
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const TPilPicture theirs = DecodeWithPil(path);
    ASSERT_TRUE(theirs.Error.empty()) << theirs.Error;
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    TFormatRegistry::Instance().Read(*TFormatRegistry::Instance().ForFile(path), doc, path, {});
    ASSERT_EQ(doc.ImageCount(), 1);
    EXPECT_EQ(doc.Images[0]->Colors, kColors32Bit);
    const TBitmap32& ours = doc.Images[0]->Image;
    ASSERT_EQ(ours.Width(), theirs.Rgba.Width());
    ASSERT_EQ(ours.Height(), theirs.Rgba.Height());
    int alphaOff = 0, colourOff = 0, translucent = 0;
    for (int y = 0; y < ours.Height(); ++y)
      for (int x = 0; x < ours.Width(); ++x) {
        const TColor32 a = ours.Pixel(x, y), b = theirs.Rgba.Pixel(x, y);
        alphaOff = std::max(alphaOff, std::abs(int(AlphaOf(a)) - int(AlphaOf(b))));
        translucent += AlphaOf(b) != 255;
        // python3-pil takes associated alpha out of 8-bit colours, which loses precision
        // where the alpha is small.
        if (AlphaOf(b) >= 128)
          for (int k = 0; k < 3; ++k)
            colourOff = std::max(colourOff, std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF)));
      }
    EXPECT_GT(translucent, 0);
    EXPECT_LE(alphaOff, 1);
    EXPECT_LE(colourOff, 3);
    std::string listed;
    ASSERT_EQ(RunCommand(Quote(TESS_ROUNDTRIP) + " --list " + Quote(path), &listed), 0);
    EXPECT_EQ(listed.rfind("0 " + std::to_string(ours.Width()) + " " + std::to_string(ours.Height()) + " " +
                               std::to_string(kColors32Bit) + " ",
                           0),
              0u)
        << listed;
  }
}

}  // namespace
