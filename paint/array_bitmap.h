#pragma once
// TArrayBitmap, a form-library bitmap that always stays at 24 bits per pixel and keeps the
// address of its first row and its row size at hand, and the routines that describe a bitmap
// as a device-independent bitmap of a chosen colour depth and read its pixels in that form.

#include <cstdint>
#include <vector>

#include "paint/form_bitmap.h"
#include "platform/palette.h"

class TArrayBitmap : public TBitmap {
 public:
  TArrayBitmap();
  // After every change: 24 bits again, the first row's address and the row size refreshed.
  void Changed() override;

  uint8_t* ScanLine0 = nullptr;
  int RowPitch = 0;  // ((Width * 24 + 31) shr 5) * 4

 private:
  bool inChanged_ = false;
};

// The 40-byte header of a device-independent bitmap.
struct BITMAPINFOHEADER {
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

struct RGBQUAD {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  std::vector<RGBQUAD> bmiColors;
};

// Colour codes: 2 -> 1 bit, 16 -> 4, 256 -> 8, 257 -> 24, 0 -> the bitmap's own depth;
// another code leaves biBitCount as the header had it. 16 and 32 bits become 24.
// Gives biSizeImage, the byte size of the bottom-up pixel rows.
uint32_t InitDibHeader(const TBitmap& bitmap, BITMAPINFOHEADER& header, int colorCode);
// InfoSize: 40 for 24 bits, else 40 + 4 * 2^bits; ImageSize: the pixel rows.
void CalcDibSizes(const TBitmap& bitmap, uint32_t& infoSize, uint32_t& imageSize, int colorCode);
// Fills the header, the colour table (the given palette, or the standard one of the depth)
// and the pixel rows (bottom-up, nearest palette colour for the indexed depths). False when
// nothing could be read (empty bitmap or a depth that cannot be written).
bool ReadDibBits(const TBitmap& bitmap, const LogPalette* palette, BITMAPINFO& info, std::vector<uint8_t>& bits,
                 int colorCode);
