/*
 * Grabs the gradient control into an image and checks that its two colours run across the whole
 * client area, in the direction set by the style.
 */
#include "common/gradient_control.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(GradientControl, PaintsThePatternStretchedOverTheClientOffscreen) {
  TGradientControl control;
  control.resize(64, 8);
  TGradient& g = control.Gradient();
  g.SetColorBegin(0x000000);
  g.SetColorEnd(0xFFFFFF);
  g.SetStyle(gsLinearV);  // left to right
  const QImage shot = control.grab().toImage();
  ASSERT_EQ(shot.width(), 64);
  // Over 64 columns one step is about 255 / 63 = 4 levels, so 8 allows two columns of rounding.
  EXPECT_LE(qRed(shot.pixel(0, 4)), 8);
  EXPECT_GE(qRed(shot.pixel(63, 4)), 247);
  EXPECT_LT(qRed(shot.pixel(20, 4)), qRed(shot.pixel(40, 4)));
  EXPECT_EQ(qAlpha(shot.pixel(30, 4)), 255);
  // gsLinearH changes from top to bottom instead.
  g.SetStyle(gsLinearH);
  control.resize(8, 64);
  const QImage tall = control.grab().toImage();
  EXPECT_LT(qRed(tall.pixel(4, 2)), qRed(tall.pixel(4, 60)));
  EXPECT_EQ(tall.pixel(0, 30), tall.pixel(7, 30));
}
