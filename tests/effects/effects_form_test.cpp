// The effects dialog as the user drives it: its pages built from the effects' controls, the
// buttons' states through Apply and Undo, the list, the preview clicks, swatches, help, and
// the caller contract.

#include "effects/effects_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <climits>
#include <filesystem>
#include <fstream>

#include "common/bitmap32_qt.h"
#include "editor/img_view32.h"
#include "effects/mesh_viewer.h"
#include "effects/palette_colors.h"
#include "platform/folders.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

// Builds an opaque test picture whose red grows from left to right and green from top to bottom,
// with blue varying in both directions. At width 32 the last column has red 31 * 255 / 31 = 255.
// The max with 1 keeps a picture one pixel wide or high from dividing by zero.
TBitmap32 Picture(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y,
                 MakeColor32(uint8_t(x * 255 / std::max(w - 1, 1)), uint8_t(y * 255 / std::max(h - 1, 1)),
                             uint8_t((x * 7 + y * 13) & 0xFF), 255));
  return b;
}

// The sizes are compared first, so the loops read no pixel outside the second picture. The match
// is exact, alpha included, because tests use it to tell whether an effect changed anything at
// all.
bool Same(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// Fills the form before showing it, as a caller does, and then lets the pending events run. Tests
// that ask isVisible, click in the preview or rely on the centre values need the dialog to be
// shown already.
struct ShownForm {
  TEffectsForm form;
  explicit ShownForm(const std::string& page, int w = 32, int h = 32) {
    form.Fill(Picture(w, h), page);
    form.show();
    QApplication::processEvents();
  }
};

TEST(EffectsForm, OkWaitsForApplyAndUndoGoesBackToThePageStart) {
  ShownForm f("Brightness");
  TEffectsForm& form = f.form;
  // Right after opening there is no result to hand back and nothing to undo, so both buttons start
  // disabled.
  EXPECT_FALSE(form.BitBtn2->isEnabled());
  EXPECT_FALSE(form.UndoBtn->isEnabled());
  // This is a copy, since the session's current picture changes with Apply and is compared with
  // the start again after Undo.
  const TBitmap32 start(form.Session().Current());
  auto* bar = qobject_cast<QSpinBox*>(form.Control("Brightness", "brightbar"));
  ASSERT_NE(bar, nullptr);
  bar->setValue(60);
  // The control passes its value to the session at once, before Apply is pressed.
  EXPECT_EQ(form.Session().Value("brightbar"), 60);
  QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
  EXPECT_TRUE(form.BitBtn2->isEnabled());
  EXPECT_TRUE(form.UndoBtn->isEnabled());
  EXPECT_FALSE(Same(form.Session().Current(), start));
  QTest::mouseClick(form.UndoBtn, Qt::LeftButton);
  // OK stays enabled after Undo although the picture is back at its start. Undo itself goes off,
  // since there is nothing further to take back.
  EXPECT_TRUE(form.BitBtn2->isEnabled());
  EXPECT_FALSE(form.UndoBtn->isEnabled());
  EXPECT_TRUE(Same(form.Session().Current(), start));
}

// The point that Undo returns to is taken when a page is entered. After Brightness is applied and
// Threshold is opened and applied, one Undo gives the brightened picture, not the one the dialog
// was filled with.
TEST(EffectsForm, UndoAfterTwoPagesReturnsToTheSecondPagesStart) {
  ShownForm f("Brightness");
  TEffectsForm& form = f.form;
  auto* bar = qobject_cast<QSpinBox*>(form.Control("Brightness", "brightbar"));
  ASSERT_NE(bar, nullptr);
  bar->setValue(80);
  form.BitBtn5Click();
  const TBitmap32 brightened(form.Session().Current());
  form.ListBox1Click("Threshold");
  EXPECT_EQ(form.ActivePageName(), "Threshold");
  form.BitBtn5Click();
  EXPECT_FALSE(Same(form.Session().Current(), brightened));
  form.UndoBtnClick();
  EXPECT_TRUE(Same(form.Session().Current(), brightened));
}

TEST(EffectsForm, PreviewClickOnPinchSetsTheCentreInImagePixels) {
  ShownForm f("Pinch");
  TEffectsForm& form = f.form;
  auto* x = qobject_cast<QSpinBox*>(form.Control("Pinch", "spinedit42"));
  auto* y = qobject_cast<QSpinBox*>(form.Control("Pinch", "spinedit43"));
  ASSERT_TRUE(x && y);
  // A picture 32 pixels wide has its middle at 32 / 2 = 16.
  EXPECT_EQ(x->value(), 16);  // the middle of the picture once shown
  QTest::mouseClick(form.Image321, Qt::LeftButton, {}, QPoint(61, 44));
  // The column was 16 before the click too, so it proves little by itself. The row's 15 shows the
  // click being turned into image pixels, and the session must hold the same number as the spin
  // box.
  EXPECT_EQ(x->value(), 16);
  EXPECT_EQ(y->value(), 15);
  EXPECT_EQ(form.Session().Value("spinedit43"), 15);
}

// A page can be named in any case, and an unknown name falls back to Brightness. The active page,
// the caption, the visible notebook page and the list's current entry are checked together,
// because they are separate records of the same choice and could drift apart.
TEST(EffectsForm, PageNamesInAnyCaseSelectPageCaptionAndListEntry) {
  struct Case {
    const char* asked;
    const char* page;
  } cases[] = {{"ThresHold", "Threshold"}, {"mosaic", "Mosaic"}, {"no such page", "Brightness"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    TEffectsForm form;
    form.Fill(Picture(8, 8), c.asked);
    EXPECT_EQ(form.ActivePageName(), c.page);
    EXPECT_EQ(form.NotebookCaption(), c.page);
    EXPECT_EQ(form.Notebook1->currentWidget()->objectName().toStdString(), c.page);
    ASSERT_NE(form.ListBox1->currentItem(), nullptr);
    EXPECT_EQ(form.ListBox1->currentItem()->text().toStdString(), c.page);
  }
}

TEST(EffectsForm, ListIsAlphabeticalAndHoldsEveryPage) {
  TEffectsForm form;
  ASSERT_EQ(form.ListBox1->count(), int(EffectRegistry::Instance().Effects().size()));
  EXPECT_EQ(form.ListBox1->item(0)->text(), "Acid Wash");
  EXPECT_EQ(form.ListBox1->item(form.ListBox1->count() - 1)->text(), "Whirlpool");
  // The comparison is strict, so two entries that differ in case alone would fail as well as two
  // in the wrong order.
  for (int i = 1; i < form.ListBox1->count(); ++i)
    EXPECT_LT(QString::compare(form.ListBox1->item(i - 1)->text(), form.ListBox1->item(i)->text(), Qt::CaseInsensitive),
              0);
}

// Every page, built at its defaults: one control per parameter of the kind, range and value
// its parameter gives, and the value display beside the bars that have one.
TEST(EffectsForm, EveryPageIsBuiltFromItsControlsAtTheirDefaults) {
  // One form is taken through all the registered effects in turn, so a page also has to come up
  // right after the others have been visited. The form is not shown here, which keeps the
  // picture-dependent centres at the values the session holds.
  TEffectsForm form;
  form.Fill(Picture(16, 16), "Brightness");
  for (const Effect& e : EffectRegistry::Instance().Effects()) {
    SCOPED_TRACE(e.page);
    form.ListBox1Click(e.page);
    ASSERT_EQ(form.ActivePageName(), e.page);
    for (const EffectParameter& p : e.parameters) {
      SCOPED_TRACE(p.key);
      QWidget* w = form.Control(e.page, p.key);
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(form.Notebook1->currentWidget()->isAncestorOf(w));
      // A parameter's limits are doubles and may lie outside the range of int. Clamping them to
      // half of that range first keeps the cast defined: a limit of 1e12 becomes 1073741823, which
      // is INT_MAX / 2.
      auto bound = [](double v) { return int(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2))); };
      switch (p.kind) {
        case EffectParameter::kInteger:
          // A whole number comes either as a slider or as a spin box. A slider shows no number by
          // itself, so it must have a display label, named as the parameter says and already
          // holding the default.
          if (auto* s = qobject_cast<QSlider*>(w)) {
            EXPECT_FALSE(p.display.empty());
            EXPECT_EQ(s->minimum(), bound(p.least));
            EXPECT_EQ(s->maximum(), bound(p.most));
            EXPECT_EQ(s->value(), int(p.defaultValue));
            ASSERT_NE(form.Display(e.page, p.key), nullptr);
            EXPECT_EQ(form.Display(e.page, p.key)->text().toInt(), int(p.defaultValue));
            EXPECT_EQ(form.Display(e.page, p.key)->objectName().toStdString(), p.display);
          } else {
            auto* b = qobject_cast<QSpinBox*>(w);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->minimum(), bound(p.least));
            EXPECT_EQ(b->maximum(), bound(p.most));
            // The centres follow the picture once the dialog is shown, not before.
            EXPECT_EQ(b->value(), int(form.Session().Value(p.key)));
          }
          break;
        case EffectParameter::kNumber:
          ASSERT_NE(qobject_cast<QDoubleSpinBox*>(w), nullptr);
          EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox*>(w)->value(), p.defaultValue);
          break;
        case EffectParameter::kFlag:
          ASSERT_NE(qobject_cast<QCheckBox*>(w), nullptr);
          EXPECT_EQ(qobject_cast<QCheckBox*>(w)->isChecked(), p.defaultValue != 0);
          EXPECT_EQ(qobject_cast<QCheckBox*>(w)->text().toStdString(), p.caption);
          break;
        case EffectParameter::kChoice: {
          auto* c = qobject_cast<QComboBox*>(w);
          ASSERT_NE(c, nullptr);
          ASSERT_EQ(c->count(), int(p.items.size()));
          for (size_t i = 0; i < p.items.size(); ++i) EXPECT_EQ(c->itemText(int(i)).toStdString(), p.items[i]);
          EXPECT_EQ(c->currentIndex(), int(p.defaultValue));
          break;
        }
        case EffectParameter::kColor:
          ASSERT_NE(qobject_cast<QToolButton*>(w), nullptr);
          // A key ending in "-color2" is a second colour, which the button's colour property does
          // not have to show, so it is left out of the comparison.
          if (!p.key.ends_with("-color2")) EXPECT_EQ(w->property("color").toUInt(), uint(p.defaultValue));
          break;
        case EffectParameter::kText:
          // A text may be shown by an edit, a list, a drop-down or a button. The default text is
          // compared for the drop-down alone.
          EXPECT_TRUE(qobject_cast<QLineEdit*>(w) || qobject_cast<QListWidget*>(w) || qobject_cast<QComboBox*>(w) ||
                      qobject_cast<QPushButton*>(w));
          if (auto* c = qobject_cast<QComboBox*>(w)) EXPECT_EQ(c->currentText().toStdString(), p.defaultText);
          break;
      }
    }
  }
}

TEST(EffectsForm, SwatchPickChangesItsColourAndRerunsThePreview) {
  ShownForm f("Fuzz Edge");
  TEffectsForm& form = f.form;
  std::vector<TColor32> asked;
  // Takes the place of the colour drop-down: it notes the colour it was opened with and answers at
  // once with opaque blue.
  form.ChooseColor = [&](QPoint, TColor32 start) -> std::optional<TColor32> {
    asked.push_back(start);
    return 0xFF0000FFu;
  };
  const TBitmap32 before(form.Session().PreviewImage());
  auto* swatch = qobject_cast<QToolButton*>(form.Control("Fuzz Edge", "mfshape2-color"));
  ASSERT_NE(swatch, nullptr);
  QTest::mouseClick(swatch, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  // The picker is offered the swatch's present colour as its starting point.
  EXPECT_EQ(asked[0], 0xFFC0C0C0u);
  EXPECT_EQ(form.Session().Value("mfshape2-color"), double(0xFF0000FFu));
  EXPECT_EQ(swatch->property("color").toUInt(), 0xFF0000FFu);
  // The preview follows the pick without Apply being pressed.
  EXPECT_FALSE(Same(form.Session().PreviewImage(), before));
}

// A left click on the colour picture sets the first colour and a right click the second. The strip
// below the picture is then drawn again between the two, except when the pick came from the strip
// itself.
TEST(EffectsForm, SwatchPicturePicksColoursAndRedrawsItsStrip) {
  TBitmap32 reference;
  // The same drawing routine supplies the reference, so the expected colours are read from it and
  // need not be written into the table.
  DrawTrueColorPicture(reference);
  struct {
    const char* page;
    const char* picture;
    Qt::MouseButton button;
    QPoint at;
    const char* swatch;
    const char* key;  // the value the pick sets; empty: the swatch keeps it
    bool redrawn;     // the gradient strip follows the pick
  } const cases[] = {
      {"Fuzz Edge", "NeoImage1", Qt::LeftButton, {30, 49}, "mfshape2-color", "mfshape2-color", true},
      {"Fuzz Edge", "NeoImage1", Qt::RightButton, {50, 110}, "mfshape2-color", "mfshape2-color2", true},
      {"Fuzz Edge", "NeoImage1", Qt::LeftButton, {80, 150}, "mfshape2-color", "mfshape2-color", false},  // from the
                                                                                                         // strip
      {"Tint", "NeoImage2", Qt::LeftButton, {120, 30}, "mfshape1-color", "mfshape1-color", true},
      {"Tint", "NeoImage2", Qt::RightButton, {130, 125}, "mfshape1-color", "", true},
      {"Mesh", "NeoImage7", Qt::LeftButton, {10, 70}, "mfshape7-color", "mfshape7-color", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
    ShownForm f(c.page);
    TEffectsForm& form = f.form;
    auto* picture = form.findChild<QLabel*>(c.picture);
    ASSERT_NE(picture, nullptr);
    const QImage shownBefore = picture->pixmap().toImage();
    const TBitmap32 preview(form.Session().PreviewImage());
    // The alpha bits are set because the stored colours are opaque.
    const TColor32 pixel = reference.Pixel(c.at.x(), c.at.y()) | 0xFF000000u;
    // The release alone is enough to make the pick, so no press is sent.
    QTest::mouseRelease(picture, c.button, {}, c.at);
    // With an empty key there is no stored value to compare, and the redrawn strip is what shows
    // that the click was taken.
    if (*c.key) EXPECT_EQ(form.Session().Value(c.key), double(pixel));
    const QImage shown = picture->pixmap().toImage();
    // A pick from the strip changes the colour and the preview but leaves the strip as it was, so
    // the user can go on picking from the same gradient.
    if (!c.redrawn) {
      EXPECT_EQ(shown, shownBefore);
      EXPECT_FALSE(Same(form.Session().PreviewImage(), preview));
      continue;
    }
    // The strip runs from the first colour at its left end toward the second.
    const TColor32 left = TColor32(form.Session().Value(c.swatch));
    EXPECT_EQ(shown.pixel(1, 145) | 0xFF000000u, left);
    if (c.button != Qt::LeftButton) {
      // The sample lies just inside the right end of the 160-pixel strip, where the blend has
      // almost reached the second colour. That is why each channel may differ by up to 2.
      const QColor end = shown.pixelColor(158, 150), want = QColor::fromRgb(pixel);
      EXPECT_LE(std::abs(end.red() - want.red()), 2);
      EXPECT_LE(std::abs(end.green() - want.green()), 2);
      EXPECT_LE(std::abs(end.blue() - want.blue()), 2);
    }
    // Above the strip the picture itself is unchanged.
    EXPECT_EQ(shown.copy(0, 0, 160, 140), shownBefore.copy(0, 0, 160, 140));
    // The preview is required to change for left clicks only; a right click may leave it as it is.
    if (c.button == Qt::LeftButton) EXPECT_FALSE(Same(form.Session().PreviewImage(), preview));
  }
}

// The button beside the spotlight's swatch needs a colour chooser to open. Without one it is
// disabled, and with one it asks for a colour and stores the answer.
TEST(EffectsForm, PaletteButtonsWaitForTheColourDropDown) {
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    TEffectsForm form;
    std::vector<QPoint> asked;
    // The chooser is installed before Fill and show, so the button's state can take it into
    // account when the page appears.
    if (installed)
      form.ChooseColor = [&](QPoint at, TColor32) -> std::optional<TColor32> {
        asked.push_back(at);
        return 0xFF00FF00u;
      };
    form.Fill(Picture(32, 32), "Spotlight");
    form.show();
    QApplication::processEvents();
    auto* button = form.findChild<QToolButton*>("SpeedButton10");
    auto* swatch = qobject_cast<QToolButton*>(form.Control("Spotlight", "mfshape6-color"));
    ASSERT_TRUE(button && swatch);
    EXPECT_EQ(button->isEnabled(), installed);
    EXPECT_EQ(button->toolTip(), "Select from entire color palette");
    // The spotlight's swatch itself opens nothing.
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_TRUE(asked.empty());
    if (!installed) continue;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    // The chooser is given the button's lower left corner in screen coordinates, so a drop-down
    // opens directly beneath it.
    EXPECT_EQ(asked[0], button->mapToGlobal(QPoint(0, button->height())));
    EXPECT_EQ(form.Session().Value("mfshape6-color"), double(0xFF00FF00u));
  }
}

// The third argument of Fill is the texture folder, which the page shows in its edit even when
// there is nothing in it to list. Apply without a texture must leave the picture exactly as it
// was.
TEST(EffectsForm, EmptyTextureFolderListsNothingAndAppliesNothing) {
  TempDir dir;
  TEffectsForm form;
  form.Fill(Picture(16, 16), "Texture", dir.Path());
  form.show();
  QApplication::processEvents();
  auto* list = qobject_cast<QListWidget*>(form.Control("Texture", "listbox4"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(qobject_cast<QLineEdit*>(form.Control("Texture", "edit4"))->text().toStdString(), dir.Path());
  const TBitmap32 before(form.Session().Current());
  form.BitBtn5Click();
  EXPECT_TRUE(Same(form.Session().Current(), before));
}

// An entry stays in the list after its file is deleted, so drawing has to cope with a file that
// can no longer be read. The row is then left blank and does not show a name without a picture.
TEST(EffectsForm, TextureEntryWhoseFileHasGoneIsNotDrawn) {
  TempDir dir;
  TBitmap32 red(8, 8);
  red.Clear(0xFFFF0000u);
  ASSERT_TRUE(QImage(ConstImageOf(red)).save(QString::fromStdString(dir.File("kept.bmp"))));
  ASSERT_TRUE(QImage(ConstImageOf(red)).save(QString::fromStdString(dir.File("gone.bmp"))));
  TEffectsForm form;
  form.Fill(Picture(16, 16), "Texture", dir.Path());
  auto* list = qobject_cast<QListWidget*>(form.Control("Texture", "listbox4"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // The file is removed after the list has been filled; removed earlier, it would not be listed at
  // all.
  std::filesystem::remove(dir.File("gone.bmp"));
  // Paints one row through the list's delegate onto a white canvas and tells whether any pixel
  // changed. The form need not be on the screen for this.
  auto drawn = [&](int row) {
    QImage canvas(200, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    // The copy keeps the white pixels: QImage shares its data until one side is painted on, and
    // then the two separate.
    QImage blank = canvas;
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = QRect(0, 0, 200, 40);
    option.decorationSize = QSize(32, 32);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
    // Painting has to be finished before the image is compared.
    painter.end();
    return canvas != blank;
  };
  for (int row = 0; row < 2; ++row) {
    const std::string name = list->item(row)->text().toStdString();
    SCOPED_TRACE(name);
    // The list names its entries without the extension, so the file kept.bmp appears as "kept".
    EXPECT_EQ(drawn(row), name == "kept");
  }
}

// The count is made when the page is entered, here after the dialog was opened on another one.
// Black, one red pixel and one green pixel make 3 colours.
TEST(EffectsForm, ReduceColorsPageCountsTheColoursItIsEnteredWith) {
  TBitmap32 picture(4, 4);
  picture.Clear(0xFF000000u);
  picture.SetPixel(1, 1, 0xFFFF0000u);
  picture.SetPixel(2, 2, 0xFF00FF00u);
  TEffectsForm form;
  form.Fill(picture, "Brightness");
  form.ListBox1Click("Reduce Colors");
  ASSERT_NE(form.Label36, nullptr);
  EXPECT_EQ(form.Label36->text(), "This image currently contains 3 unique colors.");
}

// Controls that depend on another: the light source's group shows only with the light
// source, and the fuzz style is off for a 3D button.
TEST(EffectsForm, DependentControlsFollowTheirSwitch) {
  ShownForm f("Bump");
  TEffectsForm& form = f.form;
  QWidget* width = form.Control("Bump", "spinedit1");
  ASSERT_NE(width, nullptr);
  EXPECT_FALSE(width->isVisible());
  // The two light choices are check boxes that act like radio buttons: setting one clears the
  // other, and the group's visibility goes with them.
  qobject_cast<QCheckBox*>(form.Control("Bump", "radiobutton2"))->setChecked(true);
  EXPECT_TRUE(width->isVisible());
  EXPECT_FALSE(qobject_cast<QCheckBox*>(form.Control("Bump", "radiobutton1"))->isChecked());
  qobject_cast<QCheckBox*>(form.Control("Bump", "radiobutton1"))->setChecked(true);
  EXPECT_FALSE(width->isVisible());

  form.ListBox1Click("Fuzz Edge");
  auto* style = form.Control("Fuzz Edge", "combobox6");
  EXPECT_TRUE(style->isEnabled());
  // Index 2 is the 3D button. The style field is disabled but not hidden, unlike the light
  // source's group above.
  qobject_cast<QComboBox*>(form.Control("Fuzz Edge", "radiogroup3"))->setCurrentIndex(2);
  EXPECT_FALSE(style->isEnabled());
}

// The rows that only some choices use: the clip-art intensity and its button, the mesh size of
// the built-in pattern, and the wave bars' labels for waves in both directions.
TEST(EffectsForm, NewPagesShowTheRowsTheirChoiceUses) {
  ShownForm f("Pixelize");
  TEffectsForm& form = f.form;
  auto* kind = qobject_cast<QComboBox*>(form.Control("Pixelize", "radiogroup2"));
  QWidget* intensity = form.Control("Pixelize", "gaugebar11");
  QWidget* clipart = form.Control("Pixelize", "clipart");
  ASSERT_TRUE(kind && intensity && clipart);
  QWidget* blockSize = form.Control("Pixelize", "trackbar1");
  // The list of choices ends with 0 again, so the rows that choice 3 brought in are also seen to
  // go away.
  for (int choice : {0, 1, 2, 3, 0}) {
    SCOPED_TRACE(choice);
    kind->setCurrentIndex(choice);
    EXPECT_EQ(intensity->isVisible(), choice == 3);
    EXPECT_EQ(clipart->isVisible(), choice == 3);
    EXPECT_TRUE(blockSize->isVisible());
  }

  form.ListBox1Click("Wave");
  auto* direction = qobject_cast<QComboBox*>(form.Control("Wave", "radiogroup1"));
  ASSERT_NE(direction, nullptr);
  // Finds a control's caption through the form layout that pairs the two. If there is no such
  // pairing it returns "(none)", so the comparison fails with a readable text.
  auto labelOf = [&](const char* key) {
    QWidget* w = form.Control("Wave", key);
    auto* layout = qobject_cast<QFormLayout*>(w->parentWidget()->layout());
    auto* label = layout ? qobject_cast<QLabel*>(layout->labelForField(w)) : nullptr;
    return label ? label->text().toStdString() : std::string("(none)");
  };
  // Direction 2 comes twice with the others between, so the labels have to change in both
  // directions and not merely be set once.
  struct {
    int direction;
    const char* first;
    const char* second;
  } const waves[] = {{2, "Horizontal Wave Length:", "Vertical Wave Length:"},
                     {1, "Wave Length:", "Amplitude:"},
                     {2, "Horizontal Wave Length:", "Vertical Wave Length:"},
                     {0, "Wave Length:", "Amplitude:"}};
  for (const auto& w : waves) {
    SCOPED_TRACE(w.direction);
    direction->setCurrentIndex(w.direction);
    EXPECT_EQ(labelOf("trackbar2"), w.first);
    EXPECT_EQ(labelOf("trackbar3"), w.second);
  }
}

// Two cells side by side, split down the middle.
const char* const kTwoCells =
    "[Number of Generators]\n2\n[Number of vertices]\n6\n#\n"
    "250\n500\n#\n1\n2\n5\n4\n#\n"
    "750\n500\n#\n2\n3\n6\n5\n#\n#\n"
    "[Positions Vertices]\n0\n0\n500\n0\n1000\n0\n0\n1000\n500\n1000\n1000\n1000\n#\n";

// Files count as meshes by the extension .msh in either case, and are listed in order without it.
// Other extensions, a name that goes on after .msh, and a folder with a matching name are left
// out. In the dialog the built-in pattern comes first and the files of the program's folder
// follow.
TEST(EffectsForm, MeshListOffersThePatternThenTheProgramFoldersMeshes) {
  TempDir dir;
  WriteText(dir.File("b-grid.msh"), "x");
  WriteText(dir.File("A-Cells.MSH"), "x");
  WriteText(dir.File("notes.txt"), "x");
  WriteText(dir.File("mesh.msh.bak"), "x");
  std::filesystem::create_directory(dir.File("folder.msh"));
  EXPECT_EQ(MeshTypeNames(dir.Path()), (std::vector<std::string>{"A-Cells", "b-grid"}));
  // A folder that does not exist gives an empty list and no error.
  EXPECT_TRUE(MeshTypeNames(dir.File("missing")).empty());

  ShownForm f("Mesh");
  TEffectsForm& form = f.form;
  auto* list = qobject_cast<QComboBox*>(form.Control("Mesh", "combobox10"));
  ASSERT_NE(list, nullptr);
  // The expected entries are read from the program's folder, so the test holds whatever meshes are
  // there. The extra entry in the count is the built-in pattern.
  const std::vector<std::string> files = MeshTypeNames(ProgramFolder());
  ASSERT_EQ(list->count(), int(files.size()) + 1);
  EXPECT_EQ(list->itemText(0).toStdString(), "Fuzzy Polygon");
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(list->itemText(int(i) + 1).toStdString(), files[i]);
  ASSERT_NE(form.Mesh1, nullptr);
  EXPECT_FALSE(form.Mesh1->isVisible());
  QWidget* size = form.Control("Mesh", "gaugebar10");
  EXPECT_TRUE(size->isVisible());
  // A mesh file brings its own cells: the size bar goes.
  WriteText(dir.File("two.msh"), kTwoCells);
  // The mesh is set in the session and not through the drop-down, so the page has to be left and
  // entered again before its rows follow the new text.
  form.Session().SetText("combobox10", dir.File("two.msh"));
  form.ListBox1Click("Brightness");
  form.ListBox1Click("Mesh");
  EXPECT_FALSE(size->isVisible());
  // Going back to the built-in pattern must bring the size bar back, since that pattern has no
  // cells of its own to set the size.
  form.Session().SetText("combobox10", "Fuzzy Polygon");
  form.ListBox1Click("Brightness");
  form.ListBox1Click("Mesh");
  EXPECT_TRUE(size->isVisible());
}

// A mesh file is loaded and drawn by the hidden viewer: its cells' outlines darken the preview
// where they run, here down the middle of the picture.
TEST(EffectsForm, MeshFilesAreLoadedAndDrawnByTheHiddenViewer) {
  TempDir dir;
  WriteText(dir.File("two.msh"), kTwoCells);
  TBitmap32 white(32, 32);
  white.Clear(0xFFFFFFFFu);
  TEffectsForm form;
  form.Fill(white, "Mesh");
  form.show();
  QApplication::processEvents();
  // Opening the page does not load a mesh; the viewer gets one when a preview is run with a mesh
  // file set.
  EXPECT_FALSE(form.Mesh1->Mesh().loaded);
  form.Session().SetText("combobox10", dir.File("two.msh"));
  form.Session().Preview();
  EXPECT_TRUE(form.Mesh1->Mesh().loaded);
  // The file's header announces two generators, one for each cell.
  EXPECT_EQ(form.Mesh1->Mesh().cellCount, 2);
  const TBitmap32& preview = form.Session().PreviewImage();
  // The cells meet at x = 500 of 1000, so their common edge falls on half the preview's width. A
  // quarter of the width is x = 250, the first cell's own centre, well away from that edge.
  const TColor32 edge = preview.Pixel(preview.Width() / 2, preview.Height() / 2);
  const TColor32 inside = preview.Pixel(preview.Width() / 4, preview.Height() / 2);
  EXPECT_NE(edge, inside);
  EXPECT_FALSE(form.Mesh1->isVisible());
}

// The main window's side of the pickers: its file selector style and its clip-art library.
class PickerMainWindow : public FakeMainWindow {
 public:
  // The answer is read from a field, so a test can change the selector style while the dialog is
  // open.
  bool UseMFStyle() const override { return selectors; }
  // Notes which window the library was to open over and returns at once, so no window has to be
  // closed by the test.
  int ShowClipartLibrary(QWidget* parent) override {
    libraryParents.push_back(parent);
    return 1;
  }
  bool selectors = false;
  std::vector<QWidget*> libraryParents;
};

TEST(EffectsForm, WaterMarkPickerTakesOnlyBitmapNames) {
  // The main window is made before the form and outlives it, so the form can consult it for as
  // long as it exists.
  PickerMainWindow main;
  ShownForm f("WaterMark");
  TEffectsForm& form = f.form;
  form.ImageDir = "/pictures";
  std::vector<FileChooserRequest> asked;
  std::vector<std::string> answer;
  // The answer is looked up at the time of the call, so the loop below can change it before every
  // click.
  form.ChooseFiles = [&](const FileChooserRequest& r) {
    asked.push_back(r);
    return answer;
  };
  auto* edit = qobject_cast<QLineEdit*>(form.Control("WaterMark", "edit5"));
  auto* button = form.findChild<QToolButton*>("SpeedButton13");
  ASSERT_TRUE(edit && button);
  // The cases build on one another. A cancelled or refused choice keeps the name from the case
  // before it, so their order matters. The extension is what counts, in any case: MARK.Bmp is
  // taken, while a file named just "bmp" is not.
  struct {
    std::vector<std::string> chosen;
    std::string kept;  // the edit and the page's text afterwards
  } const cases[] = {
      {{"/pictures/logo.bmp"}, "/pictures/logo.bmp"},
      {{}, "/pictures/logo.bmp"},  // cancelled
      {{"/pictures/photo.jpg"}, "/pictures/logo.bmp"},
      {{"/pictures/bmp"}, "/pictures/logo.bmp"},  // no extension at all
      {{"/pictures/MARK.Bmp"}, "/pictures/MARK.Bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    answer = c.chosen;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->text().toStdString(), c.kept);
    EXPECT_EQ(form.Session().Text("edit5"), c.kept);
  }
  // Every click asked once, the refused and cancelled ones included: a refused name does not open
  // the chooser again.
  ASSERT_EQ(asked.size(), std::size(cases));
  EXPECT_EQ(asked[0].Title, "Select an Image");
  EXPECT_EQ(asked[0].InitialDir, "/pictures");
  EXPECT_FALSE(asked[0].MultiSelect);
  EXPECT_EQ(asked[0].Parent, &form);
  EXPECT_EQ(asked[0].Filter, "Image File (BMP)|*.BMP|All files (*.*)|*.*");
  // The program's own selector offers every picture kind it reads.
  main.selectors = true;
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(asked.back().Filter.starts_with("Tessarine files|*.BMP;"));
  EXPECT_TRUE(asked.back().Filter.ends_with("|All files (*.*)|*.*"));
}

TEST(EffectsForm, FolderButtonsAskByTheSelectorStyleAndListTheAnswer) {
  PickerMainWindow main;
  // The start folder stays empty, so the entries listed later can come from the chosen folder
  // alone.
  TempDir start, textures, plugins;
  for (const char* name : {"b.bmp", "a.BMP"}) {
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::red);
    ASSERT_TRUE(tile.save(QString::fromStdString(textures.File(name)), "BMP"));
  }
  // The plugin files hold a single letter, so listing them has to go by the name and not by what
  // is inside. The text file must not be listed, which leaves 2.
  for (const char* name : {"one.8bf", "Two.8BF", "note.txt"}) std::ofstream(plugins.File(name)) << "x";
  // The texture and plugin pages are each tried with both selector styles. The cancelled case
  // lists 0 entries because the page stays on the empty start folder.
  struct {
    bool selectors;
    const char* page;
    const char* key;
    const char* button;
    std::string answer;  // empty: cancelled
    size_t listed;       // entries of the page's list afterwards
  } const cases[] = {
      {true, "Texture", "edit4", "SpeedButton11", textures.Path(), 2},
      {false, "Texture", "edit4", "SpeedButton11", textures.Path(), 2},
      {false, "Texture", "edit4", "SpeedButton11", "", 0},
      {true, "Plugins", "edit3", "ImageBrowseButton", plugins.Path(), 2},
      {false, "Plugins", "edit3", "ImageBrowseButton", plugins.Path(), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + (c.selectors ? " own chooser" : " skinned") + " -> " + c.answer);
    main.selectors = c.selectors;
    TEffectsForm form;
    form.Fill(Picture(16, 16), c.page, start.Path(), start.Path());
    form.show();
    QApplication::processEvents();
    std::vector<FolderQuestion> asked;
    form.ChooseFolder = [&](const FolderQuestion& q) -> std::optional<std::string> {
      asked.push_back(q);
      // No value stands for a cancelled dialog, which is different from choosing a folder.
      if (c.answer.empty()) return std::nullopt;
      return c.answer;
    };
    auto* button = form.findChild<QToolButton*>(c.button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Select an image to paint with");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].OwnSelector, c.selectors);
    EXPECT_EQ(asked[0].Title, "Select a directory");
    EXPECT_EQ(asked[0].Parent, &form);
    // The own chooser starts beside the program, the skinned dialog in the folder set now.
    EXPECT_EQ(asked[0].Start, c.selectors ? ProgramFolder() : start.Path());
    // After a cancel the edit and the session must both still hold the folder that the form was
    // filled with.
    const std::string kept = c.answer.empty() ? start.Path() : c.answer;
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.Control(c.page, c.key))->text().toStdString(), kept);
    EXPECT_EQ(form.Session().Text(c.key), kept);
    auto* list =
        qobject_cast<QListWidget*>(form.Control(c.page, c.page == std::string("Texture") ? "listbox4" : "listbox3"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(size_t(list->count()), c.listed);
  }
}

TEST(EffectsForm, ChangeClipartOpensTheLibraryOverTheDialog) {
  PickerMainWindow main;
  ShownForm f("Pixelize");
  TEffectsForm& form = f.form;
  // The button's row is hidden for the other choices, so choice 3 has to be set before the button
  // can be clicked.
  qobject_cast<QComboBox*>(form.Control("Pixelize", "radiogroup2"))->setCurrentIndex(3);
  auto* button = qobject_cast<QPushButton*>(form.Control("Pixelize", "clipart"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Change Clipart");
  const TBitmap32 preview(form.Session().PreviewImage());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(main.libraryParents.size(), 1u);
  EXPECT_EQ(main.libraryParents[0], &form);
  // The library returned without changing any clip art, so the preview must be the same as before.
  EXPECT_TRUE(Same(form.Session().PreviewImage(), preview));
}

// A topic number of 0 means that a page has no help. Its button is disabled, and the handler must
// stay silent even when it is called directly, as done here for all the pages.
TEST(EffectsForm, HelpOpensThePageTopic) {
  TEffectsForm form;
  std::vector<int> topics;
  form.OnHelp = [&](int topic) { topics.push_back(topic); };
  for (const Effect& e : EffectRegistry::Instance().Effects()) {
    form.Fill(Picture(4, 4), e.page);
    EXPECT_EQ(form.BitBtn4->isEnabled(), e.helpTopic != 0) << e.page;
    form.BitBtn4Click();
  }
  std::vector<int> wanted;
  for (const Effect& e : EffectRegistry::Instance().Effects())
    if (e.helpTopic) wanted.push_back(e.helpTopic);
  // The comparison includes the order and the count, so a call for a page without a topic, or a
  // second call for one page, would show.
  EXPECT_EQ(topics, wanted);
}

TEST(EffectsForm, ZoomButtonsStepTheViewAndFitStopsThem) {
  ShownForm f("Brightness");
  TEffectsForm& form = f.form;
  // Two steps in and one step out take the scale from 1 to 2, 3 and back to 2.
  ASSERT_EQ(form.ImageEn1->Scale(), 1);
  form.SpeedButton1Click();
  form.SpeedButton1Click();
  form.SpeedButton2Click();
  EXPECT_EQ(form.ImageEn1->Scale(), 2);
  // This button switches the fitted view on and off. While it is on the zoom steps do nothing, and
  // switching it off returns to scale 1, not to the 2 that was set before.
  form.SpeedButton29Click();
  ASSERT_TRUE(form.FitMode);
  const int fitted = form.ImageEn1->Scale();
  form.SpeedButton1Click();
  EXPECT_EQ(form.ImageEn1->Scale(), fitted);
  form.SpeedButton29Click();
  EXPECT_EQ(form.ImageEn1->Scale(), 1);
}

// The caller contract: OK hands back the current picture and the folders, Cancel and Escape
// hand back nothing, and the dialog tells that it closes either way.
TEST(EffectsForm, RunHandsBackTheResultOnlyAfterOk) {
  // The request holds a pointer to this picture, so it has to stay alive through all the runs
  // below.
  const TBitmap32 source = Picture(20, 12);
  EffectsDialogRequest request{&source, "Convert to Grays", "/no/textures", "/no/plugins"};
  // Each entry gives the user's steps and whether the dialog should hand back an answer. In the
  // second entry OK is still disabled, so its click is ignored and it is Cancel that closes the
  // dialog.
  struct Drive {
    const char* name;
    std::function<void(TEffectsForm&)> act;
    bool answered;
  } drives[] = {
      {"apply then ok",
       [](TEffectsForm& f) {
         f.BitBtn5Click();
         QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
       },
       true},
      {"ok before apply does nothing, then cancel",
       [](TEffectsForm& f) {
         QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
         QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
       },
       false},
      {"escape", [](TEffectsForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }, false},
  };
  for (const Drive& d : drives) {
    SCOPED_TRACE(d.name);
    int closings = 0;
    auto answer = RunEffectsDialog(nullptr, request, [&](TEffectsForm& f) {
      QObject::connect(&f, &TEffectsForm::Closing, [&] { ++closings; });
      // The dialog runs its own event loop and does not return until it is closed. A timer of 0
      // postpones the steps until that loop is running; done right here, they would act on a
      // dialog that is not yet open.
      QTimer::singleShot(0, &f, [&f, &d] { d.act(f); });
    });
    // Closing must be signalled exactly once, after OK as well as after Cancel or Escape.
    EXPECT_EQ(closings, 1);
    ASSERT_EQ(answer.has_value(), d.answered);
    if (!answer) continue;
    EXPECT_EQ(answer->textureDir, "/no/textures");
    EXPECT_EQ(answer->pluginDir, "/no/plugins");
    ASSERT_EQ(answer->result.Width(), 20);
    // The source pixel at (3, 4) has red 3 * 255 / 19 = 40, green 4 * 255 / 11 = 92 and blue 21 +
    // 52 = 73. The three differ, so a conversion to grays has to change it.
    EXPECT_NE(answer->result.Pixel(3, 4), source.Pixel(3, 4));
    EXPECT_EQ(answer->result.Pixel(3, 4) >> 24, 255u);
  }
}

}  // namespace

// The dialog on the 800 x 600 screen the tests' window system gives: a wide page makes it wider
// and moves it left so that it stays on the screen, and a narrow page after it gives the room
// back, whether the wide page came by the list or was the page the dialog was opened on.
TEST(EffectsForm, AWidePageStaysOnTheScreenAndANarrowOneGivesTheRoomBack) {
  for (const char* openedOn : {"Acid Wash", "Mesh"}) {
    SCOPED_TRACE(openedOn);
    TEffectsForm form;
    form.Fill(Picture(32, 32), openedOn);
    form.show();
    QApplication::processEvents();
    const QRect screen = form.screen()->availableGeometry();
    // The widths compared below rest on a screen 800 wide, so the test stops here if it has
    // another size.
    ASSERT_EQ(screen.width(), 800);
    EXPECT_TRUE(screen.contains(form.geometry()));
    // Moved towards the right, as a window manager may place it.
    form.move(screen.right() - form.width() - 100, 69);
    QApplication::processEvents();
    const QRect before = form.geometry();
    // The width it opens with on a narrow page.
    int narrow = form.width();
    if (std::string(openedOn) == "Mesh") {
      form.ListBox1Click("Acid Wash");
      QApplication::processEvents();
      EXPECT_LT(form.width(), narrow) << "opened on the wide page, the dialog gives its room back on a narrow one";
      narrow = form.width();
    }
    // Brightness asks for a little more room than the opened dialog, Mesh and User Defined
    // for much more.
    int wide = 0;
    // The order covers wide to wide, wide to narrow, narrow to wide, and wide to slightly wide.
    // Mesh comes before Brightness, so the wide width has been measured by the time Brightness is
    // compared with it.
    for (const char* page : {"Mesh", "User Defined", "Acid Wash", "Mesh", "Brightness", "Acid Wash"}) {
      SCOPED_TRACE(page);
      form.ListBox1Click(page);
      QApplication::processEvents();
      const QRect now = form.geometry();
      EXPECT_TRUE(screen.contains(now)) << now.x() << "," << now.y() << " " << now.width() << "x" << now.height();
      EXPECT_GE(now.width(), form.minimumSizeHint().width());
      const std::string name = page;
      if (name == "Mesh" || name == "User Defined") {
        EXPECT_GT(now.width(), narrow + 100) << "the page's fields need more room than the opened dialog";
        wide = now.width();
      } else if (name == "Brightness") {
        EXPECT_GE(now.width(), narrow);
        EXPECT_LT(now.width(), wide);
      } else {
        // The narrow width must come back exactly; a few pixels left over would add up as the user
        // moves between pages.
        EXPECT_EQ(now.width(), narrow);
      }
    }
    // Changing pages may alter the width and the position, but the height stays as it was at the
    // start.
    EXPECT_EQ(form.height(), before.height());
  }
}

// Every choice of every page shows whole in its field: the field holds the widest item as the
// dialog's font draws it. Only on a page that would push the dialog past the screen's edge
// (Wave's "Produce a wave from left to right and top to bottom" on the 800-wide screen) may a
// choice give way, and then never below its first sixteen characters.
TEST(EffectsForm, ChoiceFieldsHoldTheirLongestItem) {
  ShownForm f("Acid Wash");
  TEffectsForm& form = f.form;
  // The screen's width less what a window manager's frame may take beside the dialog.
  const int screenWidth = form.screen()->availableGeometry().width() - 16;
  int checked = 0;
  std::vector<std::string> held;
  for (const Effect& e : EffectRegistry::Instance().Effects()) {
    form.ListBox1Click(e.page);
    QApplication::processEvents();
    // The cast is unchecked, so it relies on the notebook's pages being scroll areas.
    auto* scroll = static_cast<QScrollArea*>(form.Notebook1->currentWidget());
    // The dialog's width were the page as wide as it asks, a scroll bar down its side included.
    const int whole = form.width() - scroll->width() + scroll->widget()->sizeHint().width() +
                      scroll->verticalScrollBar()->sizeHint().width();
    const bool heldToScreen = whole > screenWidth;
    if (heldToScreen) held.push_back(e.page);
    for (QComboBox* c : scroll->findChildren<QComboBox*>()) {
      // Rows hidden by the page's current choices are passed over, since a hidden field need not
      // have been given its final size.
      if (!c->isVisible()) continue;
      QStyleOptionComboBox option;
      option.initFrom(c);
      // initFrom fills in just the general widget state. Whether the field can be edited must be
      // set by hand, because the style may give an editable field a different text area.
      option.editable = c->isEditable();
      const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
      for (int i = 0; i < c->count(); ++i) {
        SCOPED_TRACE(e.page + ": " + c->itemText(i).toStdString());
        const QString item = c->itemText(i);
        if (heldToScreen)
          EXPECT_GE(field.width(), c->fontMetrics().horizontalAdvance(item.left(16)));
        else
          EXPECT_GE(field.width(), c->fontMetrics().horizontalAdvance(item));
        ++checked;
      }
    }
  }
  // Guards against a run that passes because the loops found hardly any drop-downs to measure.
  EXPECT_GT(checked, 50);
  // Giving way is the exception for the one page too wide for the tests' screen, not the rule.
  std::string names;
  for (const std::string& page : held) names += " " + page;
  EXPECT_LE(held.size(), 1u) << held.size() << " pages held to the screen:" << names;
}
