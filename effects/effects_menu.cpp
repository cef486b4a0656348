#include "effects/effects_menu.h"

#include <QMenu>

#include "effects/effect_registry.h"
#include "shell/main_form.h"

namespace {

// The main window's name of each Effects submenu.
const char* SubmenuOf(EffectMenu menu) {
  switch (menu) {
    case EffectMenu::Color:
      return "Color1";
    case EffectMenu::Outline:
      return "Frame1";
    case EffectMenu::Tile:
      return "Frame11";
    case EffectMenu::Special:
      return "Special1";
  }
  return "Special1";
}

}  // namespace

std::string EffectItemName(const Effect& effect) { return "effect:" + effect.operation; }

void InstallEffectsMenu(TMainForm& form, const EffectRegistry& registry, EffectRunner run) {
  for (const Effect& effect : registry.Effects()) {
    QMenu* submenu = form.Menu(SubmenuOf(effect.menu));
    if (!submenu) continue;
    const QString item = QString::fromStdString(EffectItemName(effect));
    form.AddItem(submenu, item, QString::fromStdString(effect.name));
    if (run) form.SetCommand(item, [run, effect] { run(effect); });
  }
}
