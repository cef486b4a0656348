#pragma once
// The main window's two menus of what the pointer tool holds: PopupMenu2 for the floating
// layer ("Place Region", "Replicate Region", "Crop Region", "Make Region a Brush", "Scale to
// Fit Icon") and PopupMenu3 for the selection ("Cut", "Copy", "Delete", "Select All", then
// "Add Point" and "Delete Point" for a region). The document windows pop them up through the
// selection commands installed here, which also take Enter, Escape and Auto Cut to the
// main window's Extract/Place and Delete. Each item runs the main window's command of its
// kind; "Crop Region" stays disabled until its command is built.

class TMainForm;
class TDocumentCommands;

void InstallSelectionMenus(TMainForm& form, TDocumentCommands& commands);
