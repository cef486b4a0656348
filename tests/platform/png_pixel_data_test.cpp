#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/raster_image.h"

namespace {

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// The file's chunks, each checked against its CRC.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& png) {
  std::vector<Chunk> out;
  EXPECT_GE(png.size(), 8u);
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t length = GetBE32(png.data() + pos);
    if (length > png.size() - pos - 12) {
      ADD_FAILURE() << "a chunk runs past the end";
      break;
    }
    const uint8_t* type = png.data() + pos + 4;
    EXPECT_EQ(crc32(crc32(0, type, 4), type + 4, length), GetBE32(type + 4 + length)) << std::string(type, type + 4);
    out.push_back({std::string(type, type + 4), std::vector<uint8_t>(type + 4, type + 4 + length)});
    pos += 12 + length;
  }
  EXPECT_EQ(pos, png.size());
  return out;
}

// The rows the pixel data holds: every IDAT joined and inflated. Inflating piece by piece keeps
// the buffer as large as the rows are, not as large as the largest picture could be.
std::vector<uint8_t> FilteredRows(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> stream;
  for (const Chunk& c : chunks)
    if (c.type == "IDAT") stream.insert(stream.end(), c.data.begin(), c.data.end());
  std::vector<uint8_t> rows;
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  std::vector<uint8_t> piece(1 << 16);
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = piece.data();
    z.avail_out = static_cast<uInt>(piece.size());
    status = inflate(&z, Z_NO_FLUSH);
    rows.insert(rows.end(), piece.data(), piece.data() + (piece.size() - z.avail_out));
  }
  // The end of the stream is reached only once its checksum has been checked.
  EXPECT_EQ(status, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  inflateEnd(&z);
  return rows;
}

void Write(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void Flush(png_structp) {}

// libpng's own file of the same RGB(A) rows at a level, with its own filter choice.
std::vector<uint8_t> LibpngFile(const RasterImage& image, bool alpha, int level, bool interlace) {
  const ImageFrame& f = image.First();
  const size_t channels = alpha ? 4 : 3;
  std::vector<uint8_t> raster(size_t(f.width) * f.height * channels);
  std::vector<png_bytep> rows(f.height);
  for (int y = 0; y < f.height; ++y) {
    rows[y] = raster.data() + size_t(y) * f.width * channels;
    for (int x = 0; x < f.width; ++x) {
      const TColor32 c = f.At(x, y);
      uint8_t* p = rows[y] + x * channels;
      p[0] = RedOf(c), p[1] = GreenOf(c), p[2] = BlueOf(c);
      if (alpha) p[3] = AlphaOf(c);
    }
  }
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng failed";
    return {};
  }
  png_set_write_fn(png, &out, Write, Flush);
  png_set_IHDR(png, info, f.width, f.height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  if (interlace) png_set_interlace_handling(png);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

RasterImage Picture(int w, int h, int bits, int kind, uint32_t seed) {
  std::mt19937 random(seed);
  ImageFrame frame(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t noise = random();
      TColor32 c = kind == 0   ? noise | 0xFF000000u  // noise: little to find
                   : kind == 1 ? MakeColor32(uint8_t(x * 255 / w / 64 * 85), uint8_t(y * 255 / h / 64 * 85), 85,
                                             uint8_t(noise & 0x80 ? 255 : 0))  // posterized
                               : MakeColor32(uint8_t(x), uint8_t(y), uint8_t(x + y + (noise & 3)), uint8_t(x ^ y));
      frame.At(x, y) = c;
    }
  return RasterImage(std::move(frame), bits);
}

// At every level, our files carry exactly the filtered rows libpng's own file of the same
// pixels carries, in valid chunks, and decode to the pixels written; the other chunks are
// libpng's.
TEST(PngPixelData, CarriesLibpngsFilteredRowsAtEveryLevel) {
  struct Case {
    int w, h, bits, kind;
    bool interlace;
  } cases[] = {{64, 48, 24, 0, false},  {200, 120, 24, 1, false}, {97, 33, 32, 2, false},
               {128, 128, 32, 1, true}, {1, 1, 24, 2, false},     {300, 7, 32, 0, false}};
  uint32_t seed = 1;
  for (const Case& c : cases)
    for (int level : {0, 1, 5, 6, 9}) {
      RasterImage image = Picture(c.w, c.h, c.bits, c.kind, seed++);
      image.options.pngCompression = level;
      image.options.pngInterlace = c.interlace;
      const std::vector<uint8_t> ours = WritePng(image, ".png");
      const std::vector<uint8_t> theirs = LibpngFile(image, c.bits == 32, level, c.interlace);
      const std::vector<Chunk> a = Chunks(ours), b = Chunks(theirs);
      ASSERT_FALSE(a.empty());
      EXPECT_EQ(FilteredRows(a), FilteredRows(b)) << c.w << "x" << c.h << " level " << level;
      auto others = [](const std::vector<Chunk>& chunks) {
        std::vector<std::string> v;
        for (const Chunk& k : chunks)
          if (k.type != "IDAT" && k.type != "pHYs") v.push_back(k.type + std::string(k.data.begin(), k.data.end()));
        return v;
      };
      EXPECT_EQ(others(a), others(b));
      const RasterImage back = ReadPng(ours.data(), ours.size());
      ASSERT_EQ(back.First().width, c.w);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          const TColor32 want = c.bits == 32 ? image.First().At(x, y) : image.First().At(x, y) | 0xFF000000u;
          ASSERT_EQ(back.First().At(x, y), want) << x << "," << y;
        }
    }
}

// Pictures too large to compress in one piece go through zlib in pieces compressed side by
// side; the joined stream must still be one valid stream of libpng's filtered rows, its
// checksum right (uncompress checks it), at the stored level and at the highest.
TEST(PngPixelData, LargePicturesAreOneStreamOfTheSameRows) {
  struct Case {
    int w, h, bits;
    bool interlace;
  } cases[] = {{2600, 1700, 32, false}, {2100, 2100, 32, true}};
  uint32_t seed = 40;
  for (const Case& c : cases) {
    RasterImage image = Picture(c.w, c.h, c.bits, 2, seed++);
    image.options.pngInterlace = c.interlace;
    // The reference's level does not change its filtered rows; the fastest keeps the test short.
    const std::vector<uint8_t> reference = FilteredRows(Chunks(LibpngFile(image, c.bits == 32, 1, c.interlace)));
    for (int level : {0, 9}) {
      image.options.pngCompression = level;
      const std::vector<uint8_t> ours = WritePng(image, ".png");
      const std::vector<Chunk> chunks = Chunks(ours);
      EXPECT_EQ(FilteredRows(chunks), reference) << c.w << "x" << c.h << " level " << level;
      EXPECT_EQ(chunks.back().type, "IEND");
      const RasterImage back = ReadPng(ours.data(), ours.size());
      ASSERT_EQ(back.First().pixels, image.First().pixels) << c.w << "x" << c.h << " level " << level;
    }
  }
}

}  // namespace
