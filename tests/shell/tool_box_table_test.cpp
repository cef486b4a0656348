// The tool box's data: which press opens a variant menu, and the variants each menu item
// stores (not its place in the menu), the tools' codes and their starting variants.

#include "shell/tool_box_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// Without the arrow, the menu opens when exactly one of wasDown and a right press holds: the
// current tool needs a left or middle press, another tool a right one. wasDown is the button's
// state before the press, not after it.
TEST(ToolBoxTable, MenuOpensOnTheCurrentToolOrARightPressOnAnotherOrAnyArrowPress) {
  const struct {
    bool wasDown;
    int button;
    bool arrow;
    bool opens;
  } kCases[] = {
      {false, tmbLeft, false, false},                                  // left press newly choosing a tool
      {true, tmbLeft, false, true},                                    // left press on the current tool
      {false, tmbRight, false, true},                                  // right press on another tool
      {true, tmbRight, false, false},                                  // right press on the current tool
      {true, tmbMiddle, false, true},                                  // middle counts as left
      {false, tmbMiddle, false, false}, {false, tmbLeft, true, true},  // the arrow always opens
      {true, tmbRight, true, true},     {false, tmbMiddle, true, true},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(VariantMenuOpens(c.wasDown, c.button, c.arrow), c.opens)
        << "wasDown " << c.wasDown << " button " << c.button << " arrow " << c.arrow;
}

TEST(ToolBoxTable, VariantTagsAreTheToolsValuesNotMenuPositions) {
  std::map<std::string, std::string> captions;
  std::map<std::string, int> tags;
  for (const ToolVariantItem& v : ToolVariantItems()) {
    // Keyed by item name, so an item listed twice would keep only its last entry here; the count
    // of 52 is taken from the table itself.
    captions[v.name] = v.caption;
    tags[v.name] = v.tag;
  }
  EXPECT_EQ(ToolVariantItems().size(), 52u);
  const struct {
    const char* item;
    const char* caption;
    int tag;
  } kCases[] = {
      {"Crayon1", "Crayon", 8},
      {"Oil1", "Oil", 2},
      {"PaintwithImage1", "Paint with Image", 4},
      {"WaterColor1", "Water Color", 5},
      {"N3DShapes1", "3D Shapes", 2},
      {"RoundedRectangle1", "Rounded Rectangle", 1},
      {"GradientRectangle1", "Gradient Rectangle", 5},
      {"MultisidedPolygon1", "Multi sided Polygon", 1},
      {"CurvedLine1", "Curved Line", 3},
      {"GradientLine1", "Gradient Line", 4},
      {"FilltoBorder1", "Fill to Border", 1},
      {"SelectbyFilling1", "Select by Filling", 3},
      {"ChannelErase1", "Channel Erase", 2},
      {"Scatter1", "Scatter", 1},
      {"Splatter1", "Splatter", 0},
      {"Emboss1", "Emboss", 6},
      {"Deform1", "Deform", 6},
      {"Swirl1", "Swirl", 3},
      {"Bulge1", "Bulge", 5},
      {"SetCursorHotSpot2", "Set Cursor Hot Spot", 2},
      {"TransColorExtractor1", "Trans Color Extractor", 1},
  };
  for (const auto& c : kCases) {
    // operator[] adds an empty entry for a missing item, so the caption check is what catches it;
    // the tag alone would read 0 and pass for Splatter1.
    EXPECT_EQ(captions[c.item], c.caption) << c.item;
    EXPECT_EQ(tags[c.item], c.tag) << c.item;
  }
  // Variants a tool never takes.
  const std::map<std::string, std::set<int>> kNever = {
      {"DrawingTool", {6, 7}}, {"LineTool", {2}}, {"EffectTool", {5}}, {"puttytool", {2, 4}}};
  for (const ToolVariantItem& v : ToolVariantItems()) {
    auto it = kNever.find(v.tool);
    // Tools without an entry in kNever are passed over, not failed.
    if (it != kNever.end()) {
      EXPECT_FALSE(it->second.count(v.tag)) << v.name;
    }
  }
  // Within one menu every item stores a different variant.
  std::map<std::string, std::set<int>> seen;
  // insert gives false in second when the tag is already in that menu's set. Tags may repeat
  // across menus: Oil1 and ChannelErase1 both store 2, so they must sit in different ones.
  for (const ToolVariantItem& v : ToolVariantItems()) EXPECT_TRUE(seen[v.menu].insert(v.tag).second) << v.name;
  EXPECT_EQ(seen.size(), 11u);
}

TEST(ToolBoxTable, ToolsCodesHintsAndStartingVariants) {
  EXPECT_EQ(ToolBoxTools().size(), 17u);
  int arrows = 0;
  std::set<int> codes;
  for (const ToolBoxTool& t : ToolBoxTools()) {
    arrows += t.arrow != nullptr;
    // ToolOfCode finds a tool by its code alone, so two tools must not share one; a repeat makes
    // second false.
    EXPECT_TRUE(codes.insert(t.code).second) << t.name;
    // Compares addresses: the lookups must return the table's own element, not a copy, and the
    // table must stay in place between calls.
    EXPECT_EQ(ToolOfCode(t.code), &t);
    EXPECT_EQ(ToolNamed(t.name), &t);
    // Four of the 17 tools have no arrow; the guard keeps their null names out of ToolOfArrow.
    if (t.arrow) {
      EXPECT_EQ(ToolOfArrow(t.arrow), &t);
    }
  }
  EXPECT_EQ(arrows, 13);
  EXPECT_FALSE(codes.count(16));  // reserved
  const struct {
    const char* tool;
    const char* hint;
    int code;
    int tag;
  } kCases[] = {
      {"DrawingTool", "Paint Brush Tool ", 0, 0},
      {"NeedleTool", "Color Extracter Tool", 1, 0},
      {"SpecialTool", "Retouch Tool", 5, 1},
      {"rect3dtool", "3D Object Tool", 15, 5},
      {"TextTool", "Text Tool, just start typing", 11, 0},
      {"StampTool", "Clipart library tool", 13, 0},
      {"puttytool", "Distort Tool", 17, 0},
      {"PointerTool", "Selector Tool", 6, 0},
      {"SelectorTool", "Scissor Tool", 7, 0},
  };
  for (const auto& c : kCases) {
    const ToolBoxTool* t = ToolNamed(c.tool);
    ASSERT_NE(t, nullptr) << c.tool;
    // STREQ compares the text, where EXPECT_EQ would compare two pointers. The match is exact, so
    // the space that ends the DrawingTool hint counts.
    EXPECT_STREQ(t->hint, c.hint);
    EXPECT_EQ(t->code, c.code) << c.tool;
    EXPECT_EQ(t->initialTag, c.tag) << c.tool;
  }
  EXPECT_EQ(ToolOfCode(16), nullptr);
  EXPECT_EQ(ToolNamed("Nothing"), nullptr);
  // DrawingTool names a tool, not an arrow, so the arrow lookup must not fall back to tool names.
  EXPECT_EQ(ToolOfArrow("DrawingTool"), nullptr);
}
