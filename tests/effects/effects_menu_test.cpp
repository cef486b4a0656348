#include "effects/effects_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "effects/effect_registry.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

namespace {

Effect Fake(const char* name, const char* operation, EffectMenu menu) {
  Effect e;
  e.name = name;
  e.operation = operation;
  e.menu = menu;
  e.Apply = [](TBitmap32&, const EffectValues&) {};
  return e;
}

// The menu as the user sees it: captions, enabled state and visibility, submenus indented.
std::vector<std::string> Tree(const QMenu* menu, const std::string& indent = "") {
  std::vector<std::string> lines;
  for (const QAction* a : menu->actions()) {
    std::string line = indent + (a->isSeparator() ? "-" : a->text().toStdString());
    line += a->isEnabled() ? "" : " (off)";
    line += a->isVisible() ? "" : " (hidden)";
    lines.push_back(line);
    if (a->menu()) {
      auto sub = Tree(a->menu(), indent + "  ");
      lines.insert(lines.end(), sub.begin(), sub.end());
    }
  }
  return lines;
}

std::vector<std::string> Captions(const QMenu* menu) {
  std::vector<std::string> captions;
  for (const QAction* a : menu->actions()) captions.push_back(a->text().toStdString());
  return captions;
}

class EffectsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::SetUserFile(dir.File("registry.conf"));
    registry.Register(Fake("Brightness", "brightness", EffectMenu::Color));
    registry.Register(Fake("Blur", "blur", EffectMenu::Outline));
    registry.Register(Fake("Auto Contrast", "auto-contrast", EffectMenu::Color));
    registry.Register(Fake("Wave", "wave", EffectMenu::Special));
  }
  void TearDown() override { Registry::SetUserFile(dir.File("unused.conf")); }
  TempDir dir;
  EffectRegistry registry;
};

TEST_F(EffectsMenuTest, WithoutEffectsTheMenuStaysAsBuilt) {
  TMainForm form({"tessarine"});
  const auto before = Tree(form.Menu("Effects1"));
  InstallEffectsMenu(form, EffectRegistry{}, [](const Effect&) {});
  EXPECT_EQ(Tree(form.Menu("Effects1")), before);
  InstallEffectsMenu(form, EffectRegistry::Instance());
  EXPECT_EQ(Tree(form.Menu("Effects1")), before);
}

TEST_F(EffectsMenuTest, EachEffectIsAnItemOfItsSubmenuInOrder) {
  TMainForm form({"tessarine"});
  InstallEffectsMenu(form, registry);
  EXPECT_EQ(Captions(form.Menu("Color1")), (std::vector<std::string>{"Brightness", "Auto Contrast"}));
  EXPECT_EQ(Captions(form.Menu("Frame1")), (std::vector<std::string>{"Blur"}));
  EXPECT_TRUE(Captions(form.Menu("Frame11")).empty());
  EXPECT_EQ(Captions(form.Menu("Special1")), (std::vector<std::string>{"Wave"}));
  // Nothing runs them yet: like every item without a command they stay disabled.
  for (const Effect& e : registry.Effects()) {
    QAction* item = form.MenuItem(QString::fromStdString(EffectItemName(e)));
    ASSERT_NE(item, nullptr) << e.name;
    EXPECT_FALSE(item->isEnabled()) << e.name;
  }
}

TEST_F(EffectsMenuTest, ChoosingAnItemRunsItsEffect) {
  TMainForm form({"tessarine"});
  std::vector<std::string> ran;
  InstallEffectsMenu(form, registry, [&ran](const Effect& e) { ran.push_back(e.operation); });
  for (const char* operation : {"auto-contrast", "wave", "brightness"}) {
    QAction* item = form.MenuItem(QString::fromStdString(EffectItemName(registry.Get(operation))));
    ASSERT_NE(item, nullptr) << operation;
    EXPECT_TRUE(item->isEnabled()) << operation;
    item->trigger();
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"auto-contrast", "wave", "brightness"}));
}

}  // namespace
