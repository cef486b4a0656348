/*
 * Exercises a scrolling container from outside, through its bars and its paint surface. Several
 * tests put one plain child in a box, call UpdateScrollBars so that the bars learn the child's
 * extent, and compare ranges, positions or child coordinates with sums made by hand. The last two
 * need painting: one carries a picture across a resize, the other lets a button take its
 * background from the box.
 */
#include "common/mf_scroll_box.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "common/mf_button.h"
#include "tests/common/control_test_helpers.h"

namespace {

TEST(MFScrollBox, InitialValues) {
  TMFScrollBox box;
  EXPECT_EQ(box.width(), 185);
  EXPECT_EQ(box.height(), 41);
  EXPECT_TRUE(box.AutoScroll());
  EXPECT_EQ(box.BorderStyle(), bsSingle);
  EXPECT_EQ(box.HorzScrollBar().Increment(), 8);
  EXPECT_EQ(box.HorzScrollBar().Position(), 0);
  EXPECT_TRUE(box.VertScrollBar().Visible());
}

TEST(MFScrollBox, AutomaticRangeFromTheChildren) {
  struct Case {
    const char* what;
    int left, width, margin;
    const char* align;
    int range;
  } cases[] = {
      {"a plain child", 500, 200, 0, "", 700},
      {"plus Margin", 500, 200, 16, "", 716},
      {"right-aligned children add their widths", 0, 60, 0, "alRight", 60},
  };
  for (const Case& c : cases) {
    TMFScrollBox box;
    box.resize(300, 200);
    box.HorzScrollBar().SetMargin(static_cast<int16_t>(c.margin));
    // The child is declared after the box, so it is destroyed first and leaves the box's child
    // list; in the other order the box would delete an object on the stack.
    QWidget child(&box);
    child.setProperty("Align", c.align);
    child.setGeometry(c.left, 10, c.width, 20);
    box.UpdateScrollBars();
    // The range runs to the child's right edge plus the margin: 500 + 200 + 16 = 716 in the second
    // case.
    EXPECT_EQ(box.HorzScrollBar().Range(), c.range) << c.what;
    EXPECT_TRUE(box.AutoScroll()) << c.what;
  }
}

TEST(MFScrollBox, ExplicitRangeTurnsAutoScrollOff) {
  TMFScrollBox box;
  box.resize(300, 200);
  box.HorzScrollBar().SetRange(1000);
  EXPECT_FALSE(box.AutoScroll());
  QWidget wide(&box);
  wide.setGeometry(0, 0, 5000, 20);
  box.UpdateScrollBars();
  EXPECT_EQ(box.HorzScrollBar().Range(), 1000);
  // Turning AutoScroll on measures the children at once, without another UpdateScrollBars; turning
  // it off below clears both ranges instead of bringing 1000 back.
  box.SetAutoScroll(true);
  EXPECT_EQ(box.HorzScrollBar().Range(), 5000);
  box.SetAutoScroll(false);
  EXPECT_EQ(box.HorzScrollBar().Range(), 0);
  EXPECT_EQ(box.VertScrollBar().Range(), 0);
}

TEST(MFScrollBox, PositionsAreClampedAndMoveTheChildren) {
  TMFScrollBox box;
  box.resize(300, 200);
  QWidget child(&box);
  child.setGeometry(500, 10, 200, 20);
  box.UpdateScrollBars();
  TControlScrollBar& h = box.HorzScrollBar();
  const int max = h.MaxPosition();
  EXPECT_EQ(max, 700 - box.VisibleExtent().width());
  struct Case {
    // Each position is absolute, so the child's x is reckoned from its first place at 500:
    // position 100 puts it at 400, and 40 afterwards at 460.
    int set, stored;
  } cases[] = {{-5, 0}, {100, 100}, {max + 50, max}, {40, 40}};
  for (const Case& c : cases) {
    h.SetPosition(c.set);
    EXPECT_EQ(h.Position(), c.stored) << c.set;
    EXPECT_EQ(child.x(), 500 - c.stored) << c.set;
  }
  EXPECT_EQ(h.Range(), 700) << "scrolling does not change the automatic range";
}

TEST(MFScrollBox, ScrollBarSteps) {
  TMFScrollBox box;
  box.resize(300, 200);
  QWidget child(&box);
  child.setGeometry(0, 0, 2000, 20);
  box.UpdateScrollBars();
  TControlScrollBar& h = box.HorzScrollBar();
  struct Case {
    // The steps build on one another, so their order counts: two single steps of 8 reach 16, and a
    // page then adds the visible width.
    QAbstractSlider::SliderAction action;
    int position;
  } cases[] = {
      {QAbstractSlider::SliderSingleStepAdd, 8},
      {QAbstractSlider::SliderSingleStepAdd, 16},
      {QAbstractSlider::SliderPageStepAdd, 16 + box.VisibleExtent().width()},
      {QAbstractSlider::SliderToMaximum, h.MaxPosition()},
      {QAbstractSlider::SliderSingleStepAdd, h.MaxPosition()},
      {QAbstractSlider::SliderToMinimum, 0},
      {QAbstractSlider::SliderSingleStepSub, 0},
      {QAbstractSlider::SliderMove, 0},
  };
  for (const Case& c : cases) {
    box.ScrollAction(sbHorizontal, c.action);
    EXPECT_EQ(h.Position(), c.position) << int(c.action);
  }
}

TEST(MFScrollBox, ResizeRaisesOnResizeOnceAndKeepsThePicture) {
  TMFScrollBox box;
  box.resize(100, 50);
  int resizes = 0, paints = 0;
  TColor32 before = 0;
  box.OnResize = [&](TMFScrollBox* sender) {
    EXPECT_EQ(sender, &box);
    ++resizes;
  };
  box.OnPaint = [&](TMFScrollBox* sender) {
    TCanvas& c = sender->Canvas();
    // Read before anything is drawn, so it shows what the surface still holds. Only the first
    // paint fills red; red seen by a later paint has survived the resize.
    before = sender->Surface().Pixel(5, 5);
    if (paints++ == 0) {
      c.Brush.Color = clRed;
      c.FillRect({0, 0, 10, 10});
    }
  };
  box.show();
  QApplication::processEvents();
  box.resize(120, 60);
  box.resize(120, 60);
  QApplication::processEvents();
  box.repaint();
  EXPECT_EQ(resizes, 2) << "the first size and one change";
  EXPECT_GE(paints, 2);
  EXPECT_EQ(Color32ToWinColor(before), clRed) << "the previous picture was still there";
}

TEST(MFScrollBox, TransparentBitmapButtonCapturesTheBoxOnce) {
  TMFScrollBox box;
  box.resize(100, 60);
  box.OnPaint = [](TMFScrollBox* sender) {
    sender->Canvas().Brush.Color = clGreen;
    sender->Canvas().FillRect({0, 0, 100, 60});
  };
  TMFButton button(&box);
  button.setGeometry(10, 10, 20, 20);
  TPen pen;
  pen.Width = 0;
  button.SetPen(pen);
  button.SetBtnStyle(TBtnStyle::mfBitMap);
  button.SetTransparent(true);
  TBitmap face(20, 20, pf24bit);
  face.Canvas().Brush.Color = clYellow;
  face.Canvas().FillRect({0, 0, 20, 20});
  face.Canvas().Brush.Color = clBlue;
  face.Canvas().FillRect({5, 5, 10, 10});
  button.SetBitMapUp(face);
  // The box is not shown, so the green has to come from OnPaint run for the capture.
  button.RenderFace();
  EXPECT_EQ(FaceColor(button.Face(), 2, 2), clGreen) << "key pixels show the captured box";
  EXPECT_EQ(FaceColor(button.Face(), 7, 7), clBlue);
}

}  // namespace
