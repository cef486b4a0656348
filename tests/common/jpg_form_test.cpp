/*
 * Checks the preview window: the file size line, the layout of its bottom panel under resizing,
 * and the picture at its own size or stretched to the view. The form's widgets are public members,
 * so the tests read their geometry directly and work the check box as a user would.
 */
#include "common/jpg_form.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "common/sr_checkbox.h"

namespace {

TEST(JpgFormTest, FileSizeTextGroupsThousands) {
  const std::vector<std::pair<int64_t, const char*>> cases = {{0, "File size: 0 bytes"},
                                                              {999, "File size: 999 bytes"},
                                                              {1000, "File size: 1,000 bytes"},
                                                              {1234567, "File size: 1,234,567 bytes"},
                                                              {5000000000LL, "File size: 5,000,000,000 bytes"}};
  for (auto [bytes, text] : cases) {
    // A new form for each size, because the label has to start hidden every time.
    Tjpgform form;
    EXPECT_FALSE(form.Label1->isVisibleTo(&form));
    form.ShowFileSize(bytes);
    EXPECT_EQ(form.Label1->text().toStdString(), text);
    EXPECT_TRUE(form.Label1->isVisibleTo(&form));
    EXPECT_GE(form.CheckBox1->x(), form.Label1->x() + form.Label1->width()) << "the size is not covered";
  }
}

TEST(JpgFormTest, LayoutKeepsOkAtTheRightAndRespectsTheMinimum) {
  Tjpgform form;
  EXPECT_EQ(form.windowTitle(), "Preview");
  EXPECT_EQ(form.size(), QSize(380, 381));
  EXPECT_FALSE(form.CheckBox1->isChecked());
  EXPECT_FALSE(form.SRCheckBox1->isVisibleTo(&form));
  form.show();
  // One size above the minimum of 250 x 220 and one below it, which the form must refuse.
  for (QSize size : {QSize(600, 500), QSize(100, 100)}) {
    form.resize(size);
    EXPECT_GE(form.width(), 250);
    EXPECT_GE(form.height(), 220);
    EXPECT_EQ(form.Panel1->height(), 44);
    // QRect::right() is the last column inside, hence the + 1: the button ends 10 px before the
    // panel's edge.
    EXPECT_EQ(form.BitBtn1->geometry().right() + 1, form.Panel1->width() - 10);
    EXPECT_EQ(form.ImageEnView1->height(), form.height() - 44);
  }
}

TEST(JpgFormTest, PictureIsShownOpaqueAtFullSizeOrStretched) {
  Tjpgform form;
  QImage picture(40, 20, QImage::Format_ARGB32);
  // Fully transparent, yet with a colour: the preview must drop the alpha and keep 200, 10, 10
  // instead of blending it away.
  picture.fill(qRgba(200, 10, 10, 0));
  form.SetPicture(picture);
  EXPECT_EQ(form.Picture().pixel(3, 3), qRgb(200, 10, 10)) << "alpha is not part of the preview";
  EXPECT_EQ(form.ImageLabel->pixmap().size(), QSize(40, 20));
  form.resize(400, 300);
  form.show();
  // Lets the pending layout run, so that the viewport has its final size before the picture is
  // stretched to it.
  QApplication::processEvents();
  form.CheckBox1->setChecked(true);
  const QSize room = form.ImageEnView1->viewport()->size();
  const QSize stretched = form.ImageLabel->pixmap().size();
  // Only one side has to fill the view, since the 2:1 proportions are kept.
  EXPECT_TRUE(stretched.width() == room.width() || stretched.height() == room.height())
      << stretched.width() << "x" << stretched.height();
  EXPECT_EQ(stretched.width(), stretched.height() * 2);
  form.CheckBox1->setChecked(false);
  EXPECT_EQ(form.ImageLabel->pixmap().size(), QSize(40, 20));
}

}  // namespace
