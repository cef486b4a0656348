// The canvas size dialog keeps its own controls consistent: standard sizes, proportions, the
// grid colour and the help topic of each configuration.
#include "editor/enlarge_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include "common/balloon.h"

TEST(EnlargeForm, ControlsAtCreation) {
  TEnlargeForm f;
  EXPECT_EQ(f.windowTitle().toStdString(), "Enlarge Canvas");
  EXPECT_EQ(f.Prompt->Caption().toStdString(), "Enter the size that you wish to make the icon.");
  ASSERT_EQ(f.ComboBox2->count(), 6);
  EXPECT_EQ(f.ComboBox2->itemText(3).toStdString(), "48 x 48");
  EXPECT_EQ(f.ComboBox2->currentIndex(), 0);
  EXPECT_EQ(f.ComboBox1->count(), 7);
  EXPECT_EQ(f.ComboBox1->itemText(5).toStdString(), "Lanczos3");
  EXPECT_EQ(f.SpinEdit1->value(), 100);
  EXPECT_EQ(f.SpinEdit1->maximum(), 999999);
  EXPECT_EQ(f.SpinEdit2->value(), 100);
  EXPECT_EQ(f.SpinEdit3->minimum(), 2);
  EXPECT_EQ(f.SpinEdit3->maximum(), 65530);
  EXPECT_EQ(f.SpinEdit3->value(), 3);
  EXPECT_FALSE(f.CheckBox1->isHidden());
  EXPECT_FALSE(f.CheckBox1->isChecked());
  for (QWidget* hidden :
       {static_cast<QWidget*>(f.CheckBox2), static_cast<QWidget*>(f.Label3), static_cast<QWidget*>(f.ComboBox1),
        f.Panel3, static_cast<QWidget*>(f.SpinFloatEdit1), static_cast<QWidget*>(f.SpinFloatEdit2)})
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  EXPECT_EQ(f.Ratio, 0.0);
  EXPECT_EQ(f.EditingSide, 0);
}

TEST(EnlargeForm, StandardSizeAndProportions) {
  // Choosing 48 x 48 sets both boxes and a square ratio; kept proportions then follow width.
  {
    TEnlargeForm f;
    f.CheckBox2->setVisible(true);
    f.ComboBox2->setCurrentIndex(3);
    f.ComboBox2Change();
    EXPECT_EQ(f.SpinEdit1->value(), 48);
    EXPECT_EQ(f.SpinEdit2->value(), 48);
    EXPECT_EQ(f.Ratio, 1.0);
    EXPECT_EQ(f.EditingSide, 2);
    f.FormShow();  // checks the proportional box, which takes the ratio 48 / 48
    EXPECT_TRUE(f.CheckBox2->isChecked());
    EXPECT_EQ(f.ComboBox2->currentIndex(), 3);
    f.SpinEdit1MouseEnter();
    f.SpinEdit1->setValue(60);
    EXPECT_EQ(f.SpinEdit2->value(), 60);
  }
  // A 32 x 16 image (ratio 0.5): width 50 gives height 25, then height 7 gives width 14; the
  // boxes do not chase each other.
  {
    TEnlargeForm f;
    f.SpinEdit1->setValue(32);
    f.SpinEdit2->setValue(16);
    f.CheckBox2->setVisible(true);
    f.FormShow();
    EXPECT_DOUBLE_EQ(f.Ratio, 0.5);
    EXPECT_EQ(f.ComboBox2->currentIndex(), 2) << "32 selects its standard size";
    f.SpinEdit1MouseEnter();
    f.SpinEdit1->setValue(50);
    EXPECT_EQ(f.SpinEdit2->value(), 25);
    f.SpinEdit2MouseEnter();
    f.SpinEdit2->setValue(7);
    EXPECT_EQ(f.SpinEdit1->value(), 14);
    EXPECT_EQ(f.SpinEdit2->value(), 7);
  }
  // Unchecked, nothing follows; a width of 40 on showing leaves the first standard size.
  {
    TEnlargeForm f;
    f.SpinEdit1->setValue(40);
    f.FormShow();
    EXPECT_FALSE(f.CheckBox2->isChecked()) << "a hidden proportional box stays unchecked";
    EXPECT_EQ(f.ComboBox2->currentIndex(), 0);
    f.SpinEdit1->setValue(70);
    EXPECT_EQ(f.SpinEdit2->value(), 100);
  }
  // A zero width has no ratio; the height side then changes nothing either.
  {
    TEnlargeForm f;
    f.SpinEdit1->setValue(0);
    f.CheckBox2->setChecked(true);
    EXPECT_EQ(f.Ratio, 0.0);
    f.SpinEdit2MouseEnter();
    f.SpinEdit2->setValue(9);
    EXPECT_EQ(f.SpinEdit1->value(), 0);
  }
}

TEST(EnlargeForm, GridColourButtonAndHelpTopics) {
  {
    TEnlargeForm f;
    EXPECT_FALSE(f.FillPatternButton->isEnabled()) << "no colour drop-down installed";
  }
  int x = -1, y = -1;
  SetGridColorChooser([&](QWidget*, int px, int py, TColor32) -> std::optional<TColor32> {
    x = px;
    y = py;
    return 0xFF00FF00u;
  });
  {
    TEnlargeForm f;
    f.Panel3->setVisible(true);
    EXPECT_TRUE(f.FillPatternButton->isEnabled());
    f.FillPatternButtonClick();
    EXPECT_EQ(f.GridColor(), 0xFF00FF00u);
    EXPECT_TRUE(f.CheckBox3->isChecked());
    const QPoint under = f.FillPatternButton->mapToGlobal(QPoint(0, f.FillPatternButton->height()));
    EXPECT_EQ(x, under.x());
    EXPECT_EQ(y, under.y());
  }
  SetGridColorChooser(nullptr);

  TEnlargeForm f;
  EXPECT_EQ(f.HelpTopic(), 450);
  f.setWindowTitle("Magnify Canvas");
  EXPECT_EQ(f.HelpTopic(), 800);
  f.Panel3->setVisible(true);
  EXPECT_EQ(f.HelpTopic(), 835);
}
