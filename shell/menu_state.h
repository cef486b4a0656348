#pragma once
// Which main-menu commands are enabled when a menu opens: pure rules over what is open,
// so each case can be checked without windows. The main window gathers the inputs and
// applies the result to its menu items by name.

#include <map>
#include <set>
#include <string>

struct MenuStateInputs {
  bool open = false;          // at least one document window
  bool active = false;        // the active MDI child is a document window
  bool clip = false;          // the clipboard holds a bitmap
  bool selector = false;      // the Selector tool is down
  int depth = 0;              // active document's depth index 0..4
  bool modified = false;      // active document's Modified flag
  int docKind = 0;            // active document's kind (0 icon, 1 animation, 2 library)
  bool undoOn = true;         // "&Undo On" checked
  bool undoButton = false;    // enabled state of the Undo button
  bool redoButton = false;    // enabled state of the Redo button
  bool cutPanelVisible = false;
  bool antiAlias = false;
  bool screenTrueColor = true;  // the display shows more than 256 colours
};

struct MenuState {
  std::map<std::string, bool> enabled;  // by item name; items not named keep their state
  std::map<std::string, bool> checked;
  bool separatorN14 = false;
  bool documentPopupItems = false;  // the document window's own pop-up items enabled
};

// Applies the rules in their order (later rules override earlier ones). previous holds the
// items' current states: "Crop" and "16.7 Million Colors" keep theirs when no document
// window is active.
MenuState MainMenuState(const MenuStateInputs& in, const std::map<std::string, bool>& previous = {});

// The items whose rule reads the clipboard. Asking the clipboard is a round trip to the display
// server (who owns the selection, what it offers), so the window asks only when one of these is
// installed or on a button.
const std::set<std::string>& ClipboardCommands();
