/*
 * Holds the tool box's fixed data, one table of tools and one of their menu variants, and answers
 * lookups in it. The tables are tied together by text: a variant row repeats its tool's name and
 * menu name, so renaming either means changing both tables. Lookups walk the tool rows from the
 * top and return a pointer into the table, or null when nothing matches. Such a pointer stays
 * valid for the whole run, so callers may keep it and compare tools by address. VariantMenuOpens
 * stands apart from the data and decides from its arguments alone whether a release opens a menu.
 */
#include "shell/tool_box_table.h"

namespace {

// clang-format off
const ToolBoxTool kTools[] = {
    // name            hint                            y    column    x   tag arrow            menu                    code press  release
    {"DrawingTool",   "Paint Brush Tool ",            0,   tcLeft,   0,  0, "SpeedButton7",  "drawingtoolpopupmenu", 0,   true,  true},
    {"NeedleTool",    "Color Extracter Tool",         0,   tcRight,  0,  0, "SpeedButton6",  "NeedleToolPopup",      1,   true,  true},
    {"RectangleTool", "Rectangle Tool",               26,  tcLeft,   0,  0, "SpeedButton8",  "recttoolpopupmenu",    2,   true,  true},
    {"CircleTool",    "Circle Tool",                  26,  tcRight,  0,  0, "SpeedButton16", "circletoolPopupMenu",  3,   true,  true},
    {"LineTool",      "Line Tool",                    52,  tcLeft,   0,  0, "SpeedButton9",  "LineToolPopupmenu",    4,   true,  true},
    {"filltool",      "Fill Tool",                    52,  tcRight,  0,  0, "SpeedButton17", "FillToolPopupMenu",    9,   true,  true},
    {"SelectorTool",  "Scissor Tool",                 78,  tcLeft,   0,  0, "SpeedButton11", "Cuttoolpopupmenu",     7,   true,  true},
    {"CloneTool",     "Clone Tool",                   78,  tcRight,  46, 0, nullptr,         nullptr,                12,  false, true},
    {"MagnifyTool",   "Magnify Tool",                 106, tcLeft,   0,  0, nullptr,         nullptr,                8,   false, true},
    {"rect3dtool",    "3D Object Tool",               106, tcRight,  0,  5, nullptr,         nullptr,                15,  true,  true},
    {"TextTool",      "Text Tool, just start typing", 136, tcLeft,   0,  0, "SpeedButton12", nullptr,                11,  false, false},
    {"EraseTool",     "Eraser Tool",                  136, tcRight,  0,  0, "SpeedButton18", "EraserToolPopupMenu",  10,  true,  true},
    {"SpecialTool",   "Retouch Tool",                 164, tcLeft,   0,  1, "SpeedButton13", "SpecialToolPopupMenu", 5,   true,  true},
    {"EffectTool",    "Effects Brush Tool",           164, tcRight,  0,  0, "SpeedButton19", "EffecttoolPopupMenu",  14,  true,  true},
    {"StampTool",     "Clipart library tool",         190, tcLeft,   0,  0, "SpeedButton14", nullptr,                13,  true,  true},
    {"puttytool",     "Distort Tool",                 190, tcRight,  0,  0, "SpeedButton20", "puttytoolPopupMenu",   17,  true,  true},
    {"PointerTool",   "Selector Tool",                226, tcMiddle, 28, 0, nullptr,         nullptr,                6,   false, true},
};

// Menu order is the order of the rows; the Tags are the variants the tools know, not the
// positions in the menus.
const ToolVariantItem kVariants[] = {
    {"DrawingTool", "drawingtoolpopupmenu", "Normal1", "Normal", 3, 0},
    {"DrawingTool", "drawingtoolpopupmenu", "Chalk1", "Chalk", 4, 1},
    {"DrawingTool", "drawingtoolpopupmenu", "Crayon1", "Crayon", 5, 8},
    {"DrawingTool", "drawingtoolpopupmenu", "Pencil1", "Pencil", 6, 3},
    {"DrawingTool", "drawingtoolpopupmenu", "Oil1", "Oil", 7, 2},
    {"DrawingTool", "drawingtoolpopupmenu", "WaterColor1", "Water Color", 8, 5},
    {"DrawingTool", "drawingtoolpopupmenu", "PaintwithImage1", "Paint with Image", 9, 4},
    {"RectangleTool", "recttoolpopupmenu", "Rectangle1", "Rectangle", 10, 0},
    {"RectangleTool", "recttoolpopupmenu", "N3DShapes1", "3D Shapes", 11, 2},
    {"RectangleTool", "recttoolpopupmenu", "RoundedRectangle1", "Rounded Rectangle", 12, 1},
    {"RectangleTool", "recttoolpopupmenu", "FuzzyRectangle1", "Fuzzy Rectangle", 13, 3},
    {"RectangleTool", "recttoolpopupmenu", "BorderRectangle1", "Border Rectangle", 14, 4},
    {"RectangleTool", "recttoolpopupmenu", "GradientRectangle1", "Gradient Rectangle", 50, 5},
    {"CircleTool", "circletoolPopupMenu", "Circle1", "Circle", 15, 0},
    {"CircleTool", "circletoolPopupMenu", "MultisidedPolygon1", "Multi sided Polygon", 16, 1},
    {"CircleTool", "circletoolPopupMenu", "Star1", "Star", 17, 2},
    {"CircleTool", "circletoolPopupMenu", "FuzzyCircle1", "Fuzzy Circle", 18, 3},
    {"CircleTool", "circletoolPopupMenu", "BorderPolygon1", "Border Polygon", 19, 4},
    {"LineTool", "LineToolPopupmenu", "Line1", "Line", 20, 0},
    {"LineTool", "LineToolPopupmenu", "Arrow1", "Arrow", 21, 1},
    {"LineTool", "LineToolPopupmenu", "CurvedLine1", "Curved Line", 22, 3},
    {"LineTool", "LineToolPopupmenu", "GradientLine1", "Gradient Line", 51, 4},
    {"filltool", "FillToolPopupMenu", "FloodFill1", "Flood Fill", 23, 0},
    {"filltool", "FillToolPopupMenu", "FilltoBorder1", "Fill to Border", 24, 1},
    {"filltool", "FillToolPopupMenu", "ReplaceColor1", "Replace Color", 25, 2},
    {"SelectorTool", "Cuttoolpopupmenu", "SelectRectangle1", "Select Rectangle", 26, 0},
    {"SelectorTool", "Cuttoolpopupmenu", "SelectCircle1", "Select Circle", 27, 1},
    {"SelectorTool", "Cuttoolpopupmenu", "SelectRegion1", "Select Region", 28, 2},
    {"SelectorTool", "Cuttoolpopupmenu", "SelectbyFilling1", "Select by Filling", 29, 3},
    {"EraseTool", "EraserToolPopupMenu", "Erase1", "Erase", 30, 0},
    {"EraseTool", "EraserToolPopupMenu", "ColortoColorErase1", "Color to Color Erase", 31, 1},
    {"EraseTool", "EraserToolPopupMenu", "ChannelErase1", "Channel Erase", 32, 2},
    {"SpecialTool", "SpecialToolPopupMenu", "Scatter1", "Scatter", 33, 1},
    {"SpecialTool", "SpecialToolPopupMenu", "Splatter1", "Splatter", 34, 0},
    {"SpecialTool", "SpecialToolPopupMenu", "Smudge1", "Smudge", 35, 2},
    {"SpecialTool", "SpecialToolPopupMenu", "Sharpen1", "Sharpen", 36, 3},
    {"SpecialTool", "SpecialToolPopupMenu", "Darken1", "Darken", 37, 4},
    {"SpecialTool", "SpecialToolPopupMenu", "Lighten1", "Lighten", 38, 5},
    {"EffectTool", "EffecttoolPopupMenu", "Ripple2", "Ripple", 39, 0},
    {"EffectTool", "EffecttoolPopupMenu", "AddNoise2", "Add Noise", 40, 1},
    {"EffectTool", "EffecttoolPopupMenu", "Oil2", "Oil", 41, 2},
    {"EffectTool", "EffecttoolPopupMenu", "Gray1", "Gray", 42, 3},
    {"EffectTool", "EffecttoolPopupMenu", "Tint2", "Tint", 43, 4},
    {"EffectTool", "EffecttoolPopupMenu", "Emboss1", "Emboss", 44, 6},
    {"puttytool", "puttytoolPopupMenu", "Putty1", "Putty", 45, 0},
    {"puttytool", "puttytoolPopupMenu", "FishEye1", "FishEye", 46, 1},
    {"puttytool", "puttytoolPopupMenu", "Deform1", "Deform", 47, 6},
    {"puttytool", "puttytoolPopupMenu", "Swirl1", "Swirl", 48, 3},
    {"puttytool", "puttytoolPopupMenu", "Bulge1", "Bulge", 49, 5},
    {"NeedleTool", "NeedleToolPopup", "ColorExtractor1", "Color Extractor", 0, 0},
    {"NeedleTool", "NeedleToolPopup", "TransColorExtractor1", "Trans Color Extractor", 1, 1},
    {"NeedleTool", "NeedleToolPopup", "SetCursorHotSpot2", "Set Cursor Hot Spot", 2, 2},
};
// clang-format on

}  // namespace

// A view of the static table, not a copy, so it costs nothing to call and never dangles. Rows may
// have a null arrow or menu, as CloneTool has both, and code that walks them must test before
// using either as text.
std::span<const ToolBoxTool> ToolBoxTools() { return kTools; }
// Holds the rows of all tools one after another, so a caller picks out its own by tool name. A Tag
// is unique only within a tool: 1 is Chalk for DrawingTool but Rounded Rectangle for
// RectangleTool. Tags may also skip numbers, so they cannot serve as positions.
std::span<const ToolVariantItem> ToolVariantItems() { return kVariants; }

// The comparison is exact and minds case, and the names do not share one style: "filltool" is
// found, "FillTool" is not.
const ToolBoxTool* ToolNamed(std::string_view name) {
  for (const ToolBoxTool& t : kTools)
    if (name == t.name) return &t;
  return nullptr;
}

// Codes are not row positions: 9 gives filltool, which is the sixth row. They have to stay unique,
// because the first match wins and a second tool with the same code would never be found. Code 16
// belongs to no tool, so a number within the range can still give null.
const ToolBoxTool* ToolOfCode(int code) {
  for (const ToolBoxTool& t : kTools)
    if (t.code == code) return &t;
  return nullptr;
}

// The null test must come first, because four tools have no arrow and comparing text with a null
// pointer is undefined. A tool found here need not have a menu: "SpeedButton12" gives TextTool,
// whose menu is null.
const ToolBoxTool* ToolOfArrow(std::string_view arrow) {
  for (const ToolBoxTool& t : kTools)
    if (t.arrow && arrow == t.arrow) return &t;
  return nullptr;
}

// toolWasDown is the state before the press. A press can itself put the tool down, so the state at
// release time would make a first left click look like a second one. Whether the tool has a menu
// at all is not looked at here.
bool VariantMenuOpens(bool toolWasDown, int mouseButton, bool fromArrow) {
  // An arrow opens the menu whatever the button and whatever the tool's state, so this comes
  // before the rule for the tool button itself.
  if (fromArrow) return true;
  const bool right = mouseButton == tmbRight;
  // Opens when exactly one of the two holds: a left click on a tool already down, or a right click
  // on one that was not. A left click on a tool that was up just chooses it, and a right click on
  // one already down opens nothing. Any button other than the right counts as left.
  return toolWasDown != right;
}
