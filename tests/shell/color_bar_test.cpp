/*
 * Checks a colour strip at two levels: plain functions that compute the recent list, grid cells,
 * status text and quick colours, and the bar widget itself. The plain functions run through tables
 * of cases. The widget tests build a real main form and give its bar a fake document, then call
 * the mouse handlers directly. A colour taken by the bar has to arrive both in the fake's fields
 * and in the swatches of the option panels, so the tests compare both. Where a test depends on the
 * depth of the strip, it sets the fake's depth first and then calls UpdateColorBar.
 */
#include "shell/color_bar.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSlider>
#include <QToolButton>

#include "common/app_palette.h"
#include "common/mf_button.h"
#include "common/mf_shape.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "tests/support/test_support.h"

namespace {

// kWhite and kEmpty are the same value, so only the item count tells an unused slot from a stored
// white.
constexpr TColor32 kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kEmpty = 0xFFFFFFFFu;
// Sets the alpha byte to opaque: Col(5) is 0xFF000005. n has to fit in 24 bits.
constexpr TColor32 Col(int n) { return 0xFF000000u | TColor32(n); }

TEST(RecentColors, MoveToFrontOrPushDownWithinEightSlots) {
  struct Case {
    const char* what;
    std::array<TColor32, 8> before;
    // Number of slots in use before the call; the slots after them hold kEmpty.
    int items;
    TColor32 value;
    std::array<TColor32, 8> expected;
    int expectedItems;
  };
  const std::array<TColor32, 8> start = {kBlack, kWhite, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
  const Case cases[] = {
      {"new colour", start, 2, Col(5), {Col(5), kBlack, kWhite, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}, 3},
      {"already first", start, 2, kBlack, start, 2},
      {"already listed", start, 2, kWhite, {kWhite, kBlack, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}, 2},
      {"ninth drops the oldest",
       {Col(1), Col(2), Col(3), Col(4), Col(5), Col(6), Col(7), Col(8)},
       8,
       Col(9),
       {Col(9), Col(1), Col(2), Col(3), Col(4), Col(5), Col(6), Col(7)},
       8},
      {"listed in the last slot",
       {Col(1), Col(2), Col(3), Col(4), Col(5), Col(6), Col(7), Col(8)},
       8,
       Col(8),
       {Col(8), Col(1), Col(2), Col(3), Col(4), Col(5), Col(6), Col(7)},
       8},
      {"listed twice: the lowest slot moves",
       {Col(1), Col(2), Col(1), kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
       3,
       Col(1),
       {Col(1), Col(2), Col(1), kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
       3},
      // White marks an empty slot too: choosing white when it is not among the items adds it.
      {"white beyond the items",
       {kBlack, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
       1,
       kWhite,
       {kWhite, kBlack, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
       2},
  };
  for (const Case& c : cases) {
    std::array<TColor32, 8> list = c.before;
    // The list is edited in place and the new count is returned. The count stops at 8: a ninth
    // colour pushes out the one in the last slot.
    EXPECT_EQ(PushRecentColor(list, c.items, c.value), c.expectedItems) << c.what;
    EXPECT_EQ(list, c.expected) << c.what;
  }
}

TEST(PaletteGrid, HitsAreClampedToTheEdgeCells) {
  struct Case {
    int x, y, column, row;
  };
  // Cells are 7 pixels wide and high in a grid of 8 columns and 32 rows: (20, 100) gives column 20
  // / 7 = 2 and row 100 / 7 = 14. x = 56 would be column 8 and is held at 7; negative positions
  // give 0.
  for (const Case& c :
       {Case{0, 0, 0, 0}, Case{6, 6, 0, 0}, Case{7, 7, 1, 1}, Case{55, 223, 7, 31}, Case{56, 224, 7, 31},
        Case{400, 3, 7, 0}, Case{3, 900, 0, 31}, Case{-5, -20, 0, 0}, Case{20, 100, 2, 14}}) {
    const GridCell cell = GridCellAt(c.x, c.y);
    EXPECT_EQ(cell.Column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(cell.Row, c.row) << c.x << "," << c.y;
  }
  // Cells are numbered row by row: 31 * 8 + 7 = 255.
  EXPECT_EQ(GridCellAt(400, 900).Index(), 255);
}

TEST(PaletteGrid, StatusTextInHexOrDecimal) {
  // Hex is padded to two digits, decimal is not padded, and the alpha byte is left out.
  EXPECT_EQ(ColorStatusText(0xFF0A80FFu, true), "R:0A G:80 B:FF");
  EXPECT_EQ(ColorStatusText(0xFF0A80FFu, false), "R:10 G:128 B:255");
}

// A palette whose entries are easy to tell apart: entry i holds (i, 255 - i, i / 2).
LogPalette CountingPalette() {
  LogPalette p;
  p.count = 256;
  for (int i = 0; i < 256; ++i) p.entries[size_t(i)] = PaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  return p;
}

TEST(QuickColors, WhatEachButtonShowsPerDepth) {
  const LogPalette p = CountingPalette();
  const auto& table = QuickColors();
  // Returns a reference into the table. A name that is not listed throws, so a misspelt case fails
  // instead of testing some other button.
  auto find = [&](const char* name) -> const QuickColor& {
    for (const QuickColor& q : table)
      if (std::string(q.Name) == name) return q;
    throw std::runtime_error(name);
  };
  struct Case {
    const char* name;
    // Depth index as the host reports it: 0 is two colours, 1 is sixteen, 2 shows the palette
    // grid, 3 and 4 the spectrum.
    int depth;
    bool visible;
    TColor32 color;
  };
  // The counting palette has no pure red, so the expected colour comes from the nearest entry.
  const TColor32 nearestRed = p.Color32(p.NearestIndex(0xFFFF0000u));
  const Case cases[] = {
      {"NeoBtn8", 0, true, p.Color32(p.NearestIndex(kBlack))},
      {"NeoBtn16", 0, true, kWhite},
      {"NeoBtn1", 0, false, kBlack},
      {"NeoBtn2", 0, false, nearestRed},
      {"NeoBtn2", 1, true, p.Color32(9)},
      {"NeoBtn3", 1, true, p.Color32(1)},
      {"NeoBtn11", 1, true, p.Color32(11)},
      {"NeoBtn2", 2, true, nearestRed},
      {"NeoBtn2", 4, true, nearestRed},
  };
  // A hidden button still has a colour. At depth 1 the colour comes from a fixed palette index,
  // such as 9 for NeoBtn2; at depths 2 and 4 that button takes the entry nearest to red.
  for (const Case& c : cases) {
    EXPECT_EQ(QuickColorVisible(find(c.name), c.depth), c.visible) << c.name << " at " << c.depth;
    EXPECT_EQ(QuickColorValue(find(c.name), c.depth, p), c.color) << c.name << " at " << c.depth;
  }
  // The table's colours are written blue-green-red: maroon is dark red.
  EXPECT_EQ(find("NeoBtn3").Value, 0xFF800000u);
  EXPECT_EQ(find("NeoBtn11").Value, 0xFFFFFF00u);
}

// The active document as the bar sees it.
class FakeBarHost : public ColorBarHost {
 public:
  bool document = true;
  int depth = 4;
  TColor32 primary = kBlack, secondary = kWhite, active = 0;
  int cell = 0;
  // Log in call order. SetSecondaryColor, SetActiveColor, SetPaletteCell and SetStatus leave no
  // entry here; their effect is read from the fields.
  std::vector<std::string> calls;
  std::map<int, std::string> status;
  bool HasDocument() override { return document; }
  int DepthIndex() override { return depth; }
  TColor32 PrimaryColor() override { return primary; }
  TColor32 SecondaryColor() override { return secondary; }
  void SetPrimaryColor(TColor32 c) override {
    primary = c;
    calls.push_back("primary");
  }
  void SetSecondaryColor(TColor32 c) override { secondary = c; }
  void SetActiveColor(TColor32 c) override { active = c; }
  int PaletteCell() override { return cell; }
  void SetPaletteCell(int c) override { cell = c; }
  // Only the target is logged; the colour and the last number are dropped.
  void CarryColor(int target, TColor32, int) override { calls.push_back("carry " + std::to_string(target)); }
  void PrepareSpecialColor(int intensity) override { calls.push_back("special " + std::to_string(intensity)); }
  void SetPalette() override { calls.push_back("palette"); }
  void SetStatus(int panel, const std::string& text) override { status[panel] = text; }
};

class ColorBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the form is built, so that settings used from then on belong to the test's own
    // folder.
    Registry::SetUserFile(dir.File("registry.conf"));
    StartAppPalette();
    form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
    bar = form->ColorBar;
    bar->SetHost(&host);
  }
  void TearDown() override {
    // The bar lets go of the host first, then the form is destroyed, and the registry leaves its
    // file last, while dir still exists.
    bar->SetHost(nullptr);
    form->DontSaveSettings = true;
    form.reset();
    Registry::SetUserFile(dir.File("unused.conf"));
  }
  TColor32 Left() const { return form->OptionPanels->SwatchColor(); }
  TColor32 Right() const { return form->OptionPanels->SwatchColor2(); }
  TempDir dir;
  ScriptedMessages messages;
  FakeBarHost host;
  std::unique_ptr<TMainForm> form;
  // Borrowed from the form, so it must not be used after form.reset().
  TColorBar* bar = nullptr;
};

TEST_F(ColorBarTest, TwoColourDocumentShowsOnlyBlackAndWhite) {
  host.depth = 0;
  // Neither colour exists in a two-colour document; the update has to replace both.
  host.primary = Col(0x123456);
  host.secondary = Col(0x654321);
  bar->UpdateColorBar();
  EXPECT_EQ(host.primary, kBlack);
  EXPECT_EQ(host.secondary, kWhite);
  EXPECT_EQ(host.active, kBlack);
  for (size_t i = 0; i < 16; ++i) {
    const std::string name = QuickColors()[i].Name;
    // isHidden tells whether the button itself was hidden. isVisible would also be false whenever
    // its parent window is not shown.
    EXPECT_EQ(!bar->NeoBtns[i]->isHidden(), name == "NeoBtn8" || name == "NeoBtn16") << name;
  }
  EXPECT_TRUE(bar->PaintBox2->isHidden());
  EXPECT_TRUE(bar->Image1->isHidden());

  struct Case {
    int depth;
    bool grid, spectrum;
  };
  // The grid and the spectrum are not shown together, and the sixteen-colour depth shows neither.
  for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{3, false, true}, Case{4, false, true}}) {
    host.depth = c.depth;
    bar->UpdateColorBar();
    EXPECT_EQ(!bar->PaintBox2->isHidden(), c.grid) << c.depth;
    EXPECT_EQ(!bar->Image1->isHidden(), c.spectrum) << c.depth;
    EXPECT_FALSE(bar->NeoBtn("NeoBtn2")->isHidden());
  }
}

TEST_F(ColorBarTest, QuickColourButtonsSetTheLeftOrRightColour) {
  bar->UpdateColorBar();
  const int red = 5;  // NeoBtn2 in the table's order
  bar->NeoBtn8MouseUp(red, Qt::RightButton);
  EXPECT_EQ(host.secondary, bar->QuickColorShown(red));
  EXPECT_EQ(Right(), bar->QuickColorShown(red));
  EXPECT_EQ(host.primary, kBlack);
  // The middle button is ignored, so the left colour is still the initial black.
  bar->NeoBtn8MouseUp(red, Qt::MiddleButton);
  EXPECT_EQ(host.primary, kBlack);
  bar->NeoBtn8MouseUp(red, Qt::LeftButton);
  EXPECT_EQ(host.primary, bar->QuickColorShown(red));
  EXPECT_EQ(Left(), bar->QuickColorShown(red));

  // Without a document nothing changes.
  host.document = false;
  bar->NeoBtn8MouseUp(0, Qt::LeftButton);
  EXPECT_EQ(host.primary, bar->QuickColorShown(red));
}

TEST_F(ColorBarTest, TransparentAndInvertedFlagsBelongToOneSide) {
  // The area owns the new sub-window, and through it the widget, so both go with the form.
  form->MDIArea()->addSubWindow(new QWidget)->show();
  // Set beforehand to show that a click for the left side leaves the right side's flag alone.
  form->RightInverted = true;
  bar->TransBtnMouseUp(Qt::LeftButton);
  EXPECT_TRUE(form->LeftTransparent);
  EXPECT_FALSE(form->LeftInverted);
  EXPECT_TRUE(form->RightInverted);
  EXPECT_EQ(form->OptionPanels->PaintIntensity, 0);
  EXPECT_EQ(host.calls.front(), "special 0");
  // The left button shows the paper colour with the transparent mark.
  EXPECT_EQ(bar->Image5Bitmap.Pixel(20, 9) & 0xFFFFFFu, 0u);
  // The alpha byte is forced on both sides, so only red, green and blue are compared.
  EXPECT_EQ(bar->Image5Bitmap.Pixel(19, 12) | 0xFF000000u, TColor32(form->PaperColor) | 0xFF000000u);

  // The flag is on already and stays on: the button sets it and does not toggle it.
  bar->InvBtnMouseUp(Qt::RightButton);
  EXPECT_TRUE(form->RightInverted);
  EXPECT_FALSE(form->RightTransparent);
  EXPECT_EQ(form->OptionPanels->PaintIntensity, 1);

  // An ordinary left colour clears the left flags only.
  bar->NeoBtn8MouseUp(0, Qt::LeftButton);
  EXPECT_FALSE(form->LeftTransparent);
  EXPECT_FALSE(form->LeftInverted);
  EXPECT_TRUE(form->RightInverted);
  // An ordinary colour brings the intensity back to the slider's value, after the 0 and 1 of the
  // special colours.
  EXPECT_EQ(form->OptionPanels->PaintIntensity, form->OptionPanels->trackbar5->value());

  // Without a document only the intensity changes.
  host.document = false;
  host.calls.clear();
  bar->InvBtnMouseUp(Qt::LeftButton);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(form->LeftInverted);
  EXPECT_EQ(form->OptionPanels->PaintIntensity, 1);
}

TEST_F(ColorBarTest, RecentColoursFollowEveryColourTaken) {
  ASSERT_EQ(form->ComboBox2->count(), 2);
  // Two items plus nine new ones exceed the eight slots. Col(9) is newest in slot 0, and slot 7
  // holds Col(2); Col(1) and both starting colours are gone.
  for (int i = 1; i <= 9; ++i) bar->SetCurrentColor(ctLeft, Col(i));
  EXPECT_EQ(form->ComboBox2->count(), 8);
  EXPECT_EQ(form->RecentColors[0], Col(9));
  EXPECT_EQ(form->RecentColors[7], Col(2));
  // Col(5) sits in slot 4 and moves to the front, so Col(9) slides to slot 1 and the count stays
  // 8. Left and right share this list.
  bar->SetCurrentColor(ctRight, Col(5));
  EXPECT_EQ(form->ComboBox2->count(), 8);
  EXPECT_EQ(form->RecentColors[0], Col(5));
  EXPECT_EQ(form->RecentColors[1], Col(9));
  EXPECT_EQ(form->ComboBox2->currentIndex(), 0);

  // Choosing an item makes it the left colour.
  bar->ComboBox2Change(3);
  // The chosen colour has moved to the front itself, so it is looked up in slot 0, not slot 3.
  EXPECT_EQ(host.primary, form->RecentColors[0]);
  EXPECT_EQ(host.active, host.primary);
  EXPECT_EQ(Left(), host.primary);
}

TEST_F(ColorBarTest, GridClickOnTheSelectedCellOpensThePaletteEditorFirst) {
  host.depth = 2;
  bar->UpdateColorBar();
  const LogPalette& pal = *AppPalette();
  // Pixel (23, 30) is column 3, row 4, which is cell 4 * 8 + 3 = 35.
  bar->PaintBox2MouseUp(Qt::LeftButton, 7 * 3 + 2, 7 * 4 + 2);
  EXPECT_EQ(host.cell, 4 * 8 + 3);
  EXPECT_EQ(host.primary, pal.Color32(35));
  // The selected cell follows from the colour, so it may differ from the clicked cell when the
  // palette holds the same colour twice.
  const int selected = bar->Image1Tag;
  EXPECT_EQ(selected, pal.NearestIndex(pal.Color32(35)));
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "palette"), 0);

  host.calls.clear();
  bar->PaintBox2MouseUp(Qt::RightButton, 7 * (selected % 8) + 1, 7 * (selected / 8) + 1);
  // Stops the test before calls[0] is read from an empty list.
  ASSERT_GE(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0], "palette");
  EXPECT_EQ(host.secondary, pal.Color32(selected));

  // Beyond the last column and row: the edge cell.
  bar->PaintBox2MouseUp(Qt::LeftButton, 500, 900);
  EXPECT_EQ(host.cell, 255);

  form->StatusIsHex = true;
  // Moving only reports the colour under the pointer in status panel 2; StatusIsHex picks the
  // notation.
  bar->PaintBox2MouseMove(500, 900);
  EXPECT_EQ(host.status[2], ColorStatusText(pal.Color32(255), true));
}

TEST_F(ColorBarTest, MousePictureSwapsTheColours) {
  host.primary = Col(0x112233);
  host.secondary = Col(0x445566);
  bar->Image5Click();
  EXPECT_EQ(host.primary, Col(0x445566));
  EXPECT_EQ(host.secondary, Col(0x112233));
  EXPECT_EQ(Left(), Col(0x445566));
  EXPECT_EQ(Right(), Col(0x112233));
  // Inside the left button's polygon the picture shows the left colour.
  EXPECT_EQ(bar->Image5Bitmap.Pixel(19, 11) | 0xFF000000u, Col(0x445566));
  EXPECT_EQ(bar->Image5Bitmap.Pixel(30, 15) | 0xFF000000u, Col(0x112233));
}

TEST_F(ColorBarTest, SpectrumTakesThePixelUnderThePointer) {
  host.depth = 4;
  bar->UpdateColorBar();
  bar->Image1MouseUp(Qt::LeftButton, 28, 0);
  // The colour taken is made opaque, whatever alpha the picture's pixel has.
  EXPECT_EQ(host.primary, bar->Image1Bitmap.Pixel(28, 0) | 0xFF000000u);
  bar->Image1MouseMove(28, 0);
  EXPECT_EQ(host.status[2], ColorStatusText(bar->Image1Bitmap.Pixel(28, 0), false));
  // Outside the picture nothing is taken.
  const TColor32 before = host.primary;
  bar->Image1MouseUp(Qt::LeftButton, 57, 3);
  EXPECT_EQ(host.primary, before);
}

TEST_F(ColorBarTest, PaletteButtonWaitsForItsDropDown) {
  EXPECT_FALSE(bar->SpeedButton1->isEnabled());
  // Keeps the last request for inspection and gives back a prepared answer without opening a
  // window.
  struct Fake : ColorPaletteDropDown {
    Answer answer;
    Request seen;
    Answer Popup(QPoint, const Request& r) override {
      seen = r;
      return answer;
    }
  } drop;
  // With result 1 the bar takes both colours, and the last number, 2, ends up in the button's Tag.
  drop.answer = {1, Col(0x10), Col(0x20), 2};
  bar->SetPaletteDropDown(&drop);
  EXPECT_TRUE(bar->SpeedButton1->isEnabled());
  host.depth = 1;
  bar->SpeedButton1Click();
  EXPECT_EQ(drop.seen.ImageColorCount, 16);
  EXPECT_TRUE(drop.seen.ExtraButton);
  EXPECT_EQ(Left(), Col(0x10));
  EXPECT_EQ(Right(), Col(0x20));
  EXPECT_EQ(bar->SpeedButton1->property("Tag").toInt(), 2);
  // Result 5 opens the palette instead, and the colours in the answer are not taken.
  drop.answer = {5, Col(0x30), Col(0x40), 3};
  bar->SpeedButton1Click();
  EXPECT_EQ(host.calls.back(), "palette");
  EXPECT_EQ(Left(), Col(0x10));
  // drop is a local object and dies before the form, so the bar must let go of it here.
  bar->SetPaletteDropDown(nullptr);
}

}  // namespace
