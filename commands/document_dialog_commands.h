#pragma once
// The Image and Options menu commands that open the document dialogs: "Set Cursor Hot Spot"
// on the active document and "Set Drawing Grid" on the main window's grid settings.

class TMainForm;
class TDocumentCommands;

void InstallDocumentDialogCommands(TMainForm& form, TDocumentCommands& commands);
