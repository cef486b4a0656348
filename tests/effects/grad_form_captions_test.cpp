// "Generate Gradient" names its swatches and spin edits, and each caption shows whole.

#include <gtest/gtest.h>

#include <QLabel>
#include <map>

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
  EXPECT_EQ(seen["Palette Color:"], 2);
  EXPECT_EQ(seen["Palette Location:"], 2);
  EXPECT_EQ(seen["From:"], 1);
  EXPECT_EQ(seen["To:"], 1);
}
