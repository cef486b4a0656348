/*
 * Exercises the surface type as a plain value: sizing and change events, pixel writes, copying,
 * streams and files, textures, moving and locking, together with the free colour and blend
 * functions it relies on. Each test builds its own small surface, performs a few calls and
 * compares exact pixel values, so a rounding change of one unit in a blend makes it fail. Counters
 * hooked to OnChange and OnResize show when a surface notifies. File tests work in a temporary
 * directory, and one of them runs python3 to produce its input picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/colors.h"
#include "paint/canvas.h"
#include "paint/form_bitmap.h"
#include "paint/region.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace {

TBitmap32 Filled(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

}  // namespace

// Other tests set only the fields they need and lean on these values for the rest: the texture
// test expects tiling to be on, and the Assign test expects an untouched ShadowDirection to be 0.
TEST(TBitmap32, ToolFieldDefaults) {
  TBitmap32 b;
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.textdir, TTextDir::mfLeft);
  EXPECT_EQ(b.linewidth, 1);
  EXPECT_FLOAT_EQ(b.ArrowThickness, 2.0f);
  EXPECT_FLOAT_EQ(b.ArrowLength, 2.0f);
  EXPECT_EQ(b.LineOctant, 1);
  EXPECT_EQ(b.DrawMode, dmOpaque);
  EXPECT_EQ(b.MasterAlpha, 255u);
  EXPECT_EQ(b.OuterColor, 0u);
  EXPECT_EQ(b.PenColor, 0xFFFFFFFFu);
  EXPECT_EQ(b.StretchFilter, sfNearest);
  EXPECT_EQ(b.ExtrudeDirX, 1);
  EXPECT_EQ(b.ExtrudeDirY, -1);
  EXPECT_EQ(b.ExtrudeStepX, 20);
  EXPECT_EQ(b.ExtrudeDepth, 20);
  EXPECT_TRUE(b.TileTexture);
  EXPECT_EQ(b.FadeStep, 1.0L);
  EXPECT_EQ(b.PolygonSides, 6);
  EXPECT_EQ(b.CornerRadius, 50);
  EXPECT_EQ(b.ShadowAlpha, 96);
  EXPECT_EQ(b.ShadeAmount, 80);
  EXPECT_EQ(b.BlendLimit, 170);
  EXPECT_EQ(b.BevelStyle, 2);
  EXPECT_EQ(b.LightAngle, 90);
  EXPECT_EQ(b.ShadowDirection, 0);
  EXPECT_EQ(b.ShadowOffset, 2);
  EXPECT_EQ(b.ScaleX, 100);
  EXPECT_EQ(b.ScaleY, 100);
  EXPECT_EQ(b.GradientCenterX, 55);
  EXPECT_EQ(b.GradientCenterY, 50);
  EXPECT_EQ(b.ShadowColor, 0xFF000000u);
  EXPECT_EQ(b.EdgeColor, 0xFF808080u);
  EXPECT_EQ(b.Texture, nullptr);
  EXPECT_EQ(b.Context, nullptr);
}

// The table is indexed as row * 256 + column with its peak at row 128, column 128. Column 0 lies
// 128 steps from the peak and holds 0, while column 255 lies only 127 steps away and still holds
// 2.
TEST(TBitmap32, FalloffTableIsSharedAndExact) {
  TBitmap32 a, b;
  EXPECT_EQ(a.FalloffTable, b.FalloffTable);  // one table for every surface
  const uint8_t* t = a.FalloffTable;
  EXPECT_EQ(t[128 * 256 + 128], 255);
  EXPECT_EQ(t[128 * 256 + 129], 254);
  EXPECT_EQ(t[128 * 256 + 0], 0);
  EXPECT_EQ(t[0], 0);
  // Not symmetric at the edges: column 255 lies at dx = 127/128.
  EXPECT_EQ(t[128 * 256 + 255], 2);
}

// The return value tells whether the size changed. Any side of zero or less means an empty 0 x 0
// surface, so 0 x 5 also resets the height, and -3 x -3 on a surface that is already empty is no
// change.
TEST(TBitmap32, SetDimensionsNotifiesAndEmpties) {
  TBitmap32 b(10, 10);
  int changes = 0, resizes = 0;
  b.OnChange = [&] { ++changes; };
  b.OnResize = [&] { ++resizes; };
  EXPECT_FALSE(b.SetDimensions(10, 10));
  EXPECT_TRUE(b.SetDimensions(0, 5));
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_FALSE(b.SetDimensions(-3, -3));
  // Of the three calls above only the one to 0 x 5 changed the size, so each event fired once.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(resizes, 1);
  // Too large: left empty, notified, raised.
  b.SetSize(4, 4);
  EXPECT_THROW(b.SetSize(70000, 2), EOutOfMemory);
  EXPECT_TRUE(b.Empty());
  // One from emptying, one from SetSize(4, 4) and one from the failed call, which had already
  // dropped the old 4 x 4 pixels.
  EXPECT_EQ(resizes, 3);
}

TEST(TBitmap32, ChangeHoldNests) {
  TBitmap32 b(2, 2);
  int changes = 0;
  b.OnChange = [&] { ++changes; };
  // Holds are counted, so Clear(2) is still silent after the first of two releases. Changes made
  // during a hold are dropped, not queued: the only notification comes from Clear(3).
  b.HoldChanges();
  b.HoldChanges();
  b.Clear(1);
  b.ReleaseChanges();
  b.Clear(2);
  EXPECT_EQ(changes, 0);
  b.ReleaseChanges();  // releasing does not notify
  EXPECT_EQ(changes, 0);
  b.Clear(3);
  EXPECT_EQ(changes, 1);
}

TEST(TBitmap32, ClippedPixelAccessAndFills) {
  TBitmap32 b = Filled(4, 3, 0xFF000000);
  b.OuterColor = 0x11223344;
  EXPECT_EQ(b.GetPixelClipped(-1, 0), 0x11223344u);
  b.SetPixelClipped(4, 0, 0xFFFFFFFF);
  // The rectangle is cut to the 4 x 3 surface before writing. Its right edge is exclusive, so x
  // from -5 to 2 leaves columns 0 and 1, and y from 1 leaves rows 1 and 2.
  b.FillRectClipped(-5, 1, 2, 10, 0xFF00FF00);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(b.Pixel(x, y), (y >= 1 && x < 2) ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
  b.FillRectClipped(3, 3, 9, 9, 0);  // entirely outside: nothing
  b.SetPixel(0, 0, 0x00123456);
  // Only the alpha byte is replaced, by 255; the colour 0x123456 stays.
  b.ResetAlpha();
  EXPECT_EQ(b.Pixel(0, 0), 0xFF123456u);
}

TEST(TBitmap32, BlendedAndSubpixelPixels) {
  TBitmap32 b = Filled(3, 3, 0xFF000000);
  // Alpha 0x80 of white over black gives 255 * 128 / 255 = 128 in each channel, and the opaque
  // background keeps its alpha.
  b.SetPixelBlended(0, 0, 0x80FFFFFF);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF808080u);
  b.SetPixelBlendedClipped(-1, 0, 0xFFFFFFFF);  // outside: nothing
  // A whole-pixel position puts the colour on one pixel with weight 255 * 255 * 255 shr 16.
  b.SetPixelSubpixel(1 << 8, 1 << 8, 0xFFFFFFFF);
  // The weight is 16581375 shr 16 = 253, so full white over black reaches 0xFD and not 0xFF.
  // Positions here carry 8 fraction bits, which makes 1 << 8 pixel 1.
  EXPECT_EQ(b.Pixel(1, 1), 0xFFFDFDFDu);
  EXPECT_EQ(b.Pixel(2, 2), 0xFF000000u);
  // Clipped form: past the right edge nothing, partly outside only the inside pixels.
  b.SetPixelSubpixelClipped(3 << 8, 0, 0xFFFFFFFF);
  // This form carries 16 fraction bits: x is -0.5 and y is 2. The colour is shared between columns
  // -1 and 0, and only the share of column 0 may be written.
  b.SetPixelFixedClipped(-(1 << 15), 2 << 16, 0xFFFF0000);
  EXPECT_GT(RedOf(b.Pixel(0, 2)), 0);
}

// Only the settings that steer how a surface is transferred travel with the pixels. Drawing tool
// fields such as linewidth and the shadow settings stay with the target, whether it had changed
// them (3 and 7) or not (ShadowDirection 0).
TEST(TBitmap32, AssignCopiesPixelsAndTransferSettingsOnly) {
  TBitmap32 src = Filled(3, 2, 0x80112233);
  src.DrawMode = dmBlend;
  src.MasterAlpha = 77;
  src.OuterColor = 5;
  src.StretchFilter = sfSpline;
  src.linewidth = 9;
  src.ShadowDirection = 4;
  TBitmap32 dst;
  dst.linewidth = 3;
  dst.ShadowOffset = 7;
  dst.Assign(src);
  EXPECT_EQ(dst.Width(), 3);
  EXPECT_EQ(dst.Pixel(2, 1), 0x80112233u);
  EXPECT_EQ(dst.DrawMode, dmBlend);
  EXPECT_EQ(dst.MasterAlpha, 77u);
  EXPECT_EQ(dst.OuterColor, 5u);
  EXPECT_EQ(dst.StretchFilter, sfSpline);
  EXPECT_EQ(dst.linewidth, 3);
  EXPECT_EQ(dst.ShadowOffset, 7);
  EXPECT_EQ(dst.ShadowDirection, 0);
}

TEST(TBitmap32, AssignFromFormBitmapAlpha) {
  TBitmap rgb(2, 1, pf24bit);
  rgb.SetPixelColor(0, 0, 0x00102030);
  TBitmap32 b;
  b.Assign(rgb);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF102030u);  // 24 bits: opaque everywhere
  EXPECT_EQ(b.Pixel(1, 0), 0xFF000000u);
  TBitmap argb(1, 1, pf32bit);
  argb.SetPixelColor(0, 0, 0x40102030);
  b.Assign(argb);
  EXPECT_EQ(b.Pixel(0, 0), 0x40102030u);  // 32 bits: alpha kept
  TBitmap back;
  b.AssignTo(back);
  // The target takes on the 32-bit format, which is what lets alpha 0x40 survive the way back.
  EXPECT_EQ(back.PixelFormat(), pf32bit);
  EXPECT_EQ(back.PixelValue(0, 0), 0x40102030u);
}

TEST(TBitmap32, DataStreamRoundTrip) {
  TBitmap32 b(3, 2);
  // Gives every pixel four different bytes, up to 0x060C1218 for the last, so a swapped channel or
  // pixel cannot go unnoticed.
  for (int i = 0; i < 6; ++i) b.Bits()[i] = 0x01020304u * (i + 1);
  std::vector<uint8_t> data;
  b.WritePixelData(data);
  // Width and height take four bytes each, then 3 * 2 pixels of four bytes follow.
  ASSERT_EQ(data.size(), 8u + 24u);
  EXPECT_EQ(data[0], 3);
  EXPECT_EQ(data[4], 2);
  // Pixel bytes: blue, green, red, alpha.
  EXPECT_EQ(data[8], 0x04);
  EXPECT_EQ(data[11], 0x01);
  TBitmap32 c;
  EXPECT_EQ(c.ReadPixelData(data.data(), data.size()), data.size());
  EXPECT_EQ(c.Width(), 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c.Bits()[i], b.Bits()[i]);
  EXPECT_TRUE(c.DataIsStored(nullptr));
  // Data equal to the ancestor's need not be stored; c has just been read from b's stream, so the
  // two match.
  EXPECT_FALSE(c.DataIsStored(&b));
  EXPECT_FALSE(TBitmap32().DataIsStored(nullptr));  // empty, no ancestor: no "Data"
}

TEST(TBitmap32, ShortOrHugeDataStreamLeavesBitmapUnchanged) {
  TBitmap32 b = Filled(2, 2, 0xFFABCDEF);
  TBitmap32 src = Filled(3, 3, 0xFF000000);
  std::vector<uint8_t> data;
  src.WritePixelData(data);
  // No bytes, a cut-off header, pixels one byte short, and a header whose pixels would need about
  // 17 GB, a size that does not fit in 32 bits. The length has to be checked before b is resized,
  // or its old pixels would be lost.
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {3, 0, 0},
      std::vector<uint8_t>(data.begin(), data.end() - 1),
      {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},  // 65535 x 65535
  };
  for (const auto& bytes : bad) {
    EXPECT_THROW(b.ReadPixelData(bytes.data(), bytes.size()), EInOutError);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Pixel(1, 1), 0xFFABCDEFu);
  }
}

TEST(TBitmap32, BmpStreamsAndEquality) {
  TBitmap32 b(2, 2);
  b.SetPixel(0, 0, 0x80FF0000);
  b.SetPixel(1, 1, 0xFF00FF00);
  std::vector<uint8_t> bmp = b.SaveBmpStream();
  TBitmap32 c;
  c.LoadBmpStream(bmp);
  EXPECT_TRUE(c.EqualsBitmap(&b));
  c.SetPixel(0, 1, 1);
  EXPECT_FALSE(c.EqualsBitmap(&b));
  // An empty surface counts as equal to null, a filled one does not.
  EXPECT_TRUE(TBitmap32().EqualsBitmap(nullptr));
  EXPECT_FALSE(c.EqualsBitmap(nullptr));
  int notified = 0;
  c.OnChange = [&] { ++notified; };
  EXPECT_THROW(c.LoadBmpStream({'B', 'M', 0}), EInOutError);
  EXPECT_EQ(notified, 1);  // a failed load still notifies
  EXPECT_EQ(c.Width(), 2);
}

TEST(TBitmap32, TextureFile) {
  TempDir dir;
  TBitmap32 tex = Filled(2, 2, 0xFF0000FF);
  tex.SaveBmpFile(dir.File("tex.bmp"));
  TBitmap32 b(4, 4);
  // The name is kept even though loading fails, and the texture stays null without an exception.
  b.SetTextureFile(dir.File("missing.bmp"));
  EXPECT_EQ(b.TextureFile, dir.File("missing.bmp"));
  EXPECT_EQ(b.Texture, nullptr);
  b.SetTextureFile(dir.File("tex.bmp"));
  ASSERT_NE(b.Texture, nullptr);
  EXPECT_EQ(b.Texture->Width(), 2);
  EXPECT_EQ(b.Texture->Pixel(1, 1), 0xFF0000FFu);
  // Not tiled: stretched to the bitmap's size.
  TBitmap32 s(4, 4);
  // Set before the name, because the stretch to 4 x 4 is already visible right after loading.
  s.TileTexture = false;
  s.SetTextureFile(dir.File("tex.bmp"));
  ASSERT_NE(s.Texture, nullptr);
  EXPECT_EQ(s.Texture->Width(), 4);
  // The same name again does nothing even when the file changed.
  Filled(3, 3, 0xFFFFFFFF).SaveBmpFile(dir.File("tex.bmp"));
  b.SetTextureFile(dir.File("tex.bmp"));
  EXPECT_EQ(b.Texture->Width(), 2);
}

TEST(TBitmap32, DrawContextListIsOwned) {
  TBitmap32 b;
  // Contexts form a linked list through Next, each with its own Tip surface that can be used
  // straight after Create. The surface owns the head and so the chain.
  b.Context = TDrawContext::Create();
  b.Context->Next = TDrawContext::Create();
  b.Context->Tip->SetSize(3, 3);
  EXPECT_EQ(b.Context->Alpha, 255);
  EXPECT_EQ(b.Context->Mode, 0);
  // Freed with the bitmap (leak checkers watch this).
}

TEST(Colors, ConversionsAndBlends) {
  EXPECT_EQ(WinColorToColor32(clRed), 0xFFFF0000u);
  EXPECT_EQ(WinColorToColor32(clBtnFace), 0xFFF0F0F0u);
  // Windows colours hold red in the low byte and have no alpha: red FF, green 80, blue 00 becomes
  // 0x0080FF.
  EXPECT_EQ(Color32ToWinColor(0x80FF8000), 0x0080FFu);
  EXPECT_EQ(Intensity(0xFFFFFFFF), 255);
  // Alpha values outside 0..255 are clamped, not wrapped: -4 gives 0 and 300 gives 255.
  EXPECT_EQ(Color32WithAlpha(0x12345678, -4), 0x00345678u);
  EXPECT_EQ(Color32WithAlpha(0x12345678, 300), 0xFF345678u);
  EXPECT_EQ(HSLtoRGB(0, 0, 0.5f), 0xFF808080u);
  EXPECT_EQ(HSLtoRGB(0, 1, 0.5f), 0xFFFF0000u);
  float h, s, l;
  RGBtoHSL(0xFF0000FF, h, s, l);
  // Hue runs from 0 to 1 instead of in degrees, so blue at 240 degrees is 2/3.
  EXPECT_NEAR(h, 2.0 / 3, 1e-6);
  EXPECT_EQ(GammaTable()[255], 255);
  EXPECT_EQ(GammaTable()[0], 0);
  EXPECT_EQ(BlendReg(0x00FFFFFF, 0xFF000000), 0xFF000000u);
  EXPECT_EQ(BlendReg(0xFF123456, 0xFF000000), 0xFF123456u);
  EXPECT_EQ(BlendRegEx(0xFFFFFFFF, 0xFF000000, 128), 0xFF808080u);
  // Unlike the blend above, this mixes alpha like the other channels, so it also ends at 0x80.
  EXPECT_EQ(CombineReg(0xFFFFFFFF, 0x00000000, 128), 0x80808080u);
}

// The row blends give each pixel what BlendRegEx gives it: every alpha of the colour against
// backgrounds of every kind of alpha, under master alphas from none to full, in rows whose
// lengths leave partial groups of pixels at the end.
TEST(Colors, RowBlendsEqualThePixelBlend) {
  // The alpha bytes of these colours are overwritten below, where each colour is paired with all
  // 256 alphas and every background: 256 * 6 * 6 = 9216 pixels.
  const TColor32 colours[] = {0x00FFFFFF, 0x01102030, 0x7F80FF01, 0x80FFFFFF, 0xFE0000FF, 0xFF123456};
  const TColor32 grounds[] = {0x00000000, 0x00ABCDEF, 0x80FF00FF, 0xFF000000, 0xFFFFFFFF, 0x3C5A6B7C};
  std::vector<TColor32> src, ground;
  for (int alpha = 0; alpha < 256; ++alpha)
    for (TColor32 c : colours)
      for (TColor32 g : grounds) {
        src.push_back((c & 0x00FFFFFF) | TColor32(alpha) << 24);
        // The exclusive or varies the background's colour channels but leaves its alpha as listed.
        ground.push_back(g ^ TColor32(alpha * 0x010101));
      }
  // Master 0 must leave the row untouched, and 300 must act as 255.
  for (uint32_t master : {0u, 1u, 100u, 200u, 254u, 255u, 300u})
    for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{9}, src.size()}) {
      std::vector<TColor32> got(ground.begin(), ground.begin() + ptrdiff_t(n));
      BlendLineEx(src.data(), got.data(), int(n), master);
      for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(got[i], master == 0 ? ground[i] : BlendRegEx(src[i], ground[i], std::min(master, 255u)))
            << "master " << master << ", pixel " << i << " of " << n;
    }
}

TEST(TBitmap32, MovingKeepsToolFieldsAndOwnedObjects) {
  std::vector<TBitmap32> list;
  for (int i = 0; i < 5; ++i) {
    TBitmap32 b(2, 2);
    b.linewidth = static_cast<uint16_t>(10 + i);
    b.Context = TDrawContext::Create();
    b.Canvas().Pen.Color = clRed;  // a canvas of the moved-from object must not follow it
    // Growing the vector may relocate the elements already in it, so the early ones can go through
    // this more than once.
    list.push_back(std::move(b));
    EXPECT_TRUE(b.Empty());
  }
  EXPECT_EQ(list[0].linewidth, 10);
  ASSERT_NE(list[0].Context, nullptr);
  list[0].Canvas().Pixels(0, 0);
  // Drawing has to reach the pixels of the surface at its new place. Canvas writes leave alpha 0,
  // hence 0x00FFFFFF for white.
  list[0].Canvas().SetPixels(1, 1, clWhite);
  EXPECT_EQ(list[0].Pixel(1, 1), 0x00FFFFFFu);
}

TEST(TBitmap32, FillRectInRegionWritesDevicePixels) {
  TBitmap32 b(4, 1);
  b.Clear(0xFF000000);
  TRegion region = TRegion::FromRect({1, 0, 3, 1});
  // The region covers columns 1 and 2 only, so column 0 must stay black although the rectangle
  // includes it. A null region, as below, means no clipping.
  b.FillRectInRegion({0, 0, 4, 1}, &region, 0xFF00FF00);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(1, 0), 0x0000FF00u);  // alpha 0
  EXPECT_EQ(b.Canvas().ClipRegion(), nullptr);  // the clip is removed afterwards
  b.FillRectInRegion({0, 0, 4, 1}, nullptr, 0xFF0000FF);
  EXPECT_EQ(b.Pixel(3, 0), 0x000000FFu);
}

TEST(TBitmap32, LoadPictureFileReadsRegisteredFormats) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGBA', (2, 1)); "
                       "im.putpixel((0, 0), (255, 0, 0, 128)); im.putpixel((1, 0), (0, 255, 0, 255)); "
                       "im.save('" + dir.File("two.png") + "')\""),
            0);
  TBitmap32 b;
  b.LoadPictureFile(dir.File("two.png"));
  ASSERT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(AlphaOf(b.Pixel(0, 0)), 255);  // pictures other than bitmaps come out opaque
  // A 32-bit Windows bitmap keeps its alpha bytes.
  TBitmap32 argb(1, 1);
  argb.SetPixel(0, 0, 0x40102030);
  argb.SaveBmpFile(dir.File("a.bmp"));
  b.LoadPictureFile(dir.File("a.bmp"));
  EXPECT_EQ(b.Pixel(0, 0), 0x40102030u);
  EXPECT_THROW(b.LoadPictureFile(dir.File("missing.png")), Exception);
}

TEST(TBitmap32, LockNestsAndCounts) {
  TBitmap32 b(1, 1);
  {
    // The guards unlock in their destructors at the closing brace, which brings the count from 2
    // back to 0.
    TBitmap32Lock outer(b);
    TBitmap32Lock inner(b);  // the owner may lock again
    EXPECT_EQ(b.LockCount(), 2);
  }
  EXPECT_EQ(b.LockCount(), 0);
}
