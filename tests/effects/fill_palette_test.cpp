// The fill style window and the brush drop-down on their own: the preview's size label and
// scale, the edge bar with custom brushes, gradient and pattern excluding each other, the
// angle controls, the predefined list, and the pattern and brush folders (copies never
// overwrite, nothing is listed twice, a copy that fails is reported).

#include "effects/fill_palette.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "effects/gradient_form.h"
#include "effects/line_width_palette.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

void WriteBmp(const std::string& path, TColor32 colour, int w = 8, int h = 8) {
  TBitmap32 b(w, h);
  b.Clear(colour);
  b.SaveBmpFile(path);
}

bool Shown(QWidget* w) { return w->isVisibleTo(w->window()); }

}  // namespace

TEST(LineWidthPalette, SizeLabelScaleAndTheEdgeBarWithCustomBrushes) {
  TempDir dir;
  WriteBmp(dir.File("a.bmp"), 0xFFFFFFFF);
  WriteBmp(dir.File("b.BMP"), 0xFF808080);
  WriteText(dir.File("notes.txt"), "not a brush");
  TLineWidthPalette p(dir.Path());
  EXPECT_EQ(p.ListBox1->count(), 2);
  EXPECT_EQ(p.LineWidth, 1);
  const struct {
    int position;
    const char* label;
    double scale;
  } sizes[] = {{0, "Pen Size: None", 0.01}, {99, "Pen Size: 99", 1.0}, {100, "Pen Size: 100", 1.01}};
  for (const auto& s : sizes) {
    p.GaugeBar1->setValue(s.position);
    EXPECT_EQ(p.Label1->text().toStdString(), s.label);
    EXPECT_DOUBLE_EQ(p.PreviewScale, s.scale);
  }
  // A width above the bar's end shows as its end and comes back so.
  p.GaugeBar1->setValue(250);
  p.show();
  p.hide();
  EXPECT_EQ(p.LineWidth, 100);

  // A custom brush: shape 7, the edge bar off, removal on; a shape button turns them back.
  p.ListBox1->setCurrentRow(0);
  p.ListBox1Click();
  EXPECT_EQ(p.BrushShape, 7);
  EXPECT_FALSE(p.GaugeBar3->isEnabled());
  EXPECT_TRUE(p.MFSpeedButton2->isEnabled());
  EXPECT_TRUE(p.DrawingTool->isChecked());
  p.ShapeButtons[1]->click();
  EXPECT_EQ(p.BrushShape, 1);
  EXPECT_TRUE(p.GaugeBar3->isEnabled());
  EXPECT_FALSE(p.MFSpeedButton2->isEnabled());
  // The preview is the tip as a black stamp: opaque where the tip is lit.
  EXPECT_EQ(p.Preview.Pixel(50, 50), 0xFF000000u);
  EXPECT_EQ(AlphaOf(p.Preview.Pixel(99, 99)), 0);  // the last row and column stay clear
  p.GaugeBar3->setValue(0);                        // the softest edge: the middle alone is lit fully
  EXPECT_LT(AlphaOf(p.Preview.Pixel(3, 50)), 255);
}

TEST(LineWidthPalette, AddingBrushesSelectsTheFirstAndRemovingAsksFirst) {
  ScriptedMessages messages;
  TempDir dir, elsewhere;
  const std::string brushes = dir.File("Brushes");  // made by the first add
  WriteBmp(elsewhere.File("one.bmp"), 0xFFFFFFFF);
  WriteBmp(elsewhere.File("two.bmp"), 0xFF404040);
  TLineWidthPalette p(brushes);
  EXPECT_EQ(p.ListBox1->count(), 0);
  std::vector<std::string> pick = {elsewhere.File("one.bmp"), elsewhere.File("two.bmp"), elsewhere.File("gone.bmp")};
  p.ChooseBrushFiles = [&](const std::string& title, const std::string& folder) {
    EXPECT_EQ(title, "Select an Image to use as a brush");
    EXPECT_EQ(folder, brushes);
    return pick;
  };
  p.MFSpeedButton1Click();
  ASSERT_EQ(p.ListBox1->count(), 2);
  EXPECT_EQ(p.ListBox1->currentRow(), 0);
  EXPECT_EQ(p.BrushShape, 7);
  // Picked again: the copies there are kept and nothing is listed twice.
  WriteBmp(elsewhere.File("one.bmp"), 0xFF000000);
  p.MFSpeedButton1Click();
  EXPECT_EQ(p.ListBox1->count(), 2);
  TBitmap32 kept;
  kept.LoadPictureFile(brushes + "/one.bmp");
  EXPECT_EQ(kept.Pixel(0, 0), 0xFFFFFFFFu);

  messages.Answer(mrNo);
  p.MFSpeedButton2Click();
  EXPECT_EQ(p.ListBox1->count(), 2);
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].text.substr(0, 13), "Delete Brush ");
  for (int i = 0; i < 2; ++i) {
    messages.Answer(mrYes);
    p.MFSpeedButton2Click();
  }
  EXPECT_EQ(p.ListBox1->count(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(brushes));
}

TEST(FillPalette, GradientAndPatternExcludeEachOtherAndTheAngleFollowsTheStyle) {
  TempDir dir;
  WriteBmp(dir.File("p.bmp"), 0xFF00FF00);
  TFillPalette f(dir.Path());
  f.show();
  EXPECT_EQ(f.FillStyle, 1);
  for (int tag : TFillPalette::kStyleTags) {
    f.StyleButtonClick(tag);
    EXPECT_EQ(f.FillStyle, tag);
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_EQ(Shown(f.Trackbar4), tag == 1 || tag >= 8) << tag;
    EXPECT_EQ(Shown(f.Edit1), Shown(f.Trackbar4));
  }
  f.ListBox1->setCurrentRow(0);
  f.ListBox1Click();
  EXPECT_TRUE(f.CheckBox2->isChecked());
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_EQ(f.Preview.Pixel(0, 0) & 0xFF000000u, 0xFF000000u);
  f.CheckBox1->click();
  EXPECT_FALSE(f.CheckBox2->isChecked());
  f.CheckBox1->click();
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_FALSE(f.CheckBox2->isChecked());  // both clear: solid
  EXPECT_EQ(f.Preview.Pixel(5, 5), f.FillColor);

  // A click on the preview moves the centre while the gradient is on; Center puts it back.
  f.StyleButtonClick(1);
  f.PreviewClick(10, 20);
  EXPECT_EQ(f.GradientCentre, (TPoint{10, 20}));
  f.SpeedButton2Click();
  EXPECT_EQ(f.GradientCentre, (TPoint{55, 50}));
  f.Trackbar4->setValue(45);
  EXPECT_EQ(f.Edit1->text(), "45");

  // Predefined: nothing without a choice; a choice is code 14 + index, no button, no angle.
  std::optional<int> answer;
  f.ChooseGradient = [&](QPoint) { return answer; };
  f.CheckBox1->click();  // off
  f.SpeedButton9Click();
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_EQ(f.FillStyle, 1);
  answer = 20;
  f.SpeedButton9Click();
  EXPECT_EQ(f.FillStyle, 20);
  EXPECT_TRUE(f.CheckBox1->isChecked());
  EXPECT_FALSE(Shown(f.Trackbar4));
  for (QToolButton* b : f.StyleButtons) EXPECT_FALSE(b->isChecked());
}

TEST(FillPalette, OkAndCancelWaitWhileThePredefinedListIsOpen) {
  TFillPalette f("");
  f.show();
  TGradientform list;
  OpenGradientList() = &list;
  f.BitBtn1->click();
  f.BitBtn2->click();
  EXPECT_TRUE(f.isVisible());
  OpenGradientList() = nullptr;
  f.BitBtn1->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(FillPalette, PatternsAreAddedOnceRemovedAfterTheQuestionAndFailedCopiesReported) {
  ScriptedMessages messages;
  TempDir dir, elsewhere;
  WriteBmp(dir.File("old.bmp"), 0xFF0000FF);
  WriteBmp(elsewhere.File("new.bmp"), 0xFFFF0000);
  WriteBmp(elsewhere.File("old.bmp"), 0xFF00FF00);
  TFillPalette f(dir.Path());
  ASSERT_EQ(f.ListBox1->count(), 1);
  std::vector<std::string> pick = {elsewhere.File("new.bmp"), elsewhere.File("old.bmp")};
  f.ChoosePatternFiles = [&](const std::string&, const std::string&) { return pick; };
  f.SpeedButton4Click();
  // The new one is added and selected; the old one is neither overwritten nor listed again.
  ASSERT_EQ(f.ListBox1->count(), 2);
  EXPECT_EQ(f.ListBox1->currentRow(), 1);
  EXPECT_EQ(f.SelectedPattern(), dir.File("new.bmp"));
  TBitmap32 kept;
  kept.LoadPictureFile(dir.File("old.bmp"));
  EXPECT_EQ(kept.Pixel(0, 0), 0xFF0000FFu);
  EXPECT_TRUE(messages.alerts.empty());

  // A pattern folder that cannot be written: reported, nothing listed.
  TFillPalette blocked(dir.File("old.bmp"));  // a file, not a folder
  blocked.ChoosePatternFiles = f.ChoosePatternFiles;
  blocked.SpeedButton4Click();
  EXPECT_EQ(blocked.ListBox1->count(), 0);
  EXPECT_EQ(messages.alerts.size(), 2u);

  for (int i = 0; i < 2; ++i) {
    messages.Answer(mrYes);
    f.MFSpeedButton2Click();
  }
  EXPECT_EQ(f.ListBox1->count(), 0);
  EXPECT_EQ(f.ListBox1->currentRow(), -1);
  EXPECT_TRUE(f.isEnabled());
  EXPECT_EQ(messages.questions.size(), 2u);

  // A new folder rebuilds the list.
  f.ChooseDirectory = [&](const std::string& caption, const std::string& start) {
    EXPECT_EQ(caption, "Select a New Pattern Directory");
    EXPECT_EQ(start, dir.Path());
    return elsewhere.Path();
  };
  f.ChangePatternDirectory();
  EXPECT_EQ(f.TextureDir, elsewhere.Path());
  EXPECT_EQ(f.ListBox1->count(), 2);
  f.TilePattern1->trigger();
  EXPECT_FALSE(f.TilePattern1->isChecked());
}
