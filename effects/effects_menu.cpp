/*
 * Keeps one fixed table that ties an effect number to its dialog page, menu item name, caption and
 * submenu, and uses it to build the main window's effect items. InstallEffectsMenu walks the table
 * in order, adds the submenu items the window lacks, and binds an item to the runner when its page
 * is registered. A chosen item hands the runner nothing but its number, and EffectMenuEntryOf
 * turns that number back into the page and the rest of the entry.
 */
#include "effects/effects_menu.h"

#include <QMenu>

#include "shell/main_form.h"

namespace {

using M = EffectMenu;

// The order here is menu order, not tag order, so a tag must not be used as an index: tag 5 stands
// twelfth, after tag 39. The page string is the key given to the registry and can differ from the
// caption in spelling, as "ThresHold" does from "Threshold". The vector is filled during static
// initialization, so static constructors in other source files must not rely on it.
const std::vector<EffectMenuEntry> kEntries = {
    // Color
    {0, "Brightness", "Brightness1", "Brightness", M::Color, ""},
    {1, "Auto Contrast", "AutoContrast1", "Auto Contrast", M::Color, ""},
    {2, "Hue and Saturation", "HueandSaturation1", "Hue and Saturation", M::Color, ""},
    {3, "Reduce Colors", "ReduceColors1", "Reduce Colors", M::Color, ""},
    {4, "Gamma Correction", "GammaCorrection1", "Gamma Correction", M::Color, "F3"},
    {6, "Convert to Grays", "ConverttoGrays1", "Convert to Grays", M::Color, ""},
    {7, "Posterize", "Posterize1", "Posterize", M::Color, ""},
    {8, "ThresHold", "Threshold1", "Threshold", M::Color, ""},
    {9, "HalfTone", "HalfTone1", "Halftone", M::Color, ""},
    {10, "Line Engrave", "LineEngrave1", "Line Engrave", M::Color, ""},
    {39, "Tint", "Tint1", "Tint", M::Color, ""},
    {5, "Equalize", "Equalize1", "Equalize", M::Color, ""},
    {40, "Spotlight", "SpotLight1", "SpotLight", M::Color, ""},
    {45, "Color Correction", "ColorCorrection1", "Color Correction", M::Color, ""},
    // Outline
    {11, "Blur", "Blur1", "Blur", M::Outline, ""},
    {12, "Sharpen", "SharpenUnsharpen1", "Sharpen", M::Outline, ""},
    {31, "Contour", "Contour1", "Contour", M::Outline, ""},
    {29, "Bump", "Bump1", "Bump", M::Outline, ""},
    {13, "Fuzz Edge", "FuzzEdge1", "Fuzz Edge", M::Outline, ""},
    {14, "Curl Edges", "CurlEdge1", "Curl Edge", M::Outline, ""},
    {17, "Detect Edges", "DetectEdges1", "Detect Edges", M::Outline, ""},
    {22, "Acid Wash", "AcidWash1", "Acid Wash", M::Outline, ""},
    {44, "Enhance Photo", "EnhancePhoto1", "Enhance Photo", M::Outline, ""},
    // Tile
    {15, "Tile Maker", "Tilemaker1", "Make Tile", M::Tile, ""},
    {33, "Marbleize", "Marblize1", "Marblize", M::Tile, ""},
    {34, "Mirror", "Mirror1", "Mirror", M::Tile, ""},
    {18, "mosaic", "Mosaic1", "Mosaic", M::Tile, ""},
    {37, "Perspective", "Perspective2", "Perspective", M::Tile, ""},
    {41, "Texture", "Textures1", "Texture", M::Tile, ""},
    {42, "Mesh", "Mesh1", "Mesh", M::Tile, ""},
    // Special
    {16, "Wave", "Wave1", "Wave", M::Special, ""},
    {19, "Add Noise", "AddNoise1", "Add Noise", M::Special, ""},
    {20, "Motion", "Motion1", "Motion", M::Special, ""},
    {21, "Oil Paint", "OilPaint1", "Oil Paint", M::Special, ""},
    {25, "Whirlpool", "Whirlpool1", "Whirlpool", M::Special, ""},
    {26, "Ripple", "Ripple1", "Ripple", M::Special, ""},
    {27, "Pinch", "Pinch1", "Pinch", M::Special, ""},
    {35, "Lens", "PeepHole1", "Lens", M::Special, ""},
    {36, "Pixelize", "pixelize1", "Pixelize", M::Special, ""},
    {38, "Spray", "Spray1", "Spray", M::Special, ""},
    {30, "Cloud", "Cloud1", "Cloud", M::Special, ""},
    {23, "Melt", "Melt1", "Melt", M::Special, ""},
    {28, "Solarize", "Solarize1", "Solarize", M::Special, ""},
    {43, "WaterMark", "WaterMark1", "WaterMark", M::Special, ""},
    // The Effects menu itself (its items are built with the menu)
    {24, "User Defined", "UserDefined1", "User Defined", M::Main, ""},
    {32, "Plugins", "Plugins1", "Plugins", M::Main, ""},
};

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
    case EffectMenu::Main:
      return "Effects1";
  }
  // Reached only by a value outside the enumerators; it falls back to the top menu's name.
  return "Effects1";
}

}  // namespace

const std::vector<EffectMenuEntry>& EffectMenuEntries() { return kEntries; }

// A linear search by tag, with null for a tag the table lacks. The pointer leads into the constant
// table, so it stays valid while the program runs and the caller must not delete it.
const EffectMenuEntry* EffectMenuEntryOf(int tag) {
  for (const EffectMenuEntry& e : kEntries)
    if (e.tag == tag) return &e;
  return nullptr;
}

void InstallEffectsMenu(TMainForm& form, const EffectRegistry& registry, EffectRunner run) {
  for (const EffectMenuEntry& entry : kEntries) {
    const QString item = entry.item;
    if (entry.menu != EffectMenu::Main) {
      // An item the main window already lists keeps its place and still gets the runner.
      QMenu* submenu = form.Menu(SubmenuOf(entry.menu));
      // The lookup by name keeps a second call from adding an item twice. A submenu the window
      // does not have is skipped.
      if (submenu && !form.MenuItem(item))
        form.AddItem(submenu, item, entry.caption, QKeySequence(QString::fromLatin1(entry.shortcut)));
    }
    // Looked up again because the item may have just been added. Entries of the Main menu are not
    // created above, so they are bound only if the window already has them.
    if (run && form.MenuItem(item) && registry.Find(entry.page)) {
      const int tag = entry.tag;
      // The lambda holds its own copies of the runner and the tag, as it is called long after this
      // loop and its parameters are gone.
      form.SetCommand(item, [run, tag] { run(tag); });
    }
  }
  // The hidden "Web Effects" item does nothing.
  if (run && form.MenuItem("WebEffects1")) form.SetCommand("WebEffects1", [] {});
}
