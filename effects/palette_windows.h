#pragma once
// Installs the colour drop-down and the palette editor behind the main window's waiting
// buttons: the colour bar's "Select from entire color palette", the tool bar's "Shadow Color",
// the preferences' two colour pickers and "Set Default Palette", and the link through which
// live picks reach the active document.

class TMainForm;
class TDocumentCommands;

void InstallPaletteWindows(TMainForm& form, TDocumentCommands& commands);
