/*
 * Builds icon, cursor, animation and library files in memory, decodes them and checks single
 * pixels, sizes, colour counts and step times against what was put in. Bad input is reported in
 * two ways: the icon and picture decoders are expected to throw, while the animation and library
 * decoders must return normally with Problem filled, and with an empty result for bytes of a
 * foreign format. The damage cases patch bytes at fixed offsets, which follow from the layouts
 * written by icon_fixtures.h, so a change of layout there moves the offsets here.
 */
#include "viewer/entry_decoders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"
#include "tests/viewer/icon_fixtures.h"

using namespace fixtures;

namespace {
const TColor32 kRed = MakeColor32(255, 0, 0);
const TColor32 kBlue = MakeColor32(0, 0, 255);
const TColor32 kWhite = MakeColor32(255, 255, 255);
const TColor32 kBlack = MakeColor32(0, 0, 0);
const TColor32 kBack = MakeColor32(10, 20, 30);
}  // namespace

// Split leaves row 0 transparent, so (3, 0) tests the mask while (2, 5) and (12, 5) test the two
// halves, which meet at x = 8. The expected Colors is the palette size up to 8 bits and 257 for 24
// bits. The 1-bit case uses black and white because its fixture palette holds just these two.
TEST(ViewerIconDecoder, DecodesEveryDepthWithItsMask) {
  struct Case {
    int bits;
    int colors;
    TColor32 left, right;  // expected opaque colours of the two halves
  } cases[] = {
      {1, 2, kBlack, kWhite},
      {4, 16, kRed, kBlue},
      {8, 256, kRed, kBlue},
      {24, 257, kRed, kBlue},
  };
  for (const auto& c : cases) {
    auto ico = MakeIco(16, 16, c.bits, Split(c.left, c.right, 16));
    ViewerIcon icon = DecodeIconFile(ico);
    EXPECT_EQ(icon.Width, 16);
    EXPECT_EQ(icon.Colors, c.colors) << c.bits;
    EXPECT_EQ(icon.Image.Pixel(2, 5), c.left) << c.bits;
    EXPECT_EQ(icon.Image.Pixel(12, 5), c.right) << c.bits;
    TBitmap32 shown = ComposeIcon(icon, kBack, false);
    EXPECT_EQ(shown.Pixel(3, 0), kBack) << "mask bit set shows the background, bits " << c.bits;
    EXPECT_EQ(ComposeIcon(icon, kBack, true).Pixel(3, 0), kWhite) << "printing uses white";
  }
}

TEST(ViewerIconDecoder, MonochromeShowsTheColoursOfItsPalette) {
  auto ico = MakeIco(8, 8, 1, Solid(kWhite));
  // Paint the stored palette green and red: the set bits show red.
  ico[22 + 40 + 0] = 0, ico[22 + 40 + 1] = 255, ico[22 + 40 + 2] = 0;
  // The palette starts at 62: 6 bytes of file header, 16 of the directory entry and 40 of the
  // image header. Entries are four bytes in the order blue, green, red, reserved, so the second
  // one starts at 66 and its red byte is 68.
  ico[22 + 44 + 2] = 255, ico[22 + 44 + 1] = 0, ico[22 + 44 + 0] = 0;
  EXPECT_EQ(DecodeIconFile(ico).Image.Pixel(4, 4), MakeColor32(255, 0, 0));
}

TEST(ViewerIconDecoder, ThirtyTwoBitsMixesWithTheBackgroundAndIgnoresWhite) {
  // At 32 bits the fixture leaves the mask clear, so the alpha alone decides what shows. White at
  // alpha 128 over black gives 255 * 128 / 255 = 128 in each channel.
  auto ico = MakeIco(4, 4, 32, [](int x, int) { return x == 0 ? TColor32{0} : MakeColor32(255, 255, 255, 128); });
  ViewerIcon icon = DecodeIconFile(ico);
  EXPECT_EQ(icon.Colors, 32);
  TBitmap32 shown = ComposeIcon(icon, kBlack, true);
  EXPECT_EQ(shown.Pixel(0, 1), kBlack);  // alpha 0: the background even when printing
  EXPECT_EQ(shown.Pixel(1, 1), MakeColor32(128, 128, 128));
}

TEST(ViewerIconDecoder, CursorsDecodeLikeIconsAndZeroSizeMeans256) {
  // A cursor's directory entry holds the hot spot (3, 5) where an icon has planes and bit count,
  // so the depth of 4 has to come from the image header.
  auto cur = MakeIco(32, 32, 4, Solid(kBlue), true);
  EXPECT_EQ(DecodeIconFile(cur).Image.Pixel(31, 31), kBlue);
  auto big = MakeIco(256, 256, 1, Solid(kWhite));
  // Makes sure the fixture really stores the width 256 as 0; otherwise the checks below would not
  // test that reading.
  ASSERT_EQ(big[6], 0);
  ViewerIcon icon = DecodeIconFile(big);
  EXPECT_EQ(icon.Width, 256);
  EXPECT_EQ(icon.Height, 256);
  EXPECT_EQ(icon.Image.Pixel(255, 255), kWhite);
}

TEST(ViewerIconDecoder, AgreesWithImageMagickAndPil) {
  REQUIRE_PROGRAM("convert");
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  // The picture has an alpha that grows from left to right, 0 in column 0 and about half in column
  // 16, so that many partly transparent values are compared.
  ASSERT_EQ(RunCommand("convert -size 32x32 gradient:red-blue -alpha set -channel A -fx 'i/w' +channel PNG32:" +
                       dir.File("g.png") + " && convert " + dir.File("g.png") + " " + dir.File("g.ico")),
            0);
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; im=Image.open('" + dir.File("g.ico") +
                           "').convert('RGBA'); print(' '.join('%d,%d,%d,%d' % p for p in im.getdata()))\"",
                       &out),
            0);
  ViewerIcon icon = DecodeIconFile(ReadBytes(dir.File("g.ico")));
  ASSERT_EQ(icon.Width, 32);
  std::istringstream in(out);
  std::string px;
  int i = 0, mismatches = 0;
  while (in >> px) {
    int r, g, b, a;
    std::sscanf(px.c_str(), "%d,%d,%d,%d", &r, &g, &b, &a);
    // PIL lists the pixels row by row from the top: number 70 is column 70 % 32 = 6 of row 70 / 32
    // = 2.
    TColor32 mine = icon.Image.Pixel(i % 32, i / 32);
    // Alpha must match exactly. The colour is compared only where alpha is not 0, since a fully
    // transparent pixel shows none of it and readers may differ there.
    if (AlphaOf(mine) != a || (a != 0 && (mine & 0xFFFFFF) != (MakeColor32(r, g, b) & 0xFFFFFF))) ++mismatches;
    ++i;
  }
  // Without this count, empty or short output from PIL would pass with no mismatches.
  EXPECT_EQ(i, 32 * 32);
  EXPECT_EQ(mismatches, 0);
}

TEST(ViewerIconDecoder, DamagedIconsRaiseInsteadOfReadingWild) {
  // The file has 1406 bytes: 22 of headers, 40 + 1024 for the image header and palette, 256 of
  // colours and 64 of mask. Cutting 100 therefore takes the whole mask and 36 bytes of colours.
  // Byte 21 is the top byte of the image offset, byte 36 the low byte of the bit count and byte 4
  // that of the image count.
  const auto good = MakeIco(16, 16, 8, Split(kRed, kBlue, 16));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"truncated pixels", [](auto& b) { b.resize(b.size() - 100); }},  // past the mask into the colours
      {"image offset past the end", [](auto& b) { b[21] = 0x7f; }},
      {"unsupported depth", [](auto& b) { b[22 + 14] = 7; }},
      {"no images", [](auto& b) { b[4] = 0; }},
      {"header only", [](auto& b) { b.resize(10); }},
      {"empty", [](auto& b) { b.clear(); }},
  };
  for (const auto& c : cases) {
    // Each case damages its own copy, so the cases don't add up.
    auto bytes = good;
    c.damage(bytes);
    EXPECT_THROW(DecodeIconFile(bytes), Exception) << c.what;
  }
}

TEST(ViewerAnimationDecoder, SequenceReusesFramesAndRatesSetTimes) {
  auto f0 = MakeIco(8, 8, 4, Solid(kRed)), f1 = MakeIco(8, 8, 4, Solid(kBlue)), f2 = MakeIco(8, 8, 4, Solid(kWhite));
  ViewerAnimation ani = DecodeAnimatedCursor(MakeAni({f0, f1, f2}, {}, {0, 1, 0, 2}));
  ASSERT_EQ(ani.Steps.size(), 4u);
  EXPECT_TRUE(ani.Problem.empty());
  // The third step shows the first frame again.
  EXPECT_EQ(ani.Frames[ani.Steps[2].Frame].Image.Pixel(0, 0), kRed);
  EXPECT_EQ(ani.Frames[ani.Steps[1].Frame].Image.Pixel(0, 0), kBlue);
  EXPECT_EQ(ani.Frames[ani.Steps[3].Frame].Image.Pixel(0, 0), kWhite);
  // With no rate chunk the header's default of 10 jiffies holds: 10 * 1000 / 60 = 166.67, cut to
  // 166.
  EXPECT_EQ(StepMilliseconds(ani.Steps[0].Jiffies), 166);

  // Without a sequence the steps are the frames in order, each with its own rate. A rate of 0 must
  // still give 1 ms, so a step never has zero length; 30 jiffies are half a second.
  ViewerAnimation timed = DecodeAnimatedCursor(MakeAni({f0, f1}, {0, 30}));
  EXPECT_EQ(StepMilliseconds(timed.Steps[0].Jiffies), 1);
  EXPECT_EQ(StepMilliseconds(timed.Steps[1].Jiffies), 500);
}

TEST(ViewerAnimationDecoder, ForeignAndDamagedStreams) {
  EXPECT_TRUE(DecodeAnimatedCursor(std::vector<uint8_t>{'M', 'Z', 0, 0}).Empty());
  auto f0 = MakeIco(8, 8, 4, Solid(kRed));
  const auto good = MakeAni({f0, f0}, {}, {0, 1});
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"sequence names a missing frame",
       [](auto& b) {
         // The sequence chunk follows the 36-byte header.
         size_t at = 12 + 8 + 36 + 8;
         // The offset is 64: 12 bytes of RIFF header and form type, 8 of chunk header, 36 of
         // animation header and 8 of the sequence's own chunk header. The first step then names
         // frame 9, where only 0 and 1 exist.
         b[at] = 9;
       }},
      {"chunk size past the end", [](auto& b) { b[12 + 4] = 0xff, b[12 + 5] = 0xff; }},
      {"truncated frame", [](auto& b) { b.resize(b.size() - 30); }},
      {"RIFF size below the form type", [](auto& b) { b[4] = 0, b[5] = 0, b[6] = 0, b[7] = 0; }},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    c.damage(bytes);
    // Declared outside the macro so that the result is still there for the check of Problem.
    ViewerAnimation ani;
    EXPECT_NO_THROW(ani = DecodeAnimatedCursor(bytes)) << c.what;
    EXPECT_FALSE(ani.Problem.empty()) << c.what;
  }
}

TEST(ViewerLibraryDecoder, PairsGroupEntriesWithImagesByTheirIds) {
  // The icons differ in size, depth and colour, so a group paired with the wrong image shows up in
  // any of these.
  auto red = MakeIco(16, 16, 4, Solid(kRed)), blue = MakeIco(32, 32, 8, Solid(kBlue));
  auto inOrder = DecodeIconLibrary(MakeIconLibrary({red, blue})).Icons;
  ASSERT_EQ(inOrder.size(), 2u);
  EXPECT_EQ(inOrder[0].Width, 16);
  EXPECT_EQ(inOrder[0].Colors, 16);
  EXPECT_EQ(inOrder[1].Image.Pixel(0, 0), kBlue);
  EXPECT_EQ(inOrder[1].Colors, 256);

  // Groups listing the images the other way round get the images they name.
  auto swapped = DecodeIconLibrary(MakeIconLibrary({red, blue}, {2, 1})).Icons;
  ASSERT_EQ(swapped.size(), 2u);
  EXPECT_EQ(swapped[0].Width, 32);
  EXPECT_EQ(swapped[0].Image.Pixel(0, 0), kBlue);
  EXPECT_EQ(swapped[1].Image.Pixel(0, 0), kRed);
}

TEST(ViewerLibraryDecoder, ForeignAndDamagedLibraries) {
  EXPECT_TRUE(DecodeIconLibrary(std::vector<uint8_t>{'R', 'I', 'F', 'F'}).Icons.empty());
  auto red = MakeIco(16, 16, 4, Solid(kRed));
  // The NE header is at 64 and its resource table at 128. Bytes 100 and 101 hold the table's
  // offset, 128 the alignment shift, and 132 and 133 the number of entries in the first type
  // block. The library has 512 bytes with the image at 176 to 472, so cutting 200 ends it at 312,
  // inside the image and before the group at 480.
  const auto good = MakeIconLibrary({red});
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"resource table past the end", [](auto& b) { b[64 + 36] = 0xff, b[64 + 37] = 0xff; }},
      {"huge alignment shift", [](auto& b) { b[128] = 40; }},
      {"type block count past the end", [](auto& b) { b[128 + 4] = 0xff, b[128 + 5] = 0x7f; }},
      {"truncated image", [](auto& b) { b.resize(b.size() - 200); }},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    c.damage(bytes);
    ViewerLibrary library;
    EXPECT_NO_THROW(library = DecodeIconLibrary(bytes)) << c.what;
    EXPECT_FALSE(library.Problem.empty()) << c.what;
  }
}

TEST(ViewerPictureDecoder, DecodesOnlyTheCollectionsPictureFormatsByTheirName) {
  RasterImage picture;
  picture.frames.emplace_back(3, 2, MakeColor32(20, 200, 90));
  const std::vector<uint8_t> png = EncodeImage(picture, "x.png");
  const std::vector<uint8_t> gif = EncodeImage(picture, "x.gif");
  struct Case {
    const char* extension;
    const std::vector<uint8_t>& bytes;
    bool decoded;
  } cases[] = {
      {".PNG", png, true},  {".JPG", png, false},  // bytes of another format than the name says
      {".GIF", gif, false},                        // a format a collection does not hold
      {".ICO", png, false}, {".png", png, false},  // the extension comes upper-cased
  };
  for (const Case& c : cases) {
    // The name alone picks the format and the bytes must then agree with it, so valid PNG bytes
    // are refused under .JPG and also under lower-case .png. Pixel (2, 1) is the last of the 3 x 2
    // picture.
    if (c.decoded) {
      const ImageFrame frame = DecodeEntryPicture(c.bytes.data(), c.bytes.size(), c.extension);
      EXPECT_EQ(frame.width, 3);
      EXPECT_EQ(frame.At(2, 1), MakeColor32(20, 200, 90));
    } else {
      EXPECT_THROW(DecodeEntryPicture(c.bytes.data(), c.bytes.size(), c.extension), EInvalidImage) << c.extension;
    }
  }
}
