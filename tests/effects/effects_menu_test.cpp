/*
 * Checks the effects menu in three stages: the entry table by itself, its match with the effect
 * registry, and the menu installed in a TMainForm. The tag joins them, since an entry's tag is the
 * number of its effect and also the value handed to the runner. Each menu test builds a form,
 * calls InstallEffectsMenu, and then reads the result back as text lines or runs items by object
 * name. The fixture gives every such test its own registry file before its form exists.
 */
#include "effects/effects_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <set>

#include "effects/effect_registry.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

namespace {

// The menu as the user sees it: captions, enabled state and visibility, submenus indented.
std::vector<std::string> Tree(const QMenu* menu, const std::string& indent = "") {
  std::vector<std::string> lines;
  for (const QAction* a : menu->actions()) {
    // A separator is shown as "-". The state marks follow in a fixed order, so a disabled, hidden
    // separator reads "- (off) (hidden)".
    std::string line = indent + (a->isSeparator() ? "-" : a->text().toStdString());
    line += a->isEnabled() ? "" : " (off)";
    line += a->isVisible() ? "" : " (hidden)";
    lines.push_back(line);
    if (a->menu()) {
      // Depth first: a submenu's lines come straight after its own caption, two spaces deeper, so
      // row order equals menu order.
      auto sub = Tree(a->menu(), indent + "  ");
      lines.insert(lines.end(), sub.begin(), sub.end());
    }
  }
  return lines;
}

// Reads one level only and adds no state marks; a separator would count as an entry too.
std::vector<std::string> Captions(const QMenu* menu) {
  std::vector<std::string> captions;
  for (const QAction* a : menu->actions()) captions.push_back(a->text().toStdString());
  return captions;
}

class EffectsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { Registry::SetUserFile(dir.File("registry.conf")); }
  // Runs before the fixture, and so dir, is destroyed. The registry is left naming a different
  // file than the one the test used.
  void TearDown() override { Registry::SetUserFile(dir.File("unused.conf")); }
  TempDir dir;
};

TEST(EffectMenuEntries, TheFortySixTagsEachOnce) {
  // Sets drop duplicates, so 46 distinct tags with lowest 0 and highest 45 leave no gap in the
  // numbering.
  std::set<int> tags;
  std::set<std::string> items;
  for (const EffectMenuEntry& e : EffectMenuEntries()) {
    tags.insert(e.tag);
    items.insert(e.item);
    // Compares addresses: the lookup must return the table's own element, and an equal copy would
    // fail.
    EXPECT_EQ(EffectMenuEntryOf(e.tag), &e);
  }
  EXPECT_EQ(EffectMenuEntries().size(), 46u);
  EXPECT_EQ(tags.size(), 46u);
  EXPECT_EQ(*tags.begin(), 0);
  EXPECT_EQ(*tags.rbegin(), 45);
  EXPECT_EQ(items.size(), 46u);
  EXPECT_EQ(EffectMenuEntryOf(46), nullptr);
  EXPECT_EQ(EffectMenuEntryOf(-1), nullptr);
}

TEST(EffectMenuEntries, EveryPageOfTheProgramIsFoundByItsEntry) {
  // Each registered page has the entry of its number, and that entry's page name (in the
  // case the menu passes it) finds it.
  const EffectRegistry& registry = EffectRegistry::Instance();
  // Checked first, because the loop below would pass without complaint over a registry that lacks
  // pages.
  ASSERT_EQ(registry.Effects().size(), 46u);
  for (const Effect& effect : registry.Effects()) {
    const EffectMenuEntry* entry = EffectMenuEntryOf(effect.number);
    // Must stop the test here, as the lines below dereference the entry.
    ASSERT_NE(entry, nullptr) << effect.page;
    EXPECT_EQ(registry.Find(entry->page), &effect) << entry->page;
    EXPECT_EQ(entry->caption, effect.name) << effect.page;
    EXPECT_EQ(entry->menu, effect.menu) << effect.page;
  }
}

TEST_F(EffectsMenuTest, TheMenuHoldsTheFortySixItemsInOrderAllOffWithoutARunner) {
  TMainForm form({"tessarine"});
  InstallEffectsMenu(form, EffectRegistry::Instance());
  // The submenus hold 14, 9, 7 and 14 items; with User Defined and Plugins that makes 46. Four
  // submenu captions and two hidden rows bring the list to 52 lines.
  const std::vector<std::string> expected = {
      "Color",
      "  Brightness (off)",
      "  Auto Contrast (off)",
      "  Hue and Saturation (off)",
      "  Reduce Colors (off)",
      "  Gamma Correction (off)",
      "  Convert to Grays (off)",
      "  Posterize (off)",
      "  Threshold (off)",
      "  Halftone (off)",
      "  Line Engrave (off)",
      "  Tint (off)",
      "  Equalize (off)",
      "  SpotLight (off)",
      "  Color Correction (off)",
      "Outline",
      "  Blur (off)",
      "  Sharpen (off)",
      "  Contour (off)",
      "  Bump (off)",
      "  Fuzz Edge (off)",
      "  Curl Edge (off)",
      "  Detect Edges (off)",
      "  Acid Wash (off)",
      "  Enhance Photo (off)",
      "Tile",
      "  Make Tile (off)",
      "  Marblize (off)",
      "  Mirror (off)",
      "  Mosaic (off)",
      "  Perspective (off)",
      "  Texture (off)",
      "  Mesh (off)",
      "Special",
      "  Wave (off)",
      "  Add Noise (off)",
      "  Motion (off)",
      "  Oil Paint (off)",
      "  Whirlpool (off)",
      "  Ripple (off)",
      "  Pinch (off)",
      "  Lens (off)",
      "  Pixelize (off)",
      "  Spray (off)",
      "  Cloud (off)",
      "  Melt (off)",
      "  Solarize (off)",
      "  WaterMark (off)",
      "User Defined (off)",
      "Plugins (off)",
      "- (off) (hidden)",
      "Web Effects (off) (hidden)",
  };
  std::vector<std::string> tree = Tree(form.Menu("Effects1"));
  // Submenus themselves follow the window's rules (no document here); compare items only.
  for (std::string& line : tree)
    if (line.rfind("  ", 0) != 0 && line.find(" (off)") != std::string::npos &&
        (line.rfind("Color", 0) == 0 || line.rfind("Outline", 0) == 0 || line.rfind("Tile", 0) == 0 ||
         line.rfind("Special", 0) == 0))
      line = line.substr(0, line.find(" (off)"));
  tree.resize(std::min(tree.size(), expected.size()));
  for (size_t i = 0; i < tree.size(); ++i) EXPECT_EQ(tree[i], expected[i]) << i;
  EXPECT_EQ(tree.size(), expected.size());
  // The shortcut is set even while the item is off.
  EXPECT_EQ(form.MenuItem("GammaCorrection1")->shortcut(), QKeySequence("F3"));
}

TEST_F(EffectsMenuTest, WithARunnerTheItemsOfRegisteredPagesRunTheirTag) {
  TMainForm form({"tessarine"});
  std::vector<int> ran;
  // The runner holds a reference to ran, so the vector has to be alive whenever a command runs.
  InstallEffectsMenu(form, EffectRegistry::Instance(), [&ran](int tag) { ran.push_back(tag); });
  for (const char* item : {"Tilemaker1", "GammaCorrection1", "Mosaic1", "UserDefined1", "Plugins1", "Tint1", "Cloud1",
                           "ColorCorrection1", "Mesh1"}) {
    ASSERT_TRUE(form.CommandAvailable(item)) << item;
    form.RunCommand(item);
  }
  // Tags are not menu positions: Tilemaker1 heads the Tile submenu, after 23 items of Color and
  // Outline, yet runs 15. Comparing the whole vector also shows that each command ran its tag
  // once.
  EXPECT_EQ(ran, (std::vector<int>{15, 4, 18, 24, 32, 39, 30, 45, 42}));
}

TEST_F(EffectsMenuTest, AnEmptyRegistryAddsItemsThatStayOff) {
  TMainForm form({"tessarine"});
  // A runner is passed on purpose, so an item that is off here is off for want of a registered
  // page.
  InstallEffectsMenu(form, EffectRegistry{}, [](int) {});
  EXPECT_EQ(Captions(form.Menu("Frame1")).size(), 9u);
  EXPECT_FALSE(form.CommandAvailable("Blur1"));
}

}  // namespace
