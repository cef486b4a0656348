#include "formats/png_icon.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/ico_format.h"
#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/raster_image.h"
#include "platform/pixel_memory.h"
#include "platform/pixels.h"

namespace {

// Ancillary chunks libpng keeps, and the bytes one chunk may take: far above what an icon's
// PNG carries (a colour profile is the largest), far below what would hurt.
constexpr int kMaxKeptChunks = 64;
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Everything the decoder allocates lives here, outside the frame that libpng may longjmp out
// of, so nothing with a destructor is skipped.
struct PngState {
  PngSource source{};
  char error[200] = {};
  uint32_t width = 0;
  uint32_t height = 0;
  // Decoded straight into the image's rows as blue, green, red, alpha (the bytes of TColor32):
  // no second copy of a large picture.
  TBitmap32* image = nullptr;
  std::vector<png_bytep> rows;
  // A picture stored row after row is written once, row by row, into fresh room instead.
  std::unique_ptr<TPixelRows> fresh;
  TColor32 clear = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > src->size - src->pos) png_error(png, "PNG data ends early");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(state->error, sizeof state->error, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Plain C-style body: libpng reports errors by longjmp to the setjmp below.
bool DecodeRaw(PngState& state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // libpng's own limits back up the check of the header in DecodePngIcon and keep the chunks
  // an icon never needs (text, profiles, unknown ones) from taking memory or time.
  png_set_user_limits(png, kMaxPngIconSide, kMaxPngIconSide);
  png_set_chunk_cache_max(png, kMaxKeptChunks);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_read_fn(png, &state.source, ReadFromMemory);
  png_read_info(png, info);
  state.width = png_get_image_width(png, info);
  state.height = png_get_image_height(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(state.width) * 4) png_error(png, "unexpected PNG row size");
  if (state.width == 0 || state.height == 0) png_error(png, "empty");
  if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
    try {
      state.fresh = std::make_unique<TPixelRows>(static_cast<int>(state.width), static_cast<int>(state.height));
    } catch (...) {
      png_destroy_read_struct(&png, &info, nullptr);
      throw;
    }
    for (uint32_t y = 0; y < state.height; ++y) {
      TColor32* row = state.fresh->Row();
      png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
      for (uint32_t x = 0; x < state.width; ++x)
        if (AlphaOf(row[x]) == 0) row[x] = state.clear;
      state.fresh->Push();
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  try {
    state.image->SetSize(static_cast<int>(state.width), static_cast<int>(state.height));
    state.rows.resize(state.height);
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  for (uint32_t y = 0; y < state.height; ++y)
    state.rows[y] = reinterpret_cast<png_bytep>(state.image->ScanLine(static_cast<int>(y)));
  png_read_image(png, state.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool IsPngData(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

void DecodePngIcon(const uint8_t* data, size_t size, TColor32 paper, TBitmap32& image) {
  // The header chunk comes first (signature, length, "IHDR", width, height): the size is
  // checked before libpng allocates anything for it.
  if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    const uint32_t width = GetBE32(data + 16), height = GetBE32(data + 20);
    if (width > kMaxPngIconSide || height > kMaxPngIconSide)
      throw EIconFormatError("the PNG image is " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels; an icon image may be at most " + std::to_string(kMaxPngIconSide) + " x " +
                             std::to_string(kMaxPngIconSide));
  }
  if (IsPngData(data, size) && !PngChunksFitTheData(data, size))
    throw EIconFormatError("Bad PNG image: a chunk runs past the end of the image");
  PngState state;
  state.source = PngSource{data, size, 0};
  state.image = &image;
  const TColor32 clear = paper & 0x00FFFFFF;
  state.clear = clear;
  if (!DecodeRaw(state))
    throw EIconFormatError(std::string("Bad PNG image: ") + (state.error[0] ? state.error : "cannot decode"));
  if (state.fresh != nullptr) {
    image.AdoptPixels(static_cast<int>(state.width), static_cast<int>(state.height), state.fresh->Take());
    return;
  }
  TColor32* p = image.Bits();
  for (size_t i = 0, n = static_cast<size_t>(state.width) * state.height; i < n; ++i)
    if (AlphaOf(p[i]) == 0) p[i] = clear;
}

std::vector<uint8_t> EncodePngIcon(const TBitmap32& image) {
  RasterImage raster;
  raster.bitsPerPixel = 32;
  ImageFrame frame(image.Width(), image.Height());
  // A transparent pixel's colour is never seen; it repeats its left neighbour's so that the
  // row filters see no jump there (the reader lost the file's own colours of those pixels).
  for (int32_t y = 0; y < image.Height(); ++y) {
    const TColor32* src = image.ScanLine(y);
    TColor32 left = 0;
    for (int32_t x = 0; x < image.Width(); ++x) {
      const TColor32 c = AlphaOf(src[x]) == 0 ? left & 0x00FFFFFFu : src[x];
      frame.At(x, y) = c;
      left = c;
    }
  }
  raster.frames.push_back(std::move(frame));
  return WritePng(raster, ".png");
}
