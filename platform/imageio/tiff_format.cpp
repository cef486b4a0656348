// TIFF through libtiff: reads every page of any TIFF libtiff can turn into RGBA, a frame each; writes
// bilevel pages with the CCITT compressions, palette pages of 1, 4 or 8 bits and RGB or RGBA
// pages, uncompressed or with PackBits, LZW, Deflate or JPEG.

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/imageio/image_codecs.h"
#include "platform/imageio/tiff_library.h"

namespace {

// A TIFF file held in memory, for reading or for writing.
struct MemoryFile {
  const uint8_t* input = nullptr;
  std::vector<uint8_t>* output = nullptr;
  uint64_t size = 0;
  uint64_t pos = 0;
  // Reading a page whose data the file ends inside: reads past the end give zeros up to here,
  // so that libtiff hands back the strip the rows before the cut lie in.
  uint64_t zeroFillTo = 0;
  std::string error;
  uint32_t longestLine = 0;  // raw fax: the most pixels a line coded beyond the assumed width
  // Raw fax: the page's last row, when it is known, and the most pixels that row coded. A file
  // cut inside its last line can leave code that reads as a line of any length, so that row
  // alone does not make the page wider.
  int64_t lastRow = -1;
  uint32_t lastRowLength = 0;
  // Raw fax: the last line that ended before the width, and the pixels it had (-1: none did).
  int64_t shortLine = -1;
  uint32_t shortLinePixels = 0;
  int64_t shortLineBefore = -1;  // the one before it
  uint32_t shortLineBeforePixels = 0;
  // Raw fax: code words the decoder could not follow, and the last thing it warned of.
  uint32_t badCodes = 0;
  std::string lastFaxWarning;
  bool faxDataEnded = false;  // the decoder met the end of the data
  bool dataOutside = false;   // the page being read has strips or tiles past the end of the file
  // While a page's strips or tiles are decoded, anything the library reports is about their data:
  // the decoders go on past data they cannot follow (a fax line left white, a JPEG block
  // guessed), so such a report, not a failed call, is what tells a damaged block.
  bool watchDecoder = false;
  bool decoderTrouble = false;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t count) {
  auto* f = static_cast<MemoryFile*>(h);
  const uint64_t end = std::max(f->size, f->zeroFillTo);
  if (!f->input || count < 0 || f->pos >= end) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), end - f->pos);
  const uint64_t real = f->pos < f->size ? std::min(n, f->size - f->pos) : 0;
  std::memcpy(buffer, f->input + f->pos, real);
  std::memset(static_cast<uint8_t*>(buffer) + real, 0, n - real);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}

// libtiff is C and calls these from inside itself: none of them may let an exception out. A
// failure goes back as libtiff's own (a short write, a message not kept).
tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t count) {
  auto* f = static_cast<MemoryFile*>(h);
  if (!f->output || count < 0) return 0;
  uint64_t end = f->pos + static_cast<uint64_t>(count);
  if (end > static_cast<uint64_t>(kMaxImageBytes) * 2) return 0;
  try {
    if (end > f->output->size()) f->output->resize(end);
  } catch (...) {
    return 0;
  }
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
  if (f->watchDecoder) f->decoderTrouble = true;
  if (f->error.empty()) {
    char text[300];
    std::vsnprintf(text, sizeof text, format, args);
    try {
      f->error = std::string(module ? module : "") + (module ? ": " : "") + text;
    } catch (...) {
      f->error.clear();
    }
  }
  return 1;
}
int OnWarning(TIFF*, void* user, const char*, const char*, va_list) {
  auto* f = static_cast<MemoryFile*>(user);
  if (f->watchDecoder) f->decoderTrouble = true;
  return 1;
}
// The fax decoder reports a code word it cannot follow as an error and goes on with the line.
int OnFaxError(TIFF* tif, void* user, const char* module, const char* format, va_list args) {
  auto* f = static_cast<MemoryFile*>(user);
  if (std::strncmp(format, "Bad code word", 13) == 0) ++f->badCodes;
  return OnError(tif, user, module, format, args);
}
// The fax decoder says when a line codes another length than the width: "... (got n, expected m)".
int OnFaxWarning(TIFF*, void* user, const char*, const char* format, va_list args) {
  char text[300];
  std::vsnprintf(text, sizeof text, format, args);
  auto* f = static_cast<MemoryFile*>(user);
  try {
    f->lastFaxWarning = text;
  } catch (...) {
    f->lastFaxWarning.clear();
  }
  if (std::strncmp(text, "Premature EOF", 13) == 0) f->faxDataEnded = true;
  if (const char* got = std::strstr(text, "got ")) {
    const uint32_t length = static_cast<uint32_t>(std::strtoul(got + 4, nullptr, 10));
    const char* at = std::strstr(text, "at line ");
    if (f->lastRow >= 1 && at != nullptr && static_cast<int64_t>(std::strtoul(at + 8, nullptr, 10)) == f->lastRow)
      f->lastRowLength = std::max(f->lastRowLength, length);
    else
      f->longestLine = std::max(f->longestLine, length);
  }
  // The decoder fills a line that ended early with white and goes on.
  if (std::strncmp(text, "Premature EO", 12) == 0) {
    const char* at = std::strstr(text, "at line ");
    const char* got = std::strstr(text, "got ");
    if (at != nullptr) {
      f->shortLineBefore = f->shortLine;
      f->shortLineBeforePixels = f->shortLinePixels;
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
                                             TIFFErrorHandlerExtR onWarning = OnWarning,
                                             TIFFErrorHandlerExtR onError = OnError) {
  TIFFOpenOptions* options = TiffLibrary().TIFFOpenOptionsAlloc();
  TiffLibrary().TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxImageBytes));
  TiffLibrary().TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &file);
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

enum class TiffAlpha { None, Straight, Associated };

// How a colour page read from its samples lays them out.
struct SampleLayout {
  uint32_t width = 0, height = 0;
  uint16_t bits = 8, samples = 3, planar = PLANARCONFIG_CONTIG, photometric = PHOTOMETRIC_RGB;
  TiffAlpha alpha = TiffAlpha::None;  // the sample after the colours: its meaning
  bool grey = false;                  // one colour sample (black is 0)
  bool cmyk = false;                  // four ink samples (0 is no ink)
  bool signedSamples = false;         // two's complement samples (SampleFormat 2)
};

// libtiff's own text names its functions and scanline numbers: the user is told which part of
// the file is wrong instead.
[[noreturn]] void DecodeFailed(const MemoryFile& file) {
  throw EInvalidImage(file.dataOutside ? "Invalid TIFF file: the picture data lies outside the file"
                                       : "Invalid TIFF file: the picture data is damaged");
}

uint8_t To8(uint32_t v16) { return static_cast<uint8_t>((v16 * 255 + 32767) / 65535); }
// Signed samples (offset so that the least value is 0) spread over 0..255 and rounded down, as
// ImageMagick shows them: 0 becomes 127, the largest value 255.
uint8_t SignedTo8(uint32_t v16) { return static_cast<uint8_t>(v16 * 255 / 65535); }

// A pixel from its samples, each widened to 16 bits (an 8-bit v becomes v x 257): associated
// alpha is taken out of the colours, L*a*b* turned into sRGB (8-bit L in 0..255 for 0..100, a
// and b signed; 16-bit alike in 65535 and 256ths).
TColor32 PixelOf(const SampleLayout& l, const uint16_t* s) {
  const size_t colours = l.grey ? 1 : l.cmyk ? 4 : 3;
  uint8_t (*const to8)(uint32_t) = l.signedSamples ? SignedTo8 : To8;
  const uint32_t alpha = l.alpha == TiffAlpha::None ? 65535 : s[colours];
  if (l.cmyk) {
    // Each ink takes its share of the light the black leaves, as libtiff mixes 8-bit inks.
    const uint32_t light = 65535u - s[3];
    auto mix = [light](uint32_t ink) { return To8(((65535u - ink) * light + 32767) / 65535); };
    return MakeColor32(mix(s[0]), mix(s[1]), mix(s[2]), To8(alpha));
  }
  if (l.photometric == PHOTOMETRIC_CIELAB) {
    const TColor32 c =
        l.bits == 8
            ? LabToSrgb((s[0] >> 8) * 100.0 / 255, static_cast<int8_t>(s[1] >> 8), static_cast<int8_t>(s[2] >> 8))
            : LabToSrgb(s[0] * 100.0 / 65535, static_cast<int16_t>(s[1]) / 256.0, static_cast<int16_t>(s[2]) / 256.0);
    return MakeColor32(RedOf(c), GreenOf(c), BlueOf(c), To8(alpha));
  }
  uint8_t rgb[3];
  for (size_t k = 0; k < 3; ++k) {
    uint32_t v = s[l.grey ? 0 : k];
    if (l.alpha == TiffAlpha::Associated)
      v = alpha == 0 ? 0 : std::min<uint32_t>(65535, (v * 65535 + alpha / 2) / alpha);
    rgb[k] = to8(v);
  }
  return MakeColor32(rgb[0], rgb[1], rgb[2], to8(alpha));
}

// A strip that decodes to more than this, its samples of a pixel together, is read a row at a
// time: one strip can hold a whole large page.
constexpr uint64_t kWholeStripBytes = uint64_t{16} << 20;

// Marks the library's reports while a page's blocks are decoded as reports on their data.
struct WatchDecoder {
  MemoryFile& file;
  explicit WatchDecoder(MemoryFile& f) : file(f) {
    file.watchDecoder = true;
    file.decoderTrouble = false;
  }
  ~WatchDecoder() { file.watchDecoder = false; }
};

// The page's first `rowsWanted` rows made into pixels of `frame` a strip or tile at a time, from
// strips or tiles, the samples of a pixel together or each in its own plane: the page's samples
// are never held whole (16-bit samples of four channels are twice the picture). Returns the rows
// read, fewer than wanted when the decoder fails on a block or reports its data as bad: the rows
// before that block are kept.
uint32_t ReadColourRows(TIFF* tif, const SampleLayout& l, MemoryFile& file, uint32_t rowsWanted, ImageFrame& frame) {
  const size_t width = l.width, spp = l.samples, bytes = l.bits / 8;
  const bool contig = l.planar == PLANARCONFIG_CONTIG;
  const size_t perPixel = contig ? spp : 1;  // samples of a pixel in one block
  const uint16_t planes = contig ? 1 : l.samples;
  // Signed samples are kept offset into the unsigned range (the least value becomes 0).
  const uint16_t flip8 = l.signedSamples ? 0x80 : 0, flip16 = l.signedSamples ? 0x8000 : 0;
  const bool tiled = TiffLibrary().TIFFIsTiled(tif);
  const uint64_t blockSize = tiled ? TiffLibrary().TIFFTileSize64(tif) : TiffLibrary().TIFFStripSize64(tif);
  if (blockSize == 0 || blockSize > static_cast<uint64_t>(kMaxImageBytes)) DecodeFailed(file);
  const uint64_t rowBytes = width * perPixel * bytes;
  const bool byRow = !tiled && contig && blockSize > kWholeStripBytes;
  std::vector<std::vector<uint8_t>> blocks(planes);
  for (auto& block : blocks) block.resize(static_cast<size_t>(byRow ? rowBytes : blockSize));
  std::vector<uint16_t> samples(spp);
  // Makes the pixels of `rows` rows of `columns` at (x0, y0) from the blocks, whose rows are
  // `rowSamples` samples apart.
  auto place = [&](size_t x0, size_t y0, size_t columns, size_t rows, size_t rowSamples) {
    for (size_t r = 0; r < rows; ++r) {
      TColor32* to = frame.pixels.data() + (y0 + r) * width + x0;
      for (size_t c = 0; c < columns; ++c) {
        for (size_t p = 0; p < planes; ++p) {
          const uint8_t* from = blocks[p].data() + (r * rowSamples + c * perPixel) * bytes;
          for (size_t k = 0; k < perPixel; ++k) {
            uint16_t v = 0;
            if (bytes == 1) {
              v = static_cast<uint16_t>((from[k] ^ flip8) * 257);
            } else {
              std::memcpy(&v, from + 2 * k, 2);  // libtiff gives 16-bit samples in the machine's order
              v ^= flip16;
            }
            samples[p + k] = v;
          }
        }
        to[c] = PixelOf(l, samples.data());
      }
    }
  };
  WatchDecoder watch(file);
  // Whether a decoding call gave `need` bytes without a word from the decoder.
  auto decoded = [&](tmsize_t made, uint64_t need) {
    const bool clean = made >= 0 && static_cast<uint64_t>(made) >= need && !file.decoderTrouble;
    file.decoderTrouble = false;
    return clean;
  };
  if (tiled) {
    uint32_t tileWidth = 0, tileHeight = 0;
    TiffLibrary().TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TiffLibrary().TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    if (tileWidth == 0 || tileHeight == 0 || uint64_t{tileWidth} * tileHeight * perPixel * bytes > blockSize)
      DecodeFailed(file);
    const size_t rowSamples = size_t{tileWidth} * perPixel;
    for (uint32_t y = 0; y < rowsWanted; y += tileHeight)
      for (uint32_t x = 0; x < l.width; x += tileWidth) {
        const uint32_t columns = std::min(tileWidth, l.width - x), rows = std::min(tileHeight, rowsWanted - y);
        const uint64_t need = ((uint64_t{rows} - 1) * rowSamples + uint64_t{columns} * perPixel) * bytes;
        for (uint16_t p = 0; p < planes; ++p) {
          const uint32_t tile = TiffLibrary().TIFFComputeTile(tif, x, y, 0, p);
          if (!decoded(TiffLibrary().TIFFReadEncodedTile(tif, tile, blocks[p].data(), blocks[p].size()), need))
            return y;
        }
        place(x, y, columns, rows, rowSamples);
      }
    return rowsWanted;
  }
  uint32_t rowsPerStrip = l.height;
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, l.height);
  for (uint32_t y = 0; y < rowsWanted; y += rowsPerStrip) {
    const uint32_t rows = std::min(rowsPerStrip, rowsWanted - y);
    if (byRow) {
      for (uint32_t r = 0; r < rows; ++r) {
        const int made = TiffLibrary().TIFFReadScanline(tif, blocks[0].data(), y + r, 0);
        if (!decoded(made < 0 ? -1 : static_cast<tmsize_t>(rowBytes), rowBytes)) return y + r;
        place(0, y + r, width, 1, 0);
      }
      continue;
    }
    // Asked for the rows wanted alone, libtiff reads no further into the strip than they lie.
    const uint64_t need = uint64_t{rows} * rowBytes;
    for (uint16_t p = 0; p < planes; ++p) {
      const uint32_t strip = TiffLibrary().TIFFComputeStrip(tif, y, p);
      if (!decoded(TiffLibrary().TIFFReadEncodedStrip(tif, strip, blocks[p].data(), static_cast<tmsize_t>(need)), need))
        return y;
    }
    place(0, y, width, rows, width * perPixel);
  }
  return rowsWanted;
}

// Whether the directory libtiff is on holds the tag in the file: libtiff makes some up where
// the file leaves them out (an unspecified extra sample for every sample beyond the colours).
bool DirectoryHoldsTag(TIFF* tif, const MemoryFile& file, uint16_t tag) {
  const uint8_t* d = file.input;
  if (d == nullptr || file.size < 8) return false;
  const bool bigEndian = d[0] == 'M';
  auto get = [&](uint64_t at, unsigned bytes) {
    uint64_t v = 0;
    for (unsigned k = 0; k < bytes; ++k) v |= uint64_t{d[at + (bigEndian ? bytes - 1 - k : k)]} << (8 * k);
    return v;
  };
  const bool bigTiff = get(2, 2) == 43;
  const uint64_t countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12;
  const uint64_t at = TiffLibrary().TIFFCurrentDirOffset(tif);
  if (at >= file.size || file.size - at < countBytes) return false;
  const uint64_t count =
      std::min<uint64_t>({get(at, unsigned(countBytes)), (file.size - at - countBytes) / entryBytes, uint64_t{65535}});
  for (uint64_t i = 0; i < count; ++i)
    if (get(at + countBytes + i * entryBytes, 2) == tag) return true;
  return false;
}

// The layout of a page read from its samples: RGB and CIELab of 8 or 16 unsigned bits, CMYK of
// 16 unsigned bits, RGB and grey of 8 or 16 signed bits, an alpha sample when the extra samples
// say so (one they call unspecified is no alpha, as in libtiff's RGBA interface; one sample
// beyond the colours without an extra-samples tag in the file is the alpha it was shown as,
// straight, as other readers take it). False for anything else.
bool SampleLayoutOf(TIFF* tif, const MemoryFile& file, uint32_t width, uint32_t height, SampleLayout& l) {
  uint16_t format = SAMPLEFORMAT_UINT, extraCount = 0;
  uint16_t* extra = nullptr;
  l.width = width;
  l.height = height;
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  if (!TiffLibrary().TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) return false;
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_INT) return false;
  l.signedSamples = format == SAMPLEFORMAT_INT;
  // Unsigned grey goes through libtiff's RGBA interface, which reads it as other readers do.
  l.grey = l.photometric == PHOTOMETRIC_MINISBLACK && l.signedSamples;
  // So does 8-bit CMYK; that interface has no way to 16-bit inks.
  uint16_t inks = INKSET_CMYK;
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
  l.cmyk = l.photometric == PHOTOMETRIC_SEPARATED && l.bits == 16 && !l.signedSamples && inks == INKSET_CMYK;
  const bool colour = l.photometric == PHOTOMETRIC_RGB || (l.photometric == PHOTOMETRIC_CIELAB && !l.signedSamples);
  if (!colour && !l.grey && !l.cmyk) return false;
  const uint16_t colours = l.grey ? 1 : l.cmyk ? 4 : 3;
  if ((l.bits != 8 && l.bits != 16) || l.samples < colours) return false;
  if (l.planar != PLANARCONFIG_CONTIG && l.planar != PLANARCONFIG_SEPARATE) return false;
  if (l.samples > colours && extraCount > 0 && extra != nullptr && DirectoryHoldsTag(tif, file, TIFFTAG_EXTRASAMPLES)) {
    if (extra[0] == EXTRASAMPLE_ASSOCALPHA) l.alpha = TiffAlpha::Associated;
    if (extra[0] == EXTRASAMPLE_UNASSALPHA) l.alpha = TiffAlpha::Straight;
  } else if (l.samples == colours + 1) {
    l.alpha = TiffAlpha::Straight;
  }
  // Alpha multiplied into L*a*b* is no form any writer uses: such an alpha is kept as it is.
  if (l.photometric == PHOTOMETRIC_CIELAB && l.alpha == TiffAlpha::Associated) l.alpha = TiffAlpha::Straight;
  return true;
}

// The stored picture turned as the orientation tag says (1: rows from the top, columns from the
// left; 2 to 8 mirrored and turned as photographs' orientation gives them), in place: a large
// page turned into a copy would be held twice. Every pixel moves along the cycle of places the
// turn sends it through; a bit a pixel marks those already in their place.
void Orient(ImageFrame& frame, uint16_t orientation) {
  if (orientation < 2 || orientation > 8) return;
  const size_t w = static_cast<size_t>(frame.width), h = static_cast<size_t>(frame.height);
  const bool turned = orientation >= 5;
  const size_t outWidth = turned ? h : w;
  auto target = [&](size_t i) {
    const size_t x = i % w, y = i / w;
    size_t tx = x, ty = y;
    switch (orientation) {
      case ORIENTATION_TOPRIGHT:
        tx = w - 1 - x;
        break;
      case ORIENTATION_BOTRIGHT:
        tx = w - 1 - x, ty = h - 1 - y;
        break;
      case ORIENTATION_BOTLEFT:
        ty = h - 1 - y;
        break;
      case ORIENTATION_LEFTTOP:
        tx = y, ty = x;
        break;
      case ORIENTATION_RIGHTTOP:
        tx = h - 1 - y, ty = x;
        break;
      case ORIENTATION_RIGHTBOT:
        tx = h - 1 - y, ty = w - 1 - x;
        break;
      case ORIENTATION_LEFTBOT:
        tx = y, ty = w - 1 - x;
        break;
      default:
        break;
    }
    return ty * outWidth + tx;
  };
  std::vector<TColor32>& pixels = frame.pixels;
  std::vector<bool> placed(pixels.size(), false);
  for (size_t start = 0; start < pixels.size(); ++start) {
    if (placed[start]) continue;
    TColor32 carried = pixels[start];
    size_t at = start;
    do {
      at = target(at);
      std::swap(carried, pixels[at]);
      placed[at] = true;
    } while (at != start);
  }
  if (turned) std::swap(frame.width, frame.height);
}

// What the directory of the page libtiff is on declares, checked before anything is read: a
// small file can declare a page whose samples or strips would take far more memory than the
// largest picture (thousands of samples a pixel), which libtiff would try to allocate.
void CheckDeclaredSizes(TIFF* tif, uint32_t width, uint32_t height) {
  uint16_t bits = 1, samples = 1;
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  const uint64_t rowBytes = (uint64_t{width} * samples * bits + 7) / 8;
  // 16-bit samples of four channels are the most a page of the largest picture holds.
  if (rowBytes * height > static_cast<uint64_t>(kMaxImageBytes) * 2)
    throw EInvalidImage("Invalid TIFF file: its directory declares " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels of " + std::to_string(samples) + " samples of " +
                        std::to_string(bits) + " bits, more picture data than the program reads");
  uint64_t blockBytes = 0;
  if (TiffLibrary().TIFFIsTiled(tif)) {
    uint32_t tileWidth = 0, tileHeight = 0;
    TiffLibrary().TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TiffLibrary().TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    blockBytes = (uint64_t{tileWidth} * samples * bits + 7) / 8 * tileHeight;
  } else {
    uint32_t rowsPerStrip = height;
    TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    blockBytes = rowBytes * std::min(rowsPerStrip, height);
  }
  if (blockBytes > static_cast<uint64_t>(kMaxImageBytes))
    throw EInvalidImage("Invalid TIFF file: its directory declares " +
                        std::string(TiffLibrary().TIFFIsTiled(tif) ? "tiles" : "strips") + " of " +
                        std::to_string(blockBytes) + " bytes, more than the program reads at once");
}

// How much of a page's picture data the file holds. The file can end inside a strip or tile
// (a file cut short): the rows before that block are whole, and of data stored uncompressed
// also the rows of the block that lie before the end. A page whose data begins past the end is
// no cut but a page that points outside the file.
struct PageData {
  uint32_t wholeRows = 0;  // rows whose data lies in the file
  bool cut = false;        // the file ends inside the page's data
  bool outside = false;    // no row's data lies in the file
  uint64_t reach = 0;      // where the page's data would end
  // Uncompressed strips or tiles that hold fewer bytes than their rows take: the rows before the
  // first row such a block lacks are whole. libtiff reads such a block's whole size from where it
  // starts, on into whatever follows it.
  bool shortBlocks = false;
  uint32_t rowsBeforeShort = 0;
};

PageData PageDataOf(TIFF* tif, const MemoryFile& file, uint32_t width, uint32_t height) {
  PageData page;
  page.wholeRows = height;
  const bool tiled = TiffLibrary().TIFFIsTiled(tif);
  uint64_t *offsets = nullptr, *counts = nullptr;
  if (!TiffLibrary().TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TiffLibrary().TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) ||
      offsets == nullptr || counts == nullptr)
    return page;
  uint32_t blockWidth = width, blockRows = height;
  if (tiled) {
    TiffLibrary().TIFFGetField(tif, TIFFTAG_TILEWIDTH, &blockWidth);
    TiffLibrary().TIFFGetField(tif, TIFFTAG_TILELENGTH, &blockRows);
  } else {
    TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &blockRows);
  }
  blockRows = std::clamp<uint32_t>(blockRows, 1, height);
  if (blockWidth == 0) return page;
  uint16_t compression = COMPRESSION_NONE, photometric = 0;
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TiffLibrary().TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  // Rows of uncompressed strips lie one after another, a scanline apart (subsampled YCbCr
  // rows come in groups, which are not counted).
  const uint64_t scanline = !tiled && compression == COMPRESSION_NONE && photometric != PHOTOMETRIC_YCBCR
                                ? static_cast<uint64_t>(TiffLibrary().TIFFScanlineSize64(tif))
                                : 0;
  const uint64_t across = (uint64_t{width} + blockWidth - 1) / blockWidth;
  const uint64_t perPlane = across * ((uint64_t{height} + blockRows - 1) / blockRows);
  // The bytes a row of an uncompressed block takes, and the bytes of a whole tile.
  uint64_t blockRowBytes = scanline, tileBytes = 0;
  if (tiled && compression == COMPRESSION_NONE && photometric != PHOTOMETRIC_YCBCR) {
    uint32_t tileRows = 0;
    TiffLibrary().TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileRows);
    tileBytes = TiffLibrary().TIFFTileSize64(tif);
    blockRowBytes = tileRows > 0 ? tileBytes / tileRows : 0;
  }
  page.rowsBeforeShort = height;
  bool startsInside = false;
  const uint32_t blocks = TiffLibrary().TIFFNumberOfStrips(tif);
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint64_t start = offsets[i], bytes = counts[i];
    const uint64_t firstRow = (i % perPlane) / across * blockRows;
    if (blockRowBytes > 0 && bytes > 0 && firstRow < height) {
      const uint64_t takes = tiled ? tileBytes : std::min<uint64_t>(blockRows, height - firstRow) * blockRowBytes;
      if (bytes < takes) {
        page.shortBlocks = true;
        page.rowsBeforeShort =
            static_cast<uint32_t>(std::min<uint64_t>(page.rowsBeforeShort, firstRow + bytes / blockRowBytes));
      }
    }
    if (bytes == 0 || (start <= file.size && bytes <= file.size - start)) continue;
    page.reach = std::max(page.reach, start > UINT64_MAX - bytes ? UINT64_MAX : start + bytes);
    uint64_t whole = firstRow;
    if (scanline > 0 && start < file.size) whole += std::min<uint64_t>(blockRows, (file.size - start) / scanline);
    if (whole < page.wholeRows) {
      page.wholeRows = static_cast<uint32_t>(whole);
      startsInside = start < file.size;
    }
  }
  page.cut = page.wholeRows < height && (page.wholeRows > 0 || startsInside);
  page.outside = page.wholeRows < height && !page.cut;
  return page;
}

// A number of `bytes` bytes at `at` in the file's byte order; 0 past the end.
uint64_t FileNumber(const MemoryFile& file, uint64_t at, unsigned bytes) {
  if (file.input == nullptr || at > file.size || file.size - at < bytes) return 0;
  const bool bigEndian = file.input[0] == 'M';
  uint64_t v = 0;
  for (unsigned k = 0; k < bytes; ++k) v |= uint64_t{file.input[at + (bigEndian ? bytes - 1 - k : k)]} << (8 * k);
  return v;
}

// What is wrong with the directory at `at`, in the file's own terms: where it lies, read from
// the file itself rather than from libtiff's text.
std::string DirectoryFault(const MemoryFile& file, uint64_t at) {
  const bool bigTiff = FileNumber(file, 2, 2) == 43;
  const uint64_t countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12;
  if (at >= file.size || file.size - at < countBytes) return "its directory lies outside the file";
  const uint64_t count = FileNumber(file, at, unsigned(countBytes));
  if (count == 0) return "its directory is empty";
  if (count > (file.size - at - countBytes) / entryBytes) return "the file is cut short inside its directory";
  return "its directory is damaged";
}

// Why a file libtiff would not open is refused: its header, or its first directory.
std::string OpenFault(const MemoryFile& file) {
  const uint64_t version = FileNumber(file, 2, 2);
  if (version != 42 && version != 43) return "its header names no TIFF version";
  const uint64_t first = version == 43 ? FileNumber(file, 8, 8) : FileNumber(file, 4, 4);
  if ((version == 43 && file.size < 16) || file.size < 8) return "the file is cut short inside its header";
  return "page 1 could not be read: " + DirectoryFault(file, first);
}

// What is wrong with the directory after the one libtiff is on, when it is not where the file
// says; nothing when that directory lies in the file (or there is none).
std::optional<std::string> NextDirectoryFault(TIFF* tif, const MemoryFile& file) {
  const bool bigTiff = FileNumber(file, 2, 2) == 43;
  const uint64_t countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12;
  const uint64_t at = TiffLibrary().TIFFCurrentDirOffset(tif);
  if (at >= file.size || file.size - at < countBytes) return std::nullopt;
  const uint64_t count = FileNumber(file, at, unsigned(countBytes));
  if (count > (file.size - at - countBytes) / entryBytes) return std::nullopt;
  const uint64_t next = FileNumber(file, at + countBytes + count * entryBytes, bigTiff ? 8 : 4);
  if (next == 0) return std::nullopt;
  return DirectoryFault(file, next);
}

}  // namespace

// The pixels of the page the directory points at. RGB and CIELab pages are read from their
// samples: libtiff's RGBA interface would hand back unassociated alpha premultiplied (losing
// the colours of translucent pixels), associated alpha still multiplied in, 16-bit alpha not
// at all, and L*a*b* without adapting its D50 white to the screen's (white came out cream).
// Other pages go through that interface, asked for the rows as stored; the orientation tag is
// applied here in either case, all eight of its values. Either way the blocks are decoded
// straight into the page's own pixels, which are turned in place: a large page is held once.
//
// A page the file ends inside, or whose data the decoder cannot follow, gives the rows before
// the block that fails, the others transparent, and `rows` says how many of how many, in the
// rows as stored (before the page is turned), and what was wrong.
struct PageRows {
  int read = 0, total = 0;
  std::string what = "the file is cut short";
  bool Cut() const { return read < total; }
};

// Pages of palette, grey, bilevel, CMYK and YCbCr samples through libtiff's RGBA interface, a
// strip or a row of tiles at a time so that a block the decoder reports on is known; the rows
// go straight into `frame`. Returns the rows read, as ReadColourRows does.
uint32_t ReadRgbaRows(TIFF* tif, MemoryFile& file, uint16_t asStored, uint32_t rowsWanted, ImageFrame& frame) {
  char message[1024] = "";
  if (!TiffLibrary().TIFFRGBAImageOK(tif, message))
    throw EInvalidImage(std::string("Unsupported TIFF file: ") + message);
  TIFFRGBAImage image{};
  // Beginning reads no picture data, so a refusal here is of a kind of page, not of damage.
  if (!TiffLibrary().TIFFRGBAImageBegin(&image, tif, 1, message))
    throw EInvalidImage(std::string("Unsupported TIFF file: ") + message);
  struct End {
    TIFFRGBAImage& image;
    ~End() { TiffLibrary().TIFFRGBAImageEnd(&image); }
  } end{image};
  image.req_orientation = asStored;
  const uint32_t width = static_cast<uint32_t>(frame.width), height = static_cast<uint32_t>(frame.height);
  const bool tiled = TiffLibrary().TIFFIsTiled(tif);
  uint32_t band = height;
  if (tiled)
    TiffLibrary().TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
  else
    TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
  band = std::clamp<uint32_t>(band, 1, height);
  uint16_t compression = COMPRESSION_NONE;
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const bool fax = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
                   compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
  WatchDecoder watch(file);
  // Rows [y, y + n) into the frame; whether the decoder went through them without a word.
  auto get = [&](uint32_t y, uint32_t n) {
    image.row_offset = static_cast<int>(y);
    image.col_offset = 0;
    file.decoderTrouble = false;
    const bool ok = TiffLibrary().TIFFRGBAImageGet(&image, frame.pixels.data() + size_t{y} * width, width, n) != 0;
    const bool clean = ok && !file.decoderTrouble;
    file.decoderTrouble = false;
    return clean;
  };
  uint32_t read = rowsWanted;
  for (uint32_t y = 0; y < rowsWanted; y += band) {
    const uint32_t n = std::min(band, rowsWanted - y);
    if (get(y, n)) continue;
    // A fax decoder reports the line it cannot follow when it comes to it, the lines before it
    // decoded as coded; asked for fewer rows, it stops short of that line. The strip's rows
    // before it are kept. They are counted on the strip itself: the RGBA interface decodes rows
    // in pairs.
    uint32_t good = 0, bad = n;
    if (fax && !tiled) {
      const uint64_t scanline = static_cast<uint64_t>(TiffLibrary().TIFFScanlineSize64(tif));
      std::vector<uint8_t> rowsOfStrip(static_cast<size_t>(scanline * n));
      const uint32_t strip = TiffLibrary().TIFFComputeStrip(tif, y, 0);
      while (bad - good > 1) {
        const uint32_t middle = good + (bad - good) / 2;
        file.decoderTrouble = false;
        const bool clean = TiffLibrary().TIFFReadEncodedStrip(tif, strip, rowsOfStrip.data(),
                                                              static_cast<tmsize_t>(scanline * middle)) >= 0 &&
                           !file.decoderTrouble;
        (clean ? good : bad) = middle;
      }
      if (good > 0) get(y, good);
    }
    read = y + good;
    break;
  }
  for (size_t i = 0; i < size_t{read} * width; ++i) {
    const uint32_t p = frame.pixels[i];  // A B G R from high to low byte
    frame.pixels[i] =
        MakeColor32(uint8_t(TIFFGetR(p)), uint8_t(TIFFGetG(p)), uint8_t(TIFFGetB(p)), uint8_t(TIFFGetA(p)));
  }
  return read;
}

ImageFrame ReadPage(TIFF* tif, MemoryFile& file, PageRows* pageRows) {
  uint32_t width = 0, height = 0;
  uint16_t orientation = ORIENTATION_TOPLEFT, planar = PLANARCONFIG_CONTIG;
  TiffLibrary().TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TiffLibrary().TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  TiffLibrary().TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  CheckImageSize(width, height, "TIFF");
  CheckDeclaredSizes(tif, width, height);
  const PageData data = PageDataOf(tif, file, width, height);
  file.dataOutside = data.outside;
  if (data.cut && data.wholeRows == 0)
    throw EInvalidImage("Invalid TIFF file: the file is cut short before the picture data");
  // Planes whose strips hold less than their rows take do not say which of their rows they
  // hold: pixels put together from them would mix rows of one plane with others of another.
  if (data.shortBlocks && (planar == PLANARCONFIG_SEPARATE || data.rowsBeforeShort == 0))
    throw EInvalidImage("Invalid TIFF file: its strips hold less picture data than its rows take");
  uint32_t rows = data.cut ? data.wholeRows : height;
  PageRows result{static_cast<int>(rows), static_cast<int>(height)};
  if (data.shortBlocks && data.rowsBeforeShort < rows) {
    rows = data.rowsBeforeShort;
    result = {static_cast<int>(rows), static_cast<int>(height), "the picture data is cut short"};
  }
  // The block the cut falls in is read with zeros after the end, its whole rows kept.
  struct ZeroFill {
    MemoryFile& file;
    ~ZeroFill() { file.zeroFillTo = 0; }
  } zeroFill{file};
  if (data.cut) file.zeroFillTo = std::min<uint64_t>(data.reach, static_cast<uint64_t>(kMaxImageBytes) * 2);
  ImageFrame frame(static_cast<int>(width), static_cast<int>(height), 0);
  SampleLayout layout;
  const uint16_t asStored = orientation >= 1 && orientation <= 8 ? orientation : ORIENTATION_TOPLEFT;
  const uint32_t read = SampleLayoutOf(tif, file, width, height, layout)
                            ? ReadColourRows(tif, layout, file, rows, frame)
                            : ReadRgbaRows(tif, file, asStored, rows, frame);
  if (read < rows) {
    if (read == 0) DecodeFailed(file);
    result = {static_cast<int>(read), static_cast<int>(height), "the picture data is damaged"};
  }
  *pageRows = result;
  // Rows past the cut or the damage are cleared before the page is turned.
  std::fill(frame.pixels.begin() + static_cast<ptrdiff_t>(size_t{read} * width), frame.pixels.end(), 0u);
  Orient(frame, orientation);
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
  if (!tif) throw EInvalidImage("Invalid TIFF file: " + OpenFault(file));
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

  PageRows pageRows;
  image.frames.push_back(ReadPage(tif.get(), file, &pageRows));
  const int firstRows = image.frames[0].height;
  // Cut or damaged inside a page, the file keeps that page's whole rows, as a cut GIF keeps a
  // frame's.
  if (pageRows.Cut()) {
    image.damage = {pageRows.what, pageRows.read, pageRows.total};
    return image;
  }
  // The page walk: libtiff refuses directory chains that loop. A page that cannot be read
  // ends the walk; the pages before it are kept, whole, and the damage says which one failed.
  int64_t bytes = int64_t(image.frames[0].pixels.size()) * 4;
  while (int(image.frames.size()) < kMaxTiffPages) {
    file.error.clear();
    const int page = int(image.frames.size()) + 1;
    const std::optional<std::string> directoryFault = NextDirectoryFault(tif.get(), file);
    if (!TiffLibrary().TIFFReadDirectory(tif.get())) {
      // The end of the chain, or a directory libtiff cannot take.
      if (!file.error.empty())
        image.damage = BrokenAfterParts("page " + std::to_string(page) + " could not be read: " +
                                            directoryFault.value_or("its directory is damaged"),
                                        page - 1, "page", firstRows);
      break;
    }
    try {
      ImageFrame frame = ReadPage(tif.get(), file, &pageRows);
      bytes += int64_t(frame.pixels.size()) * 4;
      if (bytes > kMaxImageBytes) {
        image.damage = BrokenAfterParts("the pages from page " + std::to_string(page) + " on exceed the size limit",
                                        page - 1, "page", firstRows);
        break;
      }
      image.frames.push_back(std::move(frame));
      if (pageRows.Cut()) {
        image.damage = {pageRows.what + " in page " + std::to_string(page), pageRows.read, pageRows.total};
        break;
      }
    } catch (const EInvalidImage& e) {
      std::string what = e.what();
      for (const std::string prefix : {"Invalid TIFF file: ", "Invalid TIFF image: "})
        if (what.rfind(prefix, 0) == 0) what.erase(0, prefix.size());
      image.damage =
          BrokenAfterParts("page " + std::to_string(page) + " could not be read: " + what, page - 1, "page", firstRows);
      break;
    }
  }
  // Pages past the cap are left unread, and the open says so.
  if (!image.damage.Damaged() && int(image.frames.size()) == kMaxTiffPages) {
    file.error.clear();
    if (TiffLibrary().TIFFReadDirectory(tif.get()))
      image.damage = BrokenAfterParts("the pages from page " + std::to_string(kMaxTiffPages + 1) +
                                          " on exceed the limit of " + std::to_string(kMaxTiffPages) + " pages",
                                      kMaxTiffPages, "page", firstRows);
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

// How a raw fax stream codes its lines. Group 3 streams begin each line with an end-of-line
// code; in two-dimensional coding a tag bit after that code says whether the line is coded alone
// or against the line above. Group 4 streams have no end-of-line codes, only an end mark.
enum class FaxCoding { OneD, TwoD, Group4 };

// The lines of a raw Group 3 page (each starts with an end-of-line code, followed by a tag bit
// in two-dimensional coding), up to its end-of-page mark: two codes with nothing between them.
// codeAfterLastEnd tells, for a page without that mark, whether any code bit follows the last
// end-of-line code: the last line has begun (padding is all zero bits).
uint32_t FaxLineCount(const uint8_t* data, size_t size, bool tagBit, bool* codeAfterLastEnd) {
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
        if (tagBit) {
          ++lastEnd;
          ++bit;
        }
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
std::vector<uint8_t> WrapRawFax(const uint8_t* data, size_t size, uint32_t width, uint32_t height, FaxCoding coding) {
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
  const bool group4 = coding == FaxCoding::Group4;
  put16(kEntries);
  entry(TIFFTAG_IMAGEWIDTH, 4, width);
  entry(TIFFTAG_IMAGELENGTH, 4, height);
  entry(TIFFTAG_BITSPERSAMPLE, 3, 1);
  entry(TIFFTAG_COMPRESSION, 3, group4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
  entry(TIFFTAG_PHOTOMETRIC, 3, PHOTOMETRIC_MINISWHITE);
  entry(TIFFTAG_STRIPOFFSETS, 4, dataAt);
  entry(TIFFTAG_ROWSPERSTRIP, 4, height);
  entry(TIFFTAG_STRIPBYTECOUNTS, 4, static_cast<uint32_t>(size));
  if (group4)
    entry(TIFFTAG_GROUP4OPTIONS, 4, 0);
  else
    entry(TIFFTAG_GROUP3OPTIONS, 4, coding == FaxCoding::TwoD ? GROUP3OPT_2DENCODING : 0);
  put32(0);
  tiff.insert(tiff.end(), data, data + size);
  return tiff;
}

struct FaxPage {
  ImageFrame frame;
  uint32_t height = 0;
  uint32_t rows = 0;         // rows that came out whole
  uint32_t longestLine = 0;  // the most pixels a line coded beyond the width
  uint32_t badCodes = 0;     // code words the decoder could not follow
  bool lastLineCut = false;
  bool dataEnded = false;      // the decoder met the end of the data
  bool lastLineBegun = false;  // code bits follow the last end-of-line code: the data ends inside a line
};

// Decodes `height` lines of `width`.
FaxPage DecodeRawFax(const uint8_t* data, size_t size, uint32_t width, uint32_t height, FaxCoding coding,
                     bool lastLineBegun) {
  const std::vector<uint8_t> tiffBytes = WrapRawFax(data, size, width, height, coding);
  MemoryFile file;
  file.input = tiffBytes.data();
  file.size = tiffBytes.size();
  if (height >= 2) file.lastRow = static_cast<int64_t>(height) - 1;
  auto tif = OpenMemory(file, "rm", OnFaxWarning, OnFaxError);
  if (!tif) throw EInvalidImage("Invalid fax file: " + file.error);
  FaxPage page;
  page.height = height;
  page.lastLineBegun = lastLineBegun;
  page.frame = ImageFrame(static_cast<int>(width), static_cast<int>(height), 0xFFFFFFFFu);
  std::vector<uint8_t> line(static_cast<size_t>(TiffLibrary().TIFFScanlineSize(tif.get())));
  if (line.size() < (width + 7) / 8) throw EInvalidImage("Invalid fax file: bad line size");
  for (uint32_t y = 0; y < height; ++y) {
    if (TiffLibrary().TIFFReadScanline(tif.get(), line.data(), y, 0) < 0) break;
    for (uint32_t x = 0; x < width; ++x)
      if ((line[x / 8] >> (7 - x % 8)) & 1) page.frame.At(static_cast<int>(x), static_cast<int>(y)) = 0xFF000000u;
    page.rows = y + 1;
  }
  page.longestLine = file.longestLine;
  page.badCodes = file.badCodes;
  page.dataEnded = file.faxDataEnded;
  // The file ends inside its last line when the decoder had to fill that line out: a line that
  // reaches the page width is whole, also on a page that ends without its end-of-page mark
  // or a closing end-of-line code (fax modems often pass such pages on). A short last line is
  // cut unless it has no pixels at all after lines that had some (an end-of-line code with
  // nothing after it) and no code bit followed its end-of-line code.
  // Lines narrower than the page, all of one width, are whole: the last is cut only when it is
  // shorter than the line above.
  const bool narrowPage = height >= 2 && file.shortLineBefore == static_cast<int64_t>(height) - 2 &&
                          file.shortLineBeforePixels == file.shortLinePixels;
  const bool lastLineShort = file.shortLine == static_cast<int64_t>(height) - 1 && !narrowPage;
  page.lastLineCut = lastLineShort && (file.shortLinePixels > 0 || height == 1 || lastLineBegun);
  // A last line that codes more pixels than every line above it is what is left of a line the
  // file was cut in: the page keeps the others' width and the line is told as cut.
  if (file.lastRowLength > std::max(width, file.longestLine)) page.lastLineCut = true;
  return page;
}

// A Group 3 page: lines of 1728 pixels unless they code more.
FaxPage DecodeGroup3(const uint8_t* data, size_t size, FaxCoding coding) {
  constexpr uint32_t kFaxWidth = 1728;
  bool lastLineBegun = false;
  const uint32_t height = FaxLineCount(data, size, coding == FaxCoding::TwoD, &lastLineBegun);
  if (height == 0) return {};
  CheckImageSize(kFaxWidth, height, "fax");
  FaxPage page = DecodeRawFax(data, size, kFaxWidth, height, coding, lastLineBegun);
  if (page.longestLine > kFaxWidth) {
    CheckImageSize(page.longestLine, height, "fax");
    page = DecodeRawFax(data, size, page.longestLine, height, coding, lastLineBegun);
  }
  return page;
}

bool Clean(const FaxPage& page) { return page.height > 0 && page.rows == page.height && page.badCodes == 0; }

// Every line read but the last, which the data ends inside: a page cut short, not a sign of
// another coding. Read as two-dimensional, what is left of such a line can pass for whole lines
// of any width, so that reading would give the page a width its lines never had.
bool CutInItsLastLine(const FaxPage& page) {
  return page.height > 0 && page.rows + 1 == page.height && page.badCodes == 0 && page.dataEnded;
}

// The rows of a Group 4 page of `width` before its end mark. A Group 4 stream says nothing of its
// width, so it is tried at the page widths of fax machines; a wrong width soon gives code words
// the decoder cannot follow. Returns false unless the page decodes without those, to its end
// mark or to the end of the data (cut: the last row is incomplete).
bool CountGroup4Rows(const uint8_t* data, size_t size, uint32_t width, uint32_t* rows, bool* cut) {
  // Every row takes at least one bit.
  const uint64_t most = std::min<uint64_t>(
      {uint64_t{size} * 8, static_cast<uint64_t>(kMaxImageSide), static_cast<uint64_t>(kMaxImageBytes) / 4 / width});
  if (most == 0) return false;
  const std::vector<uint8_t> tiffBytes = WrapRawFax(data, size, width, static_cast<uint32_t>(most), FaxCoding::Group4);
  MemoryFile file;
  file.input = tiffBytes.data();
  file.size = tiffBytes.size();
  auto tif = OpenMemory(file, "rm", OnFaxWarning, OnFaxError);
  if (!tif) return false;
  std::vector<uint8_t> line(static_cast<size_t>(TiffLibrary().TIFFScanlineSize(tif.get())));
  for (uint32_t y = 0; y < most; ++y) {
    file.lastFaxWarning.clear();
    file.faxDataEnded = false;
    if (TiffLibrary().TIFFReadScanline(tif.get(), line.data(), y, 0) < 0 || file.badCodes > 0) return false;
    const std::string& warning = file.lastFaxWarning;
    if (warning.empty()) continue;
    // The data ended inside this row (the decoder fills the rest of it with white).
    if (file.faxDataEnded) {
      *cut = true;
      *rows = y + 1;
      return true;
    }
    // The end mark reads as a line that ends before its first pixel.
    *rows = y;
    *cut = false;
    return y > 0 && warning.rfind("Premature EOL", 0) == 0 && warning.find("(got 0,") != std::string::npos;
  }
  return false;
}

FaxPage DecodeGroup4(const uint8_t* data, size_t size) {
  for (uint32_t width : {1728u, 2048u, 2432u, 3456u, 4096u, 4864u}) {
    uint32_t rows = 0;
    bool cut = false;
    if (!CountGroup4Rows(data, size, width, &rows, &cut)) continue;
    FaxPage page = DecodeRawFax(data, size, width, rows, FaxCoding::Group4, false);
    page.lastLineCut = cut;
    return page;
  }
  return {};
}

}  // namespace

RasterImage ReadRawFax(const uint8_t* data, size_t size) {
  // Most fax streams code every line alone; a stream without end-of-line codes is tried as Group
  // 4, and one whose lines those rules cannot follow as two-dimensional Group 3. Of the two Group 3
  // readings, the one with the most rows, then the fewest code words it cannot follow, wins.
  FaxCoding coding = FaxCoding::OneD;
  FaxPage page = DecodeGroup3(data, size, FaxCoding::OneD);
  if (page.height == 0) {
    page = DecodeGroup4(data, size);
    coding = FaxCoding::Group4;
  } else if (!Clean(page) && !CutInItsLastLine(page)) {
    FaxPage twoD = DecodeGroup3(data, size, FaxCoding::TwoD);
    if (twoD.height > 0 &&
        (page.height == 0 || twoD.rows > page.rows || (twoD.rows == page.rows && twoD.badCodes < page.badCodes))) {
      page = std::move(twoD);
      coding = FaxCoding::TwoD;
    }
  }
  if (page.height == 0) throw EInvalidImage("Invalid fax file: no fax lines found");
  // A page of one line that the data ends inside: what is left of the line can code any number
  // of pixels, and no line before it gives the page's width.
  if (coding != FaxCoding::Group4 && page.height == 1 && page.lastLineBegun)
    throw EInvalidImage("Invalid fax file: the file is cut short in its first line");
  // The lines above the cut are whole; the cut one stays white and is told as cut.
  if (coding == FaxCoding::OneD && CutInItsLastLine(page)) {
    page.rows = page.height;
    page.lastLineCut = true;
  }
  if (page.rows < page.height)
    throw EInvalidImage("Invalid fax file: the fax data is damaged (" + std::to_string(page.rows) + " of " +
                        std::to_string(page.height) + " rows read)");
  const int height = static_cast<int>(page.height);
  RasterImage image(std::move(page.frame), 1);
  if (page.lastLineCut) image.damage = EndedEarly(height - 1, height);
  // A fax line's set bits are black (the stream is read as a page whose 0 is white).
  image.palette.count = 2;
  image.palette.entries[0] = {255, 255, 255, 0};
  image.palette.entries[1] = {0, 0, 0, 0};
  switch (coding) {
    case FaxCoding::OneD:
      image.compression = "group3";
      image.options.tiffCompression = TiffCompression::Group3_1D;
      break;
    case FaxCoding::TwoD:
      image.compression = "group3";
      image.options.tiffCompression = TiffCompression::Group3_2D;
      break;
    case FaxCoding::Group4:
      image.compression = "group4";
      image.options.tiffCompression = TiffCompression::Group4;
      break;
  }
  image.dpiX = image.dpiY = 72;
  return image;
}
