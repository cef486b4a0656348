#pragma once
// The main window's two menus of what the pointer tool holds: PopupMenu2 for the floating
// layer ("Place Region", "Replicate Region", "Crop Region", "Make Region a Brush", "Scale to
// Fit Icon") and PopupMenu3 for the selection ("Cut", "Copy", "Delete", "Select All", then
// "Add Point" and "Delete Point" for a region). The document windows pop them up through the
// selection commands installed here. Only "Make Region a Brush" has its command yet; the
// other items stay disabled until theirs are built.

class TMainForm;
class TDocumentCommands;

void InstallSelectionMenus(TMainForm& form, TDocumentCommands& commands);
