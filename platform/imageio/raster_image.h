#pragma once
// The image type of the image I/O layer: one or more frames of 32-bit 0xAARRGGBB pixels, the
// depth and colour table they are (or are to be) stored with, and the options of the format.
// Readers fill it from a file; writers store it. It is plain C++ so the codecs can be fuzzed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/palette.h"
#include "platform/pixels.h"
#include "platform/quantize/quantize.h"

// Bad or unsupported image data; the message names what is wrong.
class EInvalidImage : public Exception {
 public:
  explicit EInvalidImage(const std::string& message) : Exception(message) {}
};

// How much of a picture a damaged file gave. A reader that meets the end of the data (or data
// it cannot follow) before the picture is complete keeps the rows read before it and says so
// here instead of raising, so that the user sees what is left and is told about the rest.
struct ImageDamage {
  std::string what;  // what was wrong, in the user's words; empty when the file was read whole
  int rowsRead = 0;  // rows complete before the damage
  int rows = 0;      // rows of the picture
  // Where a file of several parts broke between two of them: what a part is called ("frame",
  // "page") and how many were read whole. The rows of the first part then stand as read.
  std::string part{};
  int partsRead = 0;
  // Something the user is told of a file read whole in practice (an end mark missing after the
  // last frame, data the program does not read): never damage, and kept beside it.
  std::string note{};
  bool Damaged() const { return !what.empty(); }
  // "<what> (n of m rows read)", or "<what> (n frames read)" where the file broke between parts.
  std::string Describe() const;
};
// The damage of a picture of `rows` rows whose data ended after rowsRead of them.
ImageDamage EndedEarly(int rowsRead, int rows);
// The damage of a file that broke after partsRead whole parts, the first of `rows` rows.
ImageDamage BrokenAfterParts(const std::string& what, int partsRead, const std::string& part, int rows);
// "1 frame read", "3 frames read".
std::string PartsRead(int count, const std::string& part);

struct ImageFrame {
  int width = 0;
  int height = 0;
  std::vector<TColor32> pixels;  // rows from the top, no padding
  int delay = 0;                 // display time in 1/100 s (animated GIF)
  // read: the colour table this frame was drawn with where frames have tables of their own
  // (GIF); count 0 when the image's palette serves every frame.
  LogPalette palette;

  ImageFrame() = default;
  ImageFrame(int w, int h, TColor32 fill = 0xFF000000u);
  TColor32& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  TColor32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  PixelView View() { return {width, height, pixels.data()}; }
  PixelView View() const { return {width, height, const_cast<TColor32*>(pixels.data())}; }
};

enum class BmpVersion : int {
  OldWindows = 0,  // the 12-byte core header of the first Windows bitmaps
  Windows3 = 1,    // 40-byte information header
  Os2v1 = 2,       // 12-byte core header
  Os2v2 = 3,       // 64-byte OS/2 2.x header
};

enum class TiffCompression : int {
  None = 0,
  CcittHuffman = 1,  // modified Huffman run lengths (bilevel)
  Group3_1D = 2,     // bilevel
  Group3_2D = 3,     // bilevel
  Group4 = 4,        // bilevel
  PackBits = 5,
  Lzw = 6,
  Deflate = 7,
  Jpeg = 8,
};

struct ImageOptions {
  BmpVersion bmpVersion = BmpVersion::Windows3;
  bool bmpRle = false;    // RLE4/RLE8 for 4- and 8-bit bitmaps
  int jpegQuality = 75;   // 1..100
  int jpegSmoothing = 0;  // 0..100
  bool jpegProgressive = false;
  bool pngInterlace = false;
  int pngCompression = 9;  // zlib level 0..9
  int pngFilter = -1;      // 0..4 one filter for every row, -1 let the encoder choose
  bool gifInterlace = false;
  // Written (GIF, PNG): the pixels of alpha 0 are transparent, and while transparentByColor is
  // set so are the pixels whose red, green and blue equal transparentColor; a palette's
  // transparent entry holds transparentColor. A reader sets transparent and transparentColor
  // when the file marks a colour transparent.
  bool transparent = false;
  bool transparentByColor = true;
  TColor32 transparentColor = 0;
  bool gifLoop = false;  // write the looping extension (an animation that repeats)
  int gifLoopCount = 0;  // 0 = for ever
  TiffCompression tiffCompression = TiffCompression::None;
  bool tgaRle = false;
  // How colours are reduced when a depth of 8 bits or less is written without a given palette
  // (or to it).
  DitherMethod dither = DitherMethod::None;
};

struct RasterImage {
  std::vector<ImageFrame> frames;
  // Stored depth: 1, 4, 8, 24 or 32 to write; what the file held after reading (also 2, 15,
  // 16, 48...).
  int bitsPerPixel = 24;
  bool grayscale = false;  // read: the file stores grey levels
  // Colour table: read, the file's table; write, the table to use for depths of 8 bits or less
  // (count 0: the writer builds an optimised one).
  LogPalette palette;
  double dpiX = 0, dpiY = 0;  // 0 when unknown
  ImageOptions options;
  std::string compression;  // read: the file's compression, in words ("none", "rle8", "lzw"...)
  // read: set when the file was damaged or cut short; the frames hold what was read.
  ImageDamage damage;

  RasterImage() = default;
  explicit RasterImage(ImageFrame frame, int bits = 24) : bitsPerPixel(bits) { frames.push_back(std::move(frame)); }
  int Width() const { return frames.empty() ? 0 : frames[0].width; }
  int Height() const { return frames.empty() ? 0 : frames[0].height; }
  const ImageFrame& First() const;
  ImageFrame& First();
};

// Refuses sizes the program does not handle: a side of 0 or above kMaxImageSide, or more
// than kMaxImageBytes of pixels.
void CheckImageSize(int64_t width, int64_t height, const char* format);

// Run-length data costs a few bytes for many pixels, so a tiny file can claim a huge picture.
// A picture above kFreeShortArea pixels whose data can give fewer than one in
// kMinDataShare of its pixels is refused here, before anything of its size is allocated;
// `provable` is the most pixels the data can give (counted or bounded by its bytes).
inline constexpr int64_t kFreeShortArea = int64_t{1} << 20;
inline constexpr int64_t kMinDataShare = 64;
void CheckDataCanFill(int64_t provable, int64_t area, const char* format);

// Palette indices for writing a frame with at most 2^bits colours: maps to image.palette when
// it has entries, else builds an optimised palette. With options.transparent, one palette slot
// holds transparentColor and every pixel written transparent (see ImageOptions) gets it;
// transparentIndex gives it (-1 otherwise).
IndexedPixels IndexFrame(const RasterImage& image, const ImageFrame& frame, int bits, int* transparentIndex = nullptr);

// A CIE L*a*b* colour (L 0..100) against the D50 white of colour management, shown in sRGB as
// colour-managed readers show it: XYZ, adapted to sRGB's D65 white (Bradford), then sRGB's
// primaries and curve; colours outside sRGB are clipped. Opaque.
TColor32 LabToSrgb(double lightness, double a, double b);
