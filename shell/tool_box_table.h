#pragma once
// The tool box as data: its seventeen tools (buttons, hints, places, arrows, variant menus and
// the code a document records for each), the variant items of the menus, and the rule that
// decides when a release opens a tool's menu. Plain C++, so the tables and the rule are tested
// without windows.

#include <span>
#include <string_view>

// Where a tool button sits in the two-column grid of the tool box.
enum TToolColumn : int { tcLeft = 0, tcRight = 1, tcMiddle = 2 };

struct ToolBoxTool {
  const char* name;  // the button: "DrawingTool", "NeedleTool", ...
  const char* hint;  // the tool tip, exactly as shown
  int y;
  TToolColumn column;
  int x;              // 0: the column's own place
  int initialTag;     // the variant the button starts with
  const char* arrow;  // its drop-down arrow button, or nullptr
  const char* menu;   // its variant menu, or nullptr
  int code;           // the tool code a document records
  bool recordsPress;  // its press records whether it was already down (ToolWasDown)
  bool hasRelease;    // its release hands the tool to every document
};

struct ToolVariantItem {
  const char* tool;     // the tool button the item belongs to
  const char* menu;     // the variant menu
  const char* name;     // the item: "Normal1", "Chalk1", ...
  const char* caption;  // exactly as shown
  int image;            // index of its picture among the menu pictures
  int tag;              // the variant it stores in the tool button's Tag
};

std::span<const ToolBoxTool> ToolBoxTools();
std::span<const ToolVariantItem> ToolVariantItems();
// The tool of a button name, or of a document's tool code; null when there is none.
const ToolBoxTool* ToolNamed(std::string_view name);
const ToolBoxTool* ToolOfCode(int code);
// The tool whose arrow button this is; null for any other name.
const ToolBoxTool* ToolOfArrow(std::string_view arrow);

// Mouse buttons as the tool box's handlers receive them.
enum TToolMouseButton : int { tmbLeft = 0, tmbRight = 1, tmbMiddle = 2 };

// Whether a release opens the tool's variant menu: a press on the arrow always does; on the
// tool itself a left (or middle) press on the tool already down, or a right press on a tool
// that was not down. So newly choosing a tool with the left button, and a right press on the
// current tool, leave the menu shut.
bool VariantMenuOpens(bool toolWasDown, int mouseButton, bool fromArrow);
