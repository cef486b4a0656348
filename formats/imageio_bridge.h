#pragma once
// Conversions between the document's images and the image I/O layer, and the pure pieces of
// the save routines: the save-options word of the save selector, the image of all frames of
// an animation, and the GIF delay and looping details.

#include <cstdint>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/imageio/raster_image.h"

// The depth index of a bit count read from a file (2 colours, 16, 256, 24-bit, 32-bit).
int DepthIndexOfBits(int bits);

// One frame of the bitmap's pixels, written with the given bit count.
RasterImage BitmapToRasterImage(const TBitmap32& bitmap, int bits);
ImageFrame BitmapToFrame(const TBitmap32& bitmap);
void FrameToBitmap(const ImageFrame& frame, TBitmap32& bitmap);
// Hands the frame's pixels to the bitmap without a copy (the frame is left empty).
void FrameToBitmap(ImageFrame&& frame, TBitmap32& bitmap);

// The save-options word the save selector hands to Save As: a flag per format in bits 24 to
// 29 and the options of the chosen format below it.
enum : uint32_t {
  soBmp = 0x01000000,
  soPcx = 0x02000000,
  soJpg = 0x04000000,
  soTif = 0x08000000,
  soPng = 0x10000000,
  soGif = 0x20000000,
};

// The values of the selector's option pages.
struct TSaveOptionPages {
  int BmpVersion = 1;      // "BMP Version:" 0..3
  int TifCompression = 5;  // "Compression:" 0..5
  int JpegQuality = 100;   // 1..100
  int JpegSmoothness = 0;  // 0..100
  bool JpegProgressive = false;
  bool GifInterlace = false;
  bool GifTransparent = false;
  bool PngInterlace = false;
  int PngCompression = 2;  // "None", "Average", "Most"
  bool PngTransparent = false;
};

// Packs the page of the format named by the file's extension (".BMP", ".PCX", ".JPG", ".TIF",
// ".PNG", ".GIF"; any other gives 0). Fields wider than their bits are cut to them.
uint32_t PackSaveOptions(const std::string& fileName, const TSaveOptionPages& pages);

// What sets a picture writer's options when a document is saved: the save selector's option
// word when the user chose through it, otherwise the program's settings.
struct TPictureSaveSettings {
  bool UseWord = false;
  uint32_t Word = 0;
  bool Transparent = false;  // the picture is written with the paper colour transparent
  bool Interlace = false;
  int JpegQuality = 75;
  int JpegSmoothing = 0;
  int TifCompression = 0;  // compression index, as TiffCompressionOfIndex takes it
};

// Sets the options of the writer chosen by `upperExtension` (".BMP", ".PNG", ".JPG", ".TIF",
// ".FAX", ".GIF", ".TGA"; a skin is written as ".BMP"); other extensions keep theirs. The
// inverse of PackSaveOptions for the option word.
void SetPictureWriteOptions(const std::string& upperExtension, const TPictureSaveSettings& settings,
                            ImageOptions& options);

// The TIFF compression of a compression index (0 none, 1 CCITT 1D Huffman, 2 Group 3 1D,
// 3 Group 3 2D, 4 Group 4, 5 PackBits, 6 LZW); other values give none.
TiffCompression TiffCompressionOfIndex(int index);
// The zlib level of the PNG compression choice: 0 "None" -> 0, 1 "Average" -> 4, 2 "Most" -> 9;
// -1 for any other (the level is left as it was).
int PngLevelOfChoice(int choice);

// Frame delays are kept in 1/60 s; GIF stores 1/100 s.
int GifDelayOfTicks(int ticks60);
int TicksOfGifDelay(int hundredths);

// Writers of the image of all frames refuse strips beyond these sizes.
bool FrameStripFits(int frames, int width, int height, bool vertical);
// All bitmaps side by side (or one above the other), each at its own size, in a strip of
// frames x width by height (or width by frames x height); the rest is transparent black.
ImageFrame BuildFrameStrip(const std::vector<const TBitmap32*>& frames, int width, int height, bool vertical);

// Makes a written GIF play once in every viewer: the first "NETSCAPE" identifier (searched 8
// bytes at a time up to offset 10, then byte by byte) becomes "NATSCAPE". False when none.
bool DisableGifLooping(std::vector<uint8_t>& gif);

// The answers a picture is written with: Save's to its questions; the format library's
// writers ask none and answer for themselves (UnaskedPictureAnswers).
struct TPictureAnswers {
  // "Save as a transparent GIF / PNG?" Yes: in a GIF or a PNG the pixels of alpha 0 are
  // written transparent ...
  bool Transparent = false;
  // ... and so are the opaque pixels of the paper colour.
  bool PaperTransparent = false;
  // The colour of a palette's transparent entry, which readers give the transparent pixels.
  TColor32 Paper = 0xFFFFFFFF;
  // A TIFF (but for its bilevel and JPEG compressions) or a TGA of a picture with pixels of
  // alpha 0 is written with its alpha channel.
  bool AlphaChannel = false;
};

// Sets what the file type given by `upperExtension` writes transparent. A paletted picture
// with transparency is written with 256 entries, so that the transparent one takes none of
// the picture's colours; without PaperTransparent a picture without pixels of alpha 0 stays
// as it is. With AlphaChannel, a TIFF or TGA of such a picture is written at 32 bits. Wherever
// the transparent pixels are written transparent, so are the ones marked as inverting the
// screen (alpha 1 in a picture below 32 bits: no file type but an icon can show them), and the
// other pixels of a picture below 32 bits are opaque.
void SetPictureTransparency(RasterImage& image, const std::string& upperExtension, const TPictureAnswers& answers);
// The one write of a picture file, Save's and the format library's: the transparency the
// answers give, then the writer of the file's extension. The file is replaced only when
// complete.
void WritePictureFile(const std::string& path, RasterImage& image, const TPictureAnswers& answers);

class TImageDocument;

// Reads any raster file the image I/O layer reads into an empty image list: one image, or the
// frames of an animated GIF as an animation (delays turned into 1/60 s). The bytes are decoded
// as the type of typeExtension (".PNG"), or of the file's own extension when it is empty.
// A damaged file keeps the rows read; the result says what was lost (nothing: not Damaged()).
ImageDamage ReadRasterDocument(TImageDocument& doc, const std::string& path, const std::string& typeExtension = {});
// Writes an image list by the file's extension: several images to a GIF as an animation, else
// the first image, at the depth its colour code gives. No question is asked: what is
// transparent in the images (alpha 0) is written transparent where the type holds it (GIF,
// PNG), the paper colour in the transparent entry; opaque pixels stay opaque whatever their
// colour.
void WriteRasterDocument(TImageDocument& doc, const std::string& path);
// The answers WriteRasterDocument writes with.
TPictureAnswers UnaskedPictureAnswers(const TImageDocument& doc);
// The picture WriteRasterDocument writes.
RasterImage DocumentToRasterImage(TImageDocument& doc, const std::string& path);
