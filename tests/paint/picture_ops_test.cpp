// The whole-picture operations of the effects against ImageMagick and numpy on the same input.

#include "paint/picture_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/imageio/image_codecs.h"
#include "tests/support/test_support.h"

namespace {

// A picture with smooth and sharp parts: gradients, a block and a few stripes.
TBitmap32 Sample(int w, int h, bool grey = false) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // At 48 x 36 red runs from 40 to 186 and green from 30 to 146, while blue flips between 60
      // and 200 in cells of 5 x 7 pixels, so the casts to uint8_t below cut nothing off.
      int r = 40 + x * 150 / w, g = 30 + y * 120 / h, bl = ((x / 5 + y / 7) % 2) ? 200 : 60;
      // The bounds are strict: at 48 x 36 the block covers x 17 to 23 and y 10 to 17, at 13 x 7
      // just the pixel (5, 2).
      if (x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2) r = g = bl = 230;
      // With equal channels a threshold gives the same answer whichever channel or weighting
      // decides.
      if (grey) r = g = bl = (r + g + bl) / 3;
      b.SetPixel(x, y, MakeColor32(uint8_t(r), uint8_t(g), uint8_t(bl)));
    }
  return b;
}

void SavePng(const TBitmap32& b, const std::string& path) {
  RasterImage image;
  ImageFrame f(b.Width(), b.Height());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) f.At(x, y) = b.Pixel(x, y) | 0xFF000000u;
  image.frames.push_back(f);
  image.bitsPerPixel = 24;
  WriteBytes(path, WritePng(image, ".png"));
}

TBitmap32 LoadPng(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  const ImageFrame f = ReadPng(bytes.data(), bytes.size()).frames.at(0);
  TBitmap32 b(f.width, f.height);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) b.SetPixel(x, y, f.At(x, y));
  return b;
}

// ImageMagick's answer for the same picture.
TBitmap32 Magick(const TBitmap32& in, const std::string& options, const TempDir& dir) {
  // The names are fixed, so another call in the same folder overwrites these files; the answer is
  // loaded before returning. TrueColor and PNG24 keep a grey or two-level result in plain RGB.
  SavePng(in, dir.File("in.png"));
  const std::string cmd = "convert '" + dir.File("in.png") + "' " + options +
                          " -depth 8 -type TrueColor 'PNG24:" + dir.File("out.png") + "'";
  // EXPECT, since gtest's ASSERT macros do not compile in a function that returns a value.
  EXPECT_EQ(RunCommand(cmd), 0) << cmd;
  return LoadPng(dir.File("out.png"));
}

// Shifts 0, 8 and 16 compare the colour bytes and leave alpha out. The loops run over the size of
// a, so b must be as large.
int MaxDifference(const TBitmap32& a, const TBitmap32& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int s = 0; s < 24; s += 8)
        worst = std::max(worst, std::abs(int((a.Pixel(x, y) >> s) & 0xFF) - int((b.Pixel(x, y) >> s) & 0xFF)));
  return worst;
}

double SquaredError(const TBitmap32& a, const TBitmap32& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int s = 0; s < 24; s += 8) {
        const double d = double((a.Pixel(x, y) >> s) & 0xFF) - double((b.Pixel(x, y) >> s) & 0xFF);
        sum += d * d;
      }
  return sum;
}

TEST(PictureOps, EqualizeAndThresholdAgreeWithImageMagick) {
  ASSERT_TRUE(HaveProgram("convert"));
  TempDir dir;
  const TBitmap32 in = Sample(48, 36);
  TBitmap32 ours = in;
  EqualizePicture(ours);
  EXPECT_LE(MaxDifference(ours, Magick(in, "-equalize", dir)), 1);

  const TBitmap32 grey = Sample(40, 30, true);
  for (int level : {0, 90, 120, 200}) {
    TBitmap32 t = grey;
    ThresholdPicture(t, level);
    // The factor 257 maps 0..255 onto ImageMagick's 16-bit scale: 255 becomes 65535 and 90 becomes
    // 23130.
    EXPECT_EQ(MaxDifference(t, Magick(grey, "-threshold " + std::to_string(level * 257), dir)), 0) << level;
  }
}

TEST(PictureOps, ColourCountAndReductionAgainstImageMagick) {
  ASSERT_TRUE(HaveProgram("identify"));
  TempDir dir;
  const TBitmap32 in = Sample(50, 40);
  SavePng(in, dir.File("count.png"));
  std::string out;
  ASSERT_EQ(RunCommand("identify -format %k '" + dir.File("count.png") + "'", &out), 0);
  EXPECT_EQ(CountDistinctColors(in), std::stoul(out));
  for (int n : {2, 8, 16, 64}) {
    TBitmap32 ours = in;
    ReduceToColors(ours, n);
    EXPECT_LE(CountDistinctColors(ours), size_t(n));
    const TBitmap32 theirs = Magick(in, "+dither -colors " + std::to_string(n), dir);
    // Two good palettes may differ, so the distance to the source is compared instead of the
    // pixels, with 5% allowed over ImageMagick's error.
    EXPECT_LE(SquaredError(ours, in), SquaredError(theirs, in) * 1.05) << n;
  }
}

TEST(PictureOps, RotationSizesAndQuarterTurns) {
  ASSERT_TRUE(HaveProgram("convert"));
  TempDir dir;
  const TBitmap32 in = Sample(13, 7);
  // A quarter turn anticlockwise is ImageMagick's -rotate -90, pixel for pixel.
  for (int d : {90, 180, 270, -90}) {
    // The sides are unequal, so a turn that fails to swap them shows. 270 and -90 are the same
    // turn, which checks that negative angles are accepted.
    const TBitmap32 ours = RotateWholeDegrees(in, d, false, 0xFF000000u);
    EXPECT_EQ(MaxDifference(ours, Magick(in, "-rotate " + std::to_string(-d), dir)), 0) << d;
  }
  // Other angles: the box holds the turned corners and is no larger than ImageMagick's.
  for (int d : {1, 10, 30, 45, 135, 300}) {
    const TSize s = RotatedSize(100, 50, d);
    const double a = d * M_PI / 180;
    // The turned box is w·|cos| + h·|sin| wide: at 30 degrees 86.6 + 25 = 111.6, so cx must be at
    // least 112. The 1e-6 absorbs rounding in the sines.
    EXPECT_GE(s.cx, std::abs(100 * std::cos(a)) + std::abs(50 * std::sin(a)) - 1e-6) << d;
    EXPECT_GE(s.cy, std::abs(100 * std::sin(a)) + std::abs(50 * std::cos(a)) - 1e-6) << d;
    std::string out;
    ASSERT_EQ(RunCommand("convert -size 100x50 xc:red -rotate " + std::to_string(d) + " -format %wx%h info:", &out), 0);
    int iw = 0, ih = 0;
    char x = 0;
    // The text has the form 112x94 and the char takes the x. If nothing can be read, iw and ih are
    // 0 and the checks below fail.
    std::stringstream(out) >> iw >> x >> ih;
    EXPECT_LE(s.cx, iw) << d;
    EXPECT_LE(s.cy, ih) << d;
    const TBitmap32 turned = RotateWholeDegrees(Sample(100, 50), d, true, 0xFF000000u);
    EXPECT_EQ(turned.Width(), s.cx);
    EXPECT_EQ(turned.Height(), s.cy);
  }
}

TEST(PictureOps, FrequencyImageMatchesNumpyAndRoundTrips) {
  TempDir dir;
  const TBitmap32 in = Sample(12, 9);
  FrequencyImage f(in);
  // The longer side, 12, is padded to 16. The script and the indices below rely on that size,
  // hence ASSERT.
  ASSERT_EQ(f.Size(), 16);
  // numpy's centred transform of the red channel, padded to 16 x 16.
  std::string values;
  // Row by row, without a comma after the last value, as reshape(9,12) expects.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) values += std::to_string(RedOf(in.Pixel(x, y))) + (x == 11 && y == 8 ? "" : ",");
  WriteText(dir.File("fft.py"),
            "import numpy as np\n"
            "a=np.zeros((16,16));a[:9,:12]=np.array([" +
                values +
                "]).reshape(9,12)\n"
                "F=np.fft.fftshift(np.fft.fft2(a))\n"
                "for y,x in [(8,8),(3,5),(12,1),(0,15)]: print(F[y,x].real, F[y,x].imag)\n");
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 '" + dir.File("fft.py") + "'", &out), 0);
  std::stringstream lines(out);
  // The same points in the same order as in the script. numpy indexes row first, At takes the
  // channel and then x before y. (8, 8) is the zero frequency after fftshift, the sum of all red
  // values.
  for (auto [y, x] : {std::pair{8, 8}, {3, 5}, {12, 1}, {0, 15}}) {
    double re = 0, im = 0;
    lines >> re >> im;
    EXPECT_NEAR(f.At(0, x, y).real(), re, 1e-6) << x << "," << y;
    EXPECT_NEAR(f.At(0, x, y).imag(), im, 1e-6) << x << "," << y;
  }
  TBitmap32 back(12, 9);
  f.ToPicture(back);
  // The target has the unpadded size, and rounding must bring back each byte exactly.
  EXPECT_EQ(MaxDifference(back, in), 0);
}

TEST(PictureOps, ZeroedSquareTakesOutTheFrequenciesInIt) {
  // Zeroing only the middle frequency takes away the mean: a flat picture goes black.
  TBitmap32 flat(8, 8);
  flat.Clear(0xFF646464u);
  FrequencyImage f(flat);
  // Both corners are inclusive, so this is one cell, the middle of the 8 x 8 grid. For grey 100 it
  // holds 64 · 100 = 6400 and the other cells are 0 already.
  f.ZeroRect(4, 4, 4, 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(std::abs(f.At(0, x, y)), 0.0);
  f.ToPicture(flat);
  EXPECT_EQ(flat.Pixel(3, 3), 0xFF000000u);
  // The square is inclusive at both ends and ignores what lies outside.
  const FrequencyImage whole(Sample(16, 16));
  FrequencyImage g = whole;
  g.ZeroRect(6, 6, 10, 10);
  // Clipped to the grid, this clears rows 14 and 15 over the full width.
  g.ZeroRect(-5, 14, 40, 99);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool zeroed = (x >= 6 && x <= 10 && y >= 6 && y <= 10) || y >= 14;
      // Channel 1 here, so that zeroing the first channel alone would not pass.
      EXPECT_EQ(g.At(1, x, y), zeroed ? std::complex<double>(0) : whole.At(1, x, y)) << x << "," << y;
    }
}

TEST(PictureOps, WriteBackKeepsOrDropsTheTransparency) {
  TBitmap32 before(3, 1), result(3, 1), canvas;
  before.SetPixel(0, 0, 0x00112233u);
  before.SetPixel(1, 0, 0x80112233u);
  before.SetPixel(2, 0, 0xFF112233u);
  for (int x = 0; x < 3; ++x) result.SetPixel(x, 0, 0xFFA0B0C0u);
  // With true, the colour comes from the result and the alpha from the earlier picture: 0x80 with
  // A0B0C0 gives 0x80A0B0C0.
  WriteEffectResult(canvas, result, before, true, 0xFF010203u);
  EXPECT_EQ(canvas.Pixel(0, 0), 0x00010203u) << "paper colour under alpha 0";
  EXPECT_EQ(canvas.Pixel(1, 0), 0x80A0B0C0u);
  EXPECT_EQ(canvas.Pixel(2, 0), 0xFFA0B0C0u);
  // Same canvas again: the alphas 0x00 and 0x80 left by the first call must be replaced.
  WriteEffectResult(canvas, result, before, false, 0xFF010203u);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.Pixel(x, 0), 0xFFA0B0C0u);
}

TEST(PictureOps, AutoContrastStretchesTheMiddleLevels) {
  TBitmap32 b(1000, 1);
  for (int x = 0; x < 1000; ++x) b.SetPixel(x, 0, GrayColor32(uint8_t(100 + x / 20)));  // 100..149
  AutoContrast(b, 10);  // 1% clipped at each end: levels 100 and 149 hold 2% each
  // The clip takes 10 pixels at each end, fewer than the 20 that each level holds, so 100 itself
  // maps to 0 and 149 to 255.
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(999, 0), 0xFFFFFFFFu);
  TBitmap32 one(4, 4);
  one.Clear(0x80555555u);
  AutoContrast(one, 10);
  EXPECT_EQ(one.Pixel(1, 1), 0x80555555u) << "one level: nothing to stretch";
}

}  // namespace
