// The animation bar of the document window: frame steps, playback on the main timer, the delay
// box, the whole-speed bar and "Change Delay".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <climits>

#include "common/balloon.h"
#include "editor/animation_timing.h"
#include "editor/child_form.h"
#include "editor/enlarge_form.h"
#include "editor/img_view32.h"
#include "formats/format_services.h"
#include "tests/editor/document_window_fixture.h"

namespace {

// An animation of five 8 x 8 frames; frame i is filled with grey level 40 i, has delay 2 + i
// and a palette whose first entry is i.
struct Animation : DocumentWindowFixture<> {
  TStandaloneFormatServices services;
  Animation() : DocumentWindowFixture(bvPencil) {
    form->doc.SetServices(&services);
    form->doc.DocKind = dkAnimation;
    for (int i = 0; i < 5; ++i) {
      tMultiRec& f = form->doc.AddImage(8, 8, 32);
      f.Image.Clear(0xFF000000u | uint32_t(40 * i) * 0x010101u);
      f.Delay = 2 + i;
      f.Palette.entries[0].red = uint8_t(i);
    }
    form->ShowDocument(0);
  }
  ~Animation() { form->doc.SetServices(nullptr); }
  int Current() const { return form->doc.CurrentIndex(); }
  int Delay(int i) const { return form->doc.Images[size_t(i)]->Delay; }
};

// Answers the canvas size dialog as a user would; records how it was configured.
struct EnlargeAnswer {
  int value = 0;
  bool ok = true;
  QString caption, label, prompt;
  int startValue = -1;
  std::vector<std::string> hidden;
  int okTop = 0, cancelTop = 0;
  EnlargeAnswer() {
    SetEnlargeFormRunner([this](TEnlargeForm& f) {
      caption = f.windowTitle();
      label = f.Label1->text();
      prompt = f.Prompt->Caption();
      startValue = f.SpinEdit1->value();
      for (QWidget* w : f.Panel->findChildren<QWidget*>())
        if (w->isHidden() && !w->objectName().isEmpty()) hidden.push_back(w->objectName().toStdString());
      okTop = f.NeoBitBtn1->y();
      cancelTop = f.NeoBitBtn2->y();
      f.SpinEdit1->setValue(value);
      return ok ? QDialog::Accepted : QDialog::Rejected;
    });
  }
  ~EnlargeAnswer() { SetEnlargeFormRunner(nullptr); }
};

}  // namespace

TEST(AnimationTiming, IntervalOfADelay) {
  struct Case {
    int64_t delay;
    int ms;
  } cases[] = {
      {0, 1}, {1, 16}, {6, 100}, {10, 166}, {-4, 1}, {INT32_MAX, INT_MAX}, {int64_t(INT32_MAX) / 1000, 35791383}};
  for (const Case& c : cases) EXPECT_EQ(FrameInterval(c.delay), c.ms) << c.delay;
}

TEST(AnimationTiming, ShiftingEveryDelay) {
  std::vector<int32_t> d = {2, 2, 5};
  EXPECT_FALSE(ShiftDelays(d, 3));  // one frame would go below no delay: nothing changes
  EXPECT_EQ(d, (std::vector<int32_t>{2, 2, 5}));
  EXPECT_TRUE(ShiftDelays(d, 2));
  EXPECT_EQ(d, (std::vector<int32_t>{0, 0, 3}));
  EXPECT_TRUE(ShiftDelays(d, -5));
  EXPECT_EQ(d, (std::vector<int32_t>{5, 5, 8}));
  std::vector<int32_t> big = {INT32_MAX - 1, -3};
  EXPECT_FALSE(ShiftDelays(big, 1));
  EXPECT_TRUE(ShiftDelays(big, -2));  // lengthening stops at the largest delay; a negative one is lifted
  EXPECT_EQ(big, (std::vector<int32_t>{INT32_MAX, 0}));
}

TEST(AnimationBar, ControlsAndWhenTheBarShows) {
  Animation a;
  TChildForm& f = *a.form;
  EXPECT_FALSE(f.AniPanel->isHidden());
  struct Hint {
    QToolButton* button;
    const char* text;
    bool shown;
  } hints[] = {{f.HomeBtn, "First frame", true},
               {f.LeftBtn, "Previous frame", true},
               {f.VcrPlay, "Play animation", true},
               {f.vcrstop, "Stop animation", false},
               {f.RightBtn, "Next frame", true},
               {f.EndBtn, "Last frame", true},
               {f.SpeedButton21, "Add a new frame to the animation", false},
               {f.DupBtn, "Duplicate the selected frame", false},
               {f.DelBtn, "Delete the selected frame", false},
               {f.SpeedButton2, "Save Transparent Mask", false},
               {f.smEffectsBtn, "Apply an effect to the selected frame", true}};
  for (const Hint& h : hints) {
    EXPECT_EQ(h.button->toolTip().toStdString(), h.text);
    EXPECT_EQ(!h.button->isHidden(), h.shown) << h.text;
  }
  EXPECT_EQ(f.GaugeBar3->toolTip().toStdString(), "Adjust Speed of Entire Animation");
  EXPECT_EQ(f.GaugeBar3->minimum(), -30);
  EXPECT_EQ(f.GaugeBar3->maximum(), 30);
  EXPECT_EQ(f.GaugeBar3->value(), 0);
  EXPECT_EQ(f.SpinEdit7->minimum(), INT_MIN);
  EXPECT_EQ(f.SpinEdit7->maximum(), INT_MAX);
  EXPECT_EQ(f.SpinEdit7->value(), 2);
  EXPECT_EQ(f.Label19->text().toStdString(), "Delay:");

  // An icon makes no animation bar at all. Its window, once on screen, gets the bar below
  // the canvas when its document becomes an animation, with the controls an animation shows.
  DocumentWindowFixture<> icon(bvPencil);
  icon.form->doc.AddImage(8, 8, 32);
  icon.form->resize(500, 400);
  icon.form->show();
  icon.form->ShowDocument(0);
  QApplication::processEvents();
  EXPECT_EQ(icon.form->AniPanel, nullptr);
  EXPECT_EQ(icon.form->MyPicShow1, nullptr);
  icon.form->doc.DocKind = dkAnimation;
  icon.form->doc.AddImage(8, 8, 32);
  icon.form->ShowDocument(1);
  QApplication::processEvents();
  ASSERT_NE(icon.form->AniPanel, nullptr);
  EXPECT_TRUE(icon.form->AniPanel->isVisible());
  for (QWidget* w : {static_cast<QWidget*>(icon.form->HomeBtn), static_cast<QWidget*>(icon.form->VcrPlay),
                     static_cast<QWidget*>(icon.form->EndBtn), static_cast<QWidget*>(icon.form->SpinEdit7)})
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  EXPECT_FALSE(icon.form->vcrstop->isVisible());
  EXPECT_EQ(icon.form->SpinEdit7->value(), icon.form->doc.Images[1]->Delay);
  const QRect canvas(icon.form->ImgView321->mapTo(icon.form, QPoint(0, 0)), icon.form->ImgView321->size());
  const QRect bar(icon.form->AniPanel->mapTo(icon.form, QPoint(0, 0)), icon.form->AniPanel->size());
  EXPECT_GT(bar.top(), canvas.bottom());
  EXPECT_TRUE(icon.form->rect().contains(bar));
}

TEST(AnimationBar, StepsWrapSetTheTimerAndDiscardUndo) {
  Animation a;
  TChildForm& f = *a.form;
  // An edit of the frame being left stays in it.
  f.doc.Canvas.SetPixel(1, 1, 0xFFFF0000u);
  f.PushUndo();
  ASSERT_TRUE(a.host.UndoEnabled());

  struct Step {
    void (TChildForm::*click)();
    int from, to;
  } steps[] = {{&TChildForm::LeftBtnClick, 0, 4},  {&TChildForm::RightBtnClick, 4, 0},
               {&TChildForm::RightBtnClick, 0, 1}, {&TChildForm::EndBtnClick, 1, 4},
               {&TChildForm::HomeBtnClick, 4, 0},  {&TChildForm::LeftBtnClick, 3, 2}};
  for (const Step& s : steps) {
    f.doc.SelectImage(s.from);
    (f.*s.click)();
    EXPECT_EQ(a.Current(), s.to) << s.from;
    EXPECT_EQ(f.GaugeBar1->value(), s.to);
    EXPECT_EQ(f.doc.Canvas.Pixel(5, 5), 0xFF000000u | uint32_t(40 * s.to) * 0x010101u);
    EXPECT_EQ(f.SpinEdit7->value(), 2 + s.to);
    EXPECT_EQ(a.host.TimerInterval(), FrameInterval(2 + s.to));
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_FALSE(a.host.UndoEnabled());
    EXPECT_FALSE(a.host.RedoEnabled());
  }
  EXPECT_EQ(f.doc.Images[0]->Image.Pixel(1, 1), 0xFFFF0000u) << "the edit went into frame 1";
}

TEST(AnimationBar, OnlyFirstPreviousAndLastTakeTheFramePalette) {
  Animation a;
  TChildForm& f = *a.form;
  struct Case {
    void (TChildForm::*click)();
    int from;
    bool palettes;
  } cases[] = {{&TChildForm::HomeBtnClick, 2, true},
               {&TChildForm::LeftBtnClick, 2, true},
               {&TChildForm::EndBtnClick, 2, true},
               {&TChildForm::RightBtnClick, 2, false}};
  for (const Case& c : cases) {
    f.doc.SelectImage(c.from);
    f.doc.DocPalette.entries[0].red = 99;
    a.services.AppPalette().entries[0].red = 98;
    const int realized = a.services.RealizeCount;
    (f.*c.click)();
    const int shown = a.Current();
    EXPECT_EQ(f.doc.DocPalette.entries[0].red, c.palettes ? shown : 99) << shown;
    EXPECT_EQ(a.services.AppPalette().entries[0].red, c.palettes ? shown : 98) << shown;
    EXPECT_EQ(a.services.RealizeCount, realized + (c.palettes ? 1 : 0));
  }
}

TEST(AnimationBar, PlayAndStopBorrowTheMainTimer) {
  Animation a;
  TChildForm& f = *a.form;
  f.SpinEdit7->setValue(6);
  EXPECT_FALSE(f.AnimationPlaying());
  f.VcrPlayClick();
  EXPECT_TRUE(f.AnimationPlaying());
  EXPECT_TRUE(f.VcrPlay->isHidden());
  EXPECT_TRUE(a.host.TimerEnabled());
  EXPECT_EQ(a.host.TimerInterval(), 100);
  // Each tick shows the next frame and sets the interval from it; after the last comes the first.
  for (int i = 1; i <= 5; ++i) {
    f.ShowNextFrame();
    EXPECT_EQ(a.Current(), i % 5);
    EXPECT_EQ(a.host.TimerInterval(), FrameInterval(a.Delay(i % 5)));
  }
  f.vcrstopClick();
  EXPECT_FALSE(f.AnimationPlaying());
  EXPECT_FALSE(a.host.TimerEnabled());
  EXPECT_FALSE(f.VcrPlay->isHidden());
  // A delay near the largest a frame holds plays without the interval wrapping round.
  f.SpinEdit7->setValue(INT_MAX - 1);
  f.VcrPlayClick();
  EXPECT_EQ(a.host.TimerInterval(), INT_MAX);
}

TEST(AnimationBar, DelayBoxAndWholeSpeed) {
  Animation a;
  TChildForm& f = *a.form;
  f.doc.SelectImage(3);
  f.SpinEdit7->setValue(17);
  EXPECT_EQ(a.Delay(3), 17);
  EXPECT_TRUE(f.doc.Modified);

  for (int i = 0; i < 5; ++i) f.doc.Images[size_t(i)]->Delay = 2;
  f.doc.Modified = false;
  // From 0 to 3 would take every frame below no delay: nothing changes, the position is not
  // remembered, so going back to 0 lengthens nothing.
  f.GaugeBar3->setValue(3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Delay(i), 2);
  EXPECT_EQ(f.LastSpeedPosition, 0);
  EXPECT_FALSE(f.doc.Modified);
  f.GaugeBar3->setValue(0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Delay(i), 2);
  // Left to -5 adds five jiffies to every frame; right to -3 takes two away.
  f.GaugeBar3->setValue(-5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Delay(i), 7);
  EXPECT_EQ(f.LastSpeedPosition, -5);
  EXPECT_TRUE(f.doc.Modified);
  EXPECT_EQ(f.SpinEdit7->value(), 7);
  f.GaugeBar3->setValue(-3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Delay(i), 5);
  EXPECT_EQ(f.LastSpeedPosition, -3);
}

TEST(AnimationBar, ChangeDelay) {
  Animation a;
  TChildForm& f = *a.form;
  f.doc.SelectImage(2);
  EnlargeAnswer answer;
  // Without a work frame the dialog starts from the current frame; Cancel changes nothing.
  answer.value = 20;
  answer.ok = false;
  f.Label19Click();
  EXPECT_EQ(answer.startValue, 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Delay(i), 2 + i);
  EXPECT_FALSE(f.doc.Modified);
  EXPECT_EQ(answer.caption.toStdString(), "Change Delay");
  EXPECT_EQ(answer.label.toStdString(), "   Delay:");
  EXPECT_EQ(answer.prompt.toStdString(),
            "Allows you to change the Delay of every frame of the animation to the same value (GIF file Only).");
  for (const char* name : {"Label5", "ComboBox2", "SpinEdit2", "NeoBitBtn3", "Label2", "CheckBox1", "CheckBox2"})
    EXPECT_NE(std::find(answer.hidden.begin(), answer.hidden.end(), name), answer.hidden.end()) << name;
  TEnlargeForm plain;
  EXPECT_EQ(answer.okTop, plain.NeoBitBtn2->y());
  EXPECT_EQ(answer.cancelTop, plain.NeoBitBtn3->y());

  // With a work frame its delay is the start; OK gives every frame the value.
  f.doc.WorkFrame = f.doc.Images[4];
  answer.ok = true;
  f.Label19Click();
  EXPECT_EQ(answer.startValue, 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Delay(i), 20);
  EXPECT_TRUE(f.doc.Modified);
  EXPECT_EQ(f.SpinEdit7->value(), 20);
}

TEST(AnimationBar, SaveTransparentMaskKeepsTheCanvasAlpha) {
  Animation a;
  TChildForm& f = *a.form;
  f.doc.Canvas.SetPixel(2, 3, 0x40123456u);
  f.SpeedButton2Click();
  ASSERT_EQ(a.host.SavedMask.Width(), 8);
  EXPECT_EQ(a.host.SavedMask.Pixel(2, 3), 0xFF404040u);
  EXPECT_EQ(a.host.SavedMask.Pixel(0, 0), 0xFFFFFFFFu);
}
