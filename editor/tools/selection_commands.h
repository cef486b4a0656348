#pragma once
// The selection's commands of the main window that the canvas and the tool change call
// before the commands themselves are built: "Extract/Place selected area" (Enter, Auto Cut),
// "Delete" (Escape) and the two pop-up menus of the selection and of the floating layer. The
// main window installs its own; the plain one does nothing, so a program without windows (and
// a test that installs none) simply leaves the selection as it is.

class TSelectionCommands {
 public:
  virtual ~TSelectionCommands() = default;
  // "Extract/Place selected area" with the Cut item as sender: lifts the selection into a
  // floating layer, or places the floating layer.
  virtual void ExtractPlace() {}
  // "Delete": throws away the selection, the floating layer and the object being edited.
  virtual void DeleteSelection() {}
  // The floating layer's menu at a screen point.
  virtual void PopupFloatMenu(int /*globalX*/, int /*globalY*/) {}
  // The selection's menu at a screen point; its point items only for a region selection.
  virtual void PopupSelectionMenu(int /*globalX*/, int /*globalY*/, bool /*region*/) {}
};

// The installed commands; the plain ones until the main window installs its own.
TSelectionCommands& SelectionCommands();
// Installs `commands` (null: back to the plain ones).
void SetSelectionCommands(TSelectionCommands* commands);
