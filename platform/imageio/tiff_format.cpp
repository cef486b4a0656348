// TIFF through libtiff: reads every page of any TIFF libtiff can turn into RGBA, a frame each; writes
// bilevel pages with the CCITT compressions, palette pages of 1, 4 or 8 bits and RGB or RGBA
// pages, uncompressed or with PackBits, LZW, Deflate or JPEG.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/imageio/image_codecs.h"
#include "platform/imageio/tiff_library.h"

namespace {

// A TIFF file held in memory, for reading or for writing.
struct MemoryFile {
  const uint8_t* input = nullptr;
  std::vector<uint8_t>* output = nullptr;
  uint64_t size = 0;
  uint64_t pos = 0;
  std::string error;
  uint32_t longestLine = 0;  // raw fax: the most pixels a line coded beyond the assumed width
  // Raw fax: the last line that ended before the width, and the pixels it had (-1: none did).
  int64_t shortLine = -1;
  uint32_t shortLinePixels = 0;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t count) {
  auto* f = static_cast<MemoryFile*>(h);
  if (!f->input || count < 0 || f->pos >= f->size) return 0;
  uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), f->size - f->pos);
  std::memcpy(buffer, f->input + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t count) {
  auto* f = static_cast<MemoryFile*>(h);
  if (!f->output || count < 0) return 0;
  uint64_t end = f->pos + static_cast<uint64_t>(count);
  if (end > static_cast<uint64_t>(kMaxImageBytes) * 2) return 0;
  if (end > f->output->size()) f->output->resize(end);
  std::memcpy(f->output->data() + f->pos, buffer, static_cast<size_t>(count));
  f->pos = end;
  f->size = std::max(f->size, end);
  return count;
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  uint64_t target = base + offset;
  if (target > static_cast<uint64_t>(kMaxImageBytes) * 2) return static_cast<toff_t>(-1);
  f->pos = target;
  return f->pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* f = static_cast<MemoryFile*>(user);
  if (f->error.empty()) {
    char text[300];
    std::vsnprintf(text, sizeof text, format, args);
    f->error = std::string(module ? module : "") + (module ? ": " : "") + text;
  }
  return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
// The fax decoder says when a line codes another length than the width: "... (got n, expected m)".
int OnFaxWarning(TIFF*, void* user, const char*, const char* format, va_list args) {
  char text[300];
  std::vsnprintf(text, sizeof text, format, args);
  auto* f = static_cast<MemoryFile*>(user);
  if (const char* got = std::strstr(text, "got "))
    f->longestLine = std::max<uint32_t>(f->longestLine, static_cast<uint32_t>(std::strtoul(got + 4, nullptr, 10)));
  // The decoder fills a line that ended early with white and goes on.
  if (std::strncmp(text, "Premature EO", 12) == 0) {
    const char* at = std::strstr(text, "at line ");
    const char* got = std::strstr(text, "got ");
    if (at != nullptr) {
      f->shortLine = static_cast<int64_t>(std::strtoul(at + 8, nullptr, 10));
      f->shortLinePixels = got != nullptr ? static_cast<uint32_t>(std::strtoul(got + 4, nullptr, 10)) : 0;
    }
  }
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TiffLibrary().TIFFClose(tif); }
};

std::unique_ptr<TIFF, TiffCloser> OpenMemory(MemoryFile& file, const char* mode,
                                             TIFFErrorHandlerExtR onWarning = OnWarning) {
  TIFFOpenOptions* options = TiffLibrary().TIFFOpenOptionsAlloc();
  TiffLibrary().TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxImageBytes));
  TiffLibrary().TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &file);
  TiffLibrary().TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &file);
  TIFF* tif = TiffLibrary().TIFFClientOpenExt("memory", mode, &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                              MapProc, UnmapProc, options);
  TiffLibrary().TIFFOpenOptionsFree(options);
  return std::unique_ptr<TIFF, TiffCloser>(tif);
}

std::string CompressionName(uint16_t c) {
  switch (c) {
    case COMPRESSION_NONE:
      return "none";
    case COMPRESSION_CCITTRLE:
      return "ccitt-huffman";
    case COMPRESSION_CCITTFAX3:
      return "group3";
    case COMPRESSION_CCITTFAX4:
      return "group4";
    case COMPRESSION_LZW:
      return "lzw";
    case COMPRESSION_PACKBITS:
      return "packbits";
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return "deflate";
    case COMPRESSION_JPEG:
      return "jpeg";
    default:
      return "other";
  }
}

}  // namespace

// The pixels of the page the directory points at. Plain 8-bit RGB and RGBA strips are read as
// they are: the RGBA interface would hand back unassociated alpha premultiplied, losing the
// colours of translucent pixels.
ImageFrame ReadPage(TIFF* tif, MemoryFile& file) {
  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, photometric = 0;
  TiffLibrary().TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TiffLibrary().TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TiffLibrary().TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  CheckImageSize(width, height, "TIFF");
  char message[1024] = "";
  if (!TiffLibrary().TIFFRGBAImageOK(tif, message))
    throw EInvalidImage(std::string("Unsupported TIFF file: ") + message);
  uint16_t planar = PLANARCONFIG_CONTIG, extraCount = 0;
  uint16_t* extra = nullptr;
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  const bool straightAlpha = spp == 4 && extraCount == 1 && extra && extra[0] == EXTRASAMPLE_UNASSALPHA;
  if (!TiffLibrary().TIFFIsTiled(tif) && photometric == PHOTOMETRIC_RGB && bps == 8 && planar == PLANARCONFIG_CONTIG &&
      (spp == 3 || straightAlpha) && TiffLibrary().TIFFScanlineSize64(tif) == static_cast<uint64_t>(width) * spp) {
    ImageFrame frame(static_cast<int>(width), static_cast<int>(height));
    std::vector<uint8_t> line(static_cast<size_t>(width) * spp);
    for (uint32_t y = 0; y < height; ++y) {
      if (TiffLibrary().TIFFReadScanline(tif, line.data(), y, 0) < 0)
        throw EInvalidImage("Invalid TIFF file: " +
                            (file.error.empty() ? std::string("cannot decode the image") : file.error));
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* p = line.data() + static_cast<size_t>(x) * spp;
        frame.At(static_cast<int>(x), static_cast<int>(y)) = MakeColor32(p[0], p[1], p[2], spp == 4 ? p[3] : 255);
      }
    }
    return frame;
  }
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  if (!TiffLibrary().TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
    throw EInvalidImage("Invalid TIFF file: " +
                        (file.error.empty() ? std::string("cannot decode the image") : file.error));
  ImageFrame frame(static_cast<int>(width), static_cast<int>(height));
  for (size_t i = 0; i < raster.size(); ++i) {
    uint32_t p = raster[i];  // A B G R from high to low byte
    frame.pixels[i] =
        MakeColor32(uint8_t(TIFFGetR(p)), uint8_t(TIFFGetG(p)), uint8_t(TIFFGetB(p)), uint8_t(TIFFGetA(p)));
  }
  return frame;
}

// Pages beyond the first: a multi-page file is a sequence of pictures (a fax, a scanned stack,
// an animation's frames). Their pixels together stay within the one-picture limit.
constexpr int kMaxTiffPages = 1000;

RasterImage ReadTiff(const uint8_t* data, size_t size) {
  if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
    throw EInvalidImage("Invalid TIFF file: missing TIFF signature");
  MemoryFile file;
  file.input = data;
  file.size = size;
  auto tif = OpenMemory(file, "rm");
  if (!tif) throw EInvalidImage("Invalid TIFF file: " + file.error);
  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, compression = COMPRESSION_NONE, photometric = 0, unit = RESUNIT_INCH;
  float xres = 0, yres = 0;
  TiffLibrary().TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TiffLibrary().TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  TiffLibrary().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TiffLibrary().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TiffLibrary().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
  TiffLibrary().TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  CheckImageSize(width, height, "TIFF");

  RasterImage image;
  image.bitsPerPixel = bps * spp;
  image.grayscale = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  image.compression = CompressionName(compression);
  switch (compression) {
    case COMPRESSION_CCITTRLE:
      image.options.tiffCompression = TiffCompression::CcittHuffman;
      break;
    case COMPRESSION_CCITTFAX3: {
      uint32_t t4 = 0;
      TiffLibrary().TIFFGetField(tif.get(), TIFFTAG_GROUP3OPTIONS, &t4);
      image.options.tiffCompression =
          (t4 & GROUP3OPT_2DENCODING) ? TiffCompression::Group3_2D : TiffCompression::Group3_1D;
      break;
    }
    case COMPRESSION_CCITTFAX4:
      image.options.tiffCompression = TiffCompression::Group4;
      break;
    case COMPRESSION_PACKBITS:
      image.options.tiffCompression = TiffCompression::PackBits;
      break;
    case COMPRESSION_LZW:
      image.options.tiffCompression = TiffCompression::Lzw;
      break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      image.options.tiffCompression = TiffCompression::Deflate;
      break;
    case COMPRESSION_JPEG:
      image.options.tiffCompression = TiffCompression::Jpeg;
      break;
    default:
      break;
  }
  if (TiffLibrary().TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) &&
      TiffLibrary().TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres)) {
    TiffLibrary().TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    double f = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    image.dpiX = xres * f;
    image.dpiY = yres * f;
  }
  // A bilevel page has no colour table; its photometric says which value is black.
  if (bps == 1 && spp == 1 && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)) {
    const PaletteEntry black{0, 0, 0, 0}, white{255, 255, 255, 0};
    image.palette.count = 2;
    image.palette.entries[0] = photometric == PHOTOMETRIC_MINISWHITE ? white : black;
    image.palette.entries[1] = photometric == PHOTOMETRIC_MINISWHITE ? black : white;
  }
  if (photometric == PHOTOMETRIC_PALETTE && bps <= 8) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TiffLibrary().TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &r, &g, &b)) {
      image.palette.count = 1 << bps;
      for (int i = 0; i < image.palette.count; ++i)
        image.palette.entries[i] = {uint8_t(r[i] >> 8), uint8_t(g[i] >> 8), uint8_t(b[i] >> 8), 0};
    }
  }

  image.frames.push_back(ReadPage(tif.get(), file));
  // The page walk: libtiff refuses directory chains that loop. A page that cannot be read
  // ends the walk; the pages before it are kept and the damage says which one failed.
  int64_t bytes = int64_t(image.frames[0].pixels.size()) * 4;
  while (int(image.frames.size()) < kMaxTiffPages) {
    file.error.clear();
    if (!TiffLibrary().TIFFReadDirectory(tif.get())) break;
    const int page = int(image.frames.size()) + 1;
    try {
      ImageFrame frame = ReadPage(tif.get(), file);
      bytes += int64_t(frame.pixels.size()) * 4;
      if (bytes > kMaxImageBytes) {
        image.damage = {"the pages from page " + std::to_string(page) + " on exceed the size limit", 0, frame.height};
        break;
      }
      image.frames.push_back(std::move(frame));
    } catch (const EInvalidImage& e) {
      image.damage = {"page " + std::to_string(page) + " could not be read: " + e.what(), 0, 0};
      break;
    }
  }
  return image;
}

std::vector<uint8_t> WriteTiff(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  const int w = frame.width, h = frame.height;
  const TiffCompression tc = image.options.tiffCompression;
  const bool bilevel = tc == TiffCompression::CcittHuffman || tc == TiffCompression::Group3_1D ||
                       tc == TiffCompression::Group3_2D || tc == TiffCompression::Group4;
  int bits = image.bitsPerPixel <= 1    ? 1
             : image.bitsPerPixel <= 4  ? 4
             : image.bitsPerPixel <= 8  ? 8
             : image.bitsPerPixel <= 24 ? 24
                                        : 32;
  if (bilevel) bits = 1;
  if (tc == TiffCompression::Jpeg) bits = 24;

  // Rows in the TIFF layout, prepared first.
  IndexedPixels indexed;
  int black = 0;
  if (bits <= 8) {
    RasterImage source = image;
    if (bilevel) source.palette = {};
    indexed = IndexFrame(source, frame, bits);
    if (bilevel) {
      auto luma = [&](int i) {
        const PaletteEntry& e = indexed.palette.entries[i];
        return 299 * e.red + 587 * e.green + 114 * e.blue;
      };
      black = indexed.palette.count < 2 ? (luma(0) < 128000 ? 0 : -1) : (luma(0) <= luma(1) ? 0 : 1);
    }
  }
  const int spp = bits == 24 ? 3 : bits == 32 ? 4 : 1;
  const size_t rowBytes = bits <= 8 ? (static_cast<size_t>(w) * bits + 7) / 8 : static_cast<size_t>(w) * spp;
  std::vector<uint8_t> raster(rowBytes * h, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = raster.data() + rowBytes * y;
    for (int x = 0; x < w; ++x) {
      if (bilevel) {
        if (indexed.At(x, y) == black) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));  // 1 = black
      } else if (bits <= 8) {
        int shift = 8 - bits - (x * bits) % 8;
        row[(x * bits) / 8] |= static_cast<uint8_t>(indexed.At(x, y) << shift);
      } else {
        TColor32 c = frame.At(x, y);
        uint8_t* p = row + static_cast<size_t>(x) * spp;
        p[0] = RedOf(c);
        p[1] = GreenOf(c);
        p[2] = BlueOf(c);
        if (spp == 4) p[3] = AlphaOf(c);
      }
    }
  }

  std::vector<uint8_t> out;
  MemoryFile file;
  file.output = &out;
  {
    auto tif = OpenMemory(file, "w");
    if (!tif) throw EInvalidImage("Error writing TIFF file: " + file.error);
    TIFF* t = tif.get();
    TiffLibrary().TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TiffLibrary().TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TiffLibrary().TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits <= 8 ? bits : 8));
    TiffLibrary().TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(spp));
    TiffLibrary().TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TiffLibrary().TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    uint16_t compression = COMPRESSION_NONE;
    switch (tc) {
      case TiffCompression::CcittHuffman:
        compression = COMPRESSION_CCITTRLE;
        break;
      case TiffCompression::Group3_1D:
      case TiffCompression::Group3_2D:
        compression = COMPRESSION_CCITTFAX3;
        break;
      case TiffCompression::Group4:
        compression = COMPRESSION_CCITTFAX4;
        break;
      case TiffCompression::PackBits:
        compression = COMPRESSION_PACKBITS;
        break;
      case TiffCompression::Lzw:
        compression = COMPRESSION_LZW;
        break;
      case TiffCompression::Deflate:
        compression = COMPRESSION_ADOBE_DEFLATE;
        break;
      case TiffCompression::Jpeg:
        compression = COMPRESSION_JPEG;
        break;
      case TiffCompression::None:
        break;
    }
    TiffLibrary().TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (tc == TiffCompression::Group3_2D)
      TiffLibrary().TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, static_cast<uint32_t>(GROUP3OPT_2DENCODING));
    if (tc == TiffCompression::Jpeg)
      TiffLibrary().TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(image.options.jpegQuality, 1, 100));
    std::vector<uint16_t> map[3];
    if (bilevel) {
      TiffLibrary().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    } else if (bits <= 8) {
      TiffLibrary().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      for (auto& m : map) m.assign(static_cast<size_t>(1) << bits, 0);
      for (int i = 0; i < (1 << bits); ++i) {
        const PaletteEntry& e = indexed.palette.entries[i];
        map[0][i] = static_cast<uint16_t>(e.red * 257);
        map[1][i] = static_cast<uint16_t>(e.green * 257);
        map[2][i] = static_cast<uint16_t>(e.blue * 257);
      }
      TiffLibrary().TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    } else {
      TiffLibrary().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      if (spp == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TiffLibrary().TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
      }
    }
    if (image.dpiX > 0 && image.dpiY > 0) {
      TiffLibrary().TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(image.dpiX));
      TiffLibrary().TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(image.dpiY));
      TiffLibrary().TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    TiffLibrary().TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TiffLibrary().TIFFDefaultStripSize(t, 0));
    for (int y = 0; y < h; ++y)
      if (TiffLibrary().TIFFWriteScanline(t, raster.data() + rowBytes * y, static_cast<uint32_t>(y), 0) < 0)
        throw EInvalidImage("Error writing TIFF file: " + file.error);
    if (!TiffLibrary().TIFFWriteDirectory(t)) throw EInvalidImage("Error writing TIFF file: " + file.error);
  }
  out.resize(file.size);
  return out;
}

namespace {

// Lines of a raw Group 3 stream: each begins with an end-of-line code (at least 11 zero bits
// and a one); two codes with nothing between them end the page.
// The lines of a raw fax page (each starts with an end-of-line code), up to its end-of-page
// mark. codeAfterLastEnd tells, for a page without that mark, whether any code bit follows
// the last end-of-line code: the last line has begun (padding is all zero bits).
uint32_t FaxLineCount(const uint8_t* data, size_t size, bool* codeAfterLastEnd) {
  uint32_t lines = 0, zeros = 0;
  uint64_t lastEnd = 0;
  *codeAfterLastEnd = false;
  for (uint64_t bit = 0; bit < uint64_t{size} * 8; ++bit) {
    if ((data[bit / 8] >> (7 - bit % 8)) & 1) {
      if (zeros >= 11) {
        // The first code of the end-of-page mark followed the last line.
        if (lines > 0 && bit - zeros == lastEnd) {
          *codeAfterLastEnd = false;
          return lines - 1;
        }
        ++lines;
        lastEnd = bit + 1;
        *codeAfterLastEnd = false;
      } else {
        *codeAfterLastEnd = lines > 0;
      }
      zeros = 0;
    } else {
      ++zeros;
    }
  }
  return lines;
}

// The stream as the single strip of a one-page bilevel TIFF, white as 0.
std::vector<uint8_t> WrapRawFax(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const uint16_t kEntries = 9;
  const uint32_t dataAt = 8 + 2 + kEntries * 12 + 4;
  auto put16 = [&](uint32_t v) { tiff.insert(tiff.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  auto put32 = [&](uint32_t v) {
    tiff.insert(tiff.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  };
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    put16(tag);
    put16(type);
    put32(1);
    put32(value);  // a short value sits in the low half, as little-endian files keep it
  };
  put16(kEntries);
  entry(TIFFTAG_IMAGEWIDTH, 4, width);
  entry(TIFFTAG_IMAGELENGTH, 4, height);
  entry(TIFFTAG_BITSPERSAMPLE, 3, 1);
  entry(TIFFTAG_COMPRESSION, 3, COMPRESSION_CCITTFAX3);
  entry(TIFFTAG_PHOTOMETRIC, 3, PHOTOMETRIC_MINISWHITE);
  entry(TIFFTAG_STRIPOFFSETS, 4, dataAt);
  entry(TIFFTAG_ROWSPERSTRIP, 4, height);
  entry(TIFFTAG_STRIPBYTECOUNTS, 4, static_cast<uint32_t>(size));
  entry(TIFFTAG_GROUP3OPTIONS, 4, 0);
  put32(0);
  tiff.insert(tiff.end(), data, data + size);
  return tiff;
}

// Decodes `height` lines of `width`; rows gives how many came out whole.
ImageFrame DecodeRawFax(const uint8_t* data, size_t size, uint32_t width, uint32_t height, bool lastLineBegun,
                        uint32_t* rows, uint32_t* longestLine, bool* lastLineCut) {
  const std::vector<uint8_t> tiffBytes = WrapRawFax(data, size, width, height);
  MemoryFile file;
  file.input = tiffBytes.data();
  file.size = tiffBytes.size();
  auto tif = OpenMemory(file, "rm", OnFaxWarning);
  if (!tif) throw EInvalidImage("Invalid fax file: " + file.error);
  ImageFrame frame(static_cast<int>(width), static_cast<int>(height), 0xFFFFFFFFu);
  std::vector<uint8_t> line(static_cast<size_t>(TiffLibrary().TIFFScanlineSize(tif.get())));
  if (line.size() < (width + 7) / 8) throw EInvalidImage("Invalid fax file: bad line size");
  *rows = 0;
  for (uint32_t y = 0; y < height; ++y) {
    if (TiffLibrary().TIFFReadScanline(tif.get(), line.data(), y, 0) < 0) break;
    for (uint32_t x = 0; x < width; ++x)
      if ((line[x / 8] >> (7 - x % 8)) & 1) frame.At(static_cast<int>(x), static_cast<int>(y)) = 0xFF000000u;
    *rows = y + 1;
  }
  *longestLine = file.longestLine;
  // The file ends inside its last line, unless that line has no pixels at all after lines that
  // had some (an end-of-line code with nothing after it, as a page without its end mark has).
  // A page without its end mark whose last line is not closed by an end-of-line code may have
  // lost the rest of that line, and the lines after it: its decoder may even make a whole line
  // of the part that is left.
  *lastLineCut = (file.shortLine == static_cast<int64_t>(height) - 1 && (file.shortLinePixels > 0 || height == 1)) ||
                 lastLineBegun;
  return frame;
}

}  // namespace

RasterImage ReadRawFax(const uint8_t* data, size_t size) {
  constexpr uint32_t kFaxWidth = 1728;
  bool lastLineBegun = false;
  const uint32_t height = FaxLineCount(data, size, &lastLineBegun);
  if (height == 0) throw EInvalidImage("Invalid fax file: no fax lines found");
  CheckImageSize(kFaxWidth, height, "fax");
  uint32_t rows = 0, longest = 0;
  bool lastLineCut = false;
  ImageFrame frame = DecodeRawFax(data, size, kFaxWidth, height, lastLineBegun, &rows, &longest, &lastLineCut);
  if (longest > kFaxWidth) {
    CheckImageSize(longest, height, "fax");
    frame = DecodeRawFax(data, size, longest, height, lastLineBegun, &rows, &longest, &lastLineCut);
  }
  if (rows < height)
    throw EInvalidImage("Invalid fax file: the fax data is damaged (" + std::to_string(rows) + " of " +
                        std::to_string(height) + " rows read)");
  RasterImage image(std::move(frame), 1);
  if (lastLineCut) image.damage = EndedEarly(static_cast<int>(height) - 1, static_cast<int>(height));
  // A fax line's set bits are black (the stream is read as a page whose 0 is white).
  image.palette.count = 2;
  image.palette.entries[0] = {255, 255, 255, 0};
  image.palette.entries[1] = {0, 0, 0, 0};
  image.compression = "group3";
  image.options.tiffCompression = TiffCompression::Group3_1D;
  image.dpiX = image.dpiY = 72;
  return image;
}
