/*
 * Feeds tool states to the visibility rules and lists of panels to the row placement, then
 * compares the plain values that come back, so no window is built. Tool makes an input from a tool
 * code and a variant, With changes further fields of it, and ComputePanelVisibility turns the
 * result into flags. The boolean flags are checked row by row from one table, while SpeedButton4,
 * which can also be left undecided, has a test of its own. The placement test passes panels in row
 * order with a row width and checks the left edges and widths. The tests share only the constant
 * table, so they can run in any order.
 */
#include "shell/option_panel_rules.h"

#include <gtest/gtest.h>

namespace {

// Tool codes as documents keep them.
enum {
  // The values are spelled out because they are not consecutive: 1, 8 and 16 have no name here.
  // The enum is unscoped so that its names convert to the int that Tool takes.
  Brush = 0,
  Rect = 2,
  Circle = 3,
  Line = 4,
  Retouch = 5,
  Pointer = 6,
  Scissor = 7,
  Fill = 9,
  Eraser = 10,
  Text = 11,
  Clone = 12,
  ClipArt = 13,
  Effects = 14,
  Object3D = 15,
  Distort = 17
};

// Builds the input for one tool and leaves every field other than Tool and Tag at its default, so
// a case states just what differs from a resting state. The same tag means different things under
// different tools: 2 is the star for Circle but channel erase for Eraser. A tool of -1 stands for
// no tool at all.
PanelRuleInputs Tool(int tool, int tag = 0) {
  PanelRuleInputs in;
  in.Tool = tool;
  in.Tag = tag;
  return in;
}
// Takes the input by value, changes that copy and returns it, so a call can wrap Tool(...)
// directly inside a table row. The change is a plain function pointer, which means a lambda passed
// here must not capture anything.
PanelRuleInputs With(PanelRuleInputs in, void (*change)(PanelRuleInputs&)) {
  change(in);
  return in;
}

struct RuleCase {
  // Printed when the row fails, and the only thing in the output that tells which row it was, so
  // it should stay distinct.
  const char* what;
  // A pointer to member lets a single loop read whichever flag the row names. Its type admits bool
  // members only, so the optional SpeedButton4 cannot be put in the table.
  bool PanelVisibility::*panel;
  PanelRuleInputs in;
  // Rows expecting false matter as much as the others: they pin the edge of a rule, which a rule
  // that shows its panel too often would cross.
  bool shown;
};

// One group of cases per row of the table: the situations that show the panel and the nearest
// ones that do not.
const RuleCase kCases[] = {
    {"pen panel always", &PanelVisibility::PenPanel, Tool(-1), true},
    {"trans: eraser", &PanelVisibility::TransPanel, Tool(Eraser, 2), true},
    {"trans: effects brush", &PanelVisibility::TransPanel, Tool(Effects, 3), true},
    {"trans: rectangle", &PanelVisibility::TransPanel, Tool(Rect, 5), true},
    {"trans: fill", &PanelVisibility::TransPanel, Tool(Fill, 1), true},
    {"trans: clip art", &PanelVisibility::TransPanel, Tool(ClipArt), true},
    {"trans: paint brush", &PanelVisibility::TransPanel, Tool(Brush, 8), true},
    {"trans: circle", &PanelVisibility::TransPanel, Tool(Circle, 3), true},
    {"trans: line 0", &PanelVisibility::TransPanel, Tool(Line, 0), true},
    {"trans: line 1", &PanelVisibility::TransPanel, Tool(Line, 1), true},
    {"trans: line 2", &PanelVisibility::TransPanel, Tool(Line, 2), false},
    {"trans: pointer floating", &PanelVisibility::TransPanel,
     With(Tool(Pointer), [](PanelRuleInputs& i) { i.Floating = true; }), true},
    {"trans: pointer selection", &PanelVisibility::TransPanel,
     With(Tool(Pointer), [](PanelRuleInputs& i) { i.Selection = true; }), true},
    {"trans: bare pointer", &PanelVisibility::TransPanel, Tool(Pointer), false},
    {"trans: text", &PanelVisibility::TransPanel, Tool(Text), false},
    {"fill: fill 0", &PanelVisibility::FillPanel, Tool(Fill, 0), true},
    {"fill: fill to border", &PanelVisibility::FillPanel, Tool(Fill, 1), false},
    {"fill: fill 2", &PanelVisibility::FillPanel, Tool(Fill, 2), true},
    {"fill: scissor 3", &PanelVisibility::FillPanel, Tool(Scissor, 3), true},
    {"fill: scissor 2", &PanelVisibility::FillPanel, Tool(Scissor, 2), false},
    {"fill: colour eraser", &PanelVisibility::FillPanel, Tool(Eraser, 1), true},
    {"fill: eraser", &PanelVisibility::FillPanel, Tool(Eraser, 0), false},
    {"fill style: fill 0", &PanelVisibility::FillStyle, Tool(Fill, 0), true},
    {"fill style: fill 2", &PanelVisibility::FillStyle, Tool(Fill, 2), false},
    {"fill style: scissor 3", &PanelVisibility::FillStyle, Tool(Scissor, 3), false},
    {"fill style: colour eraser", &PanelVisibility::FillStyle, Tool(Eraser, 1), false},
    {"fill image: Image chosen", &PanelVisibility::FillImage,
     With(Tool(Fill, 0), [](PanelRuleInputs& i) { i.FillStyleIndex = 3; }), true},
    {"fill image: RGB", &PanelVisibility::FillImage, Tool(Fill, 0), false},
    {"fill image: Image without the list", &PanelVisibility::FillImage,
     With(Tool(Eraser, 1), [](PanelRuleInputs& i) { i.FillStyleIndex = 3; }), false},
    {"polygon: multi sided", &PanelVisibility::PolygonPanel, Tool(Circle, 1), true},
    {"polygon: star", &PanelVisibility::PolygonPanel, Tool(Circle, 2), true},
    {"polygon: ellipse", &PanelVisibility::PolygonPanel, Tool(Circle, 0), false},
    {"radius: star", &PanelVisibility::PolygonRadius, Tool(Circle, 2), true},
    {"radius: multi sided", &PanelVisibility::PolygonRadius, Tool(Circle, 1), false},
    {"rr: rounded", &PanelVisibility::RRPanel, Tool(Rect, 1), true},
    {"rr: plain", &PanelVisibility::RRPanel, Tool(Rect, 0), false},
    {"rect: rectangle 3", &PanelVisibility::RectPanel, Tool(Rect, 3), true},
    {"rect: circle 3", &PanelVisibility::RectPanel, Tool(Circle, 3), true},
    {"rect: rectangle 2", &PanelVisibility::RectPanel, Tool(Rect, 2), false},
    {"3d style: rectangle 2", &PanelVisibility::Panel3dstyle, Tool(Rect, 2), true},
    {"3d style: circle 2", &PanelVisibility::Panel3dstyle, Tool(Circle, 2), false},
    {"line panel: arrow", &PanelVisibility::LinePanel, Tool(Line, 1), true},
    {"line panel: line", &PanelVisibility::LinePanel, Tool(Line, 0), false},
    {"shadow: typing", &PanelVisibility::Shadowpanel, With(Tool(Text), [](PanelRuleInputs& i) { i.Typing = true; }),
     true},
    {"shadow: text not typing", &PanelVisibility::Shadowpanel, Tool(Text), false},
    {"shadow: line 1", &PanelVisibility::Shadowpanel, Tool(Line, 1), true},
    {"shadow: line 2", &PanelVisibility::Shadowpanel, Tool(Line, 2), false},
    {"shadow: clip art", &PanelVisibility::Shadowpanel, Tool(ClipArt), true},
    {"shadow: circle", &PanelVisibility::Shadowpanel, Tool(Circle, 3), true},
    {"shadow: rectangle 4", &PanelVisibility::Shadowpanel, Tool(Rect, 4), true},
    {"shadow: rectangle 5", &PanelVisibility::Shadowpanel, Tool(Rect, 5), false},
    {"fade: distort", &PanelVisibility::Fadepanel, Tool(Distort), true},
    {"fade: retouch", &PanelVisibility::Fadepanel, Tool(Retouch, 1), true},
    {"fade: effects", &PanelVisibility::Fadepanel, Tool(Effects, 2), true},
    {"fade: eraser", &PanelVisibility::Fadepanel, Tool(Eraser), true},
    {"fade: clone", &PanelVisibility::Fadepanel, Tool(Clone), true},
    {"fade: gradient rectangle", &PanelVisibility::Fadepanel,
     With(Tool(Rect, 0), [](PanelRuleInputs& i) { i.GradientFill = true; }), true},
    {"fade: gradient circle", &PanelVisibility::Fadepanel,
     With(Tool(Circle, 0), [](PanelRuleInputs& i) { i.GradientFill = true; }), true},
    {"fade: plain rectangle", &PanelVisibility::Fadepanel, Tool(Rect, 0), false},
    {"fade: gradient rounded", &PanelVisibility::Fadepanel,
     With(Tool(Rect, 1), [](PanelRuleInputs& i) { i.GradientFill = true; }), false},
    {"fade: paint brush", &PanelVisibility::Fadepanel, Tool(Brush, 3), true},
    {"fade: line", &PanelVisibility::Fadepanel, Tool(Line, 0), false},
    {"ripple radius: ripple", &PanelVisibility::SpinEdit11, Tool(Effects, 0), true},
    {"ripple radius: other effect", &PanelVisibility::SpinEdit11, Tool(Effects, 1), false},
    {"clone panel", &PanelVisibility::clonepanel, Tool(Clone, 1), true},
    {"clone panel: retouch", &PanelVisibility::clonepanel, Tool(Retouch), false},
    {"channel: channel erase", &PanelVisibility::Channelpanel, Tool(Eraser, 2), true},
    {"channel: erase", &PanelVisibility::Channelpanel, Tool(Eraser, 0), false},
    {"image: paint with image", &PanelVisibility::ImagePanel, Tool(Brush, 4), true},
    {"image: water colour", &PanelVisibility::ImagePanel, Tool(Brush, 5), false},
    {"brush panel: clip art", &PanelVisibility::BrushPanel, Tool(ClipArt), true},
    {"brush panel: pointer", &PanelVisibility::BrushPanel,
     With(Tool(Pointer), [](PanelRuleInputs& i) { i.Floating = true; }), false},
    {"rotate: clip art", &PanelVisibility::RotatePanel, Tool(ClipArt), true},
    {"rotate: typing", &PanelVisibility::RotatePanel, With(Tool(Text), [](PanelRuleInputs& i) { i.Typing = true; }),
     true},
    {"rotate: pointer typing", &PanelVisibility::RotatePanel,
     With(Tool(Pointer), [](PanelRuleInputs& i) { i.Typing = true; }), true},
    {"rotate: pointer floating", &PanelVisibility::RotatePanel,
     With(Tool(Pointer), [](PanelRuleInputs& i) { i.Floating = true; }), false},
    {"rotate: text", &PanelVisibility::RotatePanel, Tool(Text), false},
    {"rotate 3d: never with its tag 5", &PanelVisibility::Rotate3dPanel, Tool(Object3D, 5), false},
    {"rotate 3d: a tag below 4", &PanelVisibility::Rotate3dPanel, Tool(Object3D, 3), true},
    {"cut: pointer floating", &PanelVisibility::CutPanel,
     With(Tool(Pointer), [](PanelRuleInputs& i) { i.Floating = true; }), true},
    {"cut: floating without pointer", &PanelVisibility::CutPanel,
     With(Tool(Brush), [](PanelRuleInputs& i) { i.Floating = true; }), false},
    {"cut: typing", &PanelVisibility::CutPanel, With(Tool(Text), [](PanelRuleInputs& i) { i.Typing = true; }), true},
    {"cut: selection", &PanelVisibility::CutPanel, With(Tool(Scissor), [](PanelRuleInputs& i) { i.Selection = true; }),
     true},
    {"cut: region selection", &PanelVisibility::CutPanel,
     With(Tool(Scissor), [](PanelRuleInputs& i) { i.Selection = i.SelectionIsRegion = true; }), false},
    {"font: typing", &PanelVisibility::fontpanel, With(Tool(Text), [](PanelRuleInputs& i) { i.Typing = true; }), true},
    {"font: text", &PanelVisibility::fontpanel, Tool(Text), false},
    {"only water: water colour", &PanelVisibility::srcheckbox2, Tool(Brush, 5), true},
    {"only water: oil", &PanelVisibility::srcheckbox2, Tool(Brush, 2), false},
    {"home: rectangle", &PanelVisibility::SRCheckBox3, Tool(Rect), true},
    {"home: circle", &PanelVisibility::SRCheckBox3, Tool(Circle, 1), true},
    {"home: scissor", &PanelVisibility::SRCheckBox3, Tool(Scissor), true},
    {"home: from centre", &PanelVisibility::SRCheckBox3,
     With(Tool(Rect), [](PanelRuleInputs& i) { i.DrawFromCenter = true; }), false},
    {"home: line", &PanelVisibility::SRCheckBox3, Tool(Line), false},
    {"radio: rectangle", &PanelVisibility::RadioPair, Tool(Rect, 4), true},
    {"radio: circle", &PanelVisibility::RadioPair, Tool(Circle), true},
    {"radio: typing", &PanelVisibility::RadioPair, With(Tool(Text), [](PanelRuleInputs& i) { i.Typing = true; }), true},
    {"radio: fill", &PanelVisibility::RadioPair, Tool(Fill), false},
    {"dir panel never", &PanelVisibility::dirpanel, Tool(Line, 1), false},
};

TEST(PanelRules, EveryRowOfTheTable) {
  // The call binds tighter than .*, so the flag is read from the freshly computed result. EXPECT
  // rather than ASSERT lets the loop go on after a mismatch, so one run reports every failing row.
  for (const RuleCase& c : kCases) EXPECT_EQ(ComputePanelVisibility(c.in).*c.panel, c.shown) << c.what;
}

// SpeedButton4 has three outcomes: true, false, and an empty optional that gives no new state.
TEST(PanelRules, EditTextKeepsItsStateUnderThePointer) {
  EXPECT_EQ(ComputePanelVisibility(Tool(Text)).SpeedButton4, std::optional<bool>(true));
  EXPECT_EQ(ComputePanelVisibility(Tool(Brush)).SpeedButton4, std::optional<bool>(false));
  // Typing alone is enough to give true, even though the same tool without typing gives false just
  // above.
  EXPECT_EQ(ComputePanelVisibility(With(Tool(Brush), [](PanelRuleInputs& i) { i.Typing = true; })).SpeedButton4,
            std::optional<bool>(true));
  // EXPECT_FALSE on an optional asks whether it holds a value, not what the value is. It passes
  // only for an empty result; an optional holding false would fail here. The pointer therefore
  // takes precedence over typing, which gives true with the brush.
  EXPECT_FALSE(ComputePanelVisibility(With(Tool(Pointer), [](PanelRuleInputs& i) { i.Typing = true; })).SpeedButton4);
}

TEST(PanelRules, NoToolShowsOnlyThePenPanel) {
  // Starts from the defaults, which must already have PenPanel set, since the first row of the
  // table expects it for the same input.
  PanelVisibility expected;
  // With no tool the rules still decide this one, so the expected value must hold false and not
  // stay empty.
  expected.SpeedButton4 = false;
  // Compares the whole structure, so a flag that wrongly comes on without a tool fails here even
  // if no table row covers that combination.
  EXPECT_EQ(ComputePanelVisibility(Tool(-1)), expected);
}

// Each entry gives a name, a width of its own and whether the panel is a filler that may stretch;
// the last argument is the width of the row.
TEST(PanelPlacement, FillersAtTheLinesEndShareTheRestAndOthersAlignLeft) {
  const std::vector<PanelPlace> places =
      PlacePanels({{"TransPanel", 175, false}, {"FillPanel", 300, true}, {"ImagePanel", 200, true}}, 1000);
  // Stops the test on a wrong count, because the lines below index the vector without a bounds
  // check.
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].Left, 0);
  EXPECT_EQ(places[1].Left, 175);
  // The fixed panel leaves 1000 - 175 = 825 pixels for two fillers, and integer division gives 412
  // to the first. Their own widths of 300 and 200 do not weight the split.
  EXPECT_EQ(places[1].Width, (1000 - 175) / 2);
  // The second filler starts where the first ends, at 175 + 412 = 587. Its width is not checked,
  // so the odd pixel left by the division is not pinned to either filler.
  EXPECT_EQ(places[2].Left, 175 + (1000 - 175) / 2);
  // A filler followed by a panel keeps its width, so the panel after it stays beside it
  // instead of going to the row's far edge.
  const std::vector<PanelPlace> middle = PlacePanels({{"FillPanel", 300, true}, {"Fadepanel", 150, false}}, 1000);
  EXPECT_EQ(middle[0].Width, 300);
  // The second panel begins at 0 + 300. Had the filler taken all the spare room, it would be 850
  // wide and push this panel to 850.
  EXPECT_EQ(middle[1].Left, 300);
  // A row too narrow leaves a filler its own width.
  EXPECT_EQ(PlacePanels({{"TransPanel", 175, false}, {"FillPanel", 300, true}}, 200)[1].Width, 300);
  EXPECT_EQ(ImageEditWidth(360, 116), 184);
}

}  // namespace
