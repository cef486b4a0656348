/*
 * Turns a rendered page into a picture file whose format follows from the extension of its name.
 * WritePageFile finds the writer for the extension, makes an opaque raster of the page, adjusts
 * depth and palette for a GIF, and encodes the result. PNG goes through its own file writer, while
 * the other formats are encoded in memory before the atomic writer opens the target, so an
 * encoding error comes before any file is touched.
 */
#include "publish/page_export.h"

#include <filesystem>

#include "formats/skin_format.h"
#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"
#include "platform/imageio/png_writer.h"

std::string PageExportName(const std::string& path) {
  // Looks at the last path component alone, so the dot in "v1.2/plan" does not pass for an
  // extension and the name becomes "v1.2/plan.BMP".
  if (UpperExtension(std::filesystem::path(path).filename().string()).empty()) return path + ".BMP";
  return path;
}

std::string PageWriterExtension(const std::string& path) {
  const std::string ext = UpperExtension(std::filesystem::path(path).filename().string());
  if (ext == ".DIB") return ".BMP";
  if (ext == ".JIF") return ".JPG";
  for (const char* known : {".BMP", ".PNG", ".TGA", ".JPG", ".SKN", ".TIF", ".PCX", ".PPM", ".PBM", ".PGM", ".GIF"})
    if (ext == known) return ext;
  return {};
}

std::string PageExportRefusal(const std::string& path) {
  if (!PageWriterExtension(path).empty()) return {};
  return "The page cannot be saved as \"" + UpperExtension(std::filesystem::path(path).filename().string()) +
         "\": choose one of BMP, DIB, PCX, PNG, JPG, JIF, TIF, TGA, GIF, PBM, PGM, PPM or SKN.";
}

void ReduceToPalette(ImageFrame& frame, const LogPalette& palette) {
  // An empty palette has no nearest colour to offer, so the pixels stay as they are.
  if (palette.count <= 0) return;
  for (TColor32& p : frame.pixels) p = (p & 0xFF000000u) | (palette.Color32(palette.NearestIndex(p)) & 0x00FFFFFFu);
}

RasterImage PageRaster(const TBitmap32& page, const TPageExport& options) {
  ImageFrame frame(page.Width(), page.Height());
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) frame.At(x, y) = page.Pixel(x, y) | 0xFF000000u;
  RasterImage image(std::move(frame), 24);
  image.dpiX = options.DpiX;
  image.dpiY = options.DpiY;
  return image;
}

void WritePageFile(const std::string& path, const TBitmap32& page, const TPageExport& options) {
  const std::string ext = PageWriterExtension(path);
  if (ext.empty()) throw Exception(PageExportRefusal(path));
  RasterImage image = PageRaster(page, options);
  const bool paletteForm = options.OptPal && ext == ".GIF";
  if (paletteForm) {
    // The pixels move onto palette colours before the palette is attached, so each one matches an
    // entry when the GIF is encoded.
    ReduceToPalette(image.First(), options.Palette);
    image.bitsPerPixel = 8;
    image.palette = options.Palette;
  }
  if (ext == ".GIF" && !paletteForm) image.bitsPerPixel = 8;  // the writer builds its own colours
  if (ext == ".PNG" && options.TransparentPng) {
    WritePngFile(path, image.First(), options.Paper & 0x00FFFFFFu);
    return;
  }
  if (ext == ".SKN") {
    const std::vector<uint8_t> bytes = EncodeSkin(image);
    AtomicFileWriter writer(path);
    writer.File().Write(bytes.data(), bytes.size());
    writer.Commit();
    return;
  }
  const std::vector<uint8_t> bytes = EncodeImage(image, ext);
  AtomicFileWriter writer(path);
  writer.File().Write(bytes.data(), bytes.size());
  writer.Commit();
}
