// The "User Defined" page's presets in the effects dialog: loaded when the dialog is filled,
// edited in place, added and deleted, and saved at every close to the user's file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include "effects/add_filter_form.h"
#include "effects/effects_form.h"
#include "platform/binary_file.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

// A line holds the name, the 25 grid cells row by row, then two more numbers. Here cell 12, the
// centre, is 5 and its four neighbours, cells 7, 11, 13 and 17, are -1.
const char* kSharpen = "Sharpen,0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0,0,1";
const char* kBlur = "Blur,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,25";

// The bytes are compared as stored, so a difference between LF and CRLF line ends shows up in the
// expectations.
std::string Text(const std::string& file) {
  const std::vector<uint8_t> b = ReadFileBytes(file);
  return {b.begin(), b.end()};
}

// Both file paths must be set before Fill, which loads the presets. The folder is declared before
// the form, so it is destroyed after it. The write path lies in a subfolder that does not exist
// yet, which the save has to create.
struct PresetsForm {
  TempDir dir;
  TEffectsForm form;
  explicit PresetsForm(const std::string& lines) {
    const std::string in = dir.File("installed.kel");
    WriteFileAtomically(in, std::vector<uint8_t>(lines.begin(), lines.end()));
    form.PresetsReadFile = in;
    form.PresetsWriteFile = dir.File("user/TS7Filters.kel");
    TBitmap32 picture(8, 8);
    picture.Clear(0xFF808080u);
    form.Fill(picture, "User Defined");
  }
  // Cells 0 to 24 are the controls spinedit3 to spinedit27, so the centre, Grid(12), is
  // spinedit15.
  QSpinBox* Grid(int i) {
    return qobject_cast<QSpinBox*>(form.Control("User Defined", "spinedit" + std::to_string(3 + i)));
  }
};

TEST(EffectsFormPresets, FirstPresetLoadsAndAnEditIsStoredAtClose) {
  PresetsForm f(std::string(kSharpen) + "\n" + kBlur + "\n");  // LF lines, as an editor may leave them
  TEffectsForm& form = f.form;
  ASSERT_EQ(form.ComboBox3->count(), 2);
  EXPECT_EQ(form.ComboBox3->itemText(0), "Sharpen");
  EXPECT_EQ(form.ComboBox3->itemText(1), "Blur");
  EXPECT_EQ(form.Edit1->text(), "Sharpen");
  EXPECT_EQ(f.Grid(12)->value(), 5);
  EXPECT_EQ(f.Grid(7)->value(), -1);
  EXPECT_EQ(form.Presets.EditedFilter, 0);

  // The edit goes into preset 0 without a save step. Switching to Blur must keep that 3 with
  // Sharpen while the grid shows Blur's own 1.
  f.Grid(0)->setValue(3);
  form.ComboBox3->setCurrentIndex(1);
  EXPECT_EQ(form.Edit1->text(), "Blur");
  EXPECT_EQ(f.Grid(0)->value(), 1);
  EXPECT_EQ(form.Session().Value("spinedit39"), 25);
  form.done(2);  // cancelled: the presets are saved all the same
  // The file was read with LF line ends but is written with CRLF, and the untouched Blur line
  // comes back unchanged.
  EXPECT_EQ(Text(form.PresetsWriteFile),
            "Sharpen,3,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0,0,1\r\n" + std::string(kBlur) + "\r\n");
  EXPECT_EQ(Text(form.PresetsReadFile), std::string(kSharpen) + "\n" + kBlur + "\n")
      << "the installed file is left alone";
}

TEST(EffectsFormPresets, NewAndDeleteThroughTheButtons) {
  // Two presets share the name Sharpen, so the list has to tell them apart by position.
  PresetsForm f(std::string(kSharpen) + "\r\n" + kBlur + "\r\n" + kSharpen + "\r\n");
  TEffectsForm& form = f.form;
  form.AskPresetName = [] { return std::string("Edge"); };
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
  ASSERT_EQ(form.ComboBox3->count(), 4);
  EXPECT_EQ(form.ComboBox3->currentIndex(), 3);
  EXPECT_EQ(form.Edit1->text(), "Edge");
  // A new preset starts with 1 in the centre cell and 0 elsewhere, a grid that leaves a picture as
  // it is.
  for (int i = 0; i < 25; ++i) EXPECT_EQ(f.Grid(i)->value(), i == 12 ? 1 : 0) << i;
  form.AskPresetName = [] { return std::string("Soft, strong"); };
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
  EXPECT_EQ(form.ComboBox3->count(), 4) << "a name with a comma is refused";

  // Deleting index 1 of four leaves three, and the selection goes back to the first preset.
  form.ComboBox3->setCurrentIndex(1);
  QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
  ASSERT_EQ(form.ComboBox3->count(), 3);
  EXPECT_EQ(form.ComboBox3->currentIndex(), 0);
  EXPECT_EQ(form.Edit1->text(), "Sharpen");
  form.done(2);
  // Both Sharpen lines survive the deletion of Blur, and Edge stays last, where it was added.
  EXPECT_EQ(Text(form.PresetsWriteFile), std::string(kSharpen) + "\r\n" + kSharpen + "\r\n" +
                                             "Edge,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1\r\n");
}

TEST(EffectsFormPresets, NamesTakeNoCommaAndTheNameDialogWantsOne) {
  PresetsForm f(kSharpen);
  f.form.Edit1->clear();
  // The text arrives key by key, so the comma is dropped while the characters around it are kept.
  QTest::keyClicks(f.form.Edit1, "Soft, strong");
  EXPECT_EQ(f.form.Edit1->text(), "Soft strong");

  TAddFilterForm dialog;
  EXPECT_EQ(dialog.Edit1->text(), "Filter");
  EXPECT_TRUE(dialog.BitBtn1->isEnabled());
  dialog.Edit1->clear();
  EXPECT_FALSE(dialog.BitBtn1->isEnabled());
  EXPECT_EQ(dialog.ReasonLabel->text(), "Type a name for the filter.");
  // setText puts the comma in without typing, so the dialog has to judge the finished text and not
  // just the keystrokes.
  dialog.Edit1->setText("a,b");
  EXPECT_FALSE(dialog.BitBtn1->isEnabled());
  EXPECT_EQ(dialog.ReasonLabel->text(), "A filter's name cannot hold a comma.");
  dialog.Edit1->setText("Edge");
  EXPECT_TRUE(dialog.BitBtn1->isEnabled());
  EXPECT_EQ(dialog.ReasonLabel->text(), "");
}

// The Filter field is as wide as 16 characters of its font, on the page as laid out.
TEST(EffectsFormPresets, TheFilterFieldShowsSixteenCharacters) {
  PresetsForm f(kSharpen);
  f.form.show();
  QApplication::processEvents();
  QComboBox* field = f.form.ComboBox3;
  ASSERT_TRUE(field);
  QStyleOptionComboBox option;
  option.initFrom(field);
  const QRect text = field->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, field);
  EXPECT_GE(text.width(), field->fontMetrics().horizontalAdvance(QString(16, 'x')));
}

TEST(EffectsFormPresets, AFailedSaveIsReported) {
  // The message recorder is set up before the form so that it is in place when the close raises
  // its alert.
  ScriptedMessages messages;
  PresetsForm f(kSharpen);
  // With a plain file named "user", the path user/TS7Filters.kel cannot be created and the save at
  // close must fail.
  WriteFileAtomically(f.dir.File("user"), std::vector<uint8_t>{'x'});  // a file where the folder goes
  f.form.done(2);
  ASSERT_EQ(messages.alerts.size(), 1u);
}

TEST(EffectsFormPresets, NoFileGivesAnEmptyListAndTheFirstCloseMakesTheFile) {
  TempDir dir;
  TEffectsForm form;
  form.PresetsReadFile = dir.File("none.kel");
  form.PresetsWriteFile = dir.File("made/TS7Filters.kel");
  TBitmap32 picture(4, 4);
  form.Fill(picture, "Brightness");
  EXPECT_EQ(form.ComboBox3->count(), 0);
  // With no presets to edit, the index is -1, not 0, which would name a first entry.
  EXPECT_EQ(form.Presets.EditedFilter, -1);
  form.done(2);
  EXPECT_EQ(Text(form.PresetsWriteFile), "");
}

}  // namespace
