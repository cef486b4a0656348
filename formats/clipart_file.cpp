/*
 * Converts between a picture with transparency and its side-by-side bitmap of colours and grey
 * alpha. Both loaders decode to a plain picture first and then share ClipartOfPicture; saving
 * builds the complete stream before the file is replaced.
 */
#include "formats/clipart_file.h"

#include "paint/colors.h"
#include "paint/form_bitmap.h"
#include "paint/picture_loader.h"
#include "platform/binary_file.h"
#include "platform/errors.h"

TBitmap32 ClipartOfPicture(const TBitmap32& picture) {
  const int w = picture.Width(), h = picture.Height();
  const int half = w / 2;
  if (half < 1 || h < 1)
    throw EInOutError(ioInvalidFormat, "A clip-art picture must be at least 2 pixels wide; this one is " +
                                           std::to_string(w) + " x " + std::to_string(h));
  // An odd width leaves one more column of alpha than of colour. Each output column samples
  // the alpha column under its centre, so both outer columns of the grey half are used.
  const int alphaColumns = w - half;
  std::vector<int> alphaAt(static_cast<size_t>(half));
  // For w = 5, half is 2 and three columns hold alpha: x = 0 gives 2 + 3 / 4 = 2 and x = 1 gives 2
  // + 9 / 4 = 4. For an even width this is simply half + x.
  for (int x = 0; x < half; ++x)
    alphaAt[size_t(x)] = half + int((int64_t(2 * x + 1) * alphaColumns) / (int64_t(2) * half));
  TBitmap32 out(half, h);
  for (int y = 0; y < h; ++y) {
    const TColor32* row = picture.ScanLine(y);
    TColor32* dst = out.ScanLine(y);
    for (int x = 0; x < half; ++x) {
      const TColor32 alpha = TColor32(Intensity(row[alphaAt[size_t(x)]]));
      // The colour pixel's own alpha is masked off first, so only the grey half decides the
      // transparency.
      dst[x] = (row[x] & 0x00FFFFFFu) | alpha << 24;
    }
  }
  return out;
}

TBitmap32 ReadClipartBmp(const std::vector<uint8_t>& bytes) {
  TBitmap32 picture;
  picture.LoadBmpStream(bytes);
  return ClipartOfPicture(picture);
}

TBitmap32 LoadClipartFile(const std::string& fileName) {
  TBitmap32 picture;
  LoadPicture(fileName, picture);
  return ClipartOfPicture(picture);
}

std::vector<uint8_t> ClipartBmpStream(const TBitmap32& picture) {
  const int w = picture.Width(), h = picture.Height();
  if (picture.Empty()) throw EInOutError(ioInvalidFormat, "There is no clip-art picture to save");
  // The limit applies to the doubled width, and the 64-bit product keeps the doubling from
  // overflowing before it is compared.
  if (int64_t(w) * 2 > kMaxImageSide)
    throw EInOutError(ioInvalidFormat, "The picture is too wide to be kept as clip art");
  TBitmap out(w * 2, h, pf24bit);
  for (int y = 0; y < h; ++y) {
    const TColor32* src = picture.ScanLine(y);
    uint8_t* colours = out.ScanLine(y);
    // The grey half starts w pixels of 3 bytes into the same row: byte 48 for w = 16.
    uint8_t* grey = colours + size_t(w) * 3;
    for (int x = 0; x < w; ++x) {
      const TColor32 c = src[x];
      colours[3 * x] = BlueOf(c);
      colours[3 * x + 1] = GreenOf(c);
      colours[3 * x + 2] = RedOf(c);
      const uint8_t a = uint8_t(c >> 24);
      grey[3 * x] = grey[3 * x + 1] = grey[3 * x + 2] = a;
    }
  }
  return out.SaveToStream();
}

void SaveClipartFile(const std::string& fileName, const TBitmap32& picture) {
  WriteFileAtomically(fileName, ClipartBmpStream(picture));
}
