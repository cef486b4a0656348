// The pure pieces of the save routines: the save-options word, the image of all frames and
// the GIF details.

#include "formats/imageio_bridge.h"
#include "platform/imageio/image_file_types.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveOptionsWord, PacksThePageOfTheChosenFormat) {
  TSaveOptionPages defaults;
  EXPECT_EQ(PackSaveOptions("x.jpg", defaults), 0x04006400u);
  EXPECT_EQ(PackSaveOptions("x.PNG", defaults), 0x10000004u);
  EXPECT_EQ(PackSaveOptions("x.bmp", defaults), 0x01000001u);
  EXPECT_EQ(PackSaveOptions("x.tif", defaults), 0x08000005u);
  EXPECT_EQ(PackSaveOptions("x.gif", defaults), 0x20000000u);
  EXPECT_EQ(PackSaveOptions("x.pcx", defaults), 0x02000000u);
  TSaveOptionPages p;
  p.JpegQuality = 75;
  p.JpegSmoothness = 10;
  p.JpegProgressive = true;
  EXPECT_EQ(PackSaveOptions("x.jpg", p), 0x04004B15u);
  p = {};
  p.PngTransparent = true;
  p.PngCompression = 0;
  p.PngInterlace = true;
  EXPECT_EQ(PackSaveOptions("x.png", p), 0x10000041u);
  p = {};
  p.GifInterlace = true;
  EXPECT_EQ(PackSaveOptions("x.gif", p), 0x20000010u);
  p = {};
  p.BmpVersion = 3;
  EXPECT_EQ(PackSaveOptions("x.bmp", p), 0x01000003u);
  for (const char* name : {"x.ico", "x.tga", "x.jpeg", "x.tiff", "x"}) EXPECT_EQ(PackSaveOptions(name, p), 0u) << name;
  // Wider values stay inside their fields.
  p = {};
  // Just the top byte is compared here, so this pins that the format tag survives an oversized
  // quality and says nothing about the quality bits themselves.
  p.JpegQuality = 200;
  EXPECT_EQ(PackSaveOptions("x.jpg", p) & 0xFF000000u, 0x04000000u);
}

// What the selector packs, the writers read back: every page value reaches its writer's
// options, and without the word the program's settings do.
TEST(SaveOptionsWord, WriterOptionsFollowTheWordOrTheSettings) {
  TSaveOptionPages p;
  p.BmpVersion = 2;
  p.TifCompression = 4;
  p.JpegQuality = 60;
  p.JpegSmoothness = 12;
  p.JpegProgressive = true;
  p.GifInterlace = true;
  p.PngInterlace = true;
  p.PngCompression = 1;
  // Packs the pages for a file name and unpacks the word into fresh options, so each check sees
  // what one format's branch wrote. The page set is captured by reference and must be filled in
  // before a call.
  auto fromWord = [&p](const std::string& name, bool transparent = false) {
    TPictureSaveSettings s;
    s.UseWord = true;
    s.Word = PackSaveOptions(name, p);
    s.Transparent = transparent;
    ImageOptions o;
    SetPictureWriteOptions(UpperExtension(name), s, o);
    return o;
  };
  EXPECT_EQ(fromWord("x.bmp").bmpVersion, static_cast<BmpVersion>(2));
  EXPECT_EQ(fromWord("x.tif").tiffCompression, TiffCompression::Group4);
  const ImageOptions jpeg = fromWord("x.jpg");
  EXPECT_EQ(jpeg.jpegQuality, 60);
  EXPECT_EQ(jpeg.jpegSmoothing, 12);
  EXPECT_TRUE(jpeg.jpegProgressive);
  EXPECT_TRUE(fromWord("x.gif").gifInterlace);
  const ImageOptions png = fromWord("x.png");
  EXPECT_TRUE(png.pngInterlace);
  // The page holds a choice, not a zlib level: choice 1 becomes level 4 through PngLevelOfChoice.
  EXPECT_EQ(png.pngCompression, 4);
  EXPECT_EQ(png.pngFilter, 2);
  // A transparent PNG keeps the page's other choices.
  const ImageOptions transparentPng = fromWord("x.png", true);
  EXPECT_TRUE(transparentPng.pngInterlace);
  EXPECT_EQ(transparentPng.pngCompression, 4);

  TPictureSaveSettings settings;
  settings.Interlace = true;
  settings.JpegQuality = 33;
  settings.JpegSmoothing = 5;
  settings.TifCompression = 6;
  ImageOptions o;
  // All five formats write into the same options object, so the checks below also fail if one
  // format's branch overwrites a field that belongs to another.
  for (const char* ext : {".BMP", ".PNG", ".JPG", ".TIF", ".GIF"}) SetPictureWriteOptions(ext, settings, o);
  EXPECT_EQ(o.bmpVersion, BmpVersion::Windows3);
  EXPECT_TRUE(o.pngInterlace);
  EXPECT_EQ(o.pngCompression, 9);
  EXPECT_EQ(o.jpegQuality, 33);
  EXPECT_EQ(o.jpegSmoothing, 5);
  EXPECT_EQ(o.tiffCompression, TiffCompression::Lzw);
  EXPECT_TRUE(o.gifInterlace);
  // Fresh options keep the Lzw set above from leaking in. Fax ignores the TIFF setting of 6 and
  // takes its own fixed compression.
  ImageOptions fax;
  SetPictureWriteOptions(".FAX", settings, fax);
  EXPECT_EQ(fax.tiffCompression, TiffCompression::Group3_1D);
}

TEST(SaveOptionsWord, IndexMappings) {
  EXPECT_EQ(TiffCompressionOfIndex(0), TiffCompression::None);
  EXPECT_EQ(TiffCompressionOfIndex(4), TiffCompression::Group4);
  EXPECT_EQ(TiffCompressionOfIndex(5), TiffCompression::PackBits);
  EXPECT_EQ(TiffCompressionOfIndex(6), TiffCompression::Lzw);
  EXPECT_EQ(PngLevelOfChoice(0), 0);
  EXPECT_EQ(PngLevelOfChoice(1), 4);
  EXPECT_EQ(PngLevelOfChoice(2), 9);
  // Choices 0 to 2 have levels; 3 lies past them and yields -1.
  EXPECT_EQ(PngLevelOfChoice(3), -1);
}

// Ticks are sixtieths of a second and GIF delays are hundredths, rounded to nearest: 10 ticks are
// 16.67 hundredths, stored as 17.
TEST(GifDetails, DelaysAndTheLoopingSwitch) {
  EXPECT_EQ(GifDelayOfTicks(10), 17);
  EXPECT_EQ(GifDelayOfTicks(6), 10);
  EXPECT_EQ(GifDelayOfTicks(60), 100);
  EXPECT_EQ(TicksOfGifDelay(100), 60);
  std::string text = "GIF89a....................!\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
  std::vector<uint8_t> gif(text.begin(), text.end());
  EXPECT_TRUE(DisableGifLooping(gif));
  // The identifier starts at 29: six signature bytes, twenty filler bytes, then the three bytes
  // that introduce the extension. One changed letter keeps the length at 11, so no offset in the
  // file moves, and decoders no longer recognise the block. The second call finds nothing left to
  // change and returns false.
  EXPECT_EQ(std::string(gif.begin() + 29, gif.begin() + 40), "NATSCAPE2.0");
  EXPECT_FALSE(DisableGifLooping(gif));
}

TEST(FrameStrip, LimitsAndLayout) {
  EXPECT_TRUE(FrameStripFits(10, 64, 64, false));
  // A hundred frames of 64 pixels would run to 6400, which is refused for both values of the flag,
  // while ten frames make 640 and pass. A single side of 5001 is refused even with two frames.
  EXPECT_FALSE(FrameStripFits(100, 64, 64, false));
  EXPECT_FALSE(FrameStripFits(100, 64, 64, true));
  EXPECT_FALSE(FrameStripFits(2, 5001, 10, true));
  // The second bitmap is smaller than its 2 x 2 cell. Its cell starts at row 2, its one pixel
  // lands in the top left corner there, and the rest of the cell stays 0, fully transparent.
  TBitmap32 a(2, 2), b(1, 1);
  a.Clear(0xFF0000FF);
  b.Clear(0xFFFF0000);
  ImageFrame strip = BuildFrameStrip({&a, &b}, 2, 2, true);
  EXPECT_EQ(strip.width, 2);
  EXPECT_EQ(strip.height, 4);
  EXPECT_EQ(strip.At(1, 1), 0xFF0000FFu);
  EXPECT_EQ(strip.At(0, 2), 0xFFFF0000u);
  EXPECT_EQ(strip.At(1, 3), 0u);
}

}  // namespace
