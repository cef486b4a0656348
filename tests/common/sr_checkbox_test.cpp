/*
 * Checks how the check box control reacts to clicks and accelerator keys, how it sizes itself, and
 * what it paints. Signals are counted by lambdas connected to the box, and Press and Release send
 * the two halves of a click separately. The painting tests call RenderFace after setting the style
 * and state and read colours from Face, so no window has to be shown. Tests that depend on text
 * size hold a RingTextScope throughout, which makes caption widths and pixel positions fixed
 * numbers.
 */
#include "common/sr_checkbox.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/common/control_test_helpers.h"

namespace {

TEST(SRCheckBox, InitialValues) {
  TSRCheckBox box;
  EXPECT_EQ(box.width(), 90);
  EXPECT_EQ(box.height(), 15);
  EXPECT_EQ(box.CheckSize(), 13);
  EXPECT_EQ(box.Spacing(), 4);
  EXPECT_EQ(box.Color(), clBtnFace);
  EXPECT_EQ(box.State(), cbUnchecked);
  EXPECT_EQ(box.Style(), csCheckBox);
}

// Complete clicks, press by press and release by release.
TEST(SRCheckBox, ClickCycle) {
  // One mouse event, with the state and click total expected straight after it.
  struct Step {
    bool press;
    TCheckBoxState after;
    int clicks;  // OnClick count so far
  };
  // Leaving the unchecked state happens at the press, every other change at the release. The
  // release after a press that has just checked the box must therefore do nothing, or one click
  // would check and uncheck it. The last case goes through a whole cycle: three clicks in six
  // events.
  struct Case {
    const char* what;
    bool allowGrayed;
    TCheckBoxState start;
    std::vector<Step> steps;
  } cases[] = {
      {"unchecked: checked at the press, release changes nothing",
       false,
       cbUnchecked,
       {{true, cbChecked, 1}, {false, cbChecked, 1}}},
      {"checked: unchecked at the release", false, cbChecked, {{true, cbChecked, 0}, {false, cbUnchecked, 1}}},
      {"checked with AllowGrayed: grayed, then unchecked",
       true,
       cbChecked,
       {{true, cbChecked, 0},
        {false, cbGrayed, 1},
        {true, cbGrayed, 1},
        {false, cbUnchecked, 2},
        {true, cbChecked, 3},
        {false, cbChecked, 3}}},
  };
  for (const Case& c : cases) {
    TSRCheckBox box;
    box.SetAllowGrayed(c.allowGrayed);
    box.SetState(c.start);
    int clicks = 0, downs = 0, ups = 0;
    // The counters are connected after SetState, so setting the start state cannot add to them.
    QObject::connect(&box, &TSRCheckBox::OnClick, [&] { ++clicks; });
    QObject::connect(&box, &TSRCheckBox::OnMouseDown, [&] { ++downs; });
    QObject::connect(&box, &TSRCheckBox::OnMouseUp, [&] { ++ups; });
    int n = 0;
    for (const Step& s : c.steps) {
      if (s.press)
        Press(&box, {3, 3});
      else
        Release(&box, {3, 3});
      EXPECT_EQ(box.State(), s.after) << c.what << " step " << n;
      EXPECT_EQ(clicks, s.clicks) << c.what << " step " << n;
      ++n;
    }
    // Each press and each release raises its own event, including those that leave the state
    // alone.
    EXPECT_EQ(downs + ups, static_cast<int>(c.steps.size())) << c.what;
  }
}

TEST(SRCheckBox, DisabledPressRaisesNothing) {
  TSRCheckBox box;
  // One counter serves all four signals, so a zero at the end rules out every one of them.
  int events = 0;
  QObject::connect(&box, &TSRCheckBox::OnClick, [&] { ++events; });
  QObject::connect(&box, &TSRCheckBox::OnMouseDown, [&] { ++events; });
  QObject::connect(&box, &TSRCheckBox::OnMouseUp, [&] { ++events; });
  QObject::connect(&box, &TSRCheckBox::OnChange, [&] { ++events; });
  box.setEnabled(false);
  Press(&box, {3, 3});
  Release(&box, {3, 3});
  EXPECT_EQ(events, 0);
  EXPECT_EQ(box.State(), cbUnchecked);
}

TEST(SRCheckBox, AcceleratorCycles) {
  for (bool allowGrayed : {false, true}) {
    TSRCheckBox box;
    box.SetCaption("E&xtra");
    box.SetAllowGrayed(allowGrayed);
    int clicks = 0;
    QObject::connect(&box, &TSRCheckBox::OnClick, [&] { ++clicks; });
    // The key is the letter after the "&", not the first letter of the caption.
    EXPECT_FALSE(box.DialogChar('e'));
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
      // Alternates x, X, x to show that letter case does not matter; each accepted key counts as a
      // full click.
      EXPECT_TRUE(box.DialogChar(i % 2 ? 'X' : 'x'));
      seen.push_back(box.State());
    }
    std::vector<TCheckBoxState> want = allowGrayed ? std::vector<TCheckBoxState>{cbChecked, cbGrayed, cbUnchecked}
                                                   : std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked};
    EXPECT_EQ(seen, want) << allowGrayed;
    EXPECT_EQ(clicks, 3);
  }
  // An "&" with nothing after it names no key.
  TSRCheckBox noKey;
  noKey.SetCaption("Trailing&");
  EXPECT_FALSE(noKey.DialogChar('&'));
}

TEST(SRCheckBox, StateAndChecked) {
  TSRCheckBox box;
  int changes = 0;
  QObject::connect(&box, &TSRCheckBox::OnChange, [&] { ++changes; });
  box.SetChecked(true);
  EXPECT_EQ(box.State(), cbChecked);
  box.SetState(cbGrayed);
  EXPECT_TRUE(box.Checked()) << "grayed leaves Checked as it was";
  box.SetState(cbUnchecked);
  EXPECT_FALSE(box.Checked());
  box.SetState(cbGrayed);
  EXPECT_FALSE(box.Checked());
  // Four setter calls give four changes: SetChecked reports once although it alters both State and
  // Checked, and turning gray counts even though Checked stays the same.
  EXPECT_EQ(changes, 4);
}

TEST(SRCheckBox, AutoSize) {
  RingTextScope text;
  // The width is text + 13 for the mark + 4 spacing + 1. "Abc" has three characters of 3, so 27;
  // the "&" adds nothing. An empty caption is measured as one character, giving 21. The height is
  // one text line of 3, plus 1.
  struct Case {
    const char* caption;
    int width, height;
  } cases[] = {
      {"", 3 + 13 + 4 + 1, 4}, {"&", 3 + 13 + 4 + 1, 4}, {"Abc", 9 + 13 + 4 + 1, 4}, {"&Abc", 9 + 13 + 4 + 1, 4}};
  for (const Case& c : cases) {
    TSRCheckBox box;
    box.SetCaption(c.caption);
    box.SetAutoSize(true);
    EXPECT_EQ(box.width(), c.width) << c.caption;
    EXPECT_EQ(box.height(), c.height) << c.caption;
  }
}

TEST(SRCheckBox, DiamondAndTrafficLight) {
  // System colours are resolved to plain RGB first, since that is what can be compared with a
  // painted pixel.
  const TColor light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  // The centre of the mark is (0 + 6, 1 + 6) = (6, 7), where the state colour is read. On the
  // diamond, checking swaps the edges: the upper-left point goes from light to shadow, so it looks
  // pressed in.
  struct Case {
    TCheckStyle style;
    TCheckBoxState state;
    TPoint at;
    TColor expected;
  } cases[] = {
      // Box (0, 1, 13, 14): h = 6.
      {csDiamond, cbUnchecked, {3, 4}, light},                                                   // upper-left edge
      {csDiamond, cbChecked, {3, 4}, shadow},        {csDiamond, cbUnchecked, {9, 10}, shadow},  // lower-right edge
      {csDiamond, cbChecked, {6, 7}, clBlack},       {csDiamond, cbGrayed, {6, 7}, clGray},
      {csTrafficLight, cbUnchecked, {6, 7}, clLime}, {csTrafficLight, cbChecked, {6, 7}, clRed},
      {csTrafficLight, cbGrayed, {6, 7}, clYellow},  {csTrafficLight, cbChecked, {6, 1}, shadow},  // top of the ring
  };
  for (const Case& c : cases) {
    TSRCheckBox box;
    box.SetStyle(c.style);
    box.SetState(c.state);
    box.RenderFace();
    EXPECT_EQ(FaceColor(box.Face(), c.at.X, c.at.Y), c.expected) << int(c.style) << "/" << int(c.state);
  }
}

TEST(SRCheckBox, PlatformMarksDifferByState) {
  for (TCheckStyle style : {csCheckBox, csRadioButton, csPushButton}) {
    // Equal pictures collapse into one entry of the set, so a size of 3 means that no two states
    // look alike.
    std::set<std::vector<TColor32>> looks;
    for (TCheckBoxState state : {cbUnchecked, cbChecked, cbGrayed}) {
      TSRCheckBox box;
      box.resize(40, 15);
      box.SetStyle(style);
      box.SetState(state);
      box.RenderFace();
      std::vector<TColor32> mark;
      // Only the 13 x 13 mark is compared, rows 1 to 13, and the mask drops the top byte so that
      // just the colour counts.
      for (int y = 1; y < 14; ++y)
        for (int x = 0; x < 13; ++x) mark.push_back(box.Face().Pixel(x, y) & 0xFFFFFF);
      looks.insert(mark);
    }
    EXPECT_EQ(looks.size(), 3u) << int(style);
  }
}

TEST(SRCheckBox, CaptionPlacesAndEmbossedWhenDisabled) {
  RingTextScope text;
  TSRCheckBox box;
  box.resize(60, 15);
  box.SetColor(clBlue);
  box.Font().Color = clRed;
  box.SetCaption("A");
  box.RenderFace();
  // Text rectangle starts at 13 + 4; one line of 3 centred: y = (15 - 3) / 2 = 6.
  EXPECT_EQ(FaceColor(box.Face(), 17, 6), clRed);
  EXPECT_EQ(FaceColor(box.Face(), 16, 6), clBlue);
  box.setEnabled(false);
  box.RenderFace();
  EXPECT_EQ(FaceColor(box.Face(), 17, 6), ColorToRGB(clInactiveCaption));
  // The character covers columns 17 to 19 and rows 6 to 8. Its highlight copy is shifted by one,
  // so (20, 9) belongs to the copy alone.
  EXPECT_EQ(FaceColor(box.Face(), 20, 9), ColorToRGB(clBtnHighlight)) << "the highlight copy right and down";
  box.setEnabled(true);
  box.SetAlignment(taRightJustify);
  box.RenderFace();
  // The mark and its spacing take the last 17 of the 60 columns, so the text ends in column 42.
  EXPECT_EQ(FaceColor(box.Face(), 60 - 17 - 1, 6), clRed) << "right justified: text ends before the mark";
}

}  // namespace
