// PNG through libpng: every colour type and depth is read as 32-bit pixels; writes palette
// images of 1, 4 or 8 bits (with a transparent entry), RGB and RGBA, interlaced or not, with
// a chosen filter and compression level.

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/png_writer.h"

namespace {

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (count > in->size - in->pos) png_error(png, "unexpected end of file");
  std::memcpy(out, in->data + in->pos, count);
  in->pos += count;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void FlushNothing(png_structp) {}

// libpng reports errors by long jump; the message is kept so it can be thrown afterwards.
struct ErrorState {
  char message[200] = "";
};

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Everything one PNG write hands libpng: the header, the optional palette (for paletted
// images the colour table, for RGB ones a suggested palette), the transparency of palette
// entries and the options of the writer.
struct PngLayout {
  int width = 0;
  int height = 0;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  bool interlace = false;
  png_color palette[256] = {};
  int paletteCount = 0;
  png_byte alphas[256] = {};
  int alphaCount = 0;
  double dpiX = 0;
  double dpiY = 0;
  int compression = -1;  // libpng's default
  int filter = -1;       // libpng's choice per row
};

enum class PngResult { Written, NoMemory, Failed };

// libpng filters the rows and hands them to zlib; zlib's higher levels take seconds on
// pictures of few colours, so libpng writes the filtered rows uncompressed and libdeflate
// compresses them again at the same level (at each level its output is as small as zlib's or
// smaller, in a fraction of the time). Everything but the pixel data stays as libpng wrote it,
// and the pixel data carries the very rows libpng filtered.
class RecompressedPixelData {
 public:
  // `png` is a whole file written with compression level 0; false when it is not as expected
  // or memory runs out, leaving `png` as it was.
  static bool Apply(std::vector<uint8_t>& png, int level) {
    size_t first = 0, end = 0;
    std::vector<Span> stream;
    if (!FindPixelData(png, first, end, stream)) return false;
    std::vector<uint8_t> rows;
    if (!Inflate(stream, rows)) return false;
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor) return false;
    // Left uncleared: only the bytes the compressor writes are ever touched, and for a
    // picture at the size cap the bound is hundreds of megabytes.
    const size_t bound = libdeflate_zlib_compress_bound(compressor, rows.size());
    const std::unique_ptr<uint8_t[]> packed(new uint8_t[bound]);
    const size_t n = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), packed.get(), bound);
    libdeflate_free_compressor(compressor);
    if (n == 0) return false;
    std::vector<uint8_t>().swap(rows);
    // One chunk holds at most 2^31 - 1 bytes.
    constexpr size_t kMaxChunk = size_t{1} << 30;
    std::vector<uint8_t> out;
    out.reserve(first + n + (n / kMaxChunk + 1) * 12 + (png.size() - end));
    out.assign(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(first));
    for (size_t at = 0; at < n; at += kMaxChunk)
      AppendChunk(out, "IDAT", packed.get() + at, std::min(kMaxChunk, n - at));
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(end), png.end());
    png.swap(out);
    return true;
  }

 private:
  struct Span {
    const uint8_t* data;
    size_t size;
  };

  // The pixel data chunks, which follow one another: where the first starts, where the last
  // ends and their contents in order, read where they lie.
  static bool FindPixelData(const std::vector<uint8_t>& png, size_t& first, size_t& end, std::vector<Span>& stream) {
    size_t pos = 8;
    bool seen = false, done = false;
    while (png.size() - pos >= 12) {
      const size_t length = GetBE32(png.data() + pos);
      if (length > png.size() - pos - 12) return false;
      const bool pixels = std::memcmp(png.data() + pos + 4, "IDAT", 4) == 0;
      if (pixels) {
        if (done) return false;
        if (!seen) first = pos;
        seen = true;
        stream.push_back({png.data() + pos + 8, length});
        end = pos + 12 + length;
      } else if (seen) {
        done = true;
      }
      pos += 12 + length;
    }
    return seen && pos == png.size();
  }

  static bool Inflate(const std::vector<Span>& stream, std::vector<uint8_t>& rows) {
    constexpr size_t kStep = size_t{1} << 30;  // what one call of zlib takes or gives at most
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    // Stored blocks: the rows are a little smaller than the stream.
    size_t total = 0;
    for (const Span& span : stream) total += span.size;
    rows.resize(total + 64);
    size_t chunk = 0, in = 0, out = 0;
    int result = Z_OK;
    while (result == Z_OK) {
      while (chunk < stream.size() && in == stream[chunk].size) {
        ++chunk;
        in = 0;
      }
      if (out == rows.size()) rows.resize(rows.size() * 2);
      const bool haveInput = chunk < stream.size();
      z.next_in = haveInput ? const_cast<Bytef*>(stream[chunk].data + in) : nullptr;
      z.avail_in = haveInput ? static_cast<uInt>(std::min(kStep, stream[chunk].size - in)) : 0;
      z.next_out = rows.data() + out;
      z.avail_out = static_cast<uInt>(std::min(kStep, rows.size() - out));
      const size_t gaveIn = z.avail_in, gaveOut = z.avail_out;
      result = inflate(&z, Z_NO_FLUSH);
      in += gaveIn - z.avail_in;
      out += gaveOut - z.avail_out;
      // Out of room is not an error, nor the end of one chunk; out of input before the end is.
      if (result == Z_BUF_ERROR && (out == rows.size() || (haveInput && z.avail_in == 0))) result = Z_OK;
      if (result == Z_OK && !haveInput && gaveOut == z.avail_out) result = Z_BUF_ERROR;
    }
    inflateEnd(&z);
    rows.resize(out);
    return result == Z_STREAM_END;
  }

  static void AppendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length) {
    const uint8_t head[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                             uint8_t(type[0]),      uint8_t(type[1]),      uint8_t(type[2]),     uint8_t(type[3])};
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), data, data + length);
    uLong crc = crc32(0L, head + 4, 4);
    crc = crc32(crc, data, static_cast<uInt>(length));
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.insert(out.end(), tail, tail + 4);
  }
};

// The one libpng set-up of the program: the write and information structures, the error
// bridge, the header and the rows; the bytes go to `out`. Nothing that throws runs while
// libpng may jump.
PngResult EncodePngRows(const PngLayout& layout, png_bytep* rows, std::vector<uint8_t>& out, std::string& problem) {
  // Room for the uncompressed rows, so the file does not grow by copies as libpng writes.
  const int channels = layout.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : layout.colorType == PNG_COLOR_TYPE_RGB     ? 3
                                                                    : 1;
  const size_t raw = (static_cast<size_t>(layout.width) * channels * layout.bitDepth / 8 + 2) *
                     static_cast<size_t>(layout.height) * (layout.interlace ? 2 : 1);
  try {
    out.reserve(raw + raw / 64 + 4096);
  } catch (const std::bad_alloc&) {
    return PngResult::NoMemory;
  }
  ErrorState errors;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnError, OnWarning);
  if (!png) return PngResult::NoMemory;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return PngResult::NoMemory;
  }
  volatile bool failed = false;
  if (setjmp(png_jmpbuf(png))) {
    failed = true;
  } else {
    png_set_write_fn(png, &out, WriteToMemory, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 layout.bitDepth, layout.colorType, layout.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.paletteCount > 0) png_set_PLTE(png, info, layout.palette, layout.paletteCount);
    if (layout.alphaCount > 0) png_set_tRNS(png, info, layout.alphas, layout.alphaCount, nullptr);
    if (layout.dpiX > 0 && layout.dpiY > 0)
      png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(layout.dpiX / 0.0254)),
                   static_cast<png_uint_32>(std::lround(layout.dpiY / 0.0254)), PNG_RESOLUTION_METER);
    png_set_compression_level(png, 0);  // compressed again afterwards, at the level asked
    static constexpr int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                                       PNG_FILTER_PAETH};
    if (layout.filter >= 0 && layout.filter <= 4) png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters[layout.filter]);
    png_write_info(png, info);
    if (layout.interlace) png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  if (failed) {
    problem = errors.message;
    return PngResult::Failed;
  }
  // libpng's default level is zlib's.
  const int level = layout.compression >= 0 ? std::min(layout.compression, 9) : 6;
  try {
    if (!RecompressedPixelData::Apply(out, level)) {
      problem = "the pixel data could not be compressed";
      return PngResult::Failed;
    }
  } catch (const std::bad_alloc&) {
    return PngResult::NoMemory;
  }
  return PngResult::Written;
}

}  // namespace

namespace {

// Ancillary chunks libpng may keep, and the bytes one chunk may take. A picture needs none of
// the text, and inflating and gathering thousands of compressed text chunks costs seconds: text
// is skipped unread, other kept chunks (colour profile, suggested palettes) count against the
// cache, and no chunk but the pixel data may be larger than this.
constexpr png_uint_32 kMaxKeptChunks = 64;
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{1} << 20;
constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";

thread_local int textChunksKept = 0;

}  // namespace

int PngTextChunksKeptByLastRead() { return textChunksKept; }

// libpng allocates (and clears) a buffer of a chunk's declared length before it reads the
// chunk, so a few bytes claiming a gigabyte of text cost a gigabyte. The whole file is in
// memory: a chunk before the end chunk that claims more bytes than the file holds is damage.
bool PngChunksFitTheData(const uint8_t* data, size_t size) {
  size_t pos = 8;
  while (size - pos >= 8) {
    const uint32_t length = GetBE32(data + pos);
    if (length > size - pos - 8 || size - pos - 8 - length < 4) return false;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) break;
    pos += 12 + size_t{length};
  }
  return true;
}

RasterImage ReadPng(const uint8_t* data, size_t size) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) throw EInvalidImage("Invalid PNG file: missing PNG signature");
  if (!PngChunksFitTheData(data, size)) throw EInvalidImage("Invalid PNG file: a chunk runs past the end of the file");
  // Everything libpng's long jump may cross lives on the heap, out of the jump's way.
  struct State {
    RasterImage image;
    ImageFrame frame;
    std::vector<png_bytep> rows;
    ErrorState errors;
  };
  auto state = std::make_unique<State>();
  RasterImage& image = state->image;
  ImageFrame& frame = state->frame;
  std::vector<png_bytep>& rows = state->rows;
  ErrorState& errors = state->errors;
  MemoryInput input{data, size, 0};
  textChunksKept = 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnError, OnWarning);
  if (!png) throw EOutOfMemory();
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw EOutOfMemory();
  }
  volatile bool failed = false;
  if (setjmp(png_jmpbuf(png))) {
    failed = true;
  } else {
    png_set_read_fn(png, &input, ReadFromMemory);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_cache_max(png, kMaxKeptChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    int bitDepth = png_get_bit_depth(png, info), colorType = png_get_color_type(png, info);
    int channels = png_get_channels(png, info);
    if (static_cast<int64_t>(width) * height * 4 > kMaxImageBytes) png_error(png, "image too large");
    image.bitsPerPixel = bitDepth * channels;
    image.grayscale = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    image.options.pngInterlace = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    image.compression = "deflate";
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
      png_colorp palette = nullptr;
      int count = 0;
      if (png_get_PLTE(png, info, &palette, &count) && palette) {
        image.palette.count = std::min(count, 256);
        for (int i = 0; i < image.palette.count; ++i)
          image.palette.entries[i] = {palette[i].red, palette[i].green, palette[i].blue, 0};
      }
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
      png_bytep alphas = nullptr;
      int count = 0;
      png_color_16p key = nullptr;
      png_get_tRNS(png, info, &alphas, &count, &key);
      image.options.transparent = true;
      if (colorType == PNG_COLOR_TYPE_PALETTE && alphas) {
        for (int i = 0; i < count && i < image.palette.count; ++i)
          if (alphas[i] == 0) {
            image.options.transparentColor = image.palette.Color32(i) & 0xFFFFFF;
            break;
          }
      } else if (key) {
        int shift = bitDepth == 16 ? 8 : 0;
        if (image.grayscale) {
          int g = key->gray >> shift;
          if (bitDepth < 8) g = g * 255 / ((1 << bitDepth) - 1);
          image.options.transparentColor = MakeColor32(uint8_t(g), uint8_t(g), uint8_t(g), 0);
        } else {
          image.options.transparentColor =
              MakeColor32(uint8_t(key->red >> shift), uint8_t(key->green >> shift), uint8_t(key->blue >> shift), 0);
        }
      }
    }
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
      image.dpiX = resX * 0.0254;
      image.dpiY = resY * 0.0254;
    }

    // Everything becomes 8-bit BGRA, which is 0xAARRGGBB in memory on this little-endian CPU.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row layout");

    frame.width = static_cast<int>(width);
    frame.height = static_cast<int>(height);
    frame.pixels.assign(static_cast<size_t>(width) * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
      rows[y] = reinterpret_cast<png_bytep>(frame.pixels.data() + static_cast<size_t>(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, info);
    textChunksKept = png_get_text(png, info, nullptr, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (failed) throw EInvalidImage(std::string("Invalid PNG file: ") + errors.message);
  if (frame.width <= 0 || frame.height <= 0) throw EInvalidImage("Invalid PNG file: empty image");
  image.frames.push_back(std::move(frame));
  // `image` names the heap state's picture: returned as it is, it would be copied whole.
  return std::move(image);
}

std::vector<uint8_t> WritePng(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  const ImageOptions& o = image.options;
  const int w = frame.width, h = frame.height;
  const int bits = image.bitsPerPixel <= 1                      ? 1
                   : image.bitsPerPixel <= 4                    ? 4
                   : image.bitsPerPixel <= 8                    ? 8
                   : image.bitsPerPixel <= 24 && !o.transparent ? 24
                                                                : 32;
  IndexedPixels indexed;
  int transparentIndex = -1;
  if (bits <= 8) indexed = IndexFrame(image, frame, bits, o.transparent ? &transparentIndex : nullptr);
  const TColor32 key = o.transparentColor & 0xFFFFFF;

  // Rows in PNG's own layout, prepared before libpng runs so nothing throws inside it.
  const size_t rowBytes = bits <= 8 ? (static_cast<size_t>(w) * bits + 7) / 8 : static_cast<size_t>(w) * (bits / 8);
  std::vector<uint8_t> raster(rowBytes * h, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = raster.data() + rowBytes * y;
    for (int x = 0; x < w; ++x) {
      if (bits <= 8) {
        int shift = 8 - bits - (x * bits) % 8;
        row[(x * bits) / 8] |= static_cast<uint8_t>(indexed.At(x, y) << shift);
      } else {
        TColor32 c = frame.At(x, y);
        uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
        p[0] = RedOf(c);
        p[1] = GreenOf(c);
        p[2] = BlueOf(c);
        if (bits == 32) {
          uint8_t a = image.bitsPerPixel >= 32 ? AlphaOf(c) : 255;
          if (o.transparent && (c & 0xFFFFFF) == key) a = 0;
          p[3] = a;
        }
      }
    }
  }

  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) rows[y] = raster.data() + rowBytes * y;
  PngLayout layout;
  layout.width = w;
  layout.height = h;
  layout.bitDepth = bits <= 8 ? bits : 8;
  layout.colorType = bits <= 8 ? PNG_COLOR_TYPE_PALETTE : bits == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
  layout.interlace = o.pngInterlace;
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i)
      layout.palette[i] = {indexed.palette.entries[i].red, indexed.palette.entries[i].green,
                           indexed.palette.entries[i].blue};
    layout.paletteCount = 1 << bits;
    std::fill(std::begin(layout.alphas), std::end(layout.alphas), 255);
    if (transparentIndex >= 0) {
      layout.alphas[transparentIndex] = 0;
      layout.alphaCount = transparentIndex + 1;
    }
  }
  layout.dpiX = image.dpiX;
  layout.dpiY = image.dpiY;
  layout.compression = std::clamp(o.pngCompression, 0, 9);
  layout.filter = o.pngFilter;
  std::vector<uint8_t> out;
  std::string problem;
  switch (EncodePngRows(layout, rows.data(), out, problem)) {
    case PngResult::Written:
      break;
    case PngResult::NoMemory:
      throw EOutOfMemory();
    case PngResult::Failed:
      throw EInvalidImage("Error Writing PNG File! " + problem);
  }
  return out;
}

void WritePngFile(const std::string& file, const ImageFrame& picture, uint32_t transparentColour, bool keepAlpha,
                  const ImageOptions* options) {
  const bool keyed = transparentColour != kNoTransparentColour;
  const bool alpha = keyed || keepAlpha;
  const int w = picture.width, h = picture.height;
  const size_t channels = alpha ? 4 : 3;
  const size_t rowBytes = static_cast<size_t>(w) * channels;
  const TColor32 key = transparentColour & 0xFFFFFF;
  std::vector<uint8_t> raster(rowBytes * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    uint8_t* p = raster.data() + rowBytes * static_cast<size_t>(y);
    for (int x = 0; x < w; ++x, p += channels) {
      const TColor32 c = picture.At(x, y);
      p[0] = RedOf(c);
      p[1] = GreenOf(c);
      p[2] = BlueOf(c);
      if (alpha) p[3] = keyed && (c & 0xFFFFFF) == key ? 0 : keepAlpha ? AlphaOf(c) : 255;
    }
  }
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = raster.data() + rowBytes * static_cast<size_t>(y);
  // A suggested palette for viewers of few colours: a 6 x 7 x 6 colour cube and greys. An RGB
  // file gets no transparency chunk: with a zero value it would make black transparent.
  PngLayout layout;
  layout.width = w;
  layout.height = h;
  layout.colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  for (int i = 0; i < 252; ++i)
    layout.palette[i] = {static_cast<png_byte>(i / 42 * 51), static_cast<png_byte>(i / 6 % 7 * 255 / 6),
                         static_cast<png_byte>(i % 6 * 51)};
  for (int i = 252; i < 256; ++i) {
    const auto v = static_cast<png_byte>((i - 251) * 51);
    layout.palette[i] = {v, v, v};
  }
  layout.paletteCount = 256;
  if (options) {
    layout.interlace = options->pngInterlace;
    layout.compression = std::clamp(options->pngCompression, 0, 9);
    layout.filter = options->pngFilter;
  }
  std::vector<uint8_t> bytes;
  std::string problem;
  // Encoded in memory first, so a failure leaves no file behind.
  if (w < 1 || h < 1 || EncodePngRows(layout, rows.data(), bytes, problem) != PngResult::Written)
    throw Exception("Error Writing PNG File!");
  std::unique_ptr<AtomicFileWriter> writer;
  try {
    writer = std::make_unique<AtomicFileWriter>(file);
  } catch (const EInOutError&) {
    throw Exception("Error Opening File " + file + "!");
  }
  try {
    writer->File().Write(bytes.data(), bytes.size());
    writer->Commit();
  } catch (const EInOutError&) {
    throw Exception("Error Writing PNG File!");
  }
}
