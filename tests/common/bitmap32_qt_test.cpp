/*
 * Checks that a QImage made over a surface works on the surface's own pixels, so a write on either
 * side shows on the other, and that an image can be copied back into a surface.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "paint/bitmap32.h"
#include "common/bitmap32_qt.h"

TEST(DisplayBridge, ImageSharesTheSurfaceMemory) {
  TBitmap32 b(3, 2);
  b.Clear(0xFF102030);
  b.SetPixel(2, 1, 0x80FF0000);
  QImage image = ImageOf(b);
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar*>(b.Bits()));  // no copy
  EXPECT_EQ(image.pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(qAlpha(image.pixel(2, 1)), 0x80);
  b.SetPixel(0, 0, 0xFF00FF00);
  EXPECT_EQ(ConstImageOf(b).pixel(0, 0), 0xFF00FF00u);
  // Painting on the image changes the surface.
  {
    QPainter p(&image);
    p.fillRect(0, 1, 1, 1, QColor(0, 0, 255));
  }
  EXPECT_EQ(b.Pixel(0, 1), 0xFF0000FFu);
  TBitmap32 copy;
  // RGB888 has three bytes a pixel and no alpha, so the copy must be converted and come out
  // opaque.
  AssignFromImage(copy, image.convertToFormat(QImage::Format_RGB888));
  EXPECT_EQ(copy.Pixel(0, 1), 0xFF0000FFu);
  TBitmap32 empty;
  EXPECT_TRUE(ImageOf(empty).isNull());
}
