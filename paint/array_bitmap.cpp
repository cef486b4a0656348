/*
 * Holds a bitmap at 24 bits through every change and exports bitmaps as device-independent ones.
 * The export starts in InitDibHeader, which turns a colour code into a depth and sizes;
 * CalcDibSizes and ReadDibBits both build on it, so they agree on the depth. ReadDibBits then
 * converts a copy, leaving the source bitmap as it was, and writes its rows in reverse order.
 */
#include "paint/array_bitmap.h"

#include <algorithm>

TArrayBitmap::TArrayBitmap() { SetPixelFormat(pf24bit); }

void TArrayBitmap::Changed() {
  TBitmap::Changed();
  // Stops the recursion when SetPixelFormat below reports a change of its own; the outer call
  // refreshes the cached fields once the format is settled.
  if (inChanged_) return;
  inChanged_ = true;
  SetPixelFormat(pf24bit);
  // Rounds the row up to whole 32-bit words: 5 pixels are 120 bits, (120 + 31) >> 5 is 4 words, so
  // 16 bytes.
  RowPitch = ((Width() * 24 + 31) >> 5) * 4;
  ScanLine0 = Empty() ? nullptr : ScanLine(0);
  inChanged_ = false;
}

uint32_t InitDibHeader(const TBitmap& bitmap, BITMAPINFOHEADER& header, int colorCode) {
  header.biSize = 40;
  header.biWidth = bitmap.Width();
  header.biHeight = bitmap.Height();
  header.biPlanes = 1;
  switch (colorCode) {
    case 2: header.biBitCount = 1; break;
    case 16: header.biBitCount = 4; break;
    case 256: header.biBitCount = 8; break;
    case 257: header.biBitCount = 24; break;
    case 0: header.biBitCount = static_cast<uint16_t>(bitmap.BitsPerPixel()); break;
    default: break;
  }
  header.biCompression = 0;
  header.biXPelsPerMeter = header.biYPelsPerMeter = 0;
  // Code 0 on an indexed bitmap stores 0 here, which in this header format means the full table
  // for the depth.
  header.biClrUsed = header.biBitCount <= 8 ? static_cast<uint32_t>(colorCode) : 0;
  header.biClrImportant = 0;
  if (header.biBitCount == 16 || header.biBitCount == 32) header.biBitCount = 24;
  header.biSizeImage = static_cast<uint32_t>(header.biHeight) *
                       static_cast<uint32_t>(((header.biWidth * header.biBitCount + 31) / 32) * 4);
  return header.biSizeImage;
}

void CalcDibSizes(const TBitmap& bitmap, uint32_t& infoSize, uint32_t& imageSize, int colorCode) {
  BITMAPINFOHEADER header;
  InitDibHeader(bitmap, header, colorCode);
  infoSize = header.biBitCount == 24 ? 40 : 40 + 4 * (1u << header.biBitCount);
  imageSize = header.biSizeImage;
}

bool ReadDibBits(const TBitmap& bitmap, const LogPalette* palette, BITMAPINFO& info, std::vector<uint8_t>& bits,
                 int colorCode) {
  InitDibHeader(bitmap, info.bmiHeader, colorCode);
  int bpp = info.bmiHeader.biBitCount;
  if (bitmap.Empty() || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)) return false;
  TBitmap converted(bitmap);
  TPixelFormat format = bpp == 1 ? pf1bit : bpp == 4 ? pf4bit : bpp == 8 ? pf8bit : pf24bit;
  if (format != pf24bit) {
    LogPalette table = DefaultPalette(format);
    if (palette) {
      table = *palette;
      // A palette longer than the depth allows is cut, since the loop below writes table.count
      // entries into a colour table of 1 << bpp.
      table.count = std::min(table.count, 1 << bpp);
    }
    TBitmap target(bitmap.Width(), bitmap.Height(), format);
    target.SetPalette(table);
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) target.SetPixelColor(x, y, bitmap.PixelColor(x, y));
    converted = target;
    info.bmiColors.assign(static_cast<size_t>(1) << bpp, RGBQUAD{});
    for (int i = 0; i < table.count; ++i)
      info.bmiColors[i] = {table.entries[i].blue, table.entries[i].green, table.entries[i].red, 0};
  } else {
    converted.SetPixelFormat(pf24bit);
    info.bmiColors.clear();
  }
  size_t rowBytes = static_cast<size_t>(converted.RowBytes());
  bits.resize(rowBytes * converted.Height());
  // Row y lands at Height - 1 - y: of 3 rows, the top one is written last, at 2 * rowBytes.
  for (int y = 0; y < converted.Height(); ++y)
    std::copy(converted.ScanLine(y), converted.ScanLine(y) + rowBytes,
              bits.begin() + static_cast<std::ptrdiff_t>(rowBytes * (converted.Height() - 1 - y)));
  return true;
}
