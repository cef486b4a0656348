/*
 * Bridges surfaces and Qt images: two functions wrap the surface's own memory, with rows of width
 * times 4 bytes, and one copies an image in. An empty surface gives a null image.
 */
#include "common/bitmap32_qt.h"

#include <cstring>

#include "paint/bitmap32.h"

QImage ImageOf(TBitmap32& bitmap) {
  if (bitmap.Empty()) return QImage();
  return QImage(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_ARGB32);
}

const QImage ConstImageOf(const TBitmap32& bitmap) {
  if (bitmap.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_ARGB32);
}

void AssignFromImage(TBitmap32& bitmap, const QImage& image) {
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  bitmap.SetSize(argb.width(), argb.height());
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memcpy(bitmap.ScanLine(y), argb.constScanLine(y), static_cast<size_t>(bitmap.Width()) * 4);
  // Announced last, once the size and all rows are in place.
  bitmap.NotifyChange();
}
