// The information window's labels, as image information and as system information.
#include "common/info_form.h"

#include <gtest/gtest.h>

#include <QLabel>

TEST(InfoForm, LabelsForImagesAndForTheSystem) {
  // One label's text in both uses of the window. Label 8 reads the same in both, which shows that
  // the switch leaves it alone.
  struct Row {
    int label;
    const char* image;   // as built
    const char* system;  // after SetSystemLabels
  };
  // The numbers missing here, 9 to 16 and 23 to 28, are sampled at their ends below as value
  // labels.
  const Row rows[] = {
      {1, "Dimension:", "Free GDI:"},
      {2, "Colors", "Free User:"},
      {3, "Size", "Mem Total:"},
      {4, "Date/Time", "Owner:"},
      {5, "File Name", "Company:"},
      {6, "Compression", "Mem Avial:"},
      {7, "Bits per Pixel", "Free System:"},
      {8, "Planes", "Planes"},
      {17, "Dimension:", "Cpu Type:"},
      {18, "Colors", "Drive C:"},
      {19, "Size", "Win Version:"},
      {20, "Compression", "Win Build:"},
      {21, "Bits per Pixel", "User:"},
      {22, "Planes", "Win Type:"},
  };
  TInfoForm form;
  EXPECT_EQ(form.windowTitle(), "Icon Information");
  for (const Row& r : rows) EXPECT_EQ(form.Label(r.label)->text(), r.image) << r.label;
  // The value labels start empty and keep what the caller puts there.
  for (int n : {9, 16, 23, 28}) EXPECT_TRUE(form.Label(n)->text().isEmpty()) << n;
  form.Label(9)->setText("32 x 32");
  form.SetSystemLabels();
  EXPECT_EQ(form.windowTitle(), "System information");
  for (const Row& r : rows) EXPECT_EQ(form.Label(r.label)->text(), r.system) << r.label;
  // Switching the captions must not wipe a value that was filled in before.
  EXPECT_EQ(form.Label(9)->text(), "32 x 32");
  // The number passed to Label and the widget's object name have to agree for all 28, since either
  // can be used to find a label.
  for (int n = 1; n <= 28; ++n) EXPECT_EQ(form.Label(n)->objectName(), QString("Label%1").arg(n));
}
