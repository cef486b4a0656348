// Minimal Windows metafiles: a placeable WMF and an EMF, each holding the image as one
// stretched device-independent bitmap at its own size, so other programs can place the
// picture in documents. 24-bit colour, or the image's palette depth.

#include <algorithm>
#include <cmath>

#include "platform/byte_order.h"
#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

constexpr uint32_t kSrcCopy = 0x00CC0020;

int DibBits(const RasterImage& image) {
  int b = image.bitsPerPixel;
  return b <= 1 ? 1 : b <= 4 ? 4 : b <= 8 ? 8 : 24;
}

// Size of the header plus colour table of a DIB made by EncodeDib.
size_t DibHeaderBytes(int bits) { return 40 + (bits <= 8 ? (size_t{4} << bits) : 0); }

}  // namespace

std::vector<uint8_t> WriteWmf(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  if (frame.width > 32767 || frame.height > 32767) throw EInvalidImage("Image too large for a Windows metafile");
  const int bits = DibBits(image);
  std::vector<uint8_t> dib = EncodeDib(frame, bits, image.palette);
  const int16_t w = static_cast<int16_t>(frame.width), h = static_cast<int16_t>(frame.height);
  const uint16_t inch = static_cast<uint16_t>(std::clamp(std::lround(image.dpiX > 0 ? image.dpiX : 96.0), 1L, 1440L));

  ByteWriter out;
  // Placeable header with its checksum over the first ten words.
  out.U32(0x9AC6CDD7);
  out.U16(0);
  out.U16(0);
  out.U16(0);
  out.U16(static_cast<uint16_t>(w));
  out.U16(static_cast<uint16_t>(h));
  out.U16(inch);
  out.U32(0);
  uint16_t checksum = 0;
  for (size_t i = 0; i < 20; i += 2) checksum ^= GetLE16(out.Bytes().data() + i);
  out.U16(checksum);

  const size_t headerAt = out.Size();
  out.U16(1);       // in memory
  out.U16(9);       // header words
  out.U16(0x0300);  // version
  out.U32(0);       // size in words, patched below
  out.U16(0);       // objects
  out.U32(0);       // largest record, patched below
  out.U16(0);

  uint32_t largest = 0;
  auto record = [&](uint16_t function, const std::vector<int16_t>& params, const std::vector<uint8_t>& tail = {}) {
    uint32_t words = static_cast<uint32_t>(3 + params.size() + tail.size() / 2);
    largest = std::max(largest, words);
    out.U32(words);
    out.U16(function);
    for (int16_t p : params) out.U16(static_cast<uint16_t>(p));
    out.Append(tail.data(), tail.size());
  };
  record(0x0103, {8});     // SETMAPMODE anisotropic
  record(0x020B, {0, 0});  // SETWINDOWORG y, x
  record(0x020C, {h, w});  // SETWINDOWEXT y, x
  // STRETCHDIB: raster operation (two words), colour usage, source and destination in
  // reverse order, then the DIB.
  record(0x0F43,
         {static_cast<int16_t>(kSrcCopy & 0xFFFF), static_cast<int16_t>(kSrcCopy >> 16), 0, h, w, 0, 0, h, w, 0, 0},
         dib);
  record(0x0000, {});  // end of file
  out.PatchU32(headerAt + 6, static_cast<uint32_t>((out.Size() - 22) / 2));
  out.PatchU32(headerAt + 12, largest);
  return std::move(out.Bytes());
}

std::vector<uint8_t> WriteEmf(const RasterImage& image, const std::string&) {
  const ImageFrame& frame = image.First();
  const int bits = DibBits(image);
  std::vector<uint8_t> dib = EncodeDib(frame, bits, image.palette);
  const size_t bmiBytes = DibHeaderBytes(bits);
  const int32_t w = frame.width, h = frame.height;
  const double dpiX = image.dpiX > 0 ? image.dpiX : 96.0, dpiY = image.dpiY > 0 ? image.dpiY : 96.0;

  ByteWriter out;
  // Header: the reference device is taken as 96 dots per inch.
  out.U32(1);
  out.U32(88);
  out.S32(0);
  out.S32(0);
  out.S32(w - 1);
  out.S32(h - 1);
  out.S32(0);
  out.S32(0);
  out.S32(static_cast<int32_t>(std::lround(w * 2540.0 / dpiX)));
  out.S32(static_cast<int32_t>(std::lround(h * 2540.0 / dpiY)));
  out.U32(0x464D4520);  // " EMF"
  out.U32(0x00010000);
  out.U32(0);  // total bytes, patched below
  out.U32(3);  // records
  out.U16(1);  // handles (the first is reserved)
  out.U16(0);
  out.U32(0);  // description
  out.U32(0);
  out.U32(0);     // palette entries
  out.S32(1920);  // reference device in pixels
  out.S32(1080);
  out.S32(508);  // and in millimetres
  out.S32(286);

  const uint32_t fixed = 80;
  out.U32(81);  // STRETCHDIBITS
  out.U32(static_cast<uint32_t>(fixed + dib.size()));
  out.S32(0);
  out.S32(0);
  out.S32(w - 1);
  out.S32(h - 1);
  out.S32(0);  // destination x, y
  out.S32(0);
  out.S32(0);  // source x, y, width, height
  out.S32(0);
  out.S32(w);
  out.S32(h);
  out.U32(fixed);  // bitmap info offset and size
  out.U32(static_cast<uint32_t>(bmiBytes));
  out.U32(static_cast<uint32_t>(fixed + bmiBytes));  // bits offset and size
  out.U32(static_cast<uint32_t>(dib.size() - bmiBytes));
  out.U32(0);  // DIB_RGB_COLORS
  out.U32(kSrcCopy);
  out.S32(w);  // destination width, height
  out.S32(h);
  out.Append(dib.data(), dib.size());

  out.U32(14);  // EOF
  out.U32(20);
  out.U32(0);
  out.U32(16);
  out.U32(20);
  out.PatchU32(48, static_cast<uint32_t>(out.Size()));
  return std::move(out.Bytes());
}
