#pragma once
// Fills the main window's Effects submenus from an effect registry: each effect becomes an
// item of its submenu, in registration order. With no effect registered the menu stays as
// the main window builds it.

#include <functional>
#include <string>

class TMainForm;
class EffectRegistry;
struct Effect;

// What choosing an effect's item does.
using EffectRunner = std::function<void(const Effect&)>;

// Without a runner the items stay disabled, as every item does until its command is
// installed (SetCommand under EffectItemName).
void InstallEffectsMenu(TMainForm& form, const EffectRegistry& registry, EffectRunner run = {});

// The name of an effect's menu item.
std::string EffectItemName(const Effect& effect);
