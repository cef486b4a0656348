/*
 * Picks a codec for a picture by its extension or, failing that, its first bytes, and passes the
 * data to that codec's functions. One constant table holds the function pointers, and lookups
 * return pointers into it. Whole-image decoding runs through Decode, which chooses the reader, and
 * RefuseDamage, which decides whether a partly read picture may be returned. The path-based
 * functions add what plain bytes cannot give: a palette file beside the picture, a reduced decode,
 * and a replacement of the target file on writing.
 */
#include "platform/imageio/image_file_types.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/binary_file.h"
#include "platform/byte_sink.h"
#include "platform/imageio/image_codecs.h"

// The table is built on the first call, which C++ makes safe across threads, and is not changed
// afterwards, so callers may keep the ImageFileType pointers handed out by the lookups.
const std::vector<ImageFileType>& ImageFileTypes() {
  // Entries are positional: name, description, extensions, read, write, readReduced, writeTo. PNG
  // therefore needs an explicit nullptr for readReduced before its writeTo, while JPEG can stop
  // after readReduced. No extension occurs twice; the search takes the first match, so a repeated
  // one would be out of reach in the later entry. The names are also keys: DetectImageFileType and
  // DecodeImageFile compare against them.
  static const std::vector<ImageFileType> types = {
      {"BMP", "Windows or OS/2 bitmap", {".BMP", ".DIB", ".RLE"}, ReadBmp, WriteBmp},
      {"PNG", "Portable Network Graphics", {".PNG"}, ReadPng, WritePng, nullptr, WritePngTo},
      {"JPEG", "JPEG image", {".JPG", ".JPEG", ".JPE", ".JIF"}, ReadJpeg, WriteJpeg, ReadJpegReduced},
      {"GIF", "Graphics Interchange Format", {".GIF"}, ReadGif, WriteGif},
      {"TIFF", "Tagged Image File Format", {".TIF", ".TIFF"}, ReadTiff, WriteTiff},
      {"PCX", "PC Paintbrush image", {".PCX", ".DCX", ".SCR"}, ReadPcx, WritePcx},
      {"TGA", "Targa image", {".TGA", ".TARGA", ".VDA", ".ICB", ".VST"}, ReadTga, WriteTga},
      {"PNM", "Portable bitmap, grey map or pixmap", {".PBM", ".PGM", ".PPM", ".PNM"}, ReadPnm, WritePnm},
      {"PSD", "Photoshop", {".PSD", ".PDD"}, ReadPsd, nullptr},
      {"PCD", "Kodak Photo-CD", {".PCD"}, ReadPcd, nullptr},
      {"CUT", "Dr. Halo", {".CUT"}, ReadCut, nullptr},
      {"FAX", "GFI-Faxmaker", {".FAX"}, ReadFax, WriteTiff},
      {"SGI", "Silicon Graphics image", {".SGI", ".RGB", ".RGBA", ".BW"}, ReadSgi, nullptr},
      {"GEM", "GEM bit image", {".IMG"}, ReadGem, nullptr},
      {"EPS", "Encapsulated PostScript", {".EPS", ".EPSF", ".EPI"}, ReadEps, WriteEps},
      {"WPG", "WordPerfect graphics", {".WPG"}, nullptr, WriteWpg},
      {"RLA", "Wavefront run-length image", {".RLA", ".RPF"}, ReadRla, nullptr},
      {"PIC", "Animator picture", {".PIC", ".CEL"}, ReadPic, nullptr},
      {"PSP", "Paint Shop Pro image", {".PSP", ".PSPIMAGE"}, ReadPsp, nullptr},
      {"WMF", "Windows metafile", {".WMF"}, nullptr, WriteWmf},
      {"EMF", "Enhanced metafile", {".EMF"}, nullptr, WriteEmf},
  };
  return types;
}

std::string UpperExtension(const std::string& fileName) {
  size_t slash = fileName.find_last_of('/');
  size_t dot = fileName.find_last_of('.');
  // A dot before the last slash belongs to a folder: "scans.v2/page" has no extension, while
  // "scans.v2/page.tif" gives ".TIF". A name ending in a dot gives just ".".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast to unsigned char first.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

const ImageFileType* FindImageFileType(const std::string& fileNameOrExtension) {
  std::string ext = UpperExtension(fileNameOrExtension);
  // A bare "png" has no dot, so the first try is empty and the second sees ".png" and gives
  // ".PNG". A path such as "dir/page" stays empty even then, as the added dot lies before the
  // slash.
  if (ext.empty()) ext = UpperExtension("." + fileNameOrExtension);
  // Drops the empty string and a lone ".", neither of which names a type.
  if (ext.size() < 2) return nullptr;
  for (const ImageFileType& type : ImageFileTypes())
    if (std::find(type.extensions.begin(), type.extensions.end(), ext) != type.extensions.end()) return &type;
  return nullptr;
}

const ImageFileType* DetectImageFileType(const uint8_t* data, size_t size) {
  // Checks the size before touching the data, so short or empty input simply fails to match.
  // Lengths are passed explicitly because some signatures contain zero bytes, where a string
  // length would stop early. With `at` 40, " EMF" needs at least 44 bytes.
  auto starts = [&](const char* magic, size_t length, size_t at = 0) {
    return size >= at + length && std::equal(magic, magic + length, reinterpret_cast<const char*>(data) + at);
  };
  const char* name = nullptr;
  if (starts("BM", 2) && size >= 14)
    name = "BMP";
  else if (starts("\x89PNG\r\n\x1a\n", 8))
    name = "PNG";
  else if (starts("\xff\xd8\xff", 3))
    name = "JPEG";
  else if (starts("GIF87a", 6) || starts("GIF89a", 6))
    name = "GIF";
  else if (starts("II*\0", 4) || starts("MM\0*", 4))
    name = "TIFF";
  else if (starts("8BPS", 4) && size >= 26)
    name = "PSD";
  else if (size >= 128 && data[0] == 0x0A && data[1] <= 5 && data[2] == 1)
    name = "PCX";
  else if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' && std::isspace(data[2]))
    name = "PNM";
  else if (starts("\x01\xda", 2) && size >= 512)
    name = "SGI";
  else if (starts("\xc5\xd0\xd3\xc6", 4) || starts("%!PS-Adobe-", 11))
    name = "EPS";
  else if (starts("Paint Shop Pro Image File\n\x1a", 27))
    name = "PSP";
  else if (starts("\xd7\xcd\xc6\x9a", 4))
    name = "WMF";
  else if (starts("\x01\0\0\0", 4) && starts(" EMF", 4, 40))
    name = "EMF";
  // The signature may belong to a type without a reader, such as WMF, so callers must still check
  // `read`.
  if (name == nullptr) return nullptr;
  for (const ImageFileType& type : ImageFileTypes())
    if (type.name == name) return &type;
  return nullptr;
}

// Judges by the name alone. A file with an unknown extension gives false here, though DecodeImage
// may still read it by its signature.
bool CanReadImageFile(const std::string& fileName) {
  const ImageFileType* type = FindImageFileType(fileName);
  return type && type->read;
}

bool CanWriteImageFile(const std::string& fileName) {
  const ImageFileType* type = FindImageFileType(fileName);
  return type && type->write;
}

namespace {

// A damaged picture that gave fewer rows than minRows raises (an animation cut in a later frame
// has the frames before it); minRows -1 refuses any damage.
RasterImage RefuseDamage(RasterImage image, const std::string& typeName, int minRows) {
  const ImageDamage& damage = image.damage;
  // With minRows 1, a damaged single picture with 0 rows raises and one with 40 rows passes; with
  // several frames the row count is not looked at. With minRows -1, any damage raises.
  if (damage.Damaged() && (minRows < 0 || (image.frames.size() <= 1 && damage.rowsRead < minRows)))
    throw EInvalidImage("Invalid " + typeName + " file: " + damage.Describe());
  return image;
}

RasterImage Decode(const uint8_t* data, size_t size, const std::string& fileNameOrExtension, int minRows) {
  const ImageFileType* type = FindImageFileType(fileNameOrExtension);
  // The signature is consulted only when no type takes the extension. A known extension wins even
  // over contradicting data, and one whose type has no reader, such as ".WPG", raises without a
  // look at the bytes.
  if (!type) type = DetectImageFileType(data, size);
  if (!type || !type->read) throw EInvalidImage("No reader for files of type " + UpperExtension(fileNameOrExtension));
  return RefuseDamage(type->read(data, size), type->name, minRows);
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
  // The writer gets the normalised extension, worked out as in FindImageFileType, so "pgm", ".pgm"
  // and "x.PGM" all reach WritePnm as ".PGM" and it can choose the variant.
  std::string ext = UpperExtension(fileNameOrExtension);
  if (ext.empty()) ext = UpperExtension("." + fileNameOrExtension);
  return type->write(image, ext);
}

namespace {

// The file beside `path` with its name and the extension `ext`, in any case of letters; empty
// when there is none.
std::string SiblingFile(const std::string& path, const std::string& ext) {
  namespace fs = std::filesystem;
  // The error_code overloads keep an unreadable folder from throwing: the loop ends and the result
  // is empty, as if there were no such file.
  std::error_code error;
  const fs::path file(path);
  const std::string wanted = UpperExtension("x" + ext);
  const std::string stem = file.stem().string();
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  // A bare file name has an empty parent path, which cannot be opened as a folder, so the current
  // one is searched.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // Directory order is unspecified: if "a.pal" and "A.PAL" both exist, either may be returned.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& candidate = it->path();
    if (upper(candidate.stem().string()) == upper(stem) && UpperExtension(candidate.filename().string()) == wanted &&
        it->is_regular_file(error))
      return candidate.string();
  }
  return {};
}

}  // namespace

RasterImage DecodeImageFile(const std::string& path, const std::vector<uint8_t>& bytes,
                            const std::string& typeExtension, bool keepDamage) {
  return DecodeImageFile(path, bytes.data(), bytes.size(), typeExtension, keepDamage);
}

RasterImage DecodeImageFile(const std::string& path, const uint8_t* data, size_t size, const std::string& typeExtension,
                            bool keepDamage) {
  const int minRows = keepDamage ? 1 : -1;
  // A given typeExtension decides the type, but the palette search below still uses `path`, since
  // the sibling sits beside the real file.
  const std::string& named = typeExtension.empty() ? path : typeExtension;
  const ImageFileType* type = FindImageFileType(named);
  if (type != nullptr && type->name == "CUT") {
    const std::string palettePath = SiblingFile(path, ".pal");
    // A palette holds at most 256 entries: anything far larger is not one.
    constexpr uintmax_t kMaxPaletteFile = 64 * 1024;
    std::error_code error;
    // file_size must run before `error` is tested, as it is what sets it. A missing, oversized or
    // unreadable-size palette leads to the plain Decode below rather than to a failure.
    if (!palettePath.empty() && std::filesystem::file_size(palettePath, error) <= kMaxPaletteFile && !error) {
      const std::vector<uint8_t> palette = ReadFileBytes(palettePath);
      // This route bypasses Decode, so it has to apply the damage rule itself.
      return RefuseDamage(ReadCutWithPalette(data, size, palette.data(), palette.size()), type->name, minRows);
    }
  }
  return Decode(data, size, named, minRows);
}

RasterImage ReadImageFile(const std::string& path) { return DecodeImageFile(path, ReadFileBytes(path)); }

RasterImage ReadImageFileReduced(const std::string& path, int minWidth, int minHeight) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const ImageFileType* type = FindImageFileType(path);
  if (!type) type = DetectImageFileType(bytes.data(), bytes.size());
  // Falls back to the full decode with the bytes already loaded, so the file is not read twice.
  // Going through DecodeImageFile rather than Decode keeps the palette lookup for CUT pictures.
  if (type == nullptr || type->readReduced == nullptr || minWidth <= 0 || minHeight <= 0)
    return DecodeImageFile(path, bytes);
  return RefuseDamage(type->readReduced(bytes.data(), bytes.size(), minWidth, minHeight), type->name, -1);
}

void WriteImageFile(const std::string& path, const RasterImage& image) {
  const ImageFileType* type = FindImageFileType(path);
  // An empty image skips the streaming route and falls through to EncodeImage, which raises before
  // any file is created.
  if (type != nullptr && type->writeTo != nullptr && !image.frames.empty() && image.Width() > 0 && image.Height() > 0) {
    // Written as it is made; a failing encoder leaves the old file as it was, since the
    // temporary file is dropped uncommitted.
    AtomicFileWriter writer(path);
    TFileSink sink(writer.File());
    type->writeTo(image, sink);
    // Flush has to come before Commit, so that nothing the sink still holds is left out of the
    // file that replaces the target.
    sink.Flush();
    writer.Commit();
    return;
  }
  // Encoding first: a failing encoder never touches the disk.
  std::vector<uint8_t> bytes = EncodeImage(image, path);
  WriteFileAtomically(path, bytes);
}
