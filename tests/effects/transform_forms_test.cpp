// The skew, rotate and perspective dialogs: their previews follow the controls, OK renders the
// full-size picture the same way, Cancel and Escape give nothing and keep the anti-alias setting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <sstream>

#include "effects/warp_form.h"
#include "effects/rotate_form.h"
#include "effects/skew_form.h"
#include "effects/transform_preview.h"
#include "paint/picture_ops.h"
#include "paint/picture_warp.h"
#include "tests/support/test_support.h"

namespace {

// Gives neighbouring pixels different colours, so a shift or turn by one pixel is noticed. Pixel
// (2, 3) gets red 74, green 159 and blue 2 ^ 3 = 1. From x = 7 the product passes 255; its extra
// bits land in the alpha byte, which is already FF.
TBitmap32 Pattern(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, 0xFF000000u | uint32_t((x * 37) << 16 | (y * 53) << 8 | (x ^ y)));
  return b;
}

// Sizes are compared first, since the loops read b at a's coordinates and would leave a smaller b.
bool Same(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// ImageMagick's size of a w x h picture turned by degrees.
std::pair<int, int> MagickRotatedSize(int w, int h, int degrees) {
  // Needs ImageMagick's convert on the path. If the command prints nothing, both numbers stay 0
  // and the caller's size check fails as well.
  std::string out;
  const std::string cmd = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:red -rotate " +
                          std::to_string(degrees) + " -format '%w %h' info:";
  EXPECT_EQ(RunCommand(cmd, &out), 0) << cmd;
  std::istringstream in(out);
  int mw = 0, mh = 0;
  in >> mw >> mh;
  return {mw, mh};
}

}  // namespace

TEST(SkewForm, TheLastMovedBarShearsThePreviewAndOkShearsThePicture) {
  const TBitmap32 preview = Pattern(12, 8), picture = Pattern(30, 20);
  // Set from inside the callback, so the check after the dialog proves that the callback ran.
  TSkewForm* seen = nullptr;
  std::optional<TBitmap32> result = ShowSkewDialog(nullptr, preview, picture, [&](TSkewForm& d) {
    seen = &d;
    EXPECT_EQ(d.windowTitle(), "Skew Icon");
    EXPECT_EQ(d.Preview->size(), QSize(190, 190));
    EXPECT_EQ(d.GaugeBar2->height(), 192);
    EXPECT_TRUE(Same(d.Image321, preview)) << "at 0 the preview is the picture";
    d.GaugeBar1->setValue(100);
    // At 100 the 12 x 8 preview widens by 7, its height less one.
    EXPECT_EQ(d.Image321.Width(), 12 + 7);
    EXPECT_TRUE(Same(d.Image321, ShearPicture(preview, 100, false, d.Ground)));
    // The vertical bar discards the horizontal shear.
    d.GaugeBar2->setValue(-40);
    // A width of 12 again shows that each shear starts from the untouched preview and not from the
    // picture already sheared.
    EXPECT_EQ(d.Image321.Width(), 12);
    EXPECT_TRUE(Same(d.Image321, ShearPicture(preview, -40, true, d.Ground)));
    return 1;
  });
  ASSERT_NE(seen, nullptr);
  ASSERT_TRUE(result);
  // OK applies the bar moved last to the full-size picture: -40 and vertical, with nothing left of
  // the earlier 100.
  EXPECT_TRUE(Same(*result, ShearPicture(picture, -40, true, TransformGround())));

  // The bar is moved first, so a picture is ready to be returned; Escape must still give an empty
  // result.
  EXPECT_FALSE(ShowSkewDialog(nullptr, preview, picture, [](TSkewForm& d) {
    d.GaugeBar1->setValue(50);
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    return d.result();
  }));
}

TEST(RotateForm, ShowingTurnsByFortyFiveAndOnlyOkStoresTheAntiAliasChoice) {
  const TBitmap32 picture = Pattern(20, 10);
  // Both starting values are tried, since a dialog that simply stored false on Cancel would pass
  // with one of them.
  for (bool startAntiAlias : {false, true}) {
    bool antiAlias = startAntiAlias;
    // Cancel after toggling the box: the setting stays.
    EXPECT_FALSE(ShowRotateDialog(nullptr, picture, antiAlias, [](TRotateForm& d) {
      d.SRCheckBox1->click();
      return 2;
    }));
    EXPECT_EQ(antiAlias, startAntiAlias);
  }

  bool antiAlias = false;
  std::optional<TBitmap32> result = ShowRotateDialog(nullptr, picture, antiAlias, [&](TRotateForm& d) {
    EXPECT_FALSE(d.SRCheckBox1->isChecked());
    d.show();
    // The angle of 45 is set by showing the form, so it is read only after the pending events have
    // run.
    QApplication::processEvents();
    EXPECT_EQ(d.GaugeBar4->value(), 45);
    EXPECT_EQ(d.Edit6->text(), "45");
    // The turned picture's box, as ImageMagick sizes it (its own turn may add a pixel or two).
    const auto [mw, mh] = MagickRotatedSize(20, 10, 45);
    EXPECT_NEAR(d.Rotated.Width(), mw, 2);
    EXPECT_NEAR(d.Rotated.Height(), mh, 2);
    // The size is compared loosely with ImageMagick's, but the pixels must match this exactly. The
    // ground is made opaque before it fills the corners.
    EXPECT_TRUE(Same(d.Rotated, RotateWholeDegrees(picture, 45, false, d.Ground | 0xFF000000u)));
    // A copy, because the next click redraws Rotated in place.
    const TBitmap32 plain = d.Rotated;
    d.SRCheckBox1->click();
    EXPECT_FALSE(Same(d.Rotated, plain)) << "anti-aliasing redraws";
    d.GaugeBar4->setValue(90);
    EXPECT_EQ(d.Edit6->text(), "90");
    // A quarter turn needs no rounding, so here the sizes must agree exactly: 20 x 10 becomes 10 x
    // 20.
    const auto [qw, qh] = MagickRotatedSize(20, 10, 90);
    EXPECT_EQ(d.Rotated.Width(), qw);
    EXPECT_EQ(d.Rotated.Height(), qh);
    EXPECT_FALSE(d.SpinEdit1->isVisible());
    QTest::keyClick(&d, Qt::Key_Return);  // OK is the default button
    return d.result();
  });
  ASSERT_TRUE(result);
  // The flag is passed by reference and is written back only because the dialog ended with OK.
  EXPECT_TRUE(antiAlias);
  EXPECT_EQ(result->Width(), 10);
  EXPECT_EQ(result->Height(), 20);
}

// The number beside the slider takes typing: a typed angle turns the preview and is what OK
// gives; what is not an angle from 0 to 360 cannot be typed, and a box left empty shows the
// slider's angle again.
TEST(RotateForm, AnAngleTypedIntoTheNumberBoxTurnsThePicture) {
  const TBitmap32 picture = Pattern(20, 10);
  bool antiAlias = false;
  std::optional<TBitmap32> result = ShowRotateDialog(nullptr, picture, antiAlias, [&](TRotateForm& d) {
    d.show();
    d.activateWindow();
    // Typed keys and focus changes depend on the window being active, so the test waits for that
    // before it sends any.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d, kTestPatienceMs));
    EXPECT_FALSE(d.Edit6->isReadOnly());
    d.Edit6->setFocus();
    d.Edit6->selectAll();
    QTest::keyClicks(d.Edit6, "400");  // the last 0 would make it 400: refused
    EXPECT_EQ(d.Edit6->text(), "40");
    EXPECT_EQ(d.GaugeBar4->value(), 40);
    EXPECT_TRUE(Same(d.Rotated, RotateWholeDegrees(picture, 40, false, d.Ground | 0xFF000000u)));
    // Emptying the box gives no angle to apply, so the slider keeps 40 until a new number is
    // typed.
    d.Edit6->selectAll();
    QTest::keyClick(d.Edit6, Qt::Key_Backspace);
    EXPECT_EQ(d.GaugeBar4->value(), 40) << "an empty box leaves the angle";
    // The old number returns when the box loses the focus, so the focus is moved to another
    // control here.
    d.SRCheckBox1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(d.Edit6->text(), "40") << "and shows it again when left";
    d.Edit6->setFocus();
    d.Edit6->selectAll();
    // The selected 40 is replaced by the first key. The box passes through 9 on its way to 90, and
    // the slider has to end at the full number.
    QTest::keyClicks(d.Edit6, "90");
    EXPECT_EQ(d.Edit6->text(), "90");
    EXPECT_EQ(d.GaugeBar4->value(), 90);
    QTest::keyClick(d.Edit6, Qt::Key_Return);  // OK is the default button
    return d.result();
  });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Width(), 10);
  EXPECT_EQ(result->Height(), 20);
}

TEST(PerspectiveForm, EveryControlRedrawsThePreviewAndOkWarpsThePicture) {
  const TBitmap32 preview = Pattern(16, 12), picture = Pattern(40, 30);
  std::optional<TBitmap32> result = ShowPerspectiveDialog(nullptr, preview, picture, [&](TPerspectiveform& d) {
    EXPECT_EQ(d.ComboBox7->currentIndex(), 0);
    for (QScrollBar* b : {d.GaugeBar9, d.GaugeBar8, d.GaugeBar7}) EXPECT_EQ(b->value(), 1);
    // Pairs one control change with the settings expected after it. The settings add up from step
    // to step, and their three numbers belong to GaugeBar9, GaugeBar8 and GaugeBar7 in that order:
    // after the second step they are 40, 1, 80.
    struct Step {
      std::function<void()> act;
      PerspectiveSettings want;
    } steps[] = {
        {[&] { d.GaugeBar7->setValue(80); }, {pdLeftToRight, 1, 1, 80, false}},
        {[&] { d.GaugeBar9->setValue(40); }, {pdLeftToRight, 40, 1, 80, false}},
        {[&] { d.GaugeBar8->setValue(25); }, {pdLeftToRight, 40, 25, 80, false}},
        {[&] { d.ComboBox7->setCurrentIndex(3); }, {pdBottomToTop, 40, 25, 80, false}},
        {[&] { d.SRCheckBox1->click(); }, {pdBottomToTop, 40, 25, 80, true}},
    };
    for (const Step& s : steps) {
      // Copied before the step so the last check can show that this control alone changed the
      // preview. Without it, a control that does nothing visible could pass.
      const TBitmap32 before = d.Image321;
      s.act();
      EXPECT_TRUE(Same(d.Image321, PerspectivePicture(preview, s.want, d.Ground)));
      EXPECT_TRUE(Same(d.Image322, d.Image321));
      EXPECT_FALSE(Same(d.Image321, before));
    }
    return 1;
  });
  ASSERT_TRUE(result);
  // OK repeats the settings of the last step on the 40 x 30 picture, using the shared ground
  // colour.
  EXPECT_TRUE(Same(*result, PerspectivePicture(picture, {pdBottomToTop, 40, 25, 80, true}, TransformGround())));
  EXPECT_FALSE(ShowPerspectiveDialog(nullptr, preview, picture, [](TPerspectiveform&) { return 2; }));
}
