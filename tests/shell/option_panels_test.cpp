/*
 * Drives the option panels of the drawing tools off screen and checks what they show, what they
 * remember and what they tell their host. A fixture builds two bare rows, the panels on them, a
 * host with two small canvases and pickers whose answers the test sets. A test moves a control,
 * the control's handler runs, and the result is read from the panels' fields, the host's records
 * or the canvas. Qt signals a change only when the value differs, so some tests first move a
 * control away from the value they want to set. The last two tests leave the panels out and call
 * the transparent mask functions directly.
 */
#include "shell/option_panels.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "common/sr_checkbox.h"
#include "paint/colors.h"
#include "shell/option_panels_mask.h"

namespace {

// A document of its own: one canvas, the status texts, what the panels asked of it.
class FakePanelHost : public OptionPanelHost {
 public:
  TBitmap32 canvas{8, 8};
  // ActiveCanvas never returns this one. It is reached through ForEachCanvas alone, which lets a
  // test tell a change to all documents from a change to the active one.
  TBitmap32 second{4, 4};
  bool hasDocument = true;
  // Keyed by status panel number; a new text replaces the old one, so a test sees the latest.
  std::map<int, std::string> status;
  // Keeps all positions in order of arrival. Tests read the last, which is the value that stands
  // after a handler has corrected the slider.
  std::vector<int> intensities;
  int palettes = 0, restored = 0, tab = 0;
  TBitmap32 effectSource;
  // Null means that no document is open, a state the panels' handlers have to cope with.
  TBitmap32* ActiveCanvas() override { return hasDocument ? &canvas : nullptr; }
  void SetStatus(int panel, const std::string& text) override { status[panel] = text; }
  void ApplyIntensity(int position) override { intensities.push_back(position); }
  void SetEffectSource(const TBitmap32& source) override { effectSource = source; }
  void CanvasRestored() override { ++restored; }
  void SetPalette() override { ++palettes; }
  void ForEachCanvas(const std::function<void(TBitmap32&)>& visit) override {
    visit(canvas);
    visit(second);
  }
  int ChannelTab() override { return tab; }
  TColor32 PaperColor() override { return 0xFF808080u; }
};

// Answers the pickers from the test.
class FakePickers : public OptionPanelPickers {
 public:
  // An empty answer means the picker was dismissed. A set answer stays for later clicks until the
  // test changes or resets it.
  std::optional<int> fade, shadow;
  std::optional<ColorChoice> color;
  // A copy of the request, so that a test can look at it after the click has returned.
  ColorRequest lastRequest;
  std::optional<int> FadeStyle(QPoint) override { return fade; }
  std::optional<int> ShadowStyle(QPoint) override { return shadow; }
  bool HasColorPalette() const override { return true; }
  std::optional<ColorChoice> ShadowColor(QPoint, const ColorRequest& request) override {
    lastRequest = request;
    return color;
  }
};

// The rows, the host and the pickers are declared before the panels, so the panels are destroyed
// first, while what they point to still exists.
class OptionPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows are never shown, so they get their sizes here; the panels are laid out within these
    // widths.
    row4.resize(700, 27);
    row9.resize(1000, 27);
    panels = std::make_unique<TOptionPanels>(&row4, &row9, nullptr, nullptr, nullptr, nullptr);
    panels->SetHost(&host);
    panels->SetPickers(&pickers);
  }
  // Goes through a tool change: RuleInputs completes the tool, tag and typing state from the
  // panels' own state, the rules turn that into a visibility, and ApplyVisibility shows and places
  // the panels. Tool and Tag are stored before the last step, so handlers that run later see the
  // new tool.
  void Show(int tool, int tag, bool typing = false) {
    PanelRuleInputs in;
    in.Tool = tool;
    in.Tag = tag;
    in.Typing = typing;
    in = panels->RuleInputs(in);
    panels->Tool = tool;
    panels->Tag = tag;
    panels->ApplyVisibility(ComputePanelVisibility(in), false);
  }
  QWidget row4, row9;
  FakePanelHost host;
  FakePickers pickers;
  std::unique_ptr<TOptionPanels> panels;
};

TEST_F(OptionPanelsTest, ControlsStartWithTheirRangesAndDefaults) {
  // The control serves to name a failing row. It is null in the expected half, so messages must
  // use the one in the measured half.
  struct Range {
    QWidget* control;
    int lo, hi, value;
  };
  auto slider = [](QSlider* s) { return Range{s, s->minimum(), s->maximum(), s->value()}; };
  auto spin = [](QSpinBox* s) { return Range{s, s->minimum(), s->maximum(), s->value()}; };
  const std::pair<Range, Range> cases[] = {
      {slider(panels->trackbar5), {nullptr, 0, 255, 255}}, {slider(panels->TrackBar3), {nullptr, 0, 100, 0}},
      {spin(panels->SpinEdit2), {nullptr, 3, 50, 10}},     {spin(panels->SpinEdit3), {nullptr, 1, 100, 50}},
      {slider(panels->GaugeBar1), {nullptr, 1, 30, 3}},    {spin(panels->SpinEdit5), {nullptr, 1, 100, 3}},
      {spin(panels->SpinEdit8), {nullptr, 1, 100, 10}},    {slider(panels->GaugeBar2), {nullptr, 0, 100, 0}},
      {slider(panels->Trackbar4), {nullptr, 0, 359, 8}},   {spin(panels->SpinEdit11), {nullptr, 5, 600, 100}},
  };
  for (const auto& [got, want] : cases) {
    EXPECT_EQ(got.lo, want.lo) << got.control->objectName().toStdString();
    EXPECT_EQ(got.hi, want.hi) << got.control->objectName().toStdString();
    EXPECT_EQ(got.value, want.value) << got.control->objectName().toStdString();
  }
  EXPECT_EQ(panels->spSkinScrollBar1->maximum(), 200);
  EXPECT_EQ(panels->spSkinScrollBar1->value(), 50);
  EXPECT_EQ(panels->ComboBox6->currentText(), "Auto");
  EXPECT_EQ(panels->ComboBox4->itemText(3), "Image");
  EXPECT_EQ(panels->ComboBox1->count(), 29);
  EXPECT_EQ(panels->ComboBox1->itemText(28), "Sunken Star Bevel");
  EXPECT_EQ(panels->ComboBox3->count(), 11);
  EXPECT_TRUE(panels->SRCheckBox1->Checked());
  EXPECT_FALSE(panels->srcheckbox2->Checked());
  EXPECT_TRUE(panels->RadioButton1->isChecked());
  EXPECT_EQ(panels->Edit7->maxLength(), 3);
  EXPECT_EQ(panels->SpeedButton21->toolTip(), "Save Transparent Mask");
  // Until the first tool change only the direction panel shows.
  EXPECT_EQ(panels->ShownPanels(), std::vector<std::string>{"dirpanel"});
}

TEST_F(OptionPanelsTest, ToolChangesShowTheirPanels) {
  Show(2, 1);  // rounded rectangle
  EXPECT_EQ(panels->ShownPanels(), (std::vector<std::string>{"TransPanel", "RRPanel", "Shadowpanel"}));
  // The bar starts at 50, so 120 is a real change and runs the handler that stores the radius and
  // writes the status text.
  panels->spSkinScrollBar1->setValue(120);
  EXPECT_EQ(host.status[1], "120");
  EXPECT_EQ(panels->RoundRect, 120);

  Show(3, 2);  // star
  // Tests ask isHidden and not isVisible: the rows are never shown, and a child of an unshown
  // parent is not visible whatever its own setting.
  EXPECT_FALSE(panels->SpinEdit3->isHidden());
  Show(3, 1);  // multi sided polygon
  EXPECT_TRUE(panels->SpinEdit3->isHidden());

  Show(9, 1);  // fill to border
  EXPECT_TRUE(panels->FillPanel->isHidden());
  Show(9, 0);
  EXPECT_FALSE(panels->FillPanel->isHidden());
  EXPECT_FALSE(panels->ComboBox4->isHidden());
  EXPECT_TRUE(panels->edit3->isHidden());
  // Entry 3 is "Image". Choosing it brings up the picture list with its buttons and label, which
  // were hidden a moment ago.
  panels->ComboBox4->setCurrentIndex(3);
  for (QWidget* w : {static_cast<QWidget*>(panels->edit3), static_cast<QWidget*>(panels->SpeedButton27),
                     static_cast<QWidget*>(panels->SpeedButton28), static_cast<QWidget*>(panels->Label13)})
    EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
  // The image edit grows with its panel, its buttons 2 pixels apart after it.
  EXPECT_EQ(panels->edit3->width(), panels->FillPanel->width() - panels->edit3->x() - 60);
  // With the edit at 100 in a panel 400 wide, the edit is 400 - 100 - 60 = 240 wide and this
  // button starts at 342.
  EXPECT_EQ(panels->SpeedButton27->x(), panels->edit3->x() + panels->edit3->width() + 2);
  EXPECT_EQ(panels->SpeedButton28->x(), panels->SpeedButton27->x() + panels->SpeedButton27->width() + 2);

  Show(14, 0);  // ripple: its radius sits 6 pixels right of the fade panel
  ASSERT_FALSE(panels->SpinEdit11->isHidden());
  EXPECT_EQ(panels->SpinEdit11->x(), panels->Fadepanel->x() + panels->Fadepanel->width() + 6);

  Show(11, 0, true);  // typing
  EXPECT_FALSE(panels->fontpanel->isHidden());
  EXPECT_EQ(panels->EPanel6->x(), panels->fontpanel->x() + panels->fontpanel->width());
}

// A panel is laid out at the width its captions were fitted to as it was built: what its
// picture list holds by the time the panel first shows does not widen it.
TEST_F(OptionPanelsTest, APanelsRoomDoesNotFollowWhatItsPictureListHolds) {
  QWidget otherRow4, otherRow9;
  // The same sizes as the fixture's rows, so that a difference in geometry can come from the list
  // entries alone.
  otherRow4.resize(700, 27);
  otherRow9.resize(1000, 27);
  TOptionPanels filled(&otherRow4, &otherRow9, nullptr, nullptr, nullptr, nullptr);
  filled.SetHost(&host);
  filled.SetPickers(&pickers);
  // Added after the constructor has fitted the captions. An entry this wide would stretch a list
  // that sizes itself by its contents.
  for (QComboBox* list : {filled.edit3, filled.edit2}) list->addItem(QString(80, 'W'));
  for (bool typing : {false, true}) {
    for (TOptionPanels* p : {panels.get(), &filled}) {
      PanelRuleInputs in;
      in.Tool = 9;
      in.Typing = typing;
      p->Tool = 9;
      p->ApplyVisibility(ComputePanelVisibility(p->RuleInputs(in)), false);
    }
    // A hidden panel need not have been laid out, and comparing its geometry would then prove
    // nothing.
    ASSERT_FALSE(filled.FillPanel->isHidden());
    EXPECT_EQ(filled.FillPanel->geometry(), panels->FillPanel->geometry()) << (typing ? "typing" : "painting");
  }
}

TEST_F(OptionPanelsTest, IntensityFollowsTheSliderAndNeverReachesZeroWithPaintImage) {
  panels->trackbar5->setValue(128);
  EXPECT_EQ(panels->PaintIntensity, 128);
  EXPECT_EQ(host.status[1], " Intensity: 128");
  EXPECT_EQ(panels->trackbar5->toolTip(), "128");
  EXPECT_EQ(host.intensities.back(), 128);

  struct Case {
    int tool, tag;
    bool tablet;
    int expected;
  };
  // With tool 0 the tag 4 lifts a zero to 1 and tag 3 does not; with tool 13 it depends on
  // StampUseTablet.
  for (const Case& c : {Case{0, 4, false, 1}, Case{13, 0, true, 1}, Case{13, 0, false, 0}, Case{0, 3, false, 0}}) {
    // Moves the slider off zero first. The third case ends at 0, and without this step setting 0
    // again in the fourth would signal nothing and run no handler.
    panels->trackbar5->setValue(200);
    panels->Tool = c.tool;
    panels->Tag = c.tag;
    panels->StampUseTablet = c.tablet;
    panels->trackbar5->setValue(0);
    EXPECT_EQ(panels->trackbar5->value(), c.expected) << c.tool << "/" << c.tag;
    EXPECT_EQ(host.intensities.back(), c.expected);
  }

  // The transparent mode stays when the slider moves; the inverted mode gives way to it.
  panels->Tool = 0;
  panels->Tag = 0;
  // Written straight to the field, without the slider: 0 is the transparent mode and 1 the
  // inverted one. The slider then goes to 90 and 91, two different values, so the handler runs
  // both times.
  panels->PaintIntensity = 0;
  panels->trackbar5->setValue(90);
  EXPECT_EQ(panels->PaintIntensity, 0);
  panels->PaintIntensity = 1;
  panels->trackbar5->setValue(91);
  EXPECT_EQ(panels->PaintIntensity, 91);
}

TEST_F(OptionPanelsTest, IntensityOnTheAlphaTabPreviewsGrey) {
  host.tab = 1;
  // The slider starts at 255, so it has to leave that value before setting 255 can run the
  // handler. The preview then shows the position as an opaque grey: 255 gives white and 0 gives
  // black.
  panels->trackbar5->setValue(100);
  panels->trackbar5->setValue(255);
  EXPECT_EQ(panels->Image321Bitmap.Pixel(0, 0), 0xFFFFFFFFu);
  panels->trackbar5->setValue(0);
  EXPECT_EQ(panels->Image321Bitmap.Pixel(0, 0), 0xFF000000u);
}

TEST_F(OptionPanelsTest, SlidersTellTheirValues) {
  panels->Trackbar4->setValue(45);
  // The handler is called by hand after the move, so the text is checked for the 45 the slider now
  // holds.
  panels->TrackBar4Change();
  EXPECT_EQ(host.status[1], "45 degrees");
  EXPECT_EQ(panels->Trackbar4->toolTip(), "45 degrees");
  panels->TrackBar3->setValue(40);
  EXPECT_EQ(host.status[1], " Color Similarity: 40");
  panels->GaugeBar2->setValue(30);
  EXPECT_EQ(host.status[1], " Fade: 30");
  EXPECT_EQ(panels->FadeAmount, 30);
  panels->GaugeBar1->setValue(12);
  EXPECT_EQ(host.canvas.ShadowOffset, 12);
}

TEST_F(OptionPanelsTest, ArrowheadValuesAreScaled) {
  panels->ComboBox1->setCurrentIndex(7);
  // The thickness reaches the canvas halved, 9 as 4.5, and the length below as a tenth, 25 as 2.5.
  // The style index is passed on unscaled.
  panels->SpinEdit5->setValue(9);
  EXPECT_FLOAT_EQ(host.canvas.ArrowThickness, 4.5f);
  EXPECT_EQ(host.canvas.ButtonStyle, 7);
  panels->SpinEdit8->setValue(25);
  EXPECT_FLOAT_EQ(host.canvas.ArrowLength, 2.5f);
}

TEST_F(OptionPanelsTest, PickersAnswerOrLeaveTheTag) {
  pickers.fade = 2;
  panels->SpeedButton26Click();
  // The button itself carries the last pick in its "Tag" property, and an empty answer leaves that
  // property as it was.
  EXPECT_EQ(panels->SpeedButton26->property("Tag").toInt(), 2);
  pickers.fade.reset();  // Escape
  panels->SpeedButton26Click();
  EXPECT_EQ(panels->SpeedButton26->property("Tag").toInt(), 2);

  pickers.shadow = 6;
  panels->SpeedButton24Click();
  EXPECT_EQ(panels->SpeedButton24->property("Tag").toInt(), 6);
  EXPECT_EQ(host.canvas.ShadowDirection, 6);

  // The 3D style window is not there: its button waits disabled.
  EXPECT_FALSE(panels->SpeedButton23->isEnabled());
}

TEST_F(OptionPanelsTest, ShadowColourButtonIsEnabledOnlyWithAColourPalette) {
  EXPECT_TRUE(panels->spSkinSpeedButton->isEnabled());
  panels->SetPickers(nullptr);
  EXPECT_FALSE(panels->spSkinSpeedButton->isEnabled());
  panels->SetPickers(&pickers);
  EXPECT_TRUE(panels->spSkinSpeedButton->isEnabled());
}

TEST_F(OptionPanelsTest, ShadowColourTakesColourAndOpacityOrOpensThePaletteEditor) {
  // Set on the canvas and not on the panel, so the request can match only if it is filled from the
  // active canvas.
  host.canvas.ShadowColor = 0xFF112233u;
  host.canvas.ShadowAlpha = 77;
  // The first value tells how the picker was left: 1 accepts the colour and opacity, while 5 below
  // asks for the palette editor and its colour is dropped.
  pickers.color = OptionPanelPickers::ColorChoice{1, 0xFF00FF00u, 40};
  panels->spSkinSpeedButtonClick();
  EXPECT_EQ(pickers.lastRequest.Start, 0xFF112233u);
  EXPECT_EQ(pickers.lastRequest.Opacity, 77);
  EXPECT_EQ(pickers.lastRequest.Colors, 256);
  EXPECT_EQ(host.canvas.ShadowColor, 0xFF00FF00u);
  EXPECT_EQ(host.canvas.ShadowAlpha, 40);
  EXPECT_EQ(panels->ShadowPercent, 40);

  pickers.color = OptionPanelPickers::ColorChoice{5, 0xFFFF0000u, 10};
  panels->spSkinSpeedButtonClick();
  EXPECT_EQ(host.palettes, 1);
  EXPECT_EQ(host.canvas.ShadowColor, 0xFF00FF00u);

  // Without a canvas the answer is discarded whole: the percentage stays at 40 and does not become
  // 10.
  host.hasDocument = false;
  pickers.color = OptionPanelPickers::ColorChoice{1, 0xFFFF0000u, 10};
  panels->spSkinSpeedButtonClick();
  EXPECT_EQ(panels->ShadowPercent, 40);
}

TEST_F(OptionPanelsTest, ChannelSourceOnlyForTheChannelEraser) {
  host.canvas.Clear(0x80FF0000u);
  // The tool is not yet the channel eraser, so no source is set. This also moves the list off
  // entry 0, without which choosing 0 below would signal no change.
  panels->ComboBox3->setCurrentIndex(2);
  EXPECT_TRUE(host.effectSource.Empty());
  panels->Tool = 10;
  panels->Tag = 2;
  panels->ComboBox3->setCurrentIndex(0);  // "Red-Eye": the grey of the canvas, alpha kept
  ASSERT_EQ(host.effectSource.Width(), 8);
  // The grey is worked out from the colour made opaque, and the canvas's alpha of 0x80 is put back
  // on it.
  EXPECT_EQ(host.effectSource.Pixel(3, 3), GrayColor32(uint8_t(Intensity(0xFFFF0000u)), 0x80));
  panels->ComboBox3->setCurrentIndex(1);  // without red
  // The canvas is pure red, so taking red away leaves the three colour bytes at zero; the alpha is
  // masked off and not compared.
  EXPECT_EQ(host.effectSource.Pixel(3, 3) & 0xFFFFFFu, 0u);
}

TEST_F(OptionPanelsTest, OnlyWaterGoesToEveryDocument) {
  panels->srcheckbox2->SetChecked(true);
  panels->SRCheckBox2Click();
  EXPECT_TRUE(host.canvas.OnlyWater);
  EXPECT_TRUE(host.second.OnlyWater);
}

TEST_F(OptionPanelsTest, MaskRestoreBeforeSaveDoesNothing) {
  host.canvas.Clear(0x40123456u);
  // This button restores and Maskclick saves. With no mask saved yet, the canvas must stay as it
  // is and the host must not be told of a restore.
  panels->SpeedButton22Click();
  EXPECT_EQ(host.canvas.Pixel(0, 0), 0x40123456u);
  EXPECT_EQ(host.restored, 0);
  panels->Maskclick();
  // Same colour, but opaque, so the 0x40 found after the restore can come only from the saved
  // mask.
  host.canvas.Clear(0xFF123456u);
  panels->SpeedButton22Click();
  EXPECT_EQ(host.canvas.Pixel(0, 0), 0x40123456u);
  EXPECT_EQ(host.restored, 1);
}

TEST(TransparentMask, SavedAsGreyAndRestoredWithPaperWhereClear) {
  TBitmap32 canvas(3, 1);
  // One colour with three alphas: the mask takes its grey from the alpha alone, so 0x80 becomes
  // 0xFF808080.
  canvas.SetPixel(0, 0, 0x00ABCDEFu);
  canvas.SetPixel(1, 0, 0x80ABCDEFu);
  canvas.SetPixel(2, 0, 0xFFABCDEFu);
  const TBitmap32 mask = MakeTransparentMask(canvas);
  EXPECT_EQ(mask.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(mask.Pixel(1, 0), 0xFF808080u);
  EXPECT_EQ(mask.Pixel(2, 0), 0xFFFFFFFFu);
  canvas.Clear(0xFF102030u);
  ASSERT_TRUE(RestoreTransparentMask(canvas, mask, 0xFFC0C0C0u));
  // Where the mask is black the pixel takes the paper's colour with alpha 0. Elsewhere it keeps
  // its own colour and takes just the alpha from the mask.
  EXPECT_EQ(canvas.Pixel(0, 0), 0x00C0C0C0u);
  EXPECT_EQ(canvas.Pixel(1, 0), 0x80102030u);
  EXPECT_EQ(canvas.Pixel(2, 0), 0xFF102030u);
  // A 2 by 5 mask is refused for this 3 by 1 canvas. A difference in size is not enough for that,
  // since the next test stretches 16 by 16 onto 32 by 32.
  TBitmap32 narrow(2, 5);
  EXPECT_FALSE(RestoreTransparentMask(canvas, narrow, 0));
}

TEST(TransparentMask, OtherSizesStretchWithoutSmoothing) {
  // The 256 pixels hold 256 different greys, so an alpha on the canvas tells exactly which mask
  // pixel it came from. Each covers a 2 by 2 block: canvas pixel (5, 3) reads mask pixel (2, 1),
  // which holds 2 * 16 + 1 = 33.
  TBitmap32 mask(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) mask.SetPixel(x, y, GrayColor32(uint8_t((x * 16 + y) & 0xFF)));
  TBitmap32 canvas(32, 32);
  canvas.Clear(0xFFFFFFFFu);
  ASSERT_TRUE(RestoreTransparentMask(canvas, mask, 0xFFFFFFFFu));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(canvas.Pixel(x, y) >> 24, uint32_t(((x / 2) * 16 + y / 2) & 0xFF)) << x << "," << y;
  // Same width, other height: still the whole canvas, never past the mask's rows.
  TBitmap32 tall(32, 64);
  tall.Clear(0xFFFFFFFFu);
  TBitmap32 shortMask(32, 4);
  shortMask.Clear(0xFF000000u);
  ASSERT_TRUE(RestoreTransparentMask(tall, shortMask, 0xFFFFFFFFu));
  // The last canvas row, 63, falls on mask row 63 * 4 / 64 = 3, the last one there is.
  EXPECT_EQ(tall.Pixel(5, 63) >> 24, 0u);
  // Shrinking takes the pixel under each centre.
  TBitmap32 row(5, 1);
  for (int x = 0; x < 5; ++x) row.SetPixel(x, 0, TColor32(x));
  // Each target pixel spans 2.5 source pixels. The centres lie at 0.5 * 2.5 = 1.25 and 1.5 * 2.5 =
  // 3.75, so columns 1 and 3 are taken, and each column holds its own number.
  const TBitmap32 two = StretchNearest(row, 2, 1);
  EXPECT_EQ(two.Pixel(0, 0), 1u);
  EXPECT_EQ(two.Pixel(1, 0), 3u);
}

}  // namespace
