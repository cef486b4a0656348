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
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/byte_sink.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/png_writer.h"
#include "platform/parallel_bands.h"
#include "platform/pixel_memory.h"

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
  // Called from inside libpng, which is C: no exception may pass through it. A failed store
  // goes back as libpng's own error, once the exception is over.
  bool stored = true;
  try {
    out->insert(out->end(), data, data + count);
  } catch (...) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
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

// Appends one chunk: length, type, data and the CRC of type and data.
void AppendChunk(TByteSink& out, const char* type, const uint8_t* data, size_t length) {
  const uint8_t head[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                           uint8_t(type[0]),      uint8_t(type[1]),      uint8_t(type[2]),     uint8_t(type[3])};
  out.Append(head, 8);
  if (length > 0) out.Append(data, length);
  uLong crc = crc32(0L, head + 4, 4);
  if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
  const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
  out.Append(tail, 4);
}

// Gives row y of the picture in PNG's own layout (packed indices, RGB or RGBA bytes).
using RowSource = std::function<void(int y, uint8_t* row)>;

// The pixel data of a PNG, made row by row. Rows are filtered here, the way libpng chooses
// (one filter asked for, or for 8-bit colour rows the one whose bytes sum smallest as signed
// values), so the stream carries exactly the rows libpng would have filtered. libpng stays
// the writer of the header chunks; what it cannot do well is compress: zlib's higher levels
// take seconds on pictures of few colours, and one zlib stream keeps one core busy. Tiny
// pictures are compressed in one piece by libdeflate; the rest go through zlib in pieces
// compressed side by side, each ended on a byte boundary so that the pieces joined are one
// stream (the window starts afresh with each piece, which costs little at these sizes). No
// picture, however large, needs a second copy of itself.
class PixelDataWriter {
 public:
  PixelDataWriter(const PngLayout& layout, const RowSource& source) : layout_(layout), source_(source) {
    channels_ = layout.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : layout.colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    pixelBits_ = layout.bitDepth * channels_;
    step_ = std::max(1, pixelBits_ / 8);
    filters_ = ChosenFilters();
  }

  // Appends the IDAT chunks to `out`; false (with `problem`) when compression fails.
  bool Append(TByteSink& out, std::string& problem) {
    const int level = layout_.compression >= 0 ? std::min(layout_.compression, 9) : 6;
    uint64_t total = 0;
    ForEachPassRow([&](int, int passWidth, int) { total += 1 + RowBytes(passWidth); });
    if (level > 0 && total <= kWholeBytes) return AppendWhole(out, level, static_cast<size_t>(total), problem);
    return AppendStreamed(out, level, problem);
  }

 private:
  static constexpr uint64_t kWholeBytes = uint64_t{128} << 10;
  static constexpr size_t kChunkBytes = size_t{1} << 20;
  static constexpr size_t kPieceBytes = size_t{4} << 20;
  static constexpr size_t kMinPieceBytes = size_t{64} << 10;

  enum Filter : uint8_t { kNone = 1, kSub = 2, kUp = 4, kAvg = 8, kPaeth = 16 };

  // libpng's choice: one filter asked for, else none for palette rows and rows of fewer than
  // 8 bits, else all of them tried; filters needing a row above or a pixel before are dropped
  // for a picture one row high or one pixel wide.
  uint8_t ChosenFilters() const {
    static constexpr uint8_t kOne[] = {kNone, kSub, kUp, kAvg, kPaeth};
    uint8_t f = layout_.filter >= 0 && layout_.filter <= 4 ? kOne[layout_.filter]
                : layout_.colorType == PNG_COLOR_TYPE_PALETTE || layout_.bitDepth < 8
                    ? uint8_t{kNone}
                    : uint8_t{kNone | kSub | kUp | kAvg | kPaeth};
    if (layout_.height == 1) f &= uint8_t(~(kUp | kAvg | kPaeth));
    if (layout_.width == 1) f &= uint8_t(~(kSub | kAvg | kPaeth));
    return f ? f : uint8_t{kNone};
  }

  size_t RowBytes(int width) const { return (static_cast<size_t>(width) * pixelBits_ + 7) / 8; }

  // Calls visit(y, passWidth, pass) for every row written, pass by pass when interlaced
  // (pass -1 when not); empty passes are skipped as libpng skips them.
  template <typename Visit>
  void ForEachPassRow(Visit visit) const {
    if (!layout_.interlace) {
      for (int y = 0; y < layout_.height; ++y) visit(y, layout_.width, -1);
      return;
    }
    for (int pass = 0; pass < 7; ++pass) {
      const int width = (layout_.width - kStartX[pass] + kStepX[pass] - 1) / kStepX[pass];
      if (width <= 0 || layout_.height <= kStartY[pass]) continue;
      for (int y = kStartY[pass]; y < layout_.height; y += kStepY[pass]) visit(y, width, pass);
    }
  }

  struct RowRef {
    int y, width, pass;
  };

  std::vector<RowRef> AllRows() const {
    std::vector<RowRef> rows;
    ForEachPassRow([&](int y, int width, int pass) { rows.push_back({y, width, pass}); });
    return rows;
  }

  // The row as the pass holds it, unfiltered, in `raw`; `source` is scratch of a full row.
  void RawRow(const RowRef& r, uint8_t* source, uint8_t* raw) const {
    source_(r.y, source);
    if (r.pass < 0)
      std::memcpy(raw, source, RowBytes(r.width));
    else
      PickPassPixels(source, raw, r.pass, r.width);
  }

  // Filters rows [begin, end), handing each filtered row (its filter byte first) to `take`.
  // A range that starts inside a pass takes the row above from the row before it.
  template <typename Take>
  void FilterRows(const std::vector<RowRef>& rows, size_t begin, size_t end, Take take) const {
    const size_t full = RowBytes(layout_.width);
    std::vector<uint8_t> source(full), raw(full), previous(full, 0), trial(full + 1), best(full + 1);
    if (begin > 0 && begin < end && rows[begin - 1].pass == rows[begin].pass)
      RawRow(rows[begin - 1], source.data(), previous.data());
    for (size_t i = begin; i < end; ++i) {
      const RowRef& r = rows[i];
      if (i > begin && rows[i - 1].pass != r.pass) std::fill(previous.begin(), previous.end(), 0);  // a new pass
      RawRow(r, source.data(), raw.data());
      const size_t n = RowBytes(r.width);
      FilterOne(raw.data(), previous.data(), n, trial.data(), best.data());
      take(best.data(), n + 1);
      std::swap(raw, previous);
    }
  }

  // The pixels of one full row that belong to an interlace pass, packed.
  void PickPassPixels(const uint8_t* row, uint8_t* out, int pass, int width) const {
    if (pixelBits_ >= 8) {
      const size_t bytes = static_cast<size_t>(pixelBits_ / 8);
      for (int i = 0; i < width; ++i)
        std::memcpy(out + i * bytes, row + static_cast<size_t>(kStartX[pass] + i * kStepX[pass]) * bytes, bytes);
      return;
    }
    std::memset(out, 0, RowBytes(width));
    const int bits = pixelBits_, mask = (1 << bits) - 1;
    for (int i = 0; i < width; ++i) {
      const int x = kStartX[pass] + i * kStepX[pass];
      const int value = (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & mask;
      out[i * bits / 8] |= static_cast<uint8_t>(value << (8 - bits - (i * bits) % 8));
    }
  }

  static uint32_t Cost(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i] < 128 ? p[i] : 256 - p[i];
    return sum;
  }

  // Filters `row` into `best` (type byte first); `trial` is scratch of the same size.
  void FilterOne(const uint8_t* row, const uint8_t* above, size_t n, uint8_t* trial, uint8_t* best) const {
    uint64_t mins = UINT64_MAX;
    bool chosen = false;
    const bool only = (filters_ & (filters_ - 1)) == 0;
    for (const uint8_t f : {kNone, kSub, kUp, kAvg, kPaeth}) {
      if (!(filters_ & f)) continue;
      uint8_t* d = chosen ? trial : best;
      Apply(f, row, above, n, d);
      if (only) return;
      const uint64_t sum = Cost(d + 1, n);
      if (!chosen || sum < mins) {
        mins = sum;
        if (chosen) std::memcpy(best, trial, n + 1);
        chosen = true;
      }
    }
  }

  void Apply(uint8_t f, const uint8_t* row, const uint8_t* above, size_t n, uint8_t* d) const {
    const size_t bpp = static_cast<size_t>(step_);
    uint8_t* o = d + 1;
    switch (f) {
      case kNone:
        d[0] = 0;
        std::memcpy(o, row, n);
        break;
      case kSub:
        d[0] = 1;
        for (size_t i = 0; i < n; ++i) o[i] = uint8_t(row[i] - (i >= bpp ? row[i - bpp] : 0));
        break;
      case kUp:
        d[0] = 2;
        for (size_t i = 0; i < n; ++i) o[i] = uint8_t(row[i] - above[i]);
        break;
      case kAvg:
        d[0] = 3;
        for (size_t i = 0; i < n; ++i) o[i] = uint8_t(row[i] - ((i >= bpp ? row[i - bpp] : 0) + above[i]) / 2);
        break;
      default:
        d[0] = 4;
        for (size_t i = 0; i < n; ++i) {
          const int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          o[i] = uint8_t(row[i] - (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
        break;
    }
  }

  bool AppendWhole(TByteSink& out, int level, size_t total, std::string& problem) {
    const std::vector<RowRef> refs = AllRows();
    std::vector<uint8_t> rows;
    rows.reserve(total);
    FilterRows(refs, 0, refs.size(), [&](const uint8_t* row, size_t n) { rows.insert(rows.end(), row, row + n); });
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor) throw std::bad_alloc();
    const size_t bound = libdeflate_zlib_compress_bound(compressor, rows.size());
    // Left uncleared: only the bytes the compressor writes are ever read.
    std::unique_ptr<uint8_t[]> packed;
    try {
      packed.reset(new uint8_t[bound]);
    } catch (...) {
      libdeflate_free_compressor(compressor);
      throw;
    }
    const size_t n = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), packed.get(), bound);
    libdeflate_free_compressor(compressor);
    if (n == 0) {
      problem = "the pixel data could not be compressed";
      return false;
    }
    for (size_t at = 0; at < n; at += kChunkBytes)
      AppendChunk(out, "IDAT", packed.get() + at, std::min(kChunkBytes, n - at));
    return true;
  }

  // One piece of a large picture's pixel data: raw deflate of its filtered rows, ended on a
  // byte boundary without closing the stream (or closing it, for the last piece), so the
  // pieces joined make one stream; with its own checksum to combine.
  struct Piece {
    size_t begin = 0, end = 0;
    std::vector<uint8_t> packed;
    uLong adler = 1;
    size_t length = 0;
    bool ok = true;
  };

  void Compress(const std::vector<RowRef>& rows, Piece& piece, int level, bool last) const {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      piece.ok = false;
      return;
    }
    // zlib's own levels 7 to 9 search chains of up to 4096 matches, which on a picture of a
    // few colours costs many times level 6; a shorter chain keeps most of the gain.
    if (level >= 7) deflateTune(&z, 32, 258, 258, 128);
    try {
      std::vector<uint8_t> chunk(kChunkBytes);
      auto pump = [&](const uint8_t* data, size_t n, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(n);
        int result = Z_OK;
        do {
          z.next_out = chunk.data();
          z.avail_out = static_cast<uInt>(chunk.size());
          result = deflate(&z, flush);
          if (result == Z_STREAM_ERROR) piece.ok = false;
          piece.packed.insert(piece.packed.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (piece.ok && (z.avail_in > 0 || z.avail_out == 0));
      };
      FilterRows(rows, piece.begin, piece.end, [&](const uint8_t* row, size_t n) {
        piece.adler = adler32(piece.adler, row, static_cast<uInt>(n));
        piece.length += n;
        if (piece.ok) pump(row, n, Z_NO_FLUSH);
      });
      if (piece.ok) pump(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    } catch (const std::bad_alloc&) {
      piece.ok = false;
    }
    deflateEnd(&z);
  }

  // Pieces of a share of the picture (kMinPieceBytes to kPieceBytes filtered bytes) are
  // compressed side by side by zlib, a few at a time, and written in order as each group
  // ends, so memory holds a few pieces and the file, never a copy of the picture.
  bool AppendStreamed(TByteSink& out, int level, std::string& problem) const {
    const std::vector<RowRef> rows = AllRows();
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    uint64_t all = 0;
    for (const RowRef& r : rows) all += 1 + RowBytes(r.width);
    const size_t pieceBytes = static_cast<size_t>(std::clamp<uint64_t>(all / workers + 1, kMinPieceBytes, kPieceBytes));
    std::vector<Piece> pieces;
    size_t bytes = 0, begin = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      bytes += 1 + RowBytes(rows[i].width);
      if (bytes >= pieceBytes || i + 1 == rows.size()) {
        Piece piece;
        piece.begin = begin;
        piece.end = i + 1;
        pieces.push_back(std::move(piece));
        begin = i + 1;
        bytes = 0;
      }
    }
    if (pieces.empty()) pieces.push_back(Piece{});
    std::vector<uint8_t> stream = {0x78, uint8_t(level >= 7 ? 0xDA : level >= 6 ? 0x9C : level >= 2 ? 0x5E : 0x01)};
    uLong adler = 1;
    // Whole chunks are written from the front by an offset, and only the short rest (less than
    // a chunk) is moved to the front afterwards: erasing each chunk as it went moved the rest of
    // a piece of several megabytes once per chunk.
    auto flush = [&](bool final) {
      size_t at = 0;
      while (stream.size() - at >= kChunkBytes || (final && at < stream.size())) {
        const size_t n = std::min(kChunkBytes, stream.size() - at);
        AppendChunk(out, "IDAT", stream.data() + at, n);
        at += n;
      }
      stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at));
    };
    for (size_t first = 0; first < pieces.size(); first += workers) {
      const size_t last = std::min(pieces.size(), first + workers);
      // One piece a band: each piece is compressed alone, so the bytes do not depend on how
      // many threads could be started.
      RunInBands(last - first, 1, [&](size_t begin, size_t end) {
        for (size_t k = first + begin; k < first + end; ++k) Compress(rows, pieces[k], level, k + 1 == pieces.size());
      });
      for (size_t k = first; k < last; ++k) {
        Piece& piece = pieces[k];
        if (!piece.ok) {
          problem = "the pixel data could not be compressed";
          return false;
        }
        adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length));
        stream.insert(stream.end(), piece.packed.begin(), piece.packed.end());
        std::vector<uint8_t>().swap(piece.packed);
        flush(false);
      }
    }
    const uint8_t tail[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
    stream.insert(stream.end(), tail, tail + 4);
    flush(true);
    return true;
  }

  static constexpr int kStartX[7] = {0, 4, 0, 2, 0, 1, 0};
  static constexpr int kStartY[7] = {0, 0, 4, 0, 2, 0, 1};
  static constexpr int kStepX[7] = {8, 8, 4, 4, 2, 2, 1};
  static constexpr int kStepY[7] = {8, 8, 8, 4, 4, 2, 2};

  const PngLayout& layout_;
  const RowSource& source_;
  int channels_ = 1;
  int pixelBits_ = 8;
  int step_ = 1;
  uint8_t filters_ = kNone;
};

// libpng writes the signature and the chunks before the pixel data into `out`; nothing that
// throws runs while libpng may jump.
PngResult WriteHeaderChunks(const PngLayout& layout, std::vector<uint8_t>& out, std::string& problem) {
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
    png_write_info(png, info);
  }
  png_destroy_write_struct(&png, &info);
  if (failed) {
    problem = errors.message;
    return PngResult::Failed;
  }
  return PngResult::Written;
}

// The whole file: libpng's header chunks, the pixel data made from `source`, the end chunk.
PngResult EncodePng(const PngLayout& layout, const RowSource& source, TByteSink& out, std::string& problem) {
  try {
    std::vector<uint8_t> head;
    const PngResult header = WriteHeaderChunks(layout, head, problem);
    if (header != PngResult::Written) return header;
    out.Append(head);
    PixelDataWriter pixels(layout, source);
    if (!pixels.Append(out, problem)) return PngResult::Failed;
    AppendChunk(out, "IEND", nullptr, 0);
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
  // A sound picture larger than the program takes is no damaged file: its size is said as
  // such, before libpng turns it into an error of its own.
  if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    const uint32_t width = GetBE32(data + 16), height = GetBE32(data + 20);
    if (width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
        (width > uint32_t{kMaxImageSide} || height > uint32_t{kMaxImageSide} ||
         int64_t{width} * height * 4 > kMaxImageBytes))
      throw EInvalidImage("The PNG picture is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels, too large for this program (at most " + std::to_string(kMaxImageSide) +
                          " pixels a side and " + std::to_string(kMaxImageBytes / 4 / 1000000) + " million pixels)");
  }
  // Everything libpng's long jump may cross lives on the heap, out of the jump's way.
  struct State {
    RasterImage image;
    ImageFrame frame;
    std::vector<png_bytep> rows;
    std::unique_ptr<TPixelRows> fresh;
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
    if (!image.options.pngInterlace) {
      // Row after row, each written once into room never cleared first.
      state->fresh = std::make_unique<TPixelRows>(frame.width, frame.height);
      for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, reinterpret_cast<png_bytep>(state->fresh->Row()), nullptr);
        state->fresh->Push();
      }
      frame.pixels = state->fresh->Take();
    } else {
      frame.pixels.assign(static_cast<size_t>(width) * height, 0);
      rows.resize(height);
      for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(frame.pixels.data() + static_cast<size_t>(y) * width);
      png_read_image(png, rows.data());
    }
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
  std::vector<uint8_t> out;
  TVectorSink sink(out);
  WritePngTo(image, sink);
  return out;
}

void WritePngTo(const RasterImage& image, TByteSink& out) {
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

  // Rows in PNG's own layout, made one at a time as the writer asks for them.
  const size_t rowBytes = bits <= 8 ? (static_cast<size_t>(w) * bits + 7) / 8 : static_cast<size_t>(w) * (bits / 8);
  const RowSource source = [&](int y, uint8_t* row) {
    if (bits <= 8) {
      std::memset(row, 0, rowBytes);
      for (int x = 0; x < w; ++x) {
        const int shift = 8 - bits - (x * bits) % 8;
        row[(x * bits) / 8] |= static_cast<uint8_t>(indexed.At(x, y) << shift);
      }
      return;
    }
    const TColor32* line = frame.pixels.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const TColor32 c = line[x];
      uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
      p[0] = RedOf(c);
      p[1] = GreenOf(c);
      p[2] = BlueOf(c);
      if (bits == 32) {
        uint8_t a = image.bitsPerPixel >= 32 ? AlphaOf(c) : 255;
        if (o.transparent && (AlphaOf(c) == 0 || (o.transparentByColor && (c & 0xFFFFFF) == key))) a = 0;
        p[3] = a;
      }
    }
  };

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
  std::string problem;
  switch (EncodePng(layout, source, out, problem)) {
    case PngResult::Written:
      break;
    case PngResult::NoMemory:
      throw EOutOfMemory();
    case PngResult::Failed:
      throw EInvalidImage("Error Writing PNG File! " + problem);
  }
}

void WritePngFile(const std::string& file, const ImageFrame& picture, uint32_t transparentColour, bool keepAlpha,
                  const ImageOptions* options) {
  const bool keyed = transparentColour != kNoTransparentColour;
  const bool alpha = keyed || keepAlpha;
  const int w = picture.width, h = picture.height;
  const size_t channels = alpha ? 4 : 3;
  const TColor32 key = transparentColour & 0xFFFFFF;
  const RowSource source = [&](int y, uint8_t* p) {
    const TColor32* line = picture.pixels.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x, p += channels) {
      const TColor32 c = line[x];
      p[0] = RedOf(c);
      p[1] = GreenOf(c);
      p[2] = BlueOf(c);
      if (alpha) p[3] = keyed && (c & 0xFFFFFF) == key ? 0 : keepAlpha ? AlphaOf(c) : 255;
    }
  };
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
  TVectorSink sink(bytes);
  std::string problem;
  // Encoded in memory first, so a failure leaves no file behind.
  if (w < 1 || h < 1 || EncodePng(layout, source, sink, problem) != PngResult::Written)
    throw Exception("Error Writing PNG File!");
  // A file that cannot be made or written fails with the system's reason (a folder in its
  // place, a full disk), which names the file apart from the sentence.
  AtomicFileWriter writer(file);
  writer.File().Write(bytes.data(), bytes.size());
  writer.Commit();
}
