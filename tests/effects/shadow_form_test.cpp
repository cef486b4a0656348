// The shadow dialog: the shadow picture it builds (strength from the brightness, a hard
// silhouette without fuzziness, the gradient shapes), where it puts the shadow (the nine
// directions, after a drag, re-centred at every zoom) and its keys.

#include "effects/shadow_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "editor/img_view32.h"
#include "effects/background_form.h"
#include "effects/fill_palette.h"
#include "effects/gradient_form.h"
#include "paint/bitmap_layer.h"

namespace {

// A 4 x 4 image: a 2 x 2 block at (1, 1), its corner (1, 1) only faintly there.
TBitmap32 Block() {
  TBitmap32 image(4, 4);
  image.Clear(0x00FFFFFF);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) image.SetPixel(x, y, 0xFF102030);
  image.SetPixel(1, 1, 0x01102030);
  return image;
}

int AlphaSum(const TBitmap32& b) {
  int sum = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) sum += AlphaOf(b.Pixel(x, y));
  return sum;
}

struct ShownDialog {
  TBitmap32 image;
  TShadowform dialog;
  explicit ShownDialog(int side = 8) : image(side, side) {
    image.Clear(0xFF00FF00);
    dialog.Prepare({&image, 0xFFFFFFFF});
    dialog.show();
    QApplication::processEvents();
  }
  TFloatRect Shadow() const { return dialog.ShadowLayer->Location(); }
  TFloatRect Icon() const { return dialog.IconLayer->Location(); }
};

}  // namespace

TEST(ShadowForm, ShadowStrengthFollowsTheBrightness) {
  const TBitmap32 image = Block();
  struct Case {
    int brightness;
    int inside;  // alpha inside the silhouette
  } cases[] = {{255, 0}, {0, 255}, {10, 245}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brightness);
    ShadowShape shape;
    shape.color = 0xFF0000FF;
    shape.fuzziness = 0;
    shape.brightness = c.brightness;
    const TBitmap32 s = BuildShadowPicture(image, shape);
    ASSERT_EQ(s.Width(), 8);
    ASSERT_EQ(s.Height(), 8);
    // The image sits at (2, 2) of the shadow; its block at (3..4, 3..4), every pixel with
    // any alpha inside, however faint, and nothing else.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool in = x >= 3 && x <= 4 && y >= 3 && y <= 4;
        EXPECT_EQ(s.Pixel(x, y), 0x000000FFu | (TColor32(in ? c.inside : 0) << 24)) << x << "," << y;
      }
  }
}

TEST(ShadowForm, FuzzinessSoftensTheEdgeAndGradientsShapeTheShadow) {
  const TBitmap32 image = Block();
  ShadowShape shape;
  shape.brightness = 0;
  shape.fuzziness = 0;
  const TBitmap32 hard = BuildShadowPicture(image, shape);
  shape.fuzziness = 2;
  const TBitmap32 soft = BuildShadowPicture(image, shape);
  EXPECT_GT(AlphaOf(soft.Pixel(2, 2)), 0);  // outside the block, reached by the blur
  EXPECT_LT(AlphaOf(soft.Pixel(3, 3)), 255);
  EXPECT_EQ(AlphaOf(hard.Pixel(2, 2)), 0);

  shape.useGradient = true;
  shape.gradientStyle = 14;
  const TBitmap32 g14 = BuildShadowPicture(image, shape);
  shape.gradientStyle = 20;
  const TBitmap32 g20 = BuildShadowPicture(image, shape);
  EXPECT_GT(AlphaSum(g14), 0);
  EXPECT_FALSE(g14.EqualsBitmap(&g20));
}

TEST(ShadowForm, DirectionsAndDragPlaceTheShadow) {
  ShownDialog d;
  TShadowform& f = d.dialog;
  // Centred: the image at the view's corner, the double-size shadow half a size up and left,
  // then moved by the offset (2, "Bottom Right").
  EXPECT_EQ(d.Icon(), (TFloatRect{0, 0, 8, 8}));
  EXPECT_EQ(d.Shadow(), (TFloatRect{-2, -2, 14, 14}));
  const struct {
    int direction, dx, dy;
  } dirs[] = {{0, 5, 5}, {1, 0, 5}, {2, -5, 5}, {3, -5, 0}, {4, -5, -5}, {5, 0, -5}, {6, 5, -5}, {7, 5, 0}, {8, 0, 0}};
  f.GaugeBar1->setValue(5);
  for (const auto& c : dirs) {
    f.ComboBox1->setCurrentIndex(c.direction);
    EXPECT_EQ(d.Shadow(), (TFloatRect{-4.f + c.dx, -4.f + c.dy, 12.f + c.dx, 12.f + c.dy})) << c.direction;
  }
  // "Directly Behind": the composed silhouette lies exactly under the image.
  f.GaugeBar2->setValue(0);
  f.GaugeBar3->setValue(0);
  TBitmap32 canvas(8, 8);
  ComposeShadow(canvas, f.Answer(), true, 0xFFFFFFFF);
  EXPECT_EQ(canvas.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(canvas.Pixel(7, 7), 0xFF00FF00u);

  // A drag with "Edit Shadow" on, then a new offset: measured from where it was dropped.
  f.ComboBox1->setCurrentIndex(0);
  f.CheckBox1->setChecked(true);
  TBitmapLayer& s = *f.ShadowLayer;
  EXPECT_EQ(f.ImgView321->ObjectLayers.Items(f.ImgView321->ObjectLayers.Count() - 1), &s);  // on top
  TLayerCollection& layers = f.ImgView321->ObjectLayers;
  ASSERT_TRUE(layers.MouseDown(mbLeft, ssLeft, 6, 6));
  layers.MouseMove(ssLeft, 16, 26);
  layers.MouseUp(mbLeft, 0, 16, 26);
  EXPECT_EQ(d.Shadow(), (TFloatRect{11, 21, 27, 37}));
  f.GaugeBar1->setValue(1);
  EXPECT_EQ(d.Shadow(), (TFloatRect{12, 22, 28, 38}));
  f.CheckBox1->setChecked(false);
  EXPECT_EQ(layers.Items(0), &s);  // back behind the image
}

// An icon without alpha keeps only a mask: the committed shadow is what the preview shows
// where the preview's shadow is at least half there, and transparent (the paper) elsewhere;
// never an opaque patch of the shadow colour where the preview shows a faint one.
TEST(ShadowForm, OnAMaskedIconTheResultLooksLikeThePreview) {
  TBitmap32 image(16, 16);
  image.Clear(0x00FFFFFF);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) image.SetPixel(x, y, 0xFF20A040);
  TShadowform f;
  f.Prepare({&image, 0xFFFFFFFF});
  f.show();
  QApplication::processEvents();
  f.GaugeBar1->setValue(6);
  f.ComboBox1->setCurrentIndex(4);  // Top Left
  f.GaugeBar2->setValue(4);
  QApplication::processEvents();
  const ShadowAnswer answer = f.Answer();
  const QImage preview = f.ImgView321->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  TBitmap32 canvas(16, 16);
  ComposeShadow(canvas, answer, false, 0xFFFFFFFF);
  const int left = int(answer.viewX), top = int(answer.viewY);
  int shaded = 0, faint = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const TColor32 c = canvas.Pixel(x, y);
      const QRgb p = preview.pixel(left + x, top + y);
      if (AlphaOf(c) == 255) {
        EXPECT_NEAR(RedOf(c), qRed(p), 2);
        EXPECT_NEAR(GreenOf(c), qGreen(p), 2);
        EXPECT_NEAR(BlueOf(c), qBlue(p), 2);
        shaded += qRed(p) < 250 && (x < 4 || y < 4);
      } else {
        ASSERT_EQ(AlphaOf(c), 0) << "a mask has no half-transparent pixel";
        // Black on white: the preview's shadow is less than half there.
        EXPECT_GE(qRed(p), 126);
        faint += qRed(p) < 250;
      }
    }
  EXPECT_GT(shaded, 0) << "the shadow is kept where the preview shows it";
  EXPECT_GT(faint, 0) << "the fuzzy edge of the preview reaches past the mask's shadow";
}

TEST(ShadowForm, ZoomRecentresAndBelowTwoGoesBackToOne) {
  ShownDialog d;
  TShadowform& f = d.dialog;
  f.ZoomIn();
  f.ZoomIn();
  EXPECT_EQ(f.Zoom(), 3);
  EXPECT_TRUE(f.ShadowLayer->Scaled());
  // Zoomed layers are in image pixels.
  EXPECT_EQ(d.Icon(), (TFloatRect{0, 0, 8, 8}));
  EXPECT_EQ(d.Shadow(), (TFloatRect{-2, -2, 14, 14}));
  EXPECT_EQ(f.Answer().shadow.zoom, 3);
  f.ZoomOut();
  EXPECT_EQ(f.Zoom(), 2);
  f.ZoomOut();
  EXPECT_EQ(f.Zoom(), 1);
  EXPECT_FALSE(f.ShadowLayer->Scaled());
  EXPECT_FALSE(f.IconLayer->Scaled());
  f.ZoomOut();
  EXPECT_EQ(f.Zoom(), 1);
  EXPECT_EQ(f.Answer().shadow.zoom, 1);
}

TEST(ShadowForm, PredefinedGradientLastsUntilTheNextRebuild) {
  ShownDialog d;
  TShadowform& f = d.dialog;
  f.ComboBox2->setCurrentIndex(1);
  EXPECT_TRUE(f.SpeedButton9->isVisibleTo(&f));
  const TBitmap32 plain(*f.ShadowLayer->Bitmap);
  std::optional<int> answer;
  f.ChooseGradient = [&](QPoint) { return answer; };
  f.SpeedButton9MouseUp();  // closed without a choice
  EXPECT_TRUE(f.ShadowLayer->Bitmap->EqualsBitmap(&plain));
  answer = 20;
  f.SpeedButton9MouseUp();
  ShadowShape shape;
  shape.brightness = f.GaugeBar3->value();
  shape.useGradient = true;
  shape.gradientStyle = 20;
  const TBitmap32 want = BuildShadowPicture(f.Image322, shape);
  EXPECT_TRUE(f.ShadowLayer->Bitmap->EqualsBitmap(&want));
  f.GaugeBar3->setValue(f.GaugeBar3->value() + 1);
  f.GaugeBar3->setValue(f.GaugeBar3->value() - 1);
  EXPECT_TRUE(f.ShadowLayer->Bitmap->EqualsBitmap(&plain));
  f.ComboBox2->setCurrentIndex(0);
  EXPECT_FALSE(f.SpeedButton9->isVisibleTo(&f));
}

TEST(ShadowForm, ColourEffectsAndIntensity) {
  ShownDialog d;
  TShadowform& f = d.dialog;
  f.ChooseColor = [](QPoint, TColor32) { return std::optional<TColor32>(0xFF0000FF); };
  f.SpeedButton5Click();
  EXPECT_EQ(f.Answer().color, 0xFF0000FFu);
  EXPECT_EQ(f.ShadowLayer->Bitmap->Pixel(8, 8) & 0x00FFFFFFu, 0x0000FFu);
  // Effects work on the silhouette as grey: a black result leaves no shadow at all.
  f.RunEffects = [](const TBitmap32& grey) {
    EXPECT_EQ(grey.Pixel(0, 0), 0xFFFFFFFFu);  // the image is opaque: white
    TBitmap32 black(grey.Width(), grey.Height());
    black.Clear(0xFF000000);
    return std::optional(black);
  };
  f.BitBtn4Click();
  EXPECT_EQ(AlphaSum(*f.ShadowLayer->Bitmap), 0);
  f.GaugeBar4->setValue(0);
  EXPECT_EQ(f.Answer().iconIntensity, 1);
  f.GaugeBar4->setValue(100);
  EXPECT_EQ(f.Answer().iconIntensity, 100);
}

// In the three dialogs Return is OK (whatever control has the focus) and Escape cancels.
TEST(ShadowForm, ReturnIsOkAndEscapeCancelsInEveryDecorationDialog) {
  const std::function<std::unique_ptr<QDialog>()> makers[] = {
      [] { return std::make_unique<TShadowform>(); },
      [] { return std::make_unique<TbkgIconform>(); },
      [] { return std::make_unique<TFillPalette>(""); },
  };
  for (const auto& make : makers) {
    for (auto [key, result] : {std::pair{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}}) {
      std::unique_ptr<QDialog> dialog = make();
      SCOPED_TRACE(dialog->objectName().toStdString());
      dialog->show();
      QApplication::processEvents();
      QWidget* focus = dialog->findChild<QSlider*>();
      ASSERT_NE(focus, nullptr);
      focus->setFocus();
      QTest::keyClick(focus, key);
      EXPECT_EQ(dialog->result(), result);
      EXPECT_FALSE(dialog->isVisible());
    }
  }
}

TEST(GradientList, ClosingWithoutAChoiceGivesNothingAndTheListIsForgotten) {
  for (int row : {-1, 0, 26}) {
    SCOPED_TRACE(row);
    QTimer::singleShot(0, [row] {
      TGradientform* list = OpenGradientList();
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->CheckListBox1->count(), 27);
      if (row >= 0) list->CheckListBox1->setCurrentRow(row);
      list->BitBtn1->click();
    });
    const std::optional<int> code = ChoosePredefinedGradient(nullptr, {0, 0});
    EXPECT_EQ(code, row < 0 ? std::nullopt : std::optional(row + 14));
    EXPECT_EQ(OpenGradientList(), nullptr);
  }
  // Each item shows its own style.
  const TBitmap32 a = TGradientform::ItemPicture(0, 100, 56), b = TGradientform::ItemPicture(9, 100, 56);
  EXPECT_FALSE(a.EqualsBitmap(&b));
  EXPECT_TRUE(TGradientform::ItemPicture(27, 100, 56).Empty());
}
