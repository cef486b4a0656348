#pragma once
// The registry of image file types: extension -> reader and writer. Extensions match without
// regard to case; files are opened and written under their real names. Every write goes to a
// temporary file beside the target that replaces it only when complete.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imageio/raster_image.h"

using ImageReadFunction = RasterImage (*)(const uint8_t* data, size_t size);
// A reader that may decode the picture smaller, down to no less than minWidth x minHeight.
using ImageReducedReadFunction = RasterImage (*)(const uint8_t* data, size_t size, int minWidth, int minHeight);
using ImageWriteFunction = std::vector<uint8_t> (*)(const RasterImage& image, const std::string& extension);
class TByteSink;
// A writer that hands the file's bytes over as it makes them.
using ImageStreamWriteFunction = void (*)(const RasterImage& image, TByteSink& out);

struct ImageFileType {
  std::string name;                     // "BMP"
  std::string description;              // "Windows or OS/2 bitmap"
  std::vector<std::string> extensions;  // upper case with the dot: ".BMP", ".DIB", ".RLE"
  ImageReadFunction read = nullptr;     // null: not read by this layer
  ImageWriteFunction write = nullptr;   // null: not written by this layer
  // null: the type has no cheaper way to a smaller picture than reading it whole.
  ImageReducedReadFunction readReduced = nullptr;
  // null: the file is made in memory by write first. A large picture's file is written as it
  // is made instead, so it is never held whole beside the picture.
  ImageStreamWriteFunction writeTo = nullptr;
};

const std::vector<ImageFileType>& ImageFileTypes();

// The upper-cased extension of a file name with its dot (".PNG"), empty when it has none.
std::string UpperExtension(const std::string& fileName);
// The type for a file name or an extension (".png", "x.Png", "PNG"); nullptr when none.
const ImageFileType* FindImageFileType(const std::string& fileNameOrExtension);
// The type a file's first bytes announce (signatures of the types this layer reads and writes),
// nullptr when none does. Types without a signature (Targa, Photo-CD, Dr. Halo, raw fax) are
// known by their extension only.
const ImageFileType* DetectImageFileType(const uint8_t* data, size_t size);
bool CanReadImageFile(const std::string& fileName);
bool CanWriteImageFile(const std::string& fileName);

// Decoding and encoding by extension; an extension no type takes is decoded as the data's
// signature says, and otherwise raises EInvalidImage, and so does a damaged file (the message
// names the damage).
RasterImage DecodeImage(const uint8_t* data, size_t size, const std::string& fileNameOrExtension);
// As DecodeImage, but a damaged file from which rows were read gives them, with image.damage
// saying what is missing: what a user who opens the file should see and be told about.
RasterImage DecodeImageKeepingDamage(const uint8_t* data, size_t size, const std::string& fileNameOrExtension);
std::vector<uint8_t> EncodeImage(const RasterImage& image, const std::string& fileNameOrExtension);

// A file's bytes decoded as DecodeImage does (as typeExtension's type when given, else by the
// path's extension), with the files some types keep beside the picture: a Dr. Halo picture's
// colours are in the ".pal" file of the same name, whatever the case of its letters. With
// keepDamage, damage is kept as DecodeImageKeepingDamage keeps it.
RasterImage DecodeImageFile(const std::string& path, const std::vector<uint8_t>& bytes,
                            const std::string& typeExtension = {}, bool keepDamage = false);
RasterImage DecodeImageFile(const std::string& path, const uint8_t* data, size_t size,
                            const std::string& typeExtension = {}, bool keepDamage = false);
RasterImage ReadImageFile(const std::string& path);
// For a caller that will only keep a picture of about minWidth x minHeight or smaller: a type
// that can decode smaller for less work (JPEG) gives a picture of at least that size in both
// directions, or the full picture when it is not that much larger; every other type, and a
// non-positive minimum, reads as ReadImageFile. Errors and damage as ReadImageFile.
RasterImage ReadImageFileReduced(const std::string& path, int minWidth, int minHeight);
void WriteImageFile(const std::string& path, const RasterImage& image);
