/*
 * Drives the new icon, merge image, DPI and duplicate dialogs the way a user would, then reads
 * back their controls, the stored settings or the painted pixels. Since exec() blocks until the
 * dialog closes, a test hands its clicks to WhenModal before calling it. The fixture clears the
 * settings before a test and resets the display depth and palette after it, because these outlive
 * the forms. The duplicate dialog tests need none of that: they supply images through a callback
 * and measure what the list and the label show.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <functional>
#include <utility>

#include "common/app_palette.h"
#include "common/dpi_form.h"
#include "common/dup_form.h"
#include "common/merge_image_form.h"
#include "common/new_icon_form.h"
#include "common/shared_helpers.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "tests/common/dialog_test_helpers.h"

namespace {

// The settings key is deleted before the test, so stored choices start from their defaults. The
// depth is reset before StartAppPalette, the same order the tests use when they change it.
class SmallDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { Registry::User().DeleteKey(kSettingsKey); }
  void TearDown() override {
    SetDisplayBitsPerPixel(0);
    StartAppPalette();
  }
  // Stands in for the main window: it collects the help contexts the dialogs ask for and supplies
  // pictures by index.
  FakeMainWindow main;
};

TEST_F(SmallDialogsTest, NewIconColourListDependsOnTheDisplay) {
  // The depth comes first, then the palette, then the form, because the colour list is already
  // filled when the constructor returns. At 8 bits it has one entry fewer than at 24.
  SetDisplayBitsPerPixel(24);
  StartAppPalette();
  TNewIconForm trueColour;
  EXPECT_EQ(trueColour.ComboBox2->count(), 5);
  EXPECT_EQ(trueColour.ComboBox2->currentIndex(), -1);
  SetDisplayBitsPerPixel(8);
  StartAppPalette();
  TNewIconForm palette;
  ASSERT_EQ(palette.ComboBox2->count(), 4);
  EXPECT_EQ(palette.ComboBox2->itemText(3), "16.7M (32 bit XP)");
  EXPECT_EQ(palette.ComboBox2->itemText(2), "256");
}

TEST_F(SmallDialogsTest, NewIconCustomSizeAndScaleInterlocks) {
  TNewIconForm form;
  EXPECT_EQ(form.size(), QSize(328, 248));
  EXPECT_EQ(form.SpinEdit1->value(), 32);
  EXPECT_EQ(form.SpinEdit1->maximum(), 1024);
  // Qt emits activated only for a choice made by the user, so the test emits it after setting the
  // index from code.
  form.ComboBox1->setCurrentIndex(6);
  emit form.ComboBox1->activated(6);
  // The form is not on screen, so isVisible() would be false either way; isVisibleTo asks whether
  // the panel would show along with the form.
  EXPECT_TRUE(form.Panel3->isVisibleTo(&form)) << "Custom... shows width and height";
  form.ComboBox1->setCurrentIndex(2);
  emit form.ComboBox1->activated(2);
  EXPECT_FALSE(form.Panel3->isVisibleTo(&form));

  // With the size list visible the scale box changes nothing.
  form.CheckBox1->show();
  form.CheckBox1->click();
  EXPECT_TRUE(form.SpinEdit1->isEnabled());
  // The custom-size use: the caller hides both lists.
  form.ComboBox1->hide();
  form.ComboBox2->hide();
  form.Panel3->show();
  // The box is cleared first because the earlier click toggled it; the next click then surely ends
  // in the checked state.
  form.CheckBox1->setChecked(false);
  form.CheckBox1->click();  // now checked: scale, so no sizes
  EXPECT_FALSE(form.SpinEdit1->isEnabled());
  EXPECT_FALSE(form.SpinEdit2->isEnabled());
  form.CheckBox1->click();
  EXPECT_TRUE(form.SpinEdit1->isEnabled());
}

TEST_F(SmallDialogsTest, NewIconOkRemembersTheChoicesAndCancelDoesNot) {
  // With the settings key gone these are the defaults: the third size and the second colour entry.
  EXPECT_EQ(TNewIconForm::StoredNewSize(), 2);
  EXPECT_EQ(TNewIconForm::StoredNewRes(), 1);
  {
    // This form is cancelled, and the check for NewSize shows that nothing at all was written, not
    // merely that the old value was kept.
    TNewIconForm form;
    form.ComboBox1->setCurrentIndex(4);
    WhenModal([](QWidget* w) { Child<QPushButton>(w, "NeoBitBtn3")->click(); });
    EXPECT_EQ(form.exec(), mrCancel);
    EXPECT_FALSE(Registry::User().ValueExists(std::string(kSettingsKey), "NewSize"));
  }
  TNewIconForm form;
  form.ComboBox1->setCurrentIndex(4);
  WhenModal([](QWidget* w) { Child<QPushButton>(w, "NeoBitBtn1")->click(); });
  EXPECT_EQ(form.exec(), mrOk);
  EXPECT_EQ(TNewIconForm::StoredNewSize(), 4);
  // OK stores the colour index as it stands, so an empty choice replaces the default of 1 with -1.
  EXPECT_EQ(TNewIconForm::StoredNewRes(), -1) << "no colour chosen";
  // Reload makes the next read come from what was saved and not from values still held in memory.
  Registry::User().Reload();
  EXPECT_EQ(TNewIconForm::StoredNewSize(), 4) << "written to the settings file";
  form.NeoBitBtn2->click();
  ASSERT_EQ(main.helpContexts.size(), 1u);
  EXPECT_EQ(main.helpContexts[0], 80);
}

// One New dialog as the New commands run it: the size list preset from NewSize, then the
// user's part while it is on screen, then what the command reads after OK.
struct NewRun {
  int result;
  // The next three values are taken before the user's part runs, so they show how the dialog
  // opened.
  bool fieldsShown;
  int shownWidth, shownHeight;
  // These are read after exec() returns, when the form has closed but still exists, just as a
  // command would read them.
  int sizeIndex, width, height;
};
// Runs one dialog from preset to result. The handler notes the opening state, lets the caller
// change the form, then clicks the named button; noting it any later would mix the caller's
// changes into it. Capturing the locals by reference works because the handler runs while exec()
// is still blocking in this function.
NewRun RunNew(const std::function<void(TNewIconForm&)>& user, const char* button = "NeoBitBtn1") {
  TNewIconForm form;
  form.ComboBox1->setCurrentIndex(TNewIconForm::StoredNewSize());
  NewRun run{};
  WhenModal([&](QWidget*) {
    run.fieldsShown = form.Panel3->isVisible();
    run.shownWidth = form.SpinEdit1->value();
    run.shownHeight = form.SpinEdit2->value();
    user(form);
    Child<QPushButton>(&form, button)->click();
  });
  run.result = form.exec();
  run.sizeIndex = form.ComboBox1->currentIndex();
  run.width = form.SpinEdit1->value();
  run.height = form.SpinEdit2->value();
  return run;
}

TEST_F(SmallDialogsTest, NewIconComesBackWithTheLastCustomSize) {
  // The dialog opens on the default index 2, so the fields start hidden; choosing 6 must bring
  // them up at once, before a size is typed in.
  const NewRun first = RunNew([](TNewIconForm& f) {
    f.ComboBox1->setCurrentIndex(6);
    EXPECT_TRUE(f.Panel3->isVisible());
    f.SpinEdit1->setValue(100);
    f.SpinEdit2->setValue(60);
  });
  ASSERT_EQ(first.result, mrOk);
  EXPECT_FALSE(first.fieldsShown) << "the stored 32 x 32 item";

  // The next New starts on "Custom..." with its fields and the size chosen last; OK keeps it.
  NewRun again = RunNew([](TNewIconForm&) {});
  EXPECT_EQ(again.sizeIndex, 6);
  EXPECT_TRUE(again.fieldsShown);
  EXPECT_EQ(std::make_pair(again.shownWidth, again.shownHeight), std::make_pair(100, 60));
  EXPECT_EQ(std::make_pair(again.width, again.height), std::make_pair(100, 60));

  // A cancelled custom size is not remembered.
  RunNew([](TNewIconForm& f) { f.SpinEdit1->setValue(7); }, "NeoBitBtn3");
  // The cancelled run had put 7 in the width field.
  EXPECT_EQ(TNewIconForm::StoredNewWidth(), 100);

  // A listed size in between hides the fields but keeps the custom size for later.
  again = RunNew([](TNewIconForm& f) { f.ComboBox1->setCurrentIndex(3); });
  // The run before stored index 3, so this one opens on a listed size. It is confirmed too, so 100
  // x 60 has to survive two OKs that did not use it.
  EXPECT_FALSE(RunNew([](TNewIconForm&) {}).fieldsShown);
  again = RunNew([](TNewIconForm& f) { f.ComboBox1->setCurrentIndex(6); });
  EXPECT_EQ(std::make_pair(again.width, again.height), std::make_pair(100, 60));

  // The custom-size use of the form (lists hidden, fields preset by its caller) neither shows
  // nor hides the fields on a list change and leaves the New commands' size alone.
  TNewIconForm custom;
  custom.ComboBox1->hide();
  custom.ComboBox2->hide();
  custom.Panel3->show();
  custom.ComboBox1->setCurrentIndex(2);
  EXPECT_TRUE(custom.Panel3->isVisibleTo(&custom));
  custom.ComboBox1->setCurrentIndex(6);
  custom.SpinEdit1->setValue(5);
  WhenModal([](QWidget* w) { Child<QPushButton>(w, "NeoBitBtn1")->click(); });
  // OK is pressed with 5 in the width field, yet the stored width must stay 100: the hidden lists
  // tell this use from a New command.
  EXPECT_EQ(custom.exec(), mrOk);
  EXPECT_EQ(TNewIconForm::StoredNewWidth(), 100);
}

TEST_F(SmallDialogsTest, MergeImageInterlocks) {
  TmergeImageForm form;
  EXPECT_TRUE(form.RadioButton4->isChecked());
  // Another mode is chosen first; RadioButton4 is checked from the start, so without this the next
  // check would prove nothing.
  form.RadioButton2->setChecked(true);
  form.SpinEdit2->setValue(7);
  EXPECT_TRUE(form.RadioButton4->isChecked()) << "a start point chooses the start-point mode";

  form.CheckBox1->click();  // emboss
  form.CheckBox2->click();  // tint after emboss
  EXPECT_TRUE(form.CheckBox2->isChecked());
  EXPECT_FALSE(form.CheckBox1->isChecked()) << "tint and emboss exclude each other";
  // Tint holds the choice here, so moving the bar has to set emboss and clear tint in one go.
  form.TrackBar1->setValue(40);
  EXPECT_TRUE(form.CheckBox1->isChecked()) << "the intensity bar chooses emboss";
  EXPECT_FALSE(form.CheckBox2->isChecked());
  EXPECT_EQ(form.TrackBar1->minimum(), 1);
  EXPECT_EQ(form.TrackBar1->maximum(), 100);
  form.BitBtn6->click();
  EXPECT_EQ(main.helpContexts.back(), 1590);
}

TEST_F(SmallDialogsTest, DpiFormPictureAndValues) {
  {
    TdpiForm form;
    EXPECT_TRUE(form.Image2->pixmap().isNull()) << "a skin with fewer pictures: empty, no error";
  }
  // The picture has to be there before the form is built, as the constructor takes it and sizes
  // Image2 to match.
  main.pictures[21] = SolidImage(50, 70, qRgb(1, 2, 3));
  TdpiForm form;
  EXPECT_EQ(form.Image2->size(), QSize(50, 70));
  EXPECT_EQ(form.SpinEdit1->value(), 100);
  EXPECT_EQ(form.SpinEdit2->minimum(), 2);
  EXPECT_EQ(form.SpinEdit2->maximum(), 999999);
  EXPECT_EQ(form.Prompt->Caption(), "Images may be saved or printed using a specific dots per inch (DPI). ");
  EXPECT_EQ(form.Prompt->StemOffset(), 15);
  // Decimals are set before the value, because a field without them could not hold the half in
  // 12.5.
  form.SetDecimals(2);
  form.SpinEdit1->setValue(12.5);
  WhenModal([](QWidget* w) { Child<QPushButton>(w, "NeoBitBtn1")->click(); });
  EXPECT_EQ(form.exec(), mrOk);
  EXPECT_DOUBLE_EQ(form.SpinEdit1->value(), 12.5) << "read back after the dialog";
}

TEST(DupForm, DescriptionsAndItemPlaces) {
  // The last number is not always a colour count: up to 256 it is printed as it is, anything above
  // becomes 16M, and exactly 32 means the 32 bit format.
  struct Case {
    int w, h, colors;
    const char* text;
  } cases[] = {{32, 32, 256, "32x32x256"},
               {16, 16, 2, "16x16x2"},
               {48, 48, 16, "48x48x16"},
               {48, 48, 257, "48x48x16M"},
               {256, 256, 32, "256x256x32bit XP"}};
  for (const Case& c : cases) EXPECT_EQ(DupImageDescription(c.w, c.h, c.colors), c.text);
  // The picture area starts 4 pixels in from the left and top of the item. It ends at 124 + 51 =
  // 175, leaving 5 of the item's 60 pixels below.
  EXPECT_EQ(DupItemImageRect(QRect(0, 120, 300, 60)), QRect(4, 124, 32, 51));
}

TEST(DupForm, SelectAllAndDrawnItems) {
  TDupform form;
  std::vector<DupImageInfo> images = {{SolidImage(16, 16, qRgb(255, 0, 0)), 16, 16, 256},
                                      {SolidImage(32, 32, qRgb(0, 0, 255)), 32, 32, 32}};
  // The dialog asks for the image a number of steps after the first, and an empty answer means
  // there is none. The sign is tested before the cast to size_t, which would turn a negative step
  // into a huge index.
  form.FirstImage = [&](int steps) -> std::optional<DupImageInfo> {
    if (steps < 0 || steps >= int(images.size())) return std::nullopt;
    return images[size_t(steps)];
  };
  form.FillList(3);  // one more than there are images: that item draws nothing
  ASSERT_EQ(form.CheckListBox1->count(), 3);
  EXPECT_EQ(form.CheckListBox1->item(1)->text(), "1");
  form.CheckBox1->click();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.CheckListBox1->item(i)->checkState(), Qt::Checked);
  form.CheckBox1->click();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.CheckListBox1->item(i)->checkState(), Qt::Unchecked);

  form.show();
  // Layout and painting happen in the event loop, so the item rectangles and the grab are taken
  // only after it has run.
  QApplication::processEvents();
  QWidget* view = form.CheckListBox1->viewport();
  QImage shot = view->grab().toImage();
  // Counts exact matches of one colour. The bounds are inclusive, since QRect's bottom and right
  // are the last row and column inside it.
  auto countColour = [&](QRect r, QRgb c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (shot.pixel(x, y) == c) ++n;
    return n;
  };
  QRect item0 = form.CheckListBox1->visualItemRect(form.CheckListBox1->item(0));
  QRect item1 = form.CheckListBox1->visualItemRect(form.CheckListBox1->item(1));
  QRect item2 = form.CheckListBox1->visualItemRect(form.CheckListBox1->item(2));
  EXPECT_EQ(item0.height(), 60);
  // Square images stay square, 32 wide.
  EXPECT_EQ(countColour(item0, qRgb(255, 0, 0)), 32 * 32) << "first image drawn 32 x 32";
  // The 16 x 16 picture is enlarged and this one is drawn as it is, yet both must cover 1024
  // pixels. Solid colours make the exact count possible, as scaling has nothing to blend.
  EXPECT_EQ(countColour(item1, qRgb(0, 0, 255)), 32 * 32);
  EXPECT_EQ(countColour(item2, qRgb(255, 0, 0)) + countColour(item2, qRgb(0, 0, 255)), 0);
}

}  // namespace

// The dialog shows what it copies: the whole original however large, previews in their own
// proportions, and its whole warning.
TEST(DupForm, ShowsWholePicturesAndTheWholeWarning) {
  struct Case {
    QSize box, image, drawn;
  };
  // The tighter side sets the scale, and small pictures grow. For 8 x 24 in 32 x 51 the height
  // decides: 51 / 24 = 2.125, and 8 times that is 17. For 256 x 64 the width decides: 32 / 256 is
  // an eighth, so the height is 8.
  const Case cases[] = {
      {{32, 51}, {16, 16}, {32, 32}},   {{32, 51}, {8, 24}, {17, 51}},    {{32, 51}, {256, 64}, {32, 8}},
      {{72, 72}, {256, 256}, {72, 72}}, {{72, 72}, {256, 128}, {72, 36}},
  };
  for (const Case& c : cases) {
    const QRect r = DupFittedRect(QRect(QPoint(10, 20), c.box), c.image);
    EXPECT_EQ(r.size(), c.drawn) << c.image.width() << "x" << c.image.height();
    EXPECT_TRUE(QRect(QPoint(10, 20), c.box).contains(r));
    // Compares the gaps left and right of the picture; the 1 is there because right() is the last
    // column inside. A 17 wide picture in 32 leaves 15 to share, so gaps of 7 and 8 must pass.
    EXPECT_LE(std::abs((r.left() - 10) - (10 + c.box.width() - r.right() - 1)), 1) << "centred across";
  }

  TDupform form;
  // A 256 x 256 original, red left half and blue right half: both edges show, inside the frame.
  QImage original(256, 256, QImage::Format_ARGB32);
  original.fill(qRgb(255, 0, 0));
  for (int y = 0; y < 256; ++y)
    for (int x = 128; x < 256; ++x) original.setPixel(x, y, qRgb(0, 0, 255));
  form.ShowOriginal(original);
  const QImage shown = form.Image1->pixmap().toImage();
  EXPECT_EQ(shown.size(), form.Image1->size());
  // Blue begins at column 128 of the original, so red near one edge and blue near the other show
  // that the picture was scaled down, not cut off.
  EXPECT_EQ(shown.pixel(1, 36), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(shown.width() - 2, 36), qRgb(0, 0, 255));
  // One that fits keeps its pixels.
  form.ShowOriginal(SolidImage(32, 32, qRgb(0, 255, 0)));
  // Unlike the list previews, the original is not enlarged when it is small.
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(32, 32));

  // A tall preview stays tall.
  std::vector<DupImageInfo> images = {{SolidImage(8, 24, qRgb(0, 255, 0)), 8, 24, 256}};
  form.FirstImage = [&](int steps) -> std::optional<DupImageInfo> {
    if (steps != 0) return std::nullopt;
    return images[0];
  };
  form.FillList(1);
  form.show();
  QApplication::processEvents();
  const QImage shot = form.CheckListBox1->viewport()->grab().toImage();
  // Grows into the bounding box of the green pixels; uniting with the initial null rectangle just
  // gives the other one. The result must match the 8 x 24 row of the table above.
  QRect green;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) == qRgb(0, 255, 0)) green |= QRect(x, y, 1, 1);
  EXPECT_EQ(green.size(), QSize(17, 51));

  // The warning's every line fits its label, and the label fits the dialog.
  QLabel* warning = form.spSkinStdLabel1;
  EXPECT_TRUE(warning->text().endsWith("overwritten by the Original Icon."));
  // heightForWidth gives the height the wrapped text needs at this width; a lower label would cut
  // off its last lines.
  EXPECT_GE(warning->height(), warning->heightForWidth(warning->width()));
  EXPECT_LE(warning->geometry().bottom(), form.EPanel1->height());
  EXPECT_LE(warning->geometry().right(), form.CheckListBox1->x());
}
