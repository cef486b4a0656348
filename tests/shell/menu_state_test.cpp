#include <gtest/gtest.h>

#include "shell/menu_state.h"

namespace {

bool On(const MenuState& st, const char* name) {
  auto it = st.enabled.find(name);
  EXPECT_NE(it, st.enabled.end()) << name;
  return it != st.enabled.end() && it->second;
}

const char* const kEditCommands[] = {"Undo2", "Redo1", "Cut1", "Copy1", "Delete1", "Pasteasnewselection1",
                                     "Pastetrans", "SelectAll1", "PasteFrom1", "UndoAll1", "ViewUndoHistory1",
                                     "ViewRedoHistory1"};

TEST(MenuState, NoDocumentWithABitmapOnTheClipboard) {
  MenuStateInputs in;
  in.clip = true;
  MenuState st = MainMenuState(in);
  EXPECT_TRUE(On(st, "Paste1"));
  EXPECT_TRUE(On(st, "PasteasnewImage1"));
  for (const char* name : kEditCommands) EXPECT_FALSE(On(st, name)) << name;
  for (const char* name : {"Save1", "SaveAs1", "Close2", "Tile1", "Cascade1", "Color1", "SetPalette1"})
    EXPECT_FALSE(On(st, name)) << name;
  EXPECT_FALSE(st.separatorN14);
}

MenuStateInputs ActiveDocument(int depth) {
  MenuStateInputs in;
  in.open = in.active = true;
  in.depth = depth;
  return in;
}

TEST(MenuState, PaletteAndTrueColourFollowTheDepth) {
  struct Case {
    int depth;
    bool screenTrueColor;
    bool setPalette, millions;
  };
  const Case cases[] = {
      {0, true, false, true},  {1, true, true, true},    {2, true, true, true},
      {3, true, false, false}, {4, true, false, true},   {2, false, true, false},
  };
  for (const Case& c : cases) {
    MenuStateInputs in = ActiveDocument(c.depth);
    in.screenTrueColor = c.screenTrueColor;
    MenuState st = MainMenuState(in);
    EXPECT_EQ(On(st, "SetPalette1"), c.setPalette) << c.depth;
    EXPECT_EQ(On(st, "N16MillionColors1"), c.millions) << c.depth;
  }
}

TEST(MenuState, UndoCommandsNeedUndoOn) {
  MenuStateInputs in = ActiveDocument(2);
  in.undoButton = in.redoButton = true;
  in.undoOn = false;
  MenuState off = MainMenuState(in);
  for (const char* name : {"Undo2", "Redo1", "ViewUndoHistory1", "UndoAll1", "ViewRedoHistory1"})
    EXPECT_FALSE(On(off, name)) << name;
  in.undoOn = true;
  in.redoButton = false;
  MenuState on = MainMenuState(in);
  EXPECT_TRUE(On(on, "Undo2"));
  EXPECT_TRUE(On(on, "UndoAll1"));
  EXPECT_TRUE(On(on, "ViewUndoHistory1"));
  EXPECT_FALSE(On(on, "Redo1"));
  EXPECT_FALSE(On(on, "ViewRedoHistory1"));
}

TEST(MenuState, CutCopyDeleteOnlyWithTheSelector) {
  for (bool selector : {false, true}) {
    MenuStateInputs in = ActiveDocument(4);
    in.selector = selector;
    MenuState st = MainMenuState(in);
    for (const char* name : {"Cut1", "Copy1", "Delete1", "CutHide1", "CopyHide1"})
      EXPECT_EQ(On(st, name), selector) << name;
    EXPECT_TRUE(On(st, "SelectAll1"));
    EXPECT_TRUE(On(st, "PasteFrom1"));
  }
}

TEST(MenuState, SaveFollowsTheModifiedFlag) {
  MenuStateInputs in = ActiveDocument(4);
  EXPECT_FALSE(On(MainMenuState(in), "Save1"));
  in.modified = true;
  EXPECT_TRUE(On(MainMenuState(in), "Save1"));
  // A document window is open but none is active (another kind of child has the focus).
  MenuStateInputs inactive;
  inactive.open = true;
  EXPECT_TRUE(On(MainMenuState(inactive), "Save1"));
  EXPECT_TRUE(On(MainMenuState(inactive), "SaveAs1"));
}

TEST(MenuState, CropAndMillionsKeepTheirStateWithoutAnActiveDocument) {
  MenuStateInputs in;
  in.open = true;
  MenuState st = MainMenuState(in, {{"Crop1", true}, {"N16MillionColors1", false}});
  EXPECT_TRUE(On(st, "Crop1"));
  EXPECT_FALSE(On(st, "N16MillionColors1"));
  EXPECT_FALSE(On(st, "SetPalette1"));
  MenuStateInputs active = ActiveDocument(2);
  active.cutPanelVisible = true;
  MenuState withCut = MainMenuState(active, {{"Crop1", false}});
  EXPECT_TRUE(On(withCut, "Crop1"));
  EXPECT_TRUE(On(withCut, "Extract1"));
  EXPECT_TRUE(withCut.documentPopupItems);
}

TEST(MenuState, MagnifyCanvasOnlyForIconDocuments) {
  MenuStateInputs in = ActiveDocument(4);
  EXPECT_TRUE(On(MainMenuState(in), "MagnifyCanvas1"));
  in.docKind = 1;
  EXPECT_FALSE(On(MainMenuState(in), "MagnifyCanvas1"));
}

TEST(MenuState, AntiAliasCheckFollowsTheField) {
  MenuStateInputs in;
  in.antiAlias = true;
  EXPECT_TRUE(MainMenuState(in).checked.at("AntiAliasRotation1"));
}

}  // namespace
