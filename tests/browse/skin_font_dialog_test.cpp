/*
 * Checks the font dialog from its plain conversion functions up to the modal window, then the
 * shared helpers for window size, skin pointer and temporary files. The dialog tests follow one
 * pattern: the fixture fills the dialog object, WhenModal takes a callback that inspects and
 * drives the form, and Execute runs the window. The callback has to be registered first, because
 * Execute returns only once the window is closed, which the callback does by clicking OK or
 * Cancel. What the dialog hands back is checked after that.
 */
#include "browse/skin_font_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "tests/browse/skin_test_helpers.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(SkinFontCharsets, ScriptBoxOrderAndUnknownSetsGoToTheDefaultEntry) {
  const char* names[] = {"ANSI_CHARSET",    "DEFAULT_CHARSET",    "SYMBOL_CHARSET",      "SHIFTJIS_CHARSET",
                         "HANGEUL_CHARSET", "GB2312_CHARSET",     "CHINESEBIG5_CHARSET", "OEM_CHARSET",
                         "JOHAB_CHARSET",   "HEBREW_CHARSET",     "ARABIC_CHARSET",      "GREEK_CHARSET",
                         "TURKISH_CHARSET", "VIETNAMESE_CHARSET", "THAI_CHARSET",        "EASTEUROPE_CHARSET",
                         "RUSSIAN_CHARSET", "MAC_CHARSET",        "BALTIC_CHARSET"};
  int values[] = {0, 1, 2, 128, 129, 134, 136, 255, 130, 177, 178, 161, 162, 163, 222, 238, 204, 77, 186};
  // Each row is checked in both directions, so the table order, the lookup by value and the lookup
  // by index have to change together: 204 gives entry 16, and entry 16 gives 204.
  for (int i = 0; i < kFontCharsetCount; ++i) {
    EXPECT_STREQ(FontCharsets()[i].Name, names[i]);
    EXPECT_EQ(FontCharsets()[i].Value, values[i]);
    EXPECT_EQ(CharsetEntryIndex(values[i]), i);
    EXPECT_EQ(CharsetOfEntry(i), values[i]);
  }
  // A charset outside the table falls back to entry 1, DEFAULT_CHARSET. An index outside the table
  // is answered with 1 too, which is that entry's charset value.
  struct {
    int charset, entry;
  } unknown[] = {{3, 1}, {-1, 1}, {300, 1}};
  for (auto c : unknown) EXPECT_EQ(CharsetEntryIndex(c.charset), c.entry) << c.charset;
  EXPECT_EQ(CharsetOfEntry(-1), 1);
  EXPECT_EQ(CharsetOfEntry(kFontCharsetCount), 1);
  EXPECT_EQ(FontCharsets()[16].System, QFontDatabase::Cyrillic);
}

// The sign flips and the value is scaled by 96/72, rounded to the nearest whole number: size 10
// gives 13.33 and so -13, size 128 gives 170.67 and so -171.
TEST(SkinFontHeights, SizeAndHeightConvertAt96Dpi) {
  struct {
    int size, height;
  } cases[] = {{10, -13}, {8, -11}, {-10, 13}, {0, 0}, {128, -171}};
  for (auto c : cases) EXPECT_EQ(FontHeightOfSize(c.size), c.height) << c.size;
  EXPECT_EQ(FontSizeOfHeight(-13), 10);
  EXPECT_EQ(FontSizeOfHeight(13), -10);
  // 14 * 72 / 96 is 10.5, a tie that is rounded away from zero.
  EXPECT_EQ(FontSizeOfHeight(14), -11);  // the default font's height 14
}

class SkinFontDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_.Font.Name = "Arial";
    dialog_.Font.Size = 10;
    dialog_.Font.Color = clRed;
    // This value is not in the charset table, so the form has to open on DEFAULT_CHARSET.
    dialog_.Font.Charset = 3;
    dialog_.Font.Style = fsItalic;
    // The counter shows when OnChange fires: not while the sample is being edited, once after OK,
    // and not after Cancel.
    dialog_.OnChange = [this] { ++changes_; };
  }
  TspSkinFontDialog dialog_;
  int changes_ = 0;
  TempDir dir_;
};

TEST_F(SkinFontDialogTest, OpensWithTheFontLoadedAndReturnsTheSampleOnOk) {
  std::string bkg = OwnTempPicture();
  dialog_.SetBkg(bkg);
  // An ASSERT inside the callback leaves only the callback, so this flag proves that the callback
  // got as far as the OK click.
  bool checked = false;
  WhenModal([&](QWidget* w) {
    auto* form = qobject_cast<TspFontDlgForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->size(), QSize(400, 230));
    EXPECT_EQ(form->windowTitle(), "Font");
    EXPECT_EQ(form->ScriptBox->currentText(), "DEFAULT_CHARSET");
    EXPECT_EQ(form->ColorBox->Selected(), clRed);
    EXPECT_EQ(form->SizeEdit->value(), 10);
    EXPECT_EQ(form->SizeEdit->singleStep(), 2);
    EXPECT_EQ(form->SizeEdit->minimum(), -128);
    EXPECT_EQ(form->SizeEdit->maximum(), 128);
    EXPECT_EQ(form->HeightEdit->minimum(), -500);
    EXPECT_EQ(form->HeightEdit->maximum(), 500);
    EXPECT_FALSE(form->StyleButtons[0]->isChecked());
    EXPECT_TRUE(form->StyleButtons[1]->isChecked());
    EXPECT_EQ(form->SampleLabel->text(), "AaBbYyZz");
    // Background picture taken from the handed-over file, which is gone already.
    EXPECT_EQ(form->EPanel1->BackImage(), form->EBackImage1);
    EXPECT_EQ(form->EBackImage1->Picture().pixel(0, 0), 0xFF336699u);
    EXPECT_FALSE(fs::exists(bkg));
    // The height box is hidden but still follows the size.
    EXPECT_FALSE(form->HeightEdit->isVisibleTo(form));
    form->SizeEdit->setValue(20);
    // 20 * 96 / 72 is 26.67, rounded to 27 and negated.
    EXPECT_EQ(form->HeightEdit->value(), -27);
    form->ScriptBox->setCurrentIndex(16);
    // Bold goes on, the italic loaded from the fixture goes off and strike-out goes on, so exactly
    // two style flags must come back.
    form->StyleButtons[0]->click();
    form->StyleButtons[1]->click();
    form->StyleButtons[3]->click();
    form->ColorBox->SetSelected(0x123456);
    EXPECT_TRUE(form->SampleLabel->font().bold());
    EXPECT_FALSE(form->SampleLabel->font().italic());
    EXPECT_TRUE(form->SampleLabel->font().strikeOut());
    // TColor keeps red in its lowest byte, so 0x123456 is red 0x56, green 0x34 and blue 0x12.
    EXPECT_EQ(form->SampleLabel->palette().color(QPalette::WindowText), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(changes_, 0);
    checked = true;
    form->OkButton->click();
  });
  ASSERT_TRUE(dialog_.Execute());
  ASSERT_TRUE(checked);
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(dialog_.Font.Size, 20);
  EXPECT_EQ(dialog_.Font.Charset, 204);
  EXPECT_EQ(dialog_.Font.Style, fsBold | fsStrikeOut);
  EXPECT_EQ(dialog_.Font.Color, 0x123456u);
  EXPECT_EQ(dialog_.Font.Name, "Arial");
}

TEST_F(SkinFontDialogTest, HeightBoxSetsTheSizeAndCancelKeepsTheFont) {
  dialog_.ShowHeightEdit = true;
  dialog_.ShowSizeEdit = false;
  dialog_.ShowColorBox = false;
  WhenModal([&](QWidget* w) {
    auto* form = qobject_cast<TspFontDlgForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->HeightEdit->isVisibleTo(form));
    EXPECT_FALSE(form->SizeEdit->isVisibleTo(form));
    EXPECT_FALSE(form->ColorBox->isVisibleTo(form));
    form->HeightEdit->setValue(40);
    // A positive height gives a negative size: 40 * 72 / 96 is 30. The hidden size box has to
    // follow it.
    EXPECT_EQ(form->SampleFont().Size, -30);
    EXPECT_EQ(form->SizeEdit->value(), -30);
    EXPECT_EQ(form->SampleLabel->font().pixelSize(), 40);
    form->CancelButton->click();
  });
  EXPECT_FALSE(dialog_.Execute());
  EXPECT_EQ(changes_, 0);
  EXPECT_EQ(dialog_.Font.Size, 10);
  EXPECT_EQ(dialog_.Font.Style, fsItalic);
}

// The dialog deletes only the throw-away copies callers make in the temporary folder; a
// picture elsewhere is the user's and is only read. Missing files are ignored.
TEST_F(SkinFontDialogTest, BackgroundFileDeletedOnlyWhenItIsOurs) {
  struct Case {
    std::string file;
    bool loaded;
    bool remains;
  } cases[] = {
      {OwnTempPicture(0xFF010203), true, false},
      {KeptPicture(dir_.Path(), 0xFF040506), true, true},
      {dir_.File("missing.bmp"), false, false},
  };
  // One dialog object serves all the cases. The missing file comes last, so it also shows that a
  // picture loaded for an earlier call is not carried over.
  for (const Case& c : cases) {
    dialog_.SetBkg(c.file);
    bool loaded = false;
    WhenModal([&](QWidget* w) {
      auto* form = qobject_cast<TspFontDlgForm*>(w);
      loaded = form->EPanel1->BackImage() == form->EBackImage1;
      form->CancelButton->click();
    });
    EXPECT_FALSE(dialog_.Execute());
    EXPECT_EQ(loaded, c.loaded) << c.file;
    EXPECT_EQ(fs::exists(c.file), c.remains) << c.file;
  }
}

TEST(SkinDialogCommon, ClientSizeKeptDefaultAndRaisedToTheSkin) {
  TspSkinData skin;
  skin.SetMinFormSize(QSize(500, 100));
  // A kept width or height of 0 means that none was kept, and the default size is used.
  EXPECT_EQ(SkinnedClientSize(0, 0, QSize(400, 230), nullptr), QSize(400, 230));
  EXPECT_EQ(SkinnedClientSize(0, 0, QSize(400, 230), &skin), QSize(400, 230));  // not loaded
  skin.SetLoaded(true);
  EXPECT_EQ(SkinnedClientSize(0, 0, QSize(400, 230), &skin), QSize(500, 230));
  // Width and height are raised separately: 600 is above the skin's 500 and stays, 90 is below its
  // 100 and becomes 100.
  EXPECT_EQ(SkinnedClientSize(600, 90, QSize(400, 230), &skin), QSize(600, 100));
}

TEST(SkinDialogCommon, SkinDestroyedMeanwhileReadsAsNone) {
  TspSkinFontDialog dialog;
  {
    TspSkinData skin;
    dialog.SkinData = &skin;
    EXPECT_EQ(dialog.SkinData.data(), &skin);
  }
  // The inner scope has ended the skin's life, so the pointer must have cleared itself rather than
  // keep the old address.
  EXPECT_EQ(dialog.SkinData.data(), nullptr);
}

// The path alone decides, since no file is created here. The name needs eight digits and has to
// lie directly in the temporary folder once "sub/.." is resolved; seven digits or a deeper folder
// fail.
TEST(SkinDialogCommon, OnlyNumberedNamesInTheTemporaryFolderAreOurs) {
  std::string temp = UserTempFolder();
  struct {
    std::string name;
    bool ours;
  } cases[] = {
      {temp + "/00000012.bmp", true},
      {temp + "/sub/../00000012.bmp", true},
      {temp + "/0000012.bmp", false},
      {temp + "/picture.bmp", false},
      {temp + "/sub/00000012.bmp", false},
      {"/tmp/00000012.bmp", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProgramTempFile(c.name), c.ours) << c.name;
}

}  // namespace
