#include "platform/imageio/image_file_types.h"

#include <algorithm>
#include <cctype>

#include "platform/binary_file.h"
#include "platform/imageio/image_codecs.h"

const std::vector<ImageFileType>& ImageFileTypes() {
  static const std::vector<ImageFileType> types = {
      {"BMP", "Windows or OS/2 bitmap", {".BMP", ".DIB", ".RLE"}, ReadBmp, WriteBmp},
      {"PNG", "Portable Network Graphics", {".PNG"}, ReadPng, WritePng},
      {"JPEG", "JPEG image", {".JPG", ".JPEG", ".JPE", ".JIF"}, ReadJpeg, WriteJpeg},
      {"GIF", "Graphics Interchange Format", {".GIF"}, ReadGif, WriteGif},
      {"TIFF", "Tagged Image File Format", {".TIF", ".TIFF", ".FAX"}, ReadTiff, WriteTiff},
      {"PCX", "PC Paintbrush image", {".PCX", ".DCX"}, ReadPcx, WritePcx},
      {"TGA", "Targa image", {".TGA", ".TARGA", ".VDA", ".ICB", ".VST"}, ReadTga, WriteTga},
      {"PNM", "Portable bitmap, grey map or pixmap", {".PBM", ".PGM", ".PPM", ".PNM"}, ReadPnm, WritePnm},
      {"WMF", "Windows metafile", {".WMF"}, nullptr, WriteWmf},
      {"EMF", "Enhanced metafile", {".EMF"}, nullptr, WriteEmf},
  };
  return types;
}

std::string UpperExtension(const std::string& fileName) {
  size_t slash = fileName.find_last_of('/');
  size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

const ImageFileType* FindImageFileType(const std::string& fileNameOrExtension) {
  std::string ext = UpperExtension(fileNameOrExtension);
  if (ext.empty()) ext = UpperExtension("." + fileNameOrExtension);
  if (ext.size() < 2) return nullptr;
  for (const ImageFileType& type : ImageFileTypes())
    if (std::find(type.extensions.begin(), type.extensions.end(), ext) != type.extensions.end()) return &type;
  return nullptr;
}

bool CanReadImageFile(const std::string& fileName) {
  const ImageFileType* type = FindImageFileType(fileName);
  return type && type->read;
}

bool CanWriteImageFile(const std::string& fileName) {
  const ImageFileType* type = FindImageFileType(fileName);
  return type && type->write;
}

namespace {

// Decodes the bytes; a damaged picture that gave fewer rows than minRows raises (an animation
// cut in a later frame has the frames before it).
RasterImage Decode(const uint8_t* data, size_t size, const std::string& fileNameOrExtension, int minRows) {
  const ImageFileType* type = FindImageFileType(fileNameOrExtension);
  if (!type || !type->read) throw EInvalidImage("No reader for files of type " + UpperExtension(fileNameOrExtension));
  RasterImage image = type->read(data, size);
  const ImageDamage& damage = image.damage;
  if (damage.Damaged() && (minRows < 0 || (image.frames.size() <= 1 && damage.rowsRead < minRows)))
    throw EInvalidImage("Invalid " + type->name + " file: " + damage.Describe());
  return image;
}

}  // namespace

RasterImage DecodeImage(const uint8_t* data, size_t size, const std::string& fileNameOrExtension) {
  return Decode(data, size, fileNameOrExtension, -1);
}

RasterImage DecodeImageKeepingDamage(const uint8_t* data, size_t size, const std::string& fileNameOrExtension) {
  return Decode(data, size, fileNameOrExtension, 1);
}

std::vector<uint8_t> EncodeImage(const RasterImage& image, const std::string& fileNameOrExtension) {
  const ImageFileType* type = FindImageFileType(fileNameOrExtension);
  if (!type || !type->write) throw EInvalidImage("No writer for files of type " + UpperExtension(fileNameOrExtension));
  if (image.frames.empty() || image.Width() <= 0 || image.Height() <= 0)
    throw EInvalidImage("There is no image to write");
  std::string ext = UpperExtension(fileNameOrExtension);
  if (ext.empty()) ext = UpperExtension("." + fileNameOrExtension);
  return type->write(image, ext);
}

RasterImage ReadImageFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return DecodeImage(bytes.data(), bytes.size(), path);
}

void WriteImageFile(const std::string& path, const RasterImage& image) {
  // Encoding first: a failing encoder never touches the disk.
  std::vector<uint8_t> bytes = EncodeImage(image, path);
  WriteFileAtomically(path, bytes);
}
