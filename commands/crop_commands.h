#pragma once
// Crop as the main window runs it: the Image menu's "Crop", the cut panel's "Crop selected
// area" button and the floating selection's "Crop Region" cut the active document to the
// selection, or to the floating selection when there is no selection.

class TDocumentCommands;
class TMainForm;

void InstallCropCommands(TMainForm& form, TDocumentCommands& commands);
// The command itself; false when nothing was cut.
bool Crop1Click(TMainForm& form, TDocumentCommands& commands);
