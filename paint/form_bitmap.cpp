#include "paint/form_bitmap.h"

#include <algorithm>
#include <cstring>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/imageio/dib_bit_field.h"

namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

[[noreturn]] void Invalid(const std::string& why) {
  throw EInOutError(ioInvalidFormat, "Bitmap image is not valid: " + why);
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  uint8_t U8(size_t o) const { return Check(o, 1), data_[o]; }
  uint16_t U16(size_t o) const { return Check(o, 2), GetLE16(data_ + o); }
  uint32_t U32(size_t o) const { return Check(o, 4), GetLE32(data_ + o); }
  const uint8_t* At(size_t o) const { return data_ + o; }
  size_t Size() const { return size_; }

 private:
  void Check(size_t o, size_t n) const {
    if (!Has(o, n)) Invalid("the file is cut short");
  }
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

int BitsOfPixelFormat(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    case pf32bit: return 32;
  }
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
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
      for (int i = 1; i <= 24; ++i) add(i * 10, i * 10, i * 10);
      break;
    default:
      break;
  }
  return pal;
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format), palette_(DefaultPalette(format)) {
  SetSize(width, height);
}

TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_), height_(other.height_), format_(other.format_), palette_(other.palette_),
      data_(other.data_) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) Assign(other);
  return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  if (width < 1 || height < 1) width = height = 0;
  if (width > kMaxImageSide || height > kMaxImageSide)
    throw EOutOfMemory("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
  int64_t rowBytes = ((int64_t{width} * BitsPerPixel() + 31) / 32) * 4;
  if (rowBytes * height > kMaxImageBytes)
    throw EOutOfMemory("Image too large: " + std::to_string(width) + " x " + std::to_string(height));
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
    case pf1bit: return (row[x >> 3] >> (7 - (x & 7))) & 1;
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
  if (format == format_) return;
  TBitmap old(*this);
  LogPalette newPalette;
  if (format <= pf8bit) {
    int capacity = 1 << BitsOfPixelFormat(format);
    newPalette = (old.Indexed() && old.palette_.count > 0 && old.palette_.count <= capacity) ? old.palette_
                                                                                             : DefaultPalette(format);
  }
  format_ = format;
  palette_ = newPalette;
  int w = width_, h = height_;
  width_ = height_ = 0;
  data_.clear();
  SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColor32 c = old.PixelColor(x, y);
      if (format == pf32bit && old.format_ != pf32bit) c |= 0xFF000000u;
      SetPixelColor(x, y, c);
    }
  Changed();
}

TCanvas& TBitmap::Canvas() {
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
  width_ = height_ = 0;
  SetSize(other.Width(), other.Height());
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = ScanLine(y);
    const TColor32* src = other.ScanLine(y);
    for (int x = 0; x < width_; ++x) PutLE32(row + x * 4, src[x]);
  }
  Changed();
}

void TBitmap::Changed() {
  if (OnChange) OnChange();
}

void TBitmap::LoadFromFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  LoadFromStream(bytes.data(), bytes.size());
}

void TBitmap::LoadFromStream(const uint8_t* data, size_t size) {
  Reader r(data, size);
  if (size < 14 + 12 || r.U8(0) != 'B' || r.U8(1) != 'M') Invalid("no bitmap file header");
  uint32_t offBits = r.U32(10);
  uint32_t hdr = r.U32(14);
  size_t h0 = 14;
  int32_t width, height;
  int bpp;
  uint32_t compression = kBiRgb, clrUsed = 0, sizeImage = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  bool haveMasks = false;
  size_t paletteAt, entrySize;
  if (hdr == 12) {
    width = r.U16(h0 + 4);
    height = static_cast<int16_t>(r.U16(h0 + 6));
    if (r.U16(h0 + 8) != 1) Invalid("the plane count is not 1");
    bpp = r.U16(h0 + 10);
    paletteAt = h0 + 12;
    entrySize = 3;
  } else if (hdr == 40 || hdr == 52 || hdr == 56 || hdr == 108 || hdr == 124) {
    width = static_cast<int32_t>(r.U32(h0 + 4));
    height = static_cast<int32_t>(r.U32(h0 + 8));
    if (r.U16(h0 + 12) != 1) Invalid("the plane count is not 1");
    bpp = r.U16(h0 + 14);
    compression = r.U32(h0 + 16);
    sizeImage = r.U32(h0 + 20);
    clrUsed = r.U32(h0 + 32);
    paletteAt = h0 + hdr;
    entrySize = 4;
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
      haveMasks = true;
      int count = compression == kBiAlphaBitfields ? 4 : 3;
      size_t at = h0 + 40;
      if (hdr == 40) paletteAt += 4 * count;
      for (int i = 0; i < count; ++i) masks[i] = r.U32(at + 4 * i);
      if (hdr >= 56) masks[3] = r.U32(h0 + 52);
    }
  } else {
    Invalid("unknown header size " + std::to_string(hdr));
  }
  if (width <= 0 || height == 0 || height == INT32_MIN) Invalid("bad size");
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width > kMaxImageSide || height > kMaxImageSide) Invalid("the picture is too large");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Invalid("unsupported bit count");
  if (compression == kBiRle8 && bpp != 8) Invalid("RLE8 needs 8 bits");
  if (compression == kBiRle4 && bpp != 4) Invalid("RLE4 needs 4 bits");
  if (haveMasks && bpp != 16 && bpp != 32) Invalid("bit fields need 16 or 32 bits");
  if (compression != kBiRgb && compression != kBiRle8 && compression != kBiRle4 && !haveMasks)
    Invalid("unsupported compression");
  if (topDown && (compression == kBiRle8 || compression == kBiRle4)) Invalid("compressed pictures are bottom-up");

  LogPalette palette;
  if (bpp <= 8) {
    uint32_t count = clrUsed ? clrUsed : (1u << bpp);
    if (count > (1u << bpp)) Invalid("the colour table is larger than the bit count allows");
    if (!r.Has(paletteAt, count * entrySize)) Invalid("the colour table is cut short");
    palette.count = static_cast<int>(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = r.At(paletteAt + i * entrySize);
      palette.entries[i] = {e[2], e[1], e[0], 0};
    }
  }
  if (offBits == 0 || offBits >= size) Invalid("the pixel data is missing");
  if (sizeImage > size - offBits) Invalid("the image size field is larger than the file");

  TPixelFormat format = bpp == 1 ? pf1bit : bpp == 4 ? pf4bit : bpp == 8 ? pf8bit : bpp == 32 ? pf32bit : pf24bit;
  TBitmap out;
  out.format_ = format;
  out.palette_ = palette;
  out.SetSize(width, height);
  const uint8_t* pixels = r.At(offBits);
  size_t available = size - offBits;

  if (compression == kBiRle8 || compression == kBiRle4) {
    int x = 0, y = 0;  // y counts rows from the bottom
    size_t i = 0;
    auto put = [&](uint32_t index) {
      if (x >= width || y >= height) Invalid("the compressed data runs past the picture");
      out.SetPixelValue(x, height - 1 - y, index);
      ++x;
    };
    while (i + 1 < available && y < height) {
      uint8_t n = pixels[i], v = pixels[i + 1];
      i += 2;
      if (n > 0) {
        for (int k = 0; k < n; ++k) put(compression == kBiRle8 ? v : ((k & 1) ? (v & 0x0F) : (v >> 4)));
      } else if (v == 0) {
        x = 0;
        ++y;
      } else if (v == 1) {
        break;
      } else if (v == 2) {
        if (i + 1 >= available) Invalid("the compressed data is cut short");
        x += pixels[i];
        y += pixels[i + 1];
        i += 2;
        if (x > width || y > height) Invalid("the compressed data moves past the picture");
      } else {
        size_t bytes = compression == kBiRle8 ? v : (v + 1) / 2;
        if (i + bytes > available) Invalid("the compressed data is cut short");
        for (int k = 0; k < v; ++k) {
          uint8_t b = compression == kBiRle8 ? pixels[i + k] : pixels[i + k / 2];
          put(compression == kBiRle8 ? b : ((k & 1) ? (b & 0x0F) : (b >> 4)));
        }
        i += (bytes + 1) & ~size_t{1};
      }
    }
  } else {
    size_t rowBytes = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    if (rowBytes * static_cast<size_t>(height) > available) Invalid("the pixel data is cut short");
    if (bpp == 16 && !haveMasks) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    const DibBitField fields[4] = {DibBitField::From(masks[0]), DibBitField::From(masks[1]),
                                   DibBitField::From(masks[2]), DibBitField::From(masks[3])};
    for (int row = 0; row < height; ++row) {
      const uint8_t* src = pixels + rowBytes * static_cast<size_t>(row);
      int y = topDown ? row : height - 1 - row;
      uint8_t* dst = out.ScanLine(y);
      if (bpp == 16 || (bpp == 32 && haveMasks)) {
        for (int x = 0; x < width; ++x) {
          uint32_t v = bpp == 16 ? GetLE16(src + 2 * x) : GetLE32(src + 4 * x);
          uint8_t rr = fields[0].Scale(v), gg = fields[1].Scale(v), bb = fields[2].Scale(v);
          if (bpp == 16) {
            dst[3 * x] = bb, dst[3 * x + 1] = gg, dst[3 * x + 2] = rr;
          } else {
            uint8_t aa = masks[3] ? fields[3].Scale(v) : 255;
            PutLE32(dst + 4 * x, MakeColor32(rr, gg, bb, aa));
          }
        }
      } else {
        std::memcpy(dst, src, std::min(rowBytes, static_cast<size_t>(out.RowBytes())));
      }
    }
  }
  // Every index must name an entry of the colour table.
  if (out.Indexed() && palette.count < (1 << bpp))
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (static_cast<int>(out.PixelValue(x, y)) >= palette.count) Invalid("a pixel refers past the colour table");
  Assign(out);
}

std::vector<uint8_t> TBitmap::SaveToStream() const {
  int bpp = BitsPerPixel();
  uint32_t colors = Indexed() ? (1u << bpp) : 0;
  uint32_t rowBytes = static_cast<uint32_t>(RowBytes());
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
  AppendLE32(out, static_cast<uint32_t>(height_));
  AppendLE16(out, 1);
  AppendLE16(out, static_cast<uint16_t>(bpp));
  AppendLE32(out, kBiRgb);
  AppendLE32(out, imageSize);
  AppendLE32(out, 3780);  // 96 dots per inch
  AppendLE32(out, 3780);
  AppendLE32(out, 0);
  AppendLE32(out, 0);
  for (uint32_t i = 0; i < colors; ++i) {
    const PaletteEntry& e = palette_.entries[i];
    out.push_back(e.blue);
    out.push_back(e.green);
    out.push_back(e.red);
    out.push_back(0);
  }
  for (int y = height_ - 1; y >= 0; --y) out.insert(out.end(), ScanLine(y), ScanLine(y) + rowBytes);
  return out;
}

void TBitmap::SaveToFile(const std::string& path) const { WriteFileAtomically(path, SaveToStream()); }
