// "Generate Gradient" names its swatches and spin edits, and each caption shows whole.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <map>
#include <vector>

#include "common/app_palette.h"
#include "effects/grad_form.h"

TEST(GradFormCaptions, EachControlHasItsWholeCaption) {
  StartAppPalette();
  TGradForm form;
  form.show();
  std::map<std::string, int> seen;
  for (QLabel* label : form.findChildren<QLabel*>()) {
    const std::string text = label->text().toStdString();
    ++seen[text];
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << text;
    for (QWidget* other : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (other != label && other->isVisible() && other->geometry().intersects(label->geometry()))
        ADD_FAILURE() << other->objectName().toStdString() << " covers \"" << text << "\"";
    EXPECT_TRUE(form.rect().contains(label->geometry())) << text;
  }
  // Captions side by side on one line keep a visible gap, so none reads as part of the next.
  std::vector<QLabel*> line;
  for (QLabel* label : form.findChildren<QLabel*>())
    if (label->y() == form.SpinEdit1->y() - 18) line.push_back(label);
  ASSERT_EQ(line.size(), 4u);
  std::sort(line.begin(), line.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
  for (size_t i = 1; i < line.size(); ++i) {
    const QLabel* before = line[i - 1];
    const int textEnd = before->x() + before->fontMetrics().horizontalAdvance(before->text());
    EXPECT_GE(line[i]->x() - textEnd, 8) << before->text().toStdString() << " runs into "
                                         << line[i]->text().toStdString();
  }
  // Every control stays inside the window.
  for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(form.rect().contains(w->geometry())) << w->objectName().toStdString();
  EXPECT_EQ(seen["Palette Color:"], 2);
  EXPECT_EQ(seen["Palette Location:"], 2);
  EXPECT_EQ(seen["From:"], 1);
  EXPECT_EQ(seen["To:"], 1);
}
