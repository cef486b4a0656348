#pragma once
// The main window's Effects menu: the 46 effect items with the effect numbers they carry as
// tags, the page of the effects dialog each opens, and where each stands in the menu.

#include <functional>
#include <string>
#include <vector>

#include "effects/effect_registry.h"

class TMainForm;

// One effect item of the Effects menu.
struct EffectMenuEntry {
  int tag;           // the effect number 0..45
  const char* page;  // the effects dialog's page it opens
  const char* item;  // the menu item's name
  const char* caption;
  EffectMenu menu;  // its submenu, or the Effects menu itself
  const char* shortcut;
};

// The 46 items in the order the menu lists them: the Color, Outline, Tile and Special
// submenus, then the two items of the Effects menu itself.
const std::vector<EffectMenuEntry>& EffectMenuEntries();
// The entry of a tag; null outside 0..45.
const EffectMenuEntry* EffectMenuEntryOf(int tag);

// What choosing an effect item does: the effects dialog on the page of the tag.
using EffectRunner = std::function<void(int tag)>;

// Adds the effect items to the Effects submenus. Without a runner every item stays disabled;
// with one, the items whose page the registry has run it with their tag.
void InstallEffectsMenu(TMainForm& form, const EffectRegistry& registry, EffectRunner run = {});
