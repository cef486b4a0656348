#pragma once
// TBitmap: the form library's device-independent bitmap that many routines use beside
// TBitmap32: pixel formats of 1, 4, 8, 24 and 32 bits, a logical palette for the indexed
// formats, scan-line access, Windows bitmap (BMP) loading and saving and the same raster
// canvas. Rows are stored from the top, each padded to a multiple of 4 bytes; 24-bit pixels
// are blue, green, red and 32-bit pixels blue, green, red, alpha.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paint/canvas.h"
#include "platform/palette.h"
#include "platform/pixels.h"

class TBitmap32;
class TCanvas;

enum TPixelFormat : uint8_t { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

int BitsOfPixelFormat(TPixelFormat format);
// The palette a new bitmap of an indexed format starts with: black and white, the 16
// standard colours, or the 256-colour halftone table (16 standard colours, a 6 x 6 x 6 cube
// and 24 greys). Empty for 24 and 32 bits.
LogPalette DefaultPalette(TPixelFormat format);

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pf24bit);
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  virtual ~TBitmap();

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Keeps the pixel format; the pixels become 0 (palette index 0 or black).
  void SetSize(int width, int height);
  void SetWidth(int w) { SetSize(w, height_); }
  void SetHeight(int h) { SetSize(width_, h); }

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels: to an indexed format by nearest palette colour, to 24 bits
  // dropping alpha, to 32 bits with alpha 255.
  void SetPixelFormat(TPixelFormat format);
  int BitsPerPixel() const { return BitsOfPixelFormat(format_); }
  bool Monochrome() const { return format_ == pf1bit; }
  bool Indexed() const { return format_ <= pf8bit; }
  int RowBytes() const { return ((width_ * BitsPerPixel() + 31) / 32) * 4; }

  uint8_t* ScanLine(int y) { return data_.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* ScanLine(int y) const { return data_.data() + static_cast<size_t>(y) * RowBytes(); }

  // The palette of the indexed formats; setting it keeps the indexes.
  const LogPalette& Palette() const { return palette_; }
  void SetPalette(const LogPalette& palette);

  // Raw device value: palette index, 0x00RRGGBB (24 bits) or 0xAARRGGBB (32 bits).
  uint32_t PixelValue(int x, int y) const;
  void SetPixelValue(int x, int y, uint32_t value);
  // As a 32-bit colour: opaque except for 32-bit pixels, which keep their alpha.
  TColor32 PixelColor(int x, int y) const;
  // Nearest palette index on indexed formats; 24 bits drop the alpha.
  void SetPixelColor(int x, int y, TColor32 color);

  TCanvas& Canvas();

  void Assign(const TBitmap& other);
  // A 32-bit copy of the surface, every byte as it is.
  void Assign(const TBitmap32& other);

  // Windows bitmap: the 12-, 40-, 108- and 124-byte headers; 1, 2, 4, 8, 16, 24 and 32 bits;
  // RLE4, RLE8 and bit fields. 2-bit pictures load as 4 bits, 16-bit ones as 24 bits. Bad
  // data raises EInOutError with a clear message and leaves the bitmap as it was.
  void LoadFromStream(const uint8_t* data, size_t size);
  void LoadFromStream(const std::vector<uint8_t>& bytes) { LoadFromStream(bytes.data(), bytes.size()); }
  void LoadFromFile(const std::string& path);
  // Uncompressed, bottom-up rows, 40-byte header, palette for indexed formats.
  std::vector<uint8_t> SaveToStream() const;
  // Replaces the file only when every byte is written.
  void SaveToFile(const std::string& path) const;

  // Called after every change of size, format, palette or content.
  virtual void Changed();
  std::function<void()> OnChange;

 private:
  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pf24bit;
  LogPalette palette_;
  std::vector<uint8_t> data_;
  std::unique_ptr<TCanvas> canvas_;
};

// A canvas target over a TBitmap.
class TBitmapTarget : public TRasterTarget {
 public:
  explicit TBitmapTarget(TBitmap& b) : b_(b) {}
  int Width() const override { return b_.Width(); }
  int Height() const override { return b_.Height(); }
  int BitsPerPixel() const override { return b_.BitsPerPixel(); }
  const LogPalette* Palette() const override { return b_.Indexed() ? &b_.Palette() : nullptr; }
  uint32_t Get(int x, int y) const override { return b_.PixelValue(x, y); }
  void Put(int x, int y, uint32_t value) override { b_.SetPixelValue(x, y, value); }
  void Changed() override { b_.Changed(); }

 private:
  TBitmap& b_;
};
