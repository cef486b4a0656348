/*
 * Stores pixels of five depths in one byte vector of padded rows and converts them between depths
 * and to and from BMP bytes. PixelValue and SetPixelValue handle the raw packed values; PixelColor
 * and SetPixelColor put the palette and alpha on top, and SetPixelFormat converts through them.
 * The row stride follows from width_ and format_, so both must be set before a row is addressed,
 * and coordinates are not checked. Replacing size, palette or contents ends in Changed(), while
 * the single-pixel setters leave that call to their caller.
 */
#include "paint/form_bitmap.h"

#include <algorithm>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/imageio/dib.h"
#include "platform/imageio/raster_image.h"

namespace {

// Being noreturn, it lets the checks in LoadFromStream stand as plain statements with nothing
// after them.
[[noreturn]] void Invalid(const std::string& why) {
  throw EInOutError(ioInvalidFormat, "Bitmap image is not valid: " + why);
}

}  // namespace

int BitsOfPixelFormat(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    case pf32bit: return 32;
  }
  // Reached only by a value outside the enumeration, which then counts as 24 bits.
  return 24;
}

LogPalette DefaultPalette(TPixelFormat format) {
  static const uint8_t kStandard16[16][3] = {
      {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  LogPalette pal;
  auto add = [&](int r, int g, int b) {
    pal.entries[pal.count++] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
  };
  switch (format) {
    case pf1bit:
      add(0, 0, 0);
      add(255, 255, 255);
      break;
    case pf4bit:
      for (auto& c : kStandard16) add(c[0], c[1], c[2]);
      break;
    case pf8bit:
      for (auto& c : kStandard16) add(c[0], c[1], c[2]);
      // The cube follows the 16 standard colours with blue changing fastest, so levels (r, g, b)
      // sit at 16 + 36r + 6g + b: (1, 0, 0) is entry 52, red 51.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
      // Greys 10 to 240 fill the table exactly: 16 + 216 + 24 = 256 entries.
      for (int i = 1; i <= 24; ++i) add(i * 10, i * 10, i * 10);
      break;
    default:
      break;
  }
  return pal;
}

TBitmap::TBitmap() = default;

// format_ has to be in place before SetSize, which takes the row length from it.
TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format), palette_(DefaultPalette(format)) {
  SetSize(width, height);
}

// canvas_ and OnChange are left out on purpose of ownership: a canvas holds a reference to the
// bitmap it was made for, so the copy makes its own when asked.
TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_), height_(other.height_), format_(other.format_), palette_(other.palette_),
      data_(other.data_) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) Assign(other);
  return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  // One side below 1 empties both, so an empty bitmap is always 0 x 0 after this call. Giving an
  // empty bitmap a size therefore takes both sides in one call.
  if (width < 1 || height < 1) width = height = 0;
  if (width > kMaxImageSide || height > kMaxImageSide)
    throw EOutOfMemory("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
  // Rounds the row up to whole 32-bit words, in 64 bits so that the product cannot overflow before
  // the limit test. A width of 10 at 24 bits is 240 bits: (240 + 31) / 32 = 8 words, 32 bytes.
  // RowBytes() must give the same figure.
  int64_t rowBytes = ((int64_t{width} * BitsPerPixel() + 31) / 32) * 4;
  if (rowBytes * height > kMaxImageBytes)
    throw EOutOfMemory("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
  // Both limits are tested before any member changes, so a refused size leaves the bitmap as it
  // was.
  width_ = width;
  height_ = height;
  data_.assign(static_cast<size_t>(rowBytes * height), 0);
  Changed();
}

void TBitmap::SetPalette(const LogPalette& palette) {
  palette_ = palette;
  Changed();
}

uint32_t TBitmap::PixelValue(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  switch (format_) {
    // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1, shifted right by 5.
    case pf1bit: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Even columns use the high half of the byte and odd ones the low half, so x = 5 is the low
    // half of byte 2.
    case pf4bit: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case pf8bit: return row[x];
    case pf24bit: {
      const uint8_t* p = row + x * 3;
      return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    }
    case pf32bit: {
      return GetLE32(row + x * 4);
    }
  }
  return 0;
}

void TBitmap::SetPixelValue(int x, int y, uint32_t value) {
  uint8_t* row = ScanLine(y);
  switch (format_) {
    case pf1bit: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      // Only the lowest bit of value counts, and the other seven pixels in the byte are kept.
      row[x >> 3] = static_cast<uint8_t>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case pf4bit:
      if (x & 1)
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (value & 0x0F));
      else
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case pf8bit: row[x] = static_cast<uint8_t>(value); break;
    case pf24bit: {
      uint8_t* p = row + x * 3;
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value >> 16);
      break;
    }
    case pf32bit: PutLE32(row + x * 4, value); break;
  }
}

TColor32 TBitmap::PixelColor(int x, int y) const {
  uint32_t v = PixelValue(x, y);
  if (Indexed()) return palette_.Color32(static_cast<int>(v));
  // Three stored bytes carry no alpha, so full opacity is added here.
  if (format_ == pf24bit) return v | 0xFF000000u;
  return v;
}

void TBitmap::SetPixelColor(int x, int y, TColor32 color) {
  if (Indexed())
    SetPixelValue(x, y, static_cast<uint32_t>(palette_.NearestIndex(color)));
  else
    SetPixelValue(x, y, format_ == pf24bit ? (color & 0x00FFFFFF) : color);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  // Nothing changes in this case, so Changed() is not called either.
  if (format == format_) return;
  // The copy is the source of the conversion, because SetSize below wipes data_ and lays it out
  // with another stride.
  TBitmap old(*this);
  LogPalette newPalette;
  // Relies on the indexed formats coming first in the enumeration, as Indexed() does.
  if (format <= pf8bit) {
    int capacity = 1 << BitsOfPixelFormat(format);
    // A palette that fits is kept, so going from 1 to 4 bits retains its two colours; a 256-entry
    // palette cannot fit the 16 places of 4 bits and gives way to the default one.
    newPalette = (old.Indexed() && old.palette_.count > 0 && old.palette_.count <= capacity) ? old.palette_
                                                                                             : DefaultPalette(format);
  }
  format_ = format;
  palette_ = newPalette;
  int w = width_, h = height_;
  // Emptied first because a deeper format may exceed the byte limit: if SetSize then throws, the
  // bitmap is a consistent 0 x 0 rather than a size without matching data.
  width_ = height_ = 0;
  data_.clear();
  SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColor32 c = old.PixelColor(x, y);
      // Makes the result opaque whatever alpha the palette lookup returned.
      if (format == pf32bit && old.format_ != pf32bit) c |= 0xFF000000u;
      SetPixelColor(x, y, c);
    }
  // Second notice of the conversion: SetSize already sent one while the pixels were still zero.
  Changed();
}

TCanvas& TBitmap::Canvas() {
  // Made on first use and kept; its target refers to this bitmap, so it follows later changes of
  // size and format and must not outlive the bitmap.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(std::make_unique<TBitmapTarget>(*this));
  return *canvas_;
}

void TBitmap::Assign(const TBitmap& other) {
  if (this == &other) return;
  width_ = other.width_;
  height_ = other.height_;
  format_ = other.format_;
  palette_ = other.palette_;
  data_ = other.data_;
  Changed();
}

void TBitmap::Assign(const TBitmap32& other) {
  format_ = pf32bit;
  palette_ = LogPalette{};
  // As in SetPixelFormat, a size refused by SetSize then leaves an empty bitmap.
  width_ = height_ = 0;
  SetSize(other.Width(), other.Height());
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = ScanLine(y);
    const TColor32* src = other.ScanLine(y);
    // Writing the value low byte first gives blue, green, red, alpha in memory on any host.
    for (int x = 0; x < width_; ++x) PutLE32(row + x * 4, src[x]);
  }
  Changed();
}

void TBitmap::Changed() {
  // Calling an empty std::function would throw, hence the test.
  if (OnChange) OnChange();
}

void TBitmap::LoadFromFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  LoadFromStream(bytes.data(), bytes.size());
}

void TBitmap::LoadFromStream(const uint8_t* data, size_t size) {
  // 14 bytes of file header plus 12 for the smallest info header; this also keeps the offset read
  // at byte 10 inside the data.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') Invalid("no bitmap file header");
  const uint32_t offBits = GetLE32(data + 10);
  // Besides refusing a missing picture, this keeps size - offBits below from wrapping around.
  if (offBits == 0 || offBits >= size) Invalid("the pixel data is missing");
  Dib dib;
  try {
    dib = ParseDib(data, size, 14, offBits, "BMP");
  } catch (const EInvalidImage& e) {
    // Callers are promised EInOutError for bad data, so the parser's own exception type is
    // translated.
    throw EInOutError(ioInvalidFormat, e.what());
  }
  const DibHeader& h = dib.header;
  if (h.Os2v2()) Invalid("unknown header size " + std::to_string(h.headerSize));
  if (h.sizeImage > size - offBits) Invalid("the image size field is larger than the file");

  // 2-bit pictures have no format of their own and take the 4-bit one; 16 bits become 24.
  const TPixelFormat format = h.bits == 1    ? pf1bit
                              : h.bits <= 4  ? pf4bit
                              : h.bits == 8  ? pf8bit
                              : h.bits == 32 ? pf32bit
                                             : pf24bit;
  TBitmap out;
  out.format_ = format;
  out.palette_ = dib.colors;
  // Sets the stride for ScanLine and zeroes the rows, which the 1-bit and 4-bit cases need because
  // they only OR bits in.
  out.SetSize(h.width, h.height);
  // Row by row with the depth decided once: a large picture is many millions of pixels.
  for (int y = 0; y < h.height; ++y) {
    uint8_t* row = out.ScanLine(y);
    const size_t at = static_cast<size_t>(y) * h.width;
    // Only the pointer this depth uses is moved to row y; the other vector may be empty, and an
    // offset into it would be invalid.
    const uint8_t* index = dib.indices.data() + (out.Indexed() ? at : 0);
    const TColor32* color = dib.pixels.data() + (out.Indexed() ? 0 : at);
    switch (format) {
      case pf1bit:
        for (int x = 0; x < h.width; ++x)
          if (index[x] & 1) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        break;
      case pf4bit:
        // Indexes 9 and 3 in columns 4 and 5 become the single byte 0x93.
        for (int x = 0; x < h.width; ++x) row[x >> 1] |= static_cast<uint8_t>((index[x] & 15) << ((x & 1) ? 0 : 4));
        break;
      case pf8bit:
        std::copy_n(index, h.width, row);
        break;
      case pf24bit:
        for (int x = 0; x < h.width; ++x) {
          row[3 * x] = BlueOf(color[x]);
          row[3 * x + 1] = GreenOf(color[x]);
          row[3 * x + 2] = RedOf(color[x]);
        }
        break;
      case pf32bit:
        for (int x = 0; x < h.width; ++x) PutLE32(row + 4 * x, color[x]);
        break;
    }
  }
  // The target is touched only from here on, after everything that can reject the data, and its
  // listener hears of the load once.
  width_ = out.width_;
  height_ = out.height_;
  format_ = out.format_;
  palette_ = out.palette_;
  data_ = std::move(out.data_);
  Changed();
}

std::vector<uint8_t> TBitmap::SaveToStream() const {
  int bpp = BitsPerPixel();
  // The colour table is written at its full length even when the palette holds fewer entries,
  // matching the zero colour count in the header below.
  uint32_t colors = Indexed() ? (1u << bpp) : 0;
  uint32_t rowBytes = static_cast<uint32_t>(RowBytes());
  // File header, info header and colour table: 54 for 24 bits, 14 + 40 + 16 * 4 = 118 for 4 bits.
  uint32_t offBits = 14 + 40 + colors * 4;
  uint32_t imageSize = rowBytes * static_cast<uint32_t>(height_);
  std::vector<uint8_t> out;
  out.reserve(offBits + imageSize);
  out.push_back('B');
  out.push_back('M');
  AppendLE32(out, offBits + imageSize);
  AppendLE32(out, 0);
  AppendLE32(out, offBits);
  AppendLE32(out, 40);
  AppendLE32(out, static_cast<uint32_t>(width_));
  // A positive height declares the rows bottom-up, which the last loop has to match.
  AppendLE32(out, static_cast<uint32_t>(height_));
  AppendLE16(out, 1);
  AppendLE16(out, static_cast<uint16_t>(bpp));
  AppendLE32(out, kDibRgb);
  AppendLE32(out, imageSize);
  // The unit is pixels per metre: 3780 * 0.0254 is about 96.
  AppendLE32(out, 3780);  // 96 dots per inch
  AppendLE32(out, 3780);
  // Colours used and colours important; 0 used means the full table for the depth.
  AppendLE32(out, 0);
  AppendLE32(out, 0);
  for (uint32_t i = 0; i < colors; ++i) {
    const PaletteEntry& e = palette_.entries[i];
    out.push_back(e.blue);
    out.push_back(e.green);
    out.push_back(e.red);
    out.push_back(0);
  }
  // Rows go out last to first, already padded to 4 bytes as BMP requires.
  for (int y = height_ - 1; y >= 0; --y) out.insert(out.end(), ScanLine(y), ScanLine(y) + rowBytes);
  return out;
}

void TBitmap::SaveToFile(const std::string& path) const { WriteFileAtomically(path, SaveToStream()); }
