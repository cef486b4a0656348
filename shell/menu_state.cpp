#include "shell/menu_state.h"

MenuState MainMenuState(const MenuStateInputs& in, const std::map<std::string, bool>& previous) {
  MenuState st;
  auto& e = st.enabled;
  // 1. Edit commands off; pasting as a new icon only needs a bitmap on the clipboard.
  for (const char* name : {"Undo2", "Redo1", "Cut1", "Copy1", "Delete1", "Pasteasnewselection1", "Pastetrans",
                           "SelectAll1", "PasteFrom1"})
    e[name] = false;
  e["PasteasnewImage1"] = in.clip;
  e["Paste1"] = in.clip;
  e["PasteHide1"] = in.clip;
  e["Extract1"] = in.cutPanelVisible;
  e["ReplicateSelectedArea1"] = in.cutPanelVisible;
  // 2. A document window is active.
  if (in.open && in.active) {
    e["PasteFrom1"] = true;
    if (in.undoOn) {
      e["Undo2"] = in.undoButton;
      e["Redo1"] = in.redoButton;
    }
    for (const char* name : {"Cut1", "Copy1", "Delete1", "CutHide1", "CopyHide1"}) e[name] = in.selector;
    e["SelectAll1"] = true;
    for (const char* name : {"Paste1", "PasteHide1", "PasteasnewImage1", "Pasteasnewselection1", "Pastetrans"})
      e[name] = in.clip;
  }
  // 3. The histories follow Undo and Redo.
  e["ViewRedoHistory1"] = e["Redo1"];
  e["ViewUndoHistory1"] = e["Undo2"];
  e["UndoAll1"] = e["Undo2"];
  // 4. Commands that need a document.
  for (const char* name :
       {"Color1", "Frame1", "Frame11", "Special1", "UserDefined1", "Plugins1", "Shadow1", "Background1",
        "AutoHideToolBar1", "ToolBar2", "Tile1", "TileVertical1", "Cascade1", "SelectPrinter1", "SaveAs1", "Close2",
        "CloseAll1", "SaveAsPalmPilotDateBookicon1", "Duplicate1", "Info1", "ColorDepth1", "Preview1",
        "EnlargeCanvas1", "Resample1", "Resize1", "FlipHorizontal1", "FlipVertical1", "Rotate1", "RotatebyDegree1",
        "Skew1", "Invert1", "Clear1", "DitherOptions1", "SeperateColorChannels1", "CombineColorChannels1",
        "Perspective1", "SetCursorHotSpot1"})
    e[name] = in.open;
  st.separatorN14 = in.open;
  st.checked["AntiAliasRotation1"] = in.antiAlias;
  // 5. Save.
  e["Save1"] = in.active ? in.open && in.modified : in.open;
  // 6. Palette and magnification.
  e["SetPalette1"] = true;
  e["MagnifyCanvas1"] = in.open && in.active && in.docKind == 0;
  // 7. and 8. The active document's depth.
  auto keep = [&](const char* name) {
    auto it = previous.find(name);
    if (it != previous.end()) e[name] = it->second;
  };
  if (in.active) {
    st.documentPopupItems = true;
    e["Crop1"] = in.cutPanelVisible;
    if (in.depth == 0 || in.depth >= 3) e["SetPalette1"] = false;
    e["N16MillionColors1"] = in.depth != 3 && in.screenTrueColor;
  } else {
    e["SetPalette1"] = false;
    keep("Crop1");
    keep("N16MillionColors1");
  }
  return st;
}

const std::set<std::string>& ClipboardCommands() {
  // Read off the rules themselves, so a rule that starts reading the clipboard is never missed:
  // the items whose state differs with the clipboard alone, whatever is open.
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    for (int open = 0; open < 2; ++open)
      for (int active = 0; active < 2; ++active)
        for (int selector = 0; selector < 2; ++selector) {
          MenuStateInputs in;
          in.open = open, in.active = active, in.selector = selector;
          in.clip = false;
          const MenuState without = MainMenuState(in);
          in.clip = true;
          const MenuState with = MainMenuState(in);
          for (const auto& [name, on] : with.enabled) {
            auto other = without.enabled.find(name);
            if (other == without.enabled.end() || other->second != on) out.insert(name);
          }
        }
    return out;
  }();
  return names;
}
