// JPEG through libjpeg-turbo: reads grey, colour and CMYK pictures, baseline or progressive;
// writes 24-bit colour with the quality, smoothing and progressive options.

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/byte_order.h"
#include "platform/imageio/codec_libraries.h"
#include "platform/imageio/image_codecs.h"
#include "platform/pixel_memory.h"

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // The first warning that means lost picture data, and the rows decoded before it; in a
  // progressive file past its first scan, every row was read with less detail.
  int damage = 0;
  int rowsBeforeDamage = 0;
  bool lostDetailOnly = false;
};

void OnError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  longjmp(error->jump, 1);
}

void OnMessage(j_common_ptr) {}

// The decoder goes on past data it cannot read, filling the rest with grey; these warnings
// are how it says so. Other warnings (extra bytes before a marker and the like) lose nothing
// and stay silent.
void OnDecodeMessage(j_common_ptr info, int level) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  const int code = info->err->msg_code;
  if (level >= 0 || error->damage != 0) return;
  if (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER && code != JWRN_MUST_RESYNC) return;
  // Rows of the scan being read when the data ran out. The first scan of a progressive file
  // covers every row; the later ones only refine them.
  const auto* d = reinterpret_cast<j_decompress_ptr>(info);
  const int64_t rows = int64_t{d->input_iMCU_row} * std::max(1, d->max_v_samp_factor) * DCTSIZE;
  error->damage = code;
  error->rowsBeforeDamage = static_cast<int>(std::min<int64_t>(rows, d->image_height));
  error->lostDetailOnly = d->progressive_mode && d->input_scan_number > 1;
}

// The bytes up to the end of the last whole marker segment. The decoder reads a segment cut by
// the end of the file as if the rest were there and gives up on the scans before it; ending the
// data where the cut segment starts lets it keep them. Data cut inside a scan is left as it is:
// the decoder handles that itself.
size_t WholeSegments(const uint8_t* data, size_t size) {
  size_t pos = 2;  // after the start-of-image marker
  while (pos + 2 <= size) {
    if (data[pos] != 0xFF) return size;  // not a marker: the decoder will say what is wrong
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD9) return size;  // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (pos + 4 > size || pos + 2 + GetBE16(data + pos + 2) > size) return pos;
    pos += 2 + GetBE16(data + pos + 2);
    if (marker != 0xDA) continue;
    // Entropy-coded data runs to the next marker other than a restart (0xFF 0x00 is a byte of data).
    while (pos + 1 < size &&
           !(data[pos] == 0xFF && data[pos + 1] != 0 && (data[pos + 1] < 0xD0 || data[pos + 1] > 0xD7)))
      ++pos;
    if (pos + 1 >= size) return size;
  }
  return pos < size ? pos : size;
}

// The largest of the decoder's fast reductions (1/8, 1/4, 1/2: the inverse transform runs on
// fewer coefficients and colour conversion on fewer pixels) that still gives a picture of at
// least minWidth x minHeight; 1 (full size) when none does or no reduction is asked for.
void ChooseReduction(jpeg_decompress_struct& info, int minWidth, int minHeight) {
  info.scale_num = 1;
  info.scale_denom = 1;
  if (minWidth <= 0 || minHeight <= 0) return;
  for (unsigned denom : {8u, 4u, 2u}) {
    info.scale_denom = denom;
    JpegLibrary().jpeg_calc_output_dimensions(&info);
    if (info.output_width >= static_cast<JDIMENSION>(minWidth) &&
        info.output_height >= static_cast<JDIMENSION>(minHeight))
      return;
  }
  info.scale_denom = 1;
}

RasterImage DecodeJpeg(const uint8_t* data, size_t size, int minWidth, int minHeight) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) throw EInvalidImage("Invalid JPEG file: missing JPEG signature");
  struct State {
    jpeg_decompress_struct info;
    JpegError error;
    RasterImage image;
    ImageFrame frame;
    std::vector<uint8_t> line;
  };
  auto state = std::make_unique<State>();
  jpeg_decompress_struct& info = state->info;
  info.err = JpegLibrary().jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = OnError;
  state->error.manager.output_message = OnMessage;
  state->error.manager.emit_message = OnDecodeMessage;
  volatile bool created = false;
  if (setjmp(state->error.jump)) {
    if (created) JpegLibrary().jpeg_destroy_decompress(&info);
    throw EInvalidImage(std::string("Invalid JPEG file: ") + state->error.message);
  }
  JpegLibrary().jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  created = true;
  info.mem->max_memory_to_use = static_cast<long>(kMaxImageBytes);
  JpegLibrary().jpeg_mem_src(&info, data, static_cast<unsigned long>(WholeSegments(data, size)));
  JpegLibrary().jpeg_read_header(&info, TRUE);
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxImageSide ||
      info.image_height > kMaxImageSide ||
      static_cast<int64_t>(info.image_width) * info.image_height * 4 > kMaxImageBytes) {
    JpegLibrary().jpeg_destroy_decompress(&info);
    throw EInvalidImage("Invalid JPEG file: image too large or empty");
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  ChooseReduction(info, minWidth, minHeight);
  RasterImage& image = state->image;
  image.bitsPerPixel = info.num_components * 8;
  image.grayscale = info.jpeg_color_space == JCS_GRAYSCALE;
  image.options.jpegProgressive = info.progressive_mode;
  image.compression = "jpeg";
  if (info.density_unit == 1) {
    image.dpiX = info.X_density;
    image.dpiY = info.Y_density;
  } else if (info.density_unit == 2) {
    image.dpiX = info.X_density * 2.54;
    image.dpiY = info.Y_density * 2.54;
  }
  JpegLibrary().jpeg_start_decompress(&info);
  ImageFrame& frame = state->frame;
  frame.width = static_cast<int>(info.output_width);
  frame.height = static_cast<int>(info.output_height);
  // Each pixel is written once: rows are decoded into a line and appended (a line stays in
  // the cache, while clearing the picture first would write all of it twice). Colour and grey
  // come out opaque; rows the data did not reach are opaque black.
  const size_t count = static_cast<size_t>(frame.width) * frame.height;
  ReservePixels(frame.pixels, count);
  state->line.resize(static_cast<size_t>(frame.width) * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW target = state->line.data();
    if (JpegLibrary().jpeg_read_scanlines(&info, &target, 1) != 1) break;
    const uint8_t* p = state->line.data();
    if (cmyk) {
      // Adobe writes CMYK inverted; the usual reading.
      for (int x = 0; x < frame.width; ++x, p += 4)
        frame.pixels.push_back(
            MakeColor32(uint8_t(p[0] * p[3] / 255), uint8_t(p[1] * p[3] / 255), uint8_t(p[2] * p[3] / 255)));
    } else {
      const size_t at = frame.pixels.size();
      frame.pixels.resize(at + static_cast<size_t>(frame.width));
      TColor32* row = frame.pixels.data() + at;
      std::memcpy(row, p, static_cast<size_t>(frame.width) * 4);
      for (int x = 0; x < frame.width; ++x) row[x] |= 0xFF000000u;
    }
  }
  frame.pixels.resize(count, 0xFF000000u);
  JpegLibrary().jpeg_finish_decompress(&info);
  const JpegError& error = state->error;
  // The decoder counts damage in rows of the file's picture; a reduced picture has fewer.
  const int rowsBeforeDamage = static_cast<int>(int64_t{error.rowsBeforeDamage} * frame.height / info.image_height);
  JpegLibrary().jpeg_destroy_decompress(&info);
  if (error.damage != 0 && error.lostDetailOnly)
    image.damage = {
        std::string(error.damage == JWRN_JPEG_EOF ? "the file is cut short" : "the picture data is damaged") +
            "; the picture is shown with less detail",
        frame.height, frame.height};
  else if (error.damage == JWRN_JPEG_EOF)
    image.damage = EndedEarly(rowsBeforeDamage, frame.height);
  else if (error.damage != 0)
    image.damage = {"the picture data is damaged", rowsBeforeDamage, frame.height};
  image.frames.push_back(std::move(frame));
  return std::move(image);
}

// A progressive file is decoded from its coefficients, which the decoder holds for the whole
// picture (two bytes for every sample of every component) until the last scan is in; beside
// the picture being made that is up to one and a half pictures more. Above this many bytes of
// coefficients the file is first rewritten as a sequential one with the same coefficients
// (nothing is decoded or rounded again, so the pixels come out the same), the coefficients are
// let go, and the copy is decoded a few rows at a time into the picture.
constexpr int64_t kHeldCoefficientBytes = int64_t{64} << 20;

// The compressed copy, grown as the encoder fills it.
struct VectorDestination {
  jpeg_destination_mgr manager;  // first: libjpeg sees only this
  std::vector<uint8_t> bytes;
  bool full = false;  // the copy could not grow
};

void StartCopy(j_compress_ptr info) {
  auto* d = reinterpret_cast<VectorDestination*>(info->dest);
  d->manager.next_output_byte = d->bytes.data();
  d->manager.free_in_buffer = d->bytes.size();
}

boolean GrowCopy(j_compress_ptr info) {
  auto* d = reinterpret_cast<VectorDestination*>(info->dest);
  const size_t used = d->bytes.size();  // called only when the whole buffer is written
  try {
    d->bytes.resize(used * 2);
  } catch (...) {
    d->full = true;
  }
  // Out of the catch block before leaving through the error handler.
  if (d->full) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  d->manager.next_output_byte = d->bytes.data() + used;
  d->manager.free_in_buffer = d->bytes.size() - used;
  return TRUE;
}

void EndCopy(j_compress_ptr info) {
  auto* d = reinterpret_cast<VectorDestination*>(info->dest);
  d->bytes.resize(d->bytes.size() - d->manager.free_in_buffer);
}

// Writes the coefficients read by `in` as a sequential file into copy; false on any error.
bool WriteSequential(jpeg_decompress_struct& in, jvirt_barray_ptr* coefficients, VectorDestination& copy) {
  struct State {
    jpeg_compress_struct info;
    JpegError error;
  };
  auto state = std::make_unique<State>();
  const TJpegLibrary& jpeg = JpegLibrary();
  jpeg_compress_struct& out = state->info;
  out.err = jpeg.jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = OnError;
  state->error.manager.output_message = OnMessage;
  volatile bool created = false;
  if (setjmp(state->error.jump)) {
    if (created) jpeg.jpeg_destroy_compress(&out);
    return false;
  }
  jpeg.jpeg_CreateCompress(&out, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
  created = true;
  out.mem->max_memory_to_use = static_cast<long>(kMaxImageBytes);
  copy.manager.init_destination = StartCopy;
  copy.manager.empty_output_buffer = GrowCopy;
  copy.manager.term_destination = EndCopy;
  out.dest = &copy.manager;
  // Quantisation tables, sampling, colour space and the resolution of the JFIF header.
  jpeg.jpeg_copy_critical_parameters(&in, &out);
  jpeg.jpeg_write_coefficients(&out, coefficients);
  jpeg.jpeg_finish_compress(&out);
  jpeg.jpeg_destroy_compress(&out);
  return true;
}

// A sequential copy of a large progressive file whose every scan is whole, or nothing (a
// sequential or small file, damaged or incomplete data, any error): the file is then decoded
// as it is, which also reports what is wrong with it.
std::optional<std::vector<uint8_t>> SequentialCopy(const uint8_t* data, size_t size) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  struct State {
    jpeg_decompress_struct info;
    JpegError error;
    VectorDestination copy;
  };
  auto state = std::make_unique<State>();
  const TJpegLibrary& jpeg = JpegLibrary();
  jpeg_decompress_struct& in = state->info;
  in.err = jpeg.jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = OnError;
  state->error.manager.output_message = OnMessage;
  state->error.manager.emit_message = OnDecodeMessage;
  volatile bool created = false;
  if (setjmp(state->error.jump)) {
    if (created) jpeg.jpeg_destroy_decompress(&in);
    return std::nullopt;
  }
  jpeg.jpeg_CreateDecompress(&in, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  created = true;
  in.mem->max_memory_to_use = static_cast<long>(kMaxImageBytes);
  jpeg.jpeg_mem_src(&in, data, static_cast<unsigned long>(WholeSegments(data, size)));
  jpeg.jpeg_read_header(&in, TRUE);
  int64_t coefficientBytes = 0;
  for (int c = 0; c < in.num_components; ++c)
    coefficientBytes += int64_t{in.comp_info[c].width_in_blocks} * in.comp_info[c].height_in_blocks *
                        static_cast<int64_t>(sizeof(JBLOCK));
  // Too large a picture is left to the decoder, which refuses it.
  if (!in.progressive_mode || coefficientBytes <= kHeldCoefficientBytes || coefficientBytes > kMaxImageBytes ||
      in.image_width > kMaxImageSide || in.image_height > kMaxImageSide ||
      int64_t{in.image_width} * in.image_height * 4 > kMaxImageBytes) {
    jpeg.jpeg_destroy_decompress(&in);
    return std::nullopt;
  }
  jvirt_barray_ptr* coefficients = jpeg.jpeg_read_coefficients(&in);
  // Where scans are missing or damaged the decoder smooths the blocks it lacks detail for and
  // says what was lost; a copy would do neither.
  bool whole = state->error.damage == 0 && in.coef_bits != nullptr;
  for (int c = 0; whole && c < in.num_components; ++c)
    for (int k = 0; k < DCTSIZE2; ++k) whole = whole && in.coef_bits[c][k] == 0;
  if (whole) {
    // The copy is about the size of the file; start there.
    try {
      state->copy.bytes.resize(size + size / 4 + 4096);
    } catch (const std::bad_alloc&) {
      whole = false;
    }
    whole = whole && WriteSequential(in, coefficients, state->copy);
  }
  jpeg.jpeg_destroy_decompress(&in);
  if (!whole) return std::nullopt;
  return std::move(state->copy.bytes);
}

RasterImage DecodeWhole(const uint8_t* data, size_t size) {
  if (std::optional<std::vector<uint8_t>> copy = SequentialCopy(data, size)) {
    RasterImage image = DecodeJpeg(copy->data(), copy->size(), 0, 0);
    image.options.jpegProgressive = true;
    return image;
  }
  return DecodeJpeg(data, size, 0, 0);
}

}  // namespace

RasterImage ReadJpeg(const uint8_t* data, size_t size) { return DecodeWhole(data, size); }

RasterImage ReadJpegReduced(const uint8_t* data, size_t size, int minWidth, int minHeight) {
  // A reduced picture is small beside the coefficients; a sequential copy would not save room.
  if (minWidth <= 0 || minHeight <= 0) return DecodeWhole(data, size);
  return DecodeJpeg(data, size, minWidth, minHeight);
}

std::vector<uint8_t> WriteJpeg(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  struct State {
    jpeg_compress_struct info;
    JpegError error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
  };
  auto state = std::make_unique<State>();
  jpeg_compress_struct& info = state->info;
  info.err = JpegLibrary().jpeg_std_error(&state->error.manager);
  state->error.manager.error_exit = OnError;
  state->error.manager.output_message = OnMessage;
  volatile bool created = false;
  if (setjmp(state->error.jump)) {
    if (created) JpegLibrary().jpeg_destroy_compress(&info);
    std::free(state->buffer);
    throw EInvalidImage(std::string("Error writing JPEG file: ") + state->error.message);
  }
  JpegLibrary().jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
  created = true;
  JpegLibrary().jpeg_mem_dest(&info, &state->buffer, &state->size);
  info.image_width = static_cast<JDIMENSION>(frame.width);
  info.image_height = static_cast<JDIMENSION>(frame.height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  JpegLibrary().jpeg_set_defaults(&info);
  JpegLibrary().jpeg_set_quality(&info, std::clamp(image.options.jpegQuality, 1, 100), TRUE);
  info.smoothing_factor = std::clamp(image.options.jpegSmoothing, 0, 100);
  if (image.options.jpegProgressive) JpegLibrary().jpeg_simple_progression(&info);
  if (image.dpiX > 0 && image.dpiY > 0) {
    info.density_unit = 1;
    info.X_density = static_cast<UINT16>(std::clamp(std::lround(image.dpiX), 1L, 65535L));
    info.Y_density = static_cast<UINT16>(std::clamp(std::lround(image.dpiY), 1L, 65535L));
  }
  JpegLibrary().jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<TColor32*>(frame.pixels.data()) +
                                              static_cast<size_t>(info.next_scanline) * frame.width);
    JpegLibrary().jpeg_write_scanlines(&info, &row, 1);
  }
  JpegLibrary().jpeg_finish_compress(&info);
  std::vector<uint8_t> out(state->buffer, state->buffer + state->size);
  JpegLibrary().jpeg_destroy_compress(&info);
  std::free(state->buffer);
  return out;
}
